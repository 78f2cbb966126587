#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class JournalLock;
class Syllabus;

// The logged-in student: identity, the preferences that steer the tutor, and the link
// to the student's journal, which is the student's own copy of the course database.
class Student {
public:
    Student();
    ~Student();
    Student(const Student&) = delete;
    Student& operator=(const Student&) = delete;

    enum SettingsGroup { Preferences = 1, PasswordGroup = 2, WindowState = 3 };

    // Opens this student's journal in `studentDir` and loads the course from it.
    bool Init(const QString& studentId, const QByteArray& sePassword, const QString& studentDir, bool isNew);
    // Frees the loaded course and loads the one in `studentDir`.
    bool OpenCourse(const QString& studentDir, const QByteArray& sePassword);
    // Goes on with the journal in `studentDir` (asking for its password if it has one)
    // and points the student's roster entry there, so the next login finds it. When it
    // cannot be opened the student goes back to the old directory: false.
    bool MoveTo(const QString& studentDir);
    // Checks that the journal is this student's and the password is right, then reads
    // the preferences. Called by the course load.
    bool LoadSettings(const QByteArray& sePassword);
    // Writes one group back; the password group needs `vePassword`.
    bool SaveSettings(int group, const std::optional<QByteArray>& vePassword = std::nullopt);
    // Compares `sePassword` with the journal's password, prompting up to four times
    // while it does not match. `sePassword` receives the last entry.
    bool CheckPassword(QByteArray& sePassword);
    // A new syllabus loaded from the journal; nothing when the load failed.
    std::unique_ptr<Syllabus> LoadSyllabus(qint32 id);

    static QString Path();
    static void SetPath(const QString& path);
    // The student's lab directory of a task: Path joined with "Task" and the task's number.
    QString TaskPath(qint32 taskId) const;
    bool IsNew() const { return m_isNew; }

    qint16 OfferedHelp(int index) const;
    void SetOfferedHelp(int index, qint16 value);
    bool VerboseMessages() const { return m_verboseMessages; }
    void SetVerboseMessages(bool on);
    bool UseBackdrop() const { return m_useBackdrop; }
    void SetUseBackdrop(bool on);

    QString FullName;
    QString FirstName;
    QString ID;
    bool PreTest = false;
    bool Labs = false;
    bool PostTest = false;
    bool Results = false;
    bool AutoSave = false;
    bool AutoLaunch = false;
    qint16 PassingScore = 0;
    bool ShowAnswer = false;
    // Whether the progress report shows pretest and post-test results; never stored.
    bool PreResults = false;
    bool PostResults = false;
    bool CleanupLabs = false;

private:
    // Opens the Student table and checks it is initialised and this student's.
    bool OpenOwnRecord(class Recordset*& out, std::unique_ptr<class Recordset>& holder);
    bool StorePasswordHash(const QByteArray& scrambled);

    bool m_isNew = false;
    bool m_verboseMessages = false;
    bool m_useBackdrop = false;
    std::array<qint16, 4> m_offeredHelp{};
    qint32 m_syllabusId = 0;
    // As the journal holds it: a password hash, an older journal's scrambled text, or
    // "" for no password.
    QByteArray m_storedPassword;
    // Held while this student's course is loaded.
    std::unique_ptr<JournalLock> m_journalLock;
};

// On a training centre's server a journal is named after the student's directory, so a
// directory changed in the roster would leave the journal behind: it goes with the
// directory, as a journal file goes with a directory moved. Nothing happens without a
// centre, without a journal at `oldDir`, or where `newDir` has one already (that one is
// opened, as a file there would be); `moved` says whether it went. Call it with the
// journal closed. False, with a message shown, when the server refused.
bool StudentJournalFollowsDirectory(const QString& oldDir, const QString& newDir, bool* moved = nullptr);
