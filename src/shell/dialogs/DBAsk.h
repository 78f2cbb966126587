#pragma once

#include "core/Screen.h"

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks for one line of text under a prompt: masked for passwords, with an optional
// length limit. The entry leaves the window as typed; callers scramble passwords.
class DBAsk final : public QDialog {
public:
    DBAsk(const QString& title, const QString& prompt, int maxLength, bool masked, const QString& text,
          QWidget* parent = nullptr);

    static Reply Open(const Prompt& prompt);

    QString Text() const;
    void OK_Click();
    void Cancel_Click();

private:
    QLabel* m_askLabel = nullptr;
    QLineEdit* m_askValue = nullptr;
};
