#pragma once

#include <QObject>

class QLineEdit;

// The student dialogs' text fields select their whole text when they get the focus
// from the keyboard or the program, so typing replaces it; a click places the caret.
class SelectOnFocus final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Installs the rule on `field`; the filter belongs to the field.
    static void install(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
