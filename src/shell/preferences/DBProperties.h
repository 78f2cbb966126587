#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The logged-in student's preferences (kept in the journal) and the installation's
// multi-user switch (kept in the settings). Leads to the student's own data and to the
// directories of the installation and the course.
class DBProperties final : public QDialog {
    Q_OBJECT
public:
    explicit DBProperties(QWidget* parent = nullptr);

    // Fills the controls; false when nobody is logged in.
    bool SetUp();

    // The passing score typed: the text's leading number rounded to a whole number, 0
    // when the text does not start with a number; nothing when the number lies outside
    // 0 to 100.
    static std::optional<qint16> ParsePassingScore(const QString& text);

    // The student's identity and directory as the student-info dialog edits them.
    struct StudentInfo {
        QString id;
        QString fullName;
        QString firstName;
        QString directory;
    };
    // Shows the student-info dialog; true on OK with `info` changed.
    using StudentInfoEditor = std::function<bool(StudentInfo& info)>;
    void SetStudentInfoEditor(StudentInfoEditor editor) { m_editStudent = std::move(editor); }
    using PathInfoOpener = std::function<bool()>;
    void SetPathInfoOpener(PathInfoOpener opener) { m_openPathInfo = std::move(opener); }

    QCheckBox* Check(const QString& name) const;
    QRadioButton* Option(const QString& name) const;
    QLineEdit* PassingScore() const { return m_passingScore; }
    QLabel* StudentDir() const { return m_studentDir; }
    QPushButton* Button(const QString& name) const;

private:
    void ok();
    void studentInfo();

    QLineEdit* m_passingScore = nullptr;
    QLabel* m_studentDirLabel = nullptr;
    QLabel* m_studentDir = nullptr;
    StudentInfoEditor m_editStudent;
    PathInfoOpener m_openPathInfo;
};
