#pragma once

#include "core/Screen.h"

#include <QDialog>
#include <QList>

class QPushButton;

// The program's own message box: the prompt over a centred row of the buttons of the
// buttons value (sets 0-5, 8 and 9; +256/+512 move the default). A button leaves its
// type as the dialog result; closed otherwise, the result stays 2.
class DBRequest final : public QDialog {
public:
    DBRequest(const QString& title, const QString& prompt, int buttons, QWidget* parent = nullptr);

    static Reply Open(const Prompt& prompt);

    const QList<QPushButton*>& Button() const { return m_buttons; }

private:
    QList<QPushButton*> m_buttons;
};
