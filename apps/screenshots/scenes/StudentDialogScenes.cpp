/*
 * Builds each student or course dialog that the screenshot run captures, with each scene body
 * returning a new dialog under its scene name. Scenes that need course or roster data first call
 * prepareRegistry. It creates two course directories under the run's work directory, registers
 * both, points the globals at the SHEETS course and gives that course three students. Some scenes
 * change a global only while the dialog's constructor runs and put it back afterwards, so the next
 * scene finds the state as it was.
 */
#include "Scene.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "shell/students/DBEditStudent.h"
#include "shell/students/DBLoginStudent.h"
#include "shell/students/DBNewPassword.h"
#include "shell/students/DBNewStudent.h"
#include "shell/students/DBOpenCourse.h"
#include "shell/students/DBRoster.h"
#include "shell/students/DBStartupLoginStudent.h"
#include "students/Workshop.h"
#include "support/CourseBuilder.h"

#include <QDir>

#include <utility>

namespace {

// Two registered courses with a roster of three students under the run's own directory.
void prepareRegistry()
{
    // Function-local static, so the courses and students are built once per process however many
    // scenes call this.
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    const QString work = SceneWorkDir();
    const QString sheets = QDir(work).filePath(QStringLiteral("courses/sheets"));
    const QString words = QDir(work).filePath(QStringLiteral("courses/words"));
    CourseBuilder(sheets).build();
    CourseBuilder(words, QStringLiteral("WORDS"), QStringLiteral("Word Processing")).build();
    Registry registry;
    registry.AddCourse(QStringLiteral("SHEETS"), QStringLiteral("Spreadsheets"), sheets,
                       UtilsJoinPath(sheets, QStringLiteral("LabFiles")), UtilsJoinPath(sheets, QStringLiteral("Answers")));
    Registry other;
    other.AddCourse(QStringLiteral("WORDS"), QStringLiteral("Word Processing"), words,
                    UtilsJoinPath(words, QStringLiteral("LabFiles")), UtilsJoinPath(words, QStringLiteral("Answers")));
    // Dialogs built after this see SHEETS as the command-line course and its directory as the
    // course directory.
    Globals().commandLineCourseKey = QStringLiteral("SHEETS");
    Globals().courseDir = sheets;
    Workshop().StudentRootDir = QDir(work).filePath(QStringLiteral("students"));
    // Each student's directory sits under the StudentRootDir set just above.
    Registry roster;
    roster.LetCourseID(QStringLiteral("SHEETS"));
    roster.AddStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"), QDir(work).filePath(QStringLiteral("students/ab")));
    roster.AddStudent(QStringLiteral("cd"), QStringLiteral("Cy Dee"), QDir(work).filePath(QStringLiteral("students/cd")));
    roster.AddStudent(QStringLiteral("el"), QStringLiteral("Ella Lindqvist"), QDir(work).filePath(QStringLiteral("students/el")));
}

} // namespace

CORVANTIS_SCENE(LoginStudent, "student-login")
{
    return new DBLoginStudent(QStringLiteral("ab"));
}

CORVANTIS_SCENE(StartupLoginStudent, "student-login-startup")
{
    return new DBStartupLoginStudent(QStringLiteral("Guest"));
}

CORVANTIS_SCENE(Roster, "student-roster")
{
    prepareRegistry();
    // The roster of the course these scenes registered, whichever course a scene before
    // left loaded (the roster follows the loaded course).
    const QString loaded = std::exchange(Globals().loadedCourseId, QStringLiteral("SHEETS"));
    // Built while loadedCourseId is SHEETS, so only the constructor sees the swapped value before
    // the old one is restored.
    auto* roster = new DBRoster;
    Globals().loadedCourseId = loaded;
    return roster;
}

CORVANTIS_SCENE(NewStudentWelcome, "student-new-welcome")
{
    prepareRegistry();
    // Multi-user mode is on only while the constructor runs, then reset for later scenes.
    Workshop().MultiUserMode = true;
    auto* dialog = new DBNewStudent(QStringLiteral("Christopher"), true);
    Workshop().MultiUserMode = false;
    return dialog;
}

CORVANTIS_SCENE(NewStudentFields, "student-new-fields")
{
    prepareRegistry();
    return new DBNewStudent(QString(), false);
}

CORVANTIS_SCENE(EditStudent, "student-info")
{
    prepareRegistry();
    // The directory passed here is the one prepareRegistry gave student "ab".
    return new DBEditStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"), QStringLiteral("Ann"),
                             QDir(SceneWorkDir()).filePath(QStringLiteral("students/ab")));
}

CORVANTIS_SCENE(NewPassword, "student-set-password")
{
    return new DBNewPassword;
}

CORVANTIS_SCENE(OpenCourse, "course-open")
{
    prepareRegistry();
    return new DBOpenCourse;
}
