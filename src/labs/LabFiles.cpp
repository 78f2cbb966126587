/*
 * Copies a task's lab files into the student's task directory, deletes the course's clean-up files
 * from it, and copies a task's answers into a per-session scratch directory under marked names.
 * The copy and the clean-up walk a tree level by level. Each entry function seeds a queue with the
 * task directory's relative path. Each call of the matching Dir function takes the first path off
 * the queue, handles that directory and appends its subdirectories, so the caller loops until the
 * queue is empty. The current course supplies task directory names and clean-up patterns.
 */
#include "labs/LabFiles.h"

#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "course/Course.h"
#include "students/Student.h"
#include "students/Workshop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Empty when no course is current; callers treat that as nothing to do, or as a failure.
QString taskDirOf(qint32 taskId)
{
    const Course* course = Workshop().CurrentCourse.get();
    return course ? course->TaskDir(taskId) : QString();
}

// Clean-up patterns come from the course database: only plain file-name patterns are
// used, so that no pattern reaches outside the student's task directory.
bool isFileNamePattern(const QString& pattern)
{
    return !pattern.isEmpty() && !pattern.contains(QLatin1Char('/')) && !pattern.contains(QLatin1Char('\\'))
           && pattern != QLatin1String(".") && pattern != QLatin1String("..");
}

// A pattern ending in ".*" also names the files without an extension: "*.*" every
// file, "~$*.*" the lock file "~$budget" as well as "~$budget.xls".
QStringList namePatterns(const QString& pattern)
{
    // The size check keeps ".*" alone from turning into an empty pattern: "*.*" gives {"*.*",
    // "*"}, while ".*" stays as it is.
    if (pattern.endsWith(QLatin1String(".*")) && pattern.size() > 2)
        return {pattern, pattern.chopped(2)};
    return {pattern};
}

QStringList subdirectories(const QString& dir)
{
    // Linked directories are not followed: the walk stays inside the tree.
    return QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
}

} // namespace

// A task with a lab directory under labsDir has its whole tree copied; otherwise only the
// student's empty task directory is made. False when no task directory is known, or when copying
// or making a path fails.
bool StartupCopyLabFiles(qint32 taskId)
{
    const QString name = taskDirOf(taskId);
    if (name.isEmpty()) {
        UtilsDebugMessage(QStringLiteral("Unable to locate object."));
        return false;
    }
    if (UtilsIsDirectory(UtilsJoinPath(Globals().labsDir, name))) {
        QStringList queue{name};
        while (!queue.isEmpty()) {
            if (!StartupCopyLabDir(queue))
                return false;
        }
        return true;
    }
    QString target = UtilsJoinPath(Student::Path(), name);
    return UtilsMakePath(target);
}

// An empty queue is already done. A false return stops the walk at once, and the files copied up
// to then stay in place.
bool StartupCopyLabDir(QStringList& queue)
{
    if (queue.isEmpty())
        return true;
    const QString path = queue.takeFirst();
    const QString source = UtilsJoinPath(Globals().labsDir, path);
    QString target = UtilsJoinPath(Student::Path(), path);
    if (!UtilsMakePath(target))
        return false;
    const QDir sourceDir(source);
    for (const QFileInfo& entry : sourceDir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString name = entry.fileName();
        if (entry.isDir()) {
            // Linked directories and names ending in "." are not queued, so nothing below them is
            // copied.
            if (!name.endsWith(QLatin1Char('.')) && !entry.isSymLink())
                queue.append(path + QLatin1Char('/') + name);
            continue;
        }
        const QString targetFile = UtilsJoinPath(target, name);
        // What the student already has is never overwritten: earlier work survives.
        if (UtilsFileExists(targetFile))
            continue;
        if (!QFile::copy(entry.filePath(), targetFile)) {
            UtilsReportError(Err::PathFileAccess, targetFile);
            return false;
        }
    }
    return true;
}

