/*
 * For each task that has both checks and a folder, builds a temporary student directory with
 * answer files laid over lab files, runs the checks there, and reports each failure. It then runs
 * the checks on the untouched lab folder and reports a task whose checks all pass there. checksOf
 * keeps the task's check order, so result i leads back to the source line of check i.
 * assembleSolution records which real file each check read, so a failure can name it.
 */
#include "CourseProof.h"

#include "CourseChecker.h"
#include "core/Paths.h"
#include "labs/LabChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace {

QList<LabCheck> checksOf(const TaskSource& task)
{
    QList<LabCheck> checks;
    for (const CheckSource& source : task.checks)
        checks.append(source.check);
    return checks;
}

// The student's directory as the solution leaves it: each checked file from the
// answers folder where the solution has it, else as the lab handed it out.
bool assembleSolution(const TaskSource& task, const QString& labs, const QString& answers, const QString& into,
                      QHash<QString, QString>& origin)
{
    // File names are compared lowercased, so two checks naming "Data.txt" and "data.txt" copy the
    // file once. `origin` is keyed the same way, which the lookup of a failing check's file
    // depends on.
    QSet<QString> copied;
    for (const CheckSource& source : task.checks) {
        const QString name = source.check.file;
        if (copied.contains(name.toLower()))
            continue;
        copied.insert(name.toLower());
        const QString solved = UtilsFindFile(answers, name);
        // A file the answers folder lacks is taken from the lab. When neither path is a file,
        // nothing is copied and no error is raised here, but `origin` still records the path.
        const QString from = QFileInfo(solved).isFile() ? solved : UtilsFindFile(labs, name);
        origin.insert(name.toLower(), from);
        const QString to = QDir(into).filePath(name);
        // Creates the subfolders a checked name may carry, e.g. "data/sales.csv" needs "data"
        // inside the temporary directory before the copy.
        QDir().mkpath(QFileInfo(to).path());
        if (QFileInfo(from).isFile() && !QFile::copy(from, to))
            return false;
    }
    return true;
}

} // namespace

void ProveChecks(const CourseSource& course, const QString& sourceDir, const QString& courseFile, bool allowUnchecked,
                 Diagnostics& diagnostics)
{
    // Absolute, so that the files named in the messages are named from the course's folder.
    const QDir dir(QFileInfo(sourceDir).absoluteFilePath());
    // Turns an absolute path into one read from the course folder, e.g. "answers/lab1/report.txt",
    // so a message names the file the author edits.
    auto relative = [&](const QString& path) { return QDir::cleanPath(dir.relativeFilePath(path)); };
    for (const GoalSource& goal : course.goals) {
        for (const SkillSource& skill : goal.skills) {
            for (const TaskSource& task : skill.tasks) {
                // A task with no checks has nothing to prove, and one with no folder has no lab or
                // answers to try them on.
                if (task.checks.isEmpty() || task.folder.isEmpty())
                    continue;
                const QList<LabCheck> checks = checksOf(task);
                const QString labs = dir.filePath(QDir(CourseLayout::labsFolder()).filePath(task.folder));
                const QString answers = dir.filePath(QDir(CourseLayout::answersFolder()).filePath(task.folder));

                // A new temporary directory is made for every task and removed when this iteration
                // ends, so one task's files never reach the next.
                QTemporaryDir solution;
                QHash<QString, QString> origin;
                if (!solution.isValid() || !assembleSolution(task, labs, answers, solution.path(), origin)) {
                    diagnostics.append({courseFile, task.line,
                                        QStringLiteral("task %1: its solution could not be copied to try its checks on").arg(task.id)});
                    continue;
                }
                const QList<LabCheckResult> solved = LabChecker(solution.path()).Run(checks);
                // Result i is read as the outcome of checks[i], and its diagnostic goes to the
                // line of task.checks[i], since checksOf copied them in the same order.
                for (int i = 0; i < solved.size(); ++i) {
                    if (solved[i].passed)
                        continue;
                    const QString from = relative(origin.value(checks[i].file.toLower()));
                    // Whether the failing file came from the answers folder or fell back to the
                    // lab copy. The second case tells the author that answers/FOLDER has no file
                    // of that name to replace it.
                    const QString whose = from.startsWith(CourseLayout::answersFolder() + QLatin1Char('/'))
                        ? QStringLiteral("the solution %1").arg(from)
                        : QStringLiteral("the solution (%1, which answers/%2 does not replace)").arg(from, task.folder);
                    diagnostics.append({courseFile, task.checks[i].line,
                                        QStringLiteral("task %1: this check fails on %2, so no student can pass it: \"%3\"")
                                            .arg(task.id)
                                            .arg(whose, solved[i].problem)});
                }

                const QList<LabCheckResult> untouched = LabChecker(labs).Run(checks);
                // Reported once per task at the task's line, and only when every check passes on
                // the lab as handed out. With allowUnchecked the report is skipped.
                if (!allowUnchecked && LabChecker::AllPassed(untouched))
                    diagnostics.append(
                        {courseFile, task.line,
                         QStringLiteral("task %1: %2 passes on the untouched lab files in %3, so the lab is done by doing "
                                        "nothing; write a check that fails until the work is done (or build with "
                                        "--allow-unchecked if that is meant)")
                             .arg(task.id)
                             .arg(checks.size() == 1 ? QStringLiteral("its check") : QStringLiteral("every one of its checks"),
                                  relative(labs))});
            }
        }
    }
}
