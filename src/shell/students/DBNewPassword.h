#pragma once

#include "shell/students/FixedDialog.h"

class QLineEdit;

// Set Password: a new journal password typed twice.
class DBNewPassword final : public FixedDialog {
    Q_OBJECT
public:
    explicit DBNewPassword(QWidget* parent = nullptr);

    // The accepted password, scrambled (empty: no password).
    QByteArray scrambledPassword() const { return m_password; }

    void accept() override;

private:
    QLineEdit* m_passwordField = nullptr;
    QLineEdit* m_retypeField = nullptr;
    QByteArray m_password;
};
