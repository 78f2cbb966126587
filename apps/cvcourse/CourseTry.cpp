/*
 * Lets a course author try one task's lab from start to finish. It finds the task by ID or folder
 * and builds the whole course into a temporary directory. It then turns the built database into a
 * scratch student journal, starts the lab and waits until every lab program is closed. Last, it
 * runs the task's checks from the built database and reports each one against its source line.
 * While the try runs, the registry environment variable, the workshop's current student and
 * course, and the screen are all replaced, and each is put back on every return path.
 */
#include "CourseTry.h"

#include "CourseWriter.h"
#include "core/Clock.h"
#include "core/Globals.h"
#include "core/Screen.h"
#include "core/db/Database.h"
#include "core/desktop/DesktopWindows.h"
#include "core/desktop/ProcessLauncher.h"
#include "course/Course.h"
#include "course/Task.h"
#include "labs/LabCheckStore.h"
#include "labs/LabChecker.h"
#include "labs/LabFiles.h"
#include "labs/Platform.h"
#include "students/Student.h"
#include "students/Workshop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Milliseconds slept between checks on whether the lab programs are still open.
constexpr int kPollMs = 200;

// What the workshop would ask a student is told to the author, who is not asked: the
// default answer stands.
class ConsoleScreen final : public Screen {
public:
    explicit ConsoleScreen(std::FILE* err)
        : m_err(err)
    {
    }
    // Message boxes are printed to the error stream with CRLF turned into LF, and are answered
    // with their default button. Every other kind of prompt is answered with Cancel.
    Reply show(const Prompt& prompt) override
    {
        if (prompt.kind == kMessageBox) {
            std::fprintf(m_err, "workshop: %s\n", qPrintable(QString(prompt.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
            std::fflush(m_err);
            return Reply{UtilsDefaultButton(prompt.buttons), {}};
        }
        return Reply{MsgBox::Cancel, {}};
    }

private:
    std::FILE* m_err;
};

// A numeric `wanted` matches a task ID or a folder, and any other text matches only a folder,
// compared case-sensitively. For example, "12" finds task 12 or a folder named "12", while "Intro"
// never matches by ID. A task with an empty folder matches only by ID. The first match in goal,
// skill and task order wins.
const TaskSource* findTask(const CourseSource& course, const QString& wanted)
{
    bool isNumber = false;
    const qint32 id = wanted.toInt(&isNumber);
    for (const GoalSource& goal : course.goals) {
        for (const SkillSource& skill : goal.skills) {
            for (const TaskSource& task : skill.tasks) {
                if ((isNumber && task.id == id) || (!task.folder.isEmpty() && task.folder == wanted))
                    return &task;
            }
        }
    }
    return nullptr;
}

// A program is running while the window the lab found for it is on the screen, or, when
// none was found, while its process lives.
bool stillRunning(const QList<Platform*>& platforms)
{
    for (const Platform* platform : platforms) {
        if (platform->hMain != 0 && UtilsDesktop().exists(platform->hMain))
            return true;
        if (platform->hMain == 0 && platform->mainProcess != 0 && UtilsLauncher().isRunning(platform->mainProcess))
            return true;
    }
    return false;
}

// The student's side of the workshop, made and removed around one try.
class ScratchStudent {
public:
    // Runs on every return after the student is declared, including when open fails: it frees the
    // course, drops the student and clears the screen pointer.
    ~ScratchStudent()
    {
        WorkshopFreeCourse();
        Workshop().CurrentStudent.reset();
        UtilsSetScreen(nullptr);
    }
    // Copies the built Course.mdb to Journal.mdb in the student directory and stamps the Student
    // row with a fixed author identity. Inited is set to -1, the true value used by the course
    // builder. It then has Student::Init load it, and open succeeds only if a current course
    // exists afterwards.
    bool open(const QString& courseDir, const QString& studentDir, QString& why)
    {
        // Set before Init so that the student's course can be found in the built directory.
        Globals().courseDir = courseDir;
        QDir().mkpath(studentDir);
        const QString journal = QDir(studentDir).filePath(QStringLiteral("Journal.mdb"));
        if (!QFile::copy(QDir(courseDir).filePath(QStringLiteral("Course.mdb")), journal)) {
            why = QStringLiteral("cannot copy the course database to ") + journal;
            return false;
        }
        EngineError error;
        auto db = Database::open(journal, false, error);
        // The UPDATE has no WHERE clause, so every Student row is rewritten; the builder writes a
        // single template row.
        if (!db || !db->execute(QStringLiteral("UPDATE Student SET StudentID = 'author', Name = 'Author', FirstName = 'Course', "
                                               "Inited = -1"),
                                error)) {
            why = QStringLiteral("cannot make the scratch journal: ") + error.detail;
            return false;
        }
        // Closes the journal before Init opens it again.
        db.reset();
        Workshop().CurrentStudent = std::make_unique<Student>();
        if (!Workshop().CurrentStudent->Init(QStringLiteral("author"), {}, studentDir, false) || !Workshop().CurrentCourse) {
            why = QStringLiteral("the built course could not be opened");
            return false;
        }
        return true;
    }
};

} // namespace

// Returns 2 for any setup failure: an unknown task, a task with no lab platform, no scratch
// directory, a failed build, a failed journal or a lab that will not start. Returns 0 or 1 only
// after the checks have run.
int TryTask(const CourseSource& course, const QString& sourceDir, const QString& courseFile, const QString& taskName,
            std::FILE* out, std::FILE* err)
{
    const TaskSource* source = findTask(course, taskName);
    if (!source) {
        std::fprintf(err, "%s: no task with the ID or folder \"%s\"\n", qPrintable(courseFile), qPrintable(taskName));
        return 2;
    }
    if (source->labPlatforms.isEmpty()) {
        std::fprintf(err, "%s:%d: task %d has no lab to try\n", qPrintable(courseFile), source->line, source->id);
        return 2;
    }
    UtilsInitGlobals();
    // Removed with everything in it when TryTask returns.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(err, "cannot make a scratch directory: %s\n", qPrintable(scratch.errorString()));
        return 2;
    }
    // The author's own settings store is no student's machine: the try gets a fresh one.
    const QByteArray savedRegistry = qgetenv("CORVANTIS_REGISTRY");
    qputenv("CORVANTIS_REGISTRY", QDir(scratch.path()).filePath(QStringLiteral("registry.db")).toUtf8());
    // Declared after `scratch`, so the variable is restored before the scratch directory is
    // deleted. A null saved value means it was unset, so it is unset again.
    struct RestoreRegistry {
        QByteArray value;
        ~RestoreRegistry() { value.isNull() ? qunsetenv("CORVANTIS_REGISTRY") : qputenv("CORVANTIS_REGISTRY", value); }
    } restore{savedRegistry};

    const QString courseDir = QDir(scratch.path()).filePath(QStringLiteral("course"));
    Diagnostics diagnostics;
    // No installed path is passed, so the platform directories recorded in the database point into
    // the scratch course.
    if (!BuildCourse(course, sourceDir, courseDir, diagnostics)) {
        for (const Diagnostic& d : diagnostics)
            std::fprintf(err, "%s\n", qPrintable(d.text()));
        return 2;
    }
    // Declared before `student`, so the student's destructor clears the screen pointer while the
    // screen still exists.
    ConsoleScreen screen(err);
    UtilsSetScreen(&screen);
    ScratchStudent student;
    QString why;
    if (!student.open(courseDir, QDir(scratch.path()).filePath(QStringLiteral("student")), why)) {
        std::fprintf(err, "%s\n", qPrintable(why));
        return 2;
    }
    auto* task = static_cast<Task*>(Workshop().CurrentCourse->GetObject(OBJ_TASK, source->id));
    // Short-circuits: the lab files are copied before the lab is shown, and nothing is shown if
    // the copy fails.
    if (!task || !StartupCopyLabFiles(source->id) || !task->ShowLab()) {
        std::fprintf(err, "%s:%d: the lab of task %d could not be started\n", qPrintable(courseFile), source->line, source->id);
        return 2;
    }
    const QString labDir = Workshop().CurrentStudent->TaskPath(source->id);
    QStringList programs;
    for (const Platform* platform : task->Platforms)
        programs.append(platform->Name);
    std::fprintf(out, "task %d \"%s\": %s started on the lab files in %s\n"
                      "Do the task as a student would, save, and close %s: the checks then run on what you saved.\n",
                 source->id, qPrintable(source->name), qPrintable(programs.join(QStringLiteral(", "))), qPrintable(labDir),
                 qPrintable(programs.join(QStringLiteral(" and "))));
    std::fflush(out);
    // Events are processed between sleeps so that the application does not stall while the author
    // works in the lab.
    while (stillRunning(task->Platforms)) {
        QCoreApplication::processEvents();
        UtilsClock().sleep(kPollMs);
    }
    for (Platform* platform : task->Platforms)
        platform->InUse = false;

    // The checks come from the built database, so the try tests what BuildCourse wrote rather than
    // the parsed source.
    const QList<LabCheck> checks = LabCheckStore::Load(Workshop().CurrentCourse->DB(), source->id);
    if (checks.isEmpty()) {
        std::fprintf(out, "task %d has no checks\n", source->id);
        return 0;
    }
    const QList<LabCheckResult> results = LabChecker(labDir).Run(checks);
    int passed = 0;
    for (int i = 0; i < results.size(); ++i) {
        // Results are matched to source checks by position, and any result without a source check
        // falls back to the task's own line. For example, with 3 results and 2 written checks, the
        // third result is reported on the task line.
        const int line = i < source->checks.size() ? source->checks[i].line : source->line;
        if (results[i].passed) {
            ++passed;
            std::fprintf(out, "%s:%d: passed\n", qPrintable(courseFile), line);
        } else {
            std::fprintf(out, "%s:%d: failed: %s\n", qPrintable(courseFile), line, qPrintable(results[i].problem));
        }
    }
    std::fprintf(out, "%d of %d checks passed\n", passed, int(results.size()));
    std::fflush(out);
    return passed == results.size() ? 0 : 1;
}
