#pragma once

#include "shell/students/FixedDialog.h"
#include "students/StudentForms.h"

#include <array>

class QFrame;
class QLabel;
class QLineEdit;

// New Student: full name, first name, student ID and directory, with proposals made
// from the full name. Opened from a login it also greets the student and explains
// the field that has the focus.
class DBNewStudent final : public FixedDialog {
    Q_OBJECT
public:
    DBNewStudent(const QString& studentId, bool welcome, QWidget* parent = nullptr);

    StudentFields fields() const;
    bool overwrite() const { return m_overwrite; }
    QString madeFrom() const { return m_madeFrom; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void propose();

    std::array<QLineEdit*, 4> m_login{};
    QFrame* m_welcome = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_helpText = nullptr;
    bool m_overwrite = false;
    QString m_madeFrom;
};
