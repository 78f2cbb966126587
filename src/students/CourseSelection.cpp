/*
 * Registry-backed course choice for the Open Course dialog. OpenCourseLines walks the registered
 * course IDs by number. OpenCourseLocate asks for a course directory until it holds a readable
 * course database, then registers or re-paths that course. OpenCourseOK checks that a chosen
 * course's directory and database still exist, offering to locate it and otherwise to remove it.
 * Each Registry object has a course selected with SetCourseID before its course getters and
 * setters are used.
 */
#include "students/CourseSelection.h"

#include "core/DatabaseLocation.h"
#include "core/CourseInfo.h"
#include "core/Dialogs.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "core/Screen.h"

namespace {

const QString kCourseDatabase = QStringLiteral("Course.mdb");

// A directory of the course that is not where it is expected: the user names it by
// its marker file. False when cancelled.
bool locateDirectory(QString& dir, const QString& marker, const QString& description)
{
    // An existing directory is kept as given; only a missing one brings up the locate prompt.
    if (UtilsIsDirectory(dir))
        return true;
    return DialogsLocate(dir, marker, description);
}

} // namespace

QList<CourseLine> OpenCourseLines()
{
    QList<CourseLine> lines;
    Registry registry;
    // Numbers start at 1 and the walk stops at the first number with no ID; an ID that cannot be
    // selected or has no name is skipped, so a line's number is its registry position.
    for (int n = 1;; ++n) {
        const QString key = registry.GetCourseID(n);
        if (key.isEmpty())
            break;
        if (!registry.SetCourseID(key))
            continue;
        const QString name = registry.CourseName();
        if (!name.isEmpty())
            lines.append({name, n});
    }
    return lines;
}

bool OpenCourseLocate(const QString& startDir, QString& courseKey, QString& courseDir, QString& courseName)
{
    QString dir = startDir;
    QString id;
    QString name;
    for (;;) {
        // The loop ends only on cancel or on a readable database; after each error message the
        // user is asked again, starting from the directory just chosen.
        if (!DialogsLocate(dir, kCourseDatabase, QStringLiteral("a course database")))
            return false;
        const QString database = UtilsFindFile(dir, kCourseDatabase);
        if (!UtilsDatabaseExists(database)) {
            UtilsMessage(QStringLiteral("A Corvantis Workshop course was not found in the specified directory: ")
                         + Globals().lineBreak + dir);
            continue;
        }
        if (!StartupReadCourseInfo(dir, id, name)) {
            UtilsMessage(QStringLiteral("Error opening course database: ") + Globals().lineBreak + database);
            continue;
        }
        break;
    }

    // LabFiles and Answers are expected under the course directory; each is asked for by its
    // marker file only when missing, and cancelling either abandons the locate before anything is
    // registered.
    QString labs = UtilsJoinPath(dir, QStringLiteral("LabFiles"));
    if (!locateDirectory(labs, QStringLiteral("About.hlp"), QStringLiteral("Labfiles directory")))
        return false;
    QString answers = UtilsJoinPath(dir, QStringLiteral("Answers"));
    if (!locateDirectory(answers, QStringLiteral("Answers.txt"), QStringLiteral("Answers directory")))
        return false;

    Registry registry;
    if (!registry.AddCourse(id, name, dir, labs, answers)) {
        // A course registered before whose directory has moved: it is now found here.
        if (!registry.SetCourseID(id))
            return false;
        // All three paths are replaced so the existing entry follows the course to its new place.
        registry.SetCoursePath(dir);
        registry.SetLabsPath(labs);
        registry.SetAnswersPath(answers);
    }
    // The outputs are written only on success.
    courseKey = id;
    courseDir = dir;
    courseName = name;
    return true;
}

CourseChoice OpenCourseOK(int number, QString& courseKey, QString& courseDir, QString& courseName)
{
    QString key;
    QString dir;
    QString name;
    {
        Registry registry;
        // Numbers below 1 are treated as unregistered.
        key = number > 0 ? registry.GetCourseID(number) : QString();
        if (key.isEmpty()) {
            UtilsMessage(QStringLiteral("Unable to locate course ID in registry: ") + key);
            return CourseChoice::Stay;
        }
        registry.SetCourseID(key);
        dir = registry.CoursePath();
        name = registry.CourseName();
    }

    bool choose = false;
    // Repeats until the database is found, the user declines to locate it, or a locate is
    // cancelled; a successful locate replaces key, directory and name, and they are checked again.
    for (;;) {
        QString question;
        if (UtilsIsDirectory(dir)) {
            if (UtilsDatabaseExists(UtilsFindFile(dir, kCourseDatabase))) {
                choose = true;
                break;
            }
            question = QStringLiteral("Course ") + name + QStringLiteral(" not found in specified directory: ") + dir
                       + QStringLiteral(".  Do you want to locate it?");
        } else {
            question = QStringLiteral("Path for course ") + name + QStringLiteral(" not found: ") + dir
                       + QStringLiteral(". Do you want to locate it?");
        }
        if (UtilsAsk(question, MsgBox::YesNo) != MsgBox::Yes)
            break;
        QString foundKey;
        QString foundDir;
        QString foundName;
        // A cancelled locate ends the loop as a choice of the course as it stood.
        if (!OpenCourseLocate(dir, foundKey, foundDir, foundName)) {
            choose = true;
            break;
        }
        key = foundKey;
        dir = foundDir;
        name = foundName;
    }

    if (!choose
        && UtilsAsk(QStringLiteral("Do you want course ") + name + QStringLiteral(" removed from the registry?"),
                    MsgBox::YesNo | MsgBox::DefaultButton2)
               == MsgBox::Yes) {
        // Removed is returned only when DelCourse succeeds; a failure is reported and gives Stay.
        if (Registry().DelCourse(key))
            return CourseChoice::Removed;
        UtilsMessage(QStringLiteral("Unable to remove registry entry for ") + name + QLatin1Char('.'));
        return CourseChoice::Stay;
    }
    courseKey = key;
    courseDir = dir;
    courseName = name;
    return CourseChoice::Chosen;
}
