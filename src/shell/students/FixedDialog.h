#pragma once

#include <QDialog>

class QDialogButtonBox;
class QPushButton;

// The frame the student dialogs share: a fixed-size dialog without minimise and
// maximise boxes, laid out by its layout, whose OK leaves the program-wide dialog
// result 1 (anything else leaves it cancelled).
class FixedDialog : public QDialog {
    Q_OBJECT
public:
    // `closeBox` false: no close control in the title bar either.
    explicit FixedDialog(const QString& caption, bool closeBox = true, QWidget* parent = nullptr);

    void accept() override;

    // The dialog's OK (the default) and Cancel, named so, answering through accept()
    // and reject() as the dialog overrides them.
    struct OkCancel {
        QDialogButtonBox* box;
        QPushButton* ok;
        QPushButton* cancel;
    };
    OkCancel okCancelBox();

    // `twips` in pixels, across and down.
    static int pixelsX(int twips);
    static int pixelsY(int twips);
};
