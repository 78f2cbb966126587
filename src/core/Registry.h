#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class SettingsStore;

// The installation's settings: directories, switches, the registered courses with
// their rosters, and where platforms live on this machine. A short-lived object: make
// one, use a few members, drop it.
//
// Member names follow the settings they stand for. A property's reader carries the
// plain name (`WavePath()`); its writer is `LetWavePath(...)` where a method of the
// same name exists (`SetCourseID` opens the course's key), else `SetWavePath(...)`.
class Registry {
public:
    enum KeyKind {
        REG_NONE = 0,
        REG_TUTOR = 1,
        REG_ROOT = 2,
        REG_COURSE = 3,
        REG_STUDENTS = 4,
        REG_STUDENT = 5,
        REG_PLATFORMS = 6,
    };

    // Starts with the loaded course's ID (else the command line's course key) and the
    // logged-in student's ID, from Globals().
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    QString StudentID() const;
    void LetStudentID(const QString& studentId);
    QString CourseID() const;
    void LetCourseID(const QString& courseId);

    QString WavePath();
    void SetWavePath(const QString& path);
    QString TutorPath();
    void SetTutorPath(const QString& path);
    QString TutorPathEntry();
    QString CoursePath();
    void SetCoursePath(const QString& path);
    QString LabsPath();
    void SetLabsPath(const QString& path);
    QString AnswersPath();
    void SetAnswersPath(const QString& path);
    QString AnswersPathEntry();
    QString DefStudentPath();
    void SetDefStudentPath(const QString& path);
    bool DebugMode();
    bool DemoMode();
    bool MultiUser();
    void SetMultiUser(bool on);
    bool Backdrop();
    void SetBackdrop(bool on);
    QString LastStudentID();
    void SetLastStudentID(const QString& studentId);
    QString CourseName();
    void SetCourseName(const QString& name);
    QString StudentName();
    void SetStudentName(const QString& name);
    QString StudentPath();
    void SetStudentPath(const QString& path);
    // The directory of the platform named `name`; "<no entry>" when unknown.
    QString Path(const QString& name);
    void SetPath(const QString& name, const QString& directory);
    // The Control Center's place on this seat, for a journal kept on a centre's server
    // ("left,top,width,height").
    QString SeatAppBar();
    void SetSeatAppBar(const QString& place);
    // The password scrambler's key (tutor key, value ScramblerKey): 8 ASCII letters.
    QByteArray ScramblerKey();

    QString GetCourseID(int number);
    QString GetStudentID(int number);
    bool SetCourseID(const QString& courseId);
    bool SetStudentID(const QString& studentId);
    bool AddCourse(const QString& courseId, const QString& courseName, const QString& coursePath,
                   const QString& labsPath, const QString& answersPath);
    bool AddStudent(const QString& studentId, const QString& studentName, const QString& studentPath);
    bool DelCourse(const QString& courseId);
    bool DelStudent(const QString& studentId);

    // The desktop setting of dragging windows with their contents (user settings).
    static bool DragFullWindows();

private:
    struct State;
    std::unique_ptr<State> m;
};