// True when there is nothing to clean: no course, no patterns, or no task directory for the
// student. False only after a file could not be removed.
bool StartupCleanupLabFiles(qint32 taskId)
{
    const Course* course = Workshop().CurrentCourse.get();
    if (!course || course->CleanupFiles.isEmpty())
        return true;
    const QString name = taskDirOf(taskId);
    if (name.isEmpty() || !UtilsIsDirectory(UtilsJoinPath(Student::Path(), name)))
        return true;
    QStringList queue{name};
    while (!queue.isEmpty()) {
        if (!StartupCleanupLabDir(queue))
            return false;
    }
    return true;
}

bool StartupCleanupLabDir(QStringList& queue)
{
    if (queue.isEmpty())
        return true;
    const QString path = queue.takeFirst();
    const QString dir = UtilsJoinPath(Student::Path(), path);
    const Course* course = Workshop().CurrentCourse.get();
    // The course is read again on each call, and with no course no pattern applies, but
    // subdirectories are still queued.
    const QStringList patterns = course ? course->CleanupFiles : QStringList();
    const QDir directory(dir);
    for (const QString& pattern : patterns) {
        if (!isFileNamePattern(pattern)) {
            UtilsDebugMessage(QStringLiteral("Ignored clean-up pattern: ") + pattern);
            continue;
        }
        const QFileInfoList matches = directory.entryInfoList(namePatterns(pattern),
                                                              QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& file : matches) {
            QFile victim(file.filePath());
            // A failed removal of a file that no longer exists is not an error; only a file still
            // present stops the walk with a report.
            if (!victim.remove() && victim.exists()) {
                UtilsReportError(Err::PermissionDenied, file.filePath());
                return false;
            }
        }
    }
    for (const QString& sub : subdirectories(dir)) {
        if (!sub.endsWith(QLatin1Char('.')))
            queue.append(path + QLatin1Char('/') + sub);
    }
    return true;
}

QString SolutionFileName(const QString& file)
{
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const QString tag = QStringLiteral(" (solution)");
    // The dot must come after the first character, so a leading dot is not an extension:
    // ".profile" gives ".profile (solution)", "a.b.c" gives "a.b (solution).c", "notes" gives
    // "notes (solution)".
    return dot > 0 ? file.left(dot) + tag + file.mid(dot) : file + tag;
}

QString StartupCopySolution(const QString& answerDir, const QStringList& solutionFiles)
{
    // One scratch directory for the session, removed as the program ends; each showing
    // gets a directory of its own in it, so that a solution still open from before is
    // never copied over.
    static std::unique_ptr<QTemporaryDir> scratch;
    // Counts the showings of this session: the second showing of ".../answers" goes to
    // "answers-2".
    static int shown = 0;
    // A scratch directory that could not be made is tried again on the next call rather than kept
    // broken.
    if (!scratch || !scratch->isValid())
        scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvantis-solutions-XXXXXX"));
    if (!scratch->isValid()) {
        UtilsReportError(Err::PathFileAccess, scratch->path());
        return {};
    }
    QString target = UtilsJoinPath(scratch->path(), QStringLiteral("%1-%2").arg(QFileInfo(answerDir).fileName()).arg(++shown));
    if (!UtilsMakePath(target))
        return {};
    const QDir source(answerDir);
    QDirIterator walk(answerDir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo entry = walk.nextFileInfo();
        const QString relative = source.relativeFilePath(entry.filePath());
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            QString made = UtilsJoinPath(target, relative);
            if (!UtilsMakePath(made))
                return {};
            continue;
        }
        QString copyName = relative;
        // Only files directly in answerDir are renamed; files in its subdirectories keep their
        // names.
        if (!relative.contains(QLatin1Char('/'))) {
            for (const QString& file : solutionFiles) {
                if (relative.compare(file, Qt::CaseInsensitive) == 0)
                    copyName = SolutionFileName(relative);
            }
        }
        const QString copy = UtilsJoinPath(target, copyName);
        // The course may keep its answers read-only: the copy is the student's to try out.
        if (!QFile::copy(entry.filePath(), copy)
            || !QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ReadOwner | QFile::WriteOwner)) {
            UtilsReportError(Err::PathFileAccess, copy);
            return {};
        }
    }
    return target;
}
