#pragma once

#include "shell/students/FixedDialog.h"

class QLineEdit;

// Login Student: a student ID and its password. Opened with an ID, the caret goes
// straight to the password.
class DBLoginStudent : public FixedDialog {
    Q_OBJECT
public:
    explicit DBLoginStudent(const QString& studentId, QWidget* parent = nullptr);

    QString studentId() const;
    // The password as typed, scrambled; empty when it held a character other than a
    // letter or digit.
    QByteArray scrambledPassword() const;

protected:
    // The start-up variant: its own caption and labels, a picture, no close box.
    DBLoginStudent(const QString& studentId, bool atStartup, QWidget* parent);

private:
    QLineEdit* m_studentId = nullptr;
    QLineEdit* m_password = nullptr;
};
