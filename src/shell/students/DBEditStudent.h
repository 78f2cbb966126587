#pragma once

#include "shell/students/FixedDialog.h"

class QLineEdit;

// Student Info: a roster student's names and directory, and the logged-in student's
// password.
class DBEditStudent final : public FixedDialog {
    Q_OBJECT
public:
    DBEditStudent(const QString& studentId, const QString& fullName, const QString& firstName, const QString& directory,
                  QWidget* parent = nullptr);

    QString fullName() const;
    QString firstName() const;
    QString directory() const;

    void accept() override;

private:
    void browse();

    QLineEdit* m_fullName = nullptr;
    QLineEdit* m_firstName = nullptr;
    QLineEdit* m_directory = nullptr;
};
