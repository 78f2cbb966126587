/*
 * Builds a course's output directory from its parsed source. Writer::run takes fixed steps: it
 * clears or creates the output, copies lab files and answers, copies bundled platform folders,
 * writes the splash image, and writes Course.mdb in one transaction. The first step that fails
 * stops the build and adds a diagnostic against the output directory. CourseTaskNumbers numbers
 * tasks from 1 in goal, skill and task order. Those numbers name the TaskNNN folders, head the
 * answer summary and fill Task.Number. Paths stored in the database point at the installed
 * location, or at the output directory when none is given.
 */
#include "CourseWriter.h"

#include "CourseChecker.h"
#include "SplashImage.h"
#include "course/CourseSchema.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Boolean database columns hold -1 for true and 0 for false.
constexpr int kTrue = -1;
constexpr int kFalse = 0;

int flag(bool on)
{
    return on ? kTrue : kFalse;
}

// Copies a tree; files keep their permissions, so a helper program stays executable.
bool copyTree(const QString& fromDir, const QString& to, QString& failure)
{
    // Made absolute so that relativeFilePath yields paths under `to`. Hidden entries and
    // subdirectories are included, and each directory is created as it is met.
    const QString from = QFileInfo(fromDir).absoluteFilePath();
    if (!QDir().mkpath(to)) {
        failure = QStringLiteral("cannot create ") + to;
        return false;
    }
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QFileInfo(it.next()).absoluteFilePath();
        // For example, from /src/labs/Intro, the file /src/labs/Intro/data/a.txt goes to
        // `to`/data/a.txt.
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target)) {
                failure = QStringLiteral("cannot create ") + target;
                return false;
            }
        } else if (!QFile::copy(path, target)) {
            failure = QStringLiteral("cannot copy %1 to %2").arg(path, target);
            return false;
        }
    }
    return true;
}

// Holds references to the course source and the diagnostics list, which must outlive it. Choice
// IDs are counted across the whole course, so each Choice row gets its own ID.
class Writer {
public:
    // An empty installedAs records the output directory itself; otherwise the cleaned absolute
    // path is recorded.
    Writer(const CourseSource& course, QString sourceDir, QString outDir, const QString& installedAs, Diagnostics& diagnostics)
        : c(course)
        , m_source(QFileInfo(sourceDir).absoluteFilePath())
        , m_out(QFileInfo(outDir).absoluteFilePath())
        , m_installed(installedAs.isEmpty() ? m_out : QDir::cleanPath(QFileInfo(installedAs).absoluteFilePath()))
        , m_diagnostics(diagnostics)
        , m_numbers(CourseTaskNumbers(course))
    {
    }

    bool run()
    {
        // Steps run in this order and stop at the first one that returns false.
        return prepareOutput() && copyLabFiles() && copyAnswers() && copyPlatformFolders() && writeSplash() && writeDatabase();
    }

private:
    // Returns false, so that a step can end with `return fail(...)`.
    bool fail(const QString& message)
    {
        m_diagnostics.append({m_out, 0, message});
        return false;
    }

    QString source(const QString& relative) const { return QDir(m_source).filePath(relative); }
    QString out(const QString& relative) const { return QDir(m_out).filePath(relative); }

    // A non-empty directory is wiped only if it holds a Course.mdb, as an earlier build would. A
    // directory holding anything else is refused and left as it is.
    bool prepareOutput()
    {
        QDir dir(m_out);
        if (dir.exists()) {
            const bool empty = dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            if (!empty && !QFileInfo(out(QStringLiteral("Course.mdb"))).isFile())
                return fail(QStringLiteral("exists and holds no course; choose an empty or new directory"));
            if (!empty && !dir.removeRecursively())
                return fail(QStringLiteral("the earlier build cannot be removed"));
        }
        if (!QDir().mkpath(m_out))
            return fail(QStringLiteral("cannot be created"));
        return true;
    }

    // Folder names are matched case-insensitively, and the first task in course order wins.
    const TaskSource* taskOfFolder(const QString& folder) const
    {
        for (const GoalSource& goal : c.goals)
            for (const SkillSource& skill : goal.skills)
                for (const TaskSource& task : skill.tasks)
                    if (task.folder.compare(folder, Qt::CaseInsensitive) == 0)
                        return &task;
        return nullptr;
    }

    // Task folders become TaskNNN; anything else under labs/ (workbooks, shared
    // material) keeps its name and place.
    bool copyFolders(const QString& from, const QString& to)
    {
        QString failure;
        if (!QDir().mkpath(to))
            return fail(QStringLiteral("cannot create ") + to);
        // Entries are taken in name order. Files and non-task directories keep their names, and a
        // directory naming a task is renamed after that task's number.
        const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const TaskSource* task = entry.isDir() ? taskOfFolder(entry.fileName()) : nullptr;
            // For example, folder "intro" belonging to a task numbered 3 is copied as Task003.
            const QString target = QDir(to).filePath(task ? CourseTaskDir(m_numbers.value(task->id)) : entry.fileName());
            const bool copied = entry.isDir() ? copyTree(entry.filePath(), target, failure) : QFile::copy(entry.filePath(), target);
            if (!copied)
                return fail(failure.isEmpty() ? QStringLiteral("cannot copy ") + entry.filePath() : failure);
        }
        return true;
    }

    bool copyLabFiles()
    {
        const QString labs = out(QStringLiteral("LabFiles"));
        // The labs folder is optional; without it, LabFiles holds only the task directories and
        // About.hlp.
        if (QFileInfo(source(CourseLayout::labsFolder())).isDir() && !copyFolders(source(CourseLayout::labsFolder()), labs))
            return false;
        QDir().mkpath(labs);
        // A task without lab material still gets its directory, so that the course
        // reads the same whichever tasks have files.
        for (auto it = m_numbers.cbegin(); it != m_numbers.cend(); ++it)
            QDir().mkpath(QDir(labs).filePath(CourseTaskDir(it.value())));
        // Removed first because QFile::copy does not overwrite, so the course's help file replaces
        // any About.hlp copied from the labs folder. A missing help file fails the build.
        const QString about = QDir(labs).filePath(QStringLiteral("About.hlp"));
        QFile::remove(about);
        if (!QFile::copy(source(CourseLayout::helpFile()), about))
            return fail(QStringLiteral("cannot copy ") + source(CourseLayout::helpFile()));
        return true;
    }

    bool copyAnswers()
    {
        const QString answers = out(QStringLiteral("Answers"));
        // The answers folder is optional too, and an Answers.txt the author supplied in it is kept
        // unchanged.
        if (QFileInfo(source(CourseLayout::answersFolder())).isDir() && !copyFolders(source(CourseLayout::answersFolder()), answers))
            return false;
        QDir().mkpath(answers);
        const QString summary = QDir(answers).filePath(QStringLiteral("Answers.txt"));
        if (QFileInfo(summary).isFile())
            return true;
        return writeAnswerSummary(summary);
    }

    // The answers directory is recognised by Answers.txt; unless the author wrote one,
    // it lists the right answer to every question, task by task.
    bool writeAnswerSummary(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            return fail(QStringLiteral("cannot write ") + path);
        QTextStream stream(&file);
        stream << "Answers to the questions of " << c.name << "\n";
        for (const GoalSource& goal : c.goals) {
            for (const SkillSource& skill : goal.skills) {
                for (const TaskSource& task : skill.tasks) {
                    stream << "\n" << CourseTaskDir(m_numbers.value(task.id)) << ": " << task.name << "\n";
                    for (const QuestionSource& q : task.questions) {
                        // By default, the answer text and its alternatives are joined with " or ".
                        // A true/false answer is "True" only when answerNumber is 1. A
                        // multiple-choice answer gives a letter and the choice text: answerNumber
                        // 2 gives "B. " followed by choices[1], and an out-of-range number gives
                        // an empty choice text.
                        QString answer = (QStringList(q.answerText) + q.alternatives).join(QStringLiteral(" or "));
                        if (q.type == QuestionSource::TrueFalse)
                            answer = q.answerNumber == 1 ? QStringLiteral("True") : QStringLiteral("False");
                        else if (q.type == QuestionSource::MultipleChoice)
                            answer = QStringLiteral("%1. %2").arg(QChar(QLatin1Char('A').unicode() + q.answerNumber - 1)).arg(q.choices.value(q.answerNumber - 1));
                        stream << "  " << q.text << "\n    " << answer << "\n";
                    }
                }
            }
        }
        return true;
    }

    // A platform whose program the course carries ("$COURSE/bin") gets that folder.
    bool copyPlatformFolders()
    {
        QString failure;
        for (const PlatformSource& platform : c.platforms) {
            // "$COURSE/" is 8 characters long, so mid(8) gives the folder relative to the course;
            // for example, "$COURSE/bin" gives "bin". A folder already present in the output, such
            // as one shared by two platforms, is copied only once.
            if (!platform.directory.startsWith(QLatin1String("$COURSE/")))
                continue;
            const QString relative = platform.directory.mid(8);
            if (QFileInfo(out(relative)).isDir())
                continue;
            if (!copyTree(source(relative), out(relative), failure))
                return fail(failure);
        }
        return true;
    }

    bool writeSplash()
    {
        const QString target = out(QStringLiteral("splash.bmp"));
        // An author's splash.bmp is copied as it is; otherwise one is drawn from the course name
        // and version.
        if (QFileInfo(source(QStringLiteral("splash.bmp"))).isFile())
            return QFile::copy(source(QStringLiteral("splash.bmp")), target) || fail(QStringLiteral("cannot copy splash.bmp"));
        if (!SplashImageWrite(c.name, c.version, target))
            return fail(QStringLiteral("cannot write ") + target);
        return true;
    }

    // For example, with the course installed at /opt/c, "$COURSE/bin" is stored as /opt/c/bin. Any
    // other directory is stored verbatim.
    QString platformDirectory(const PlatformSource& platform) const
    {
        if (platform.directory.startsWith(QLatin1String("$COURSE/")))
            return QDir(m_installed).filePath(platform.directory.mid(8));
        return platform.directory;
    }

    // A failure reports the engine's message together with the SQL that caused it.
    bool exec(Database& db, const QString& sql, const QVariantList& params)
    {
        EngineError error;
        if (db.execute(sql, error, params))
            return true;
        return fail(QStringLiteral("Course.mdb: %1 (%2)").arg(error.detail, sql));
    }

    // ParentType is 1 for the course, 2 for a goal and 3 for a skill, as the calls in writeTree
    // pass.
    bool writeWorkbooks(Database& db, int parentType, qint32 parentId, const QList<WorkbookSource>& workbooks)
    {
        for (const WorkbookSource& w : workbooks) {
            if (!exec(db, QStringLiteral("INSERT INTO Workbook (ID, ParentType, ParentID, Name, File) VALUES (?1, ?2, ?3, ?4, ?5)"),
                      {w.id, parentType, parentId, w.name, w.file}))
                return false;
        }
        return true;
    }

    // The columns every tree row starts with: nothing done, nothing answered.
    static QString progressColumns() { return QStringLiteral("Done, Score, Answered, Correct, Sure, Skipped, PreAnswered, PreCorrect, PreSure, PreSkipped"); }
    static QString progressZeros() { return QStringLiteral("0, 0, 0, 0, 0, 0, 0, 0, 0, 0"); }

    // Rows are written from the bottom up: each task, then its skill, then the goal, and the
    // course last, because every parent's task and question totals are summed from its children.
    // Number counts from 1 within each parent. Goals take ParentID 1, which is the ID of the
    // single Course row. A skill's NumChildren and NumTasks are both its task count.
    bool writeTree(Database& db)
    {
        int courseTasks = 0;
        int courseQuestions = 0;
        int goalNumber = 0;
        for (const GoalSource& goal : c.goals) {
            int goalTasks = 0;
            int goalQuestions = 0;
            int skillNumber = 0;
            for (const SkillSource& skill : goal.skills) {
                int skillQuestions = 0;
                for (const TaskSource& task : skill.tasks) {
                    if (!writeTask(db, skill.id, task))
                        return false;
                    skillQuestions += task.questions.size();
                }
                if (!exec(db, QStringLiteral("INSERT INTO Skill (ID, ParentID, Name, Number, ContextID, Workbooks, NumChildren, "
                                             "NumTasks, TasksDone, Questions, %1) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, ?9, %2)")
                                  .arg(progressColumns(), progressZeros()),
                          {skill.id, goal.id, skill.name, ++skillNumber, skill.contextId, flag(!skill.workbooks.isEmpty()),
                           int(skill.tasks.size()), int(skill.tasks.size()), skillQuestions})
                    || !writeWorkbooks(db, 3, skill.id, skill.workbooks))
                    return false;
                for (const SourceRef& pre : skill.prerequisites) {
                    if (!exec(db, QStringLiteral("INSERT INTO PreSkills (SkillID, PreSkillID) VALUES (?1, ?2)"), {skill.id, pre.id}))
                        return false;
                }
                goalTasks += skill.tasks.size();
                goalQuestions += skillQuestions;
            }
            if (!exec(db, QStringLiteral("INSERT INTO Goal (ID, ParentID, Name, Number, ContextID, Workbooks, NumChildren, "
                                         "NumTasks, TasksDone, Questions, %1) VALUES (?1, 1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8, %2)")
                              .arg(progressColumns(), progressZeros()),
                      {goal.id, goal.name, ++goalNumber, goal.contextId, flag(!goal.workbooks.isEmpty()), int(goal.skills.size()),
                       goalTasks, goalQuestions})
                || !writeWorkbooks(db, 2, goal.id, goal.workbooks))
                return false;
            courseTasks += goalTasks;
            courseQuestions += goalQuestions;
        }
        return exec(db, QStringLiteral("INSERT INTO Course (ID, Name, Version, CourseID, ContextID, Workbooks, NumChildren, NumTasks, "
                                       "TasksDone, Questions, %1) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8, %2)")
                                .arg(progressColumns(), progressZeros()),
                    {c.name, c.version, c.courseId, c.contextId, flag(!c.workbooks.isEmpty()), int(c.goals.size()), courseTasks,
                     courseQuestions})
            && writeWorkbooks(db, 1, 1, c.workbooks);
    }

    // Lab and answer references are merged without duplicates, in the order they first appear. For
    // example, lab refs [5, 7] and answer refs [7] give row 5 marked for the lab only and row 7
    // marked for both.
    bool writeLinks(Database& db, qint32 taskId, const QString& table, const QString& column, const QList<SourceRef>& lab,
                    const QList<SourceRef>& answer)
    {
        // One row per platform or datafile, flagged for the lab, the solution or both.
        QList<qint32> ids;
        for (const SourceRef& ref : lab + answer)
            if (!ids.contains(ref.id))
                ids.append(ref.id);
        for (qint32 id : ids) {
            const auto has = [id](const QList<SourceRef>& refs) {
                return std::any_of(refs.begin(), refs.end(), [id](const SourceRef& r) { return r.id == id; });
            };
            if (!exec(db, QStringLiteral("INSERT INTO %1 (TaskID, %2, ForLab, ForAnswer) VALUES (?1, ?2, ?3, ?4)").arg(table, column),
                      {taskId, id, flag(has(lab)), flag(has(answer))}))
                return false;
        }
        return true;
    }

    bool writeTask(Database& db, qint32 skillId, const TaskSource& task)
    {
        const int number = m_numbers.value(task.id);
        // Relative to LabFiles, for example "Task003/intro.htm"; it is empty when the task has no
        // learning file.
        const QString taskFile = task.learning.isEmpty() ? QString() : CourseTaskDir(number) + QLatin1Char('/') + task.learning;
        if (!exec(db, QStringLiteral("INSERT INTO Task (ID, ParentID, Name, Number, TaskFile, TaskSkipped, Questions, %1) "
                                     "VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6, %2)")
                          .arg(progressColumns(), progressZeros()),
                  {task.id, skillId, task.name, number, taskFile, int(task.questions.size())}))
            return false;
        if (!writeLinks(db, task.id, QStringLiteral("TaskPlatform"), QStringLiteral("PlatformID"), task.labPlatforms, task.answerPlatforms)
            || !writeLinks(db, task.id, QStringLiteral("TaskDatafile"), QStringLiteral("DatafileID"), task.labDatafiles, task.answerDatafiles))
            return false;
        // Checks are numbered from 1 in source order, and every check takes the course-wide
        // checksRequired flag.
        int checkNumber = 0;
        for (const CheckSource& source : task.checks) {
            const LabCheck& check = source.check;
            if (!exec(db, QStringLiteral("INSERT INTO LabCheck (TaskID, Number, File, Kind, Locator, Expected, Message, Required) "
                                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
                      {task.id, ++checkNumber, check.file, LabCheck::KindName(check.kind), check.locator, check.expected,
                       check.message, flag(c.checksRequired)}))
                return false;
        }
        int questionNumber = 0;
        for (const QuestionSource& q : task.questions) {
            if (!exec(db, QStringLiteral("INSERT INTO Question (ID, TaskID, Number, Type, AnswerInt, Name, Question, Annotation, "
                                         "InitAnswer, AnswerText) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"),
                      {q.id, task.id, ++questionNumber, q.type, q.answerNumber, q.name, q.text, q.annotation, q.initial, q.answerText}))
                return false;
            // A short answer's further accepted texts are its choices: a journal from
            // before them has none, and the right answer shown stays in AnswerText.
            int choiceNumber = 0;
            // IDs continue across all questions: after 5 earlier choice rows, a question with
            // three choices gets IDs 6, 7 and 8, numbered 1, 2 and 3 within the question.
            for (const QString& choice : q.type == QuestionSource::ShortAnswer ? q.alternatives : q.choices) {
                ++choiceNumber;
                if (!exec(db, QStringLiteral("INSERT INTO Choice (ID, QuestionID, Number, Value) VALUES (?1, ?2, ?3, ?4)"),
                          {++m_choiceId, q.id, choiceNumber, choice}))
                    return false;
            }
        }
        return true;
    }

    bool writeLabTables(Database& db)
    {
        for (const PlatformSource& p : c.platforms) {
            // Key sequences are looked up by name, so a key the source left out is written as an
            // empty value. Special names are joined with commas.
            if (!exec(db, QStringLiteral("INSERT INTO Platform (ID, Name, File, OpenKeys, CloseKeys, SaveKeys, QuitKeys, ClassMain, "
                                         "AppTitle, IsMDI, DefPath, Special) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"),
                      {p.id, p.name, p.file, p.keys.value(QStringLiteral("OpenKeys")), p.keys.value(QStringLiteral("CloseKeys")),
                       p.keys.value(QStringLiteral("SaveKeys")), p.keys.value(QStringLiteral("QuitKeys")), p.windowClass, p.title,
                       flag(p.mdi), platformDirectory(p), p.special.join(QLatin1Char(','))}))
                return false;
        }
        for (const DatafileSource& d : c.datafiles) {
            if (!exec(db, QStringLiteral("INSERT INTO Datafile (ID, PlatformID, File, Name, LocateBy, Special) VALUES (?1, ?2, ?3, ?4, ?5, '')"),
                      {d.id, d.platform.id, d.file, d.name, d.locateBy}))
                return false;
        }
        for (const QString& pattern : c.cleanup) {
            if (!exec(db, QStringLiteral("INSERT INTO Cleanup (FileSpec) VALUES (?1)"), {pattern}))
                return false;
        }
        return true;
    }

    bool writeStudentAndSyllabi(Database& db)
    {
        const StudentDefaults& s = c.student;
        // One template Student row with an empty identity and Inited 0, carrying the course's
        // default settings. TryTask's scratch journal overwrites its identity.
        if (!exec(db, QStringLiteral("INSERT INTO Student (StudentID, Name, FirstName, Password, Inited, PreTest, Labs, PostTest, "
                                     "Results, AutoSave, CleanupLabs, AutoLaunch, VerboseMsgs, UseBackdrop, ShowAnswer, "
                                     "PassingScore, SyllabusID, OfferedHelp, AppBar) "
                                     "VALUES ('', '', '', '', 0, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 0, '0,0,0,0', '')"),
                  {flag(s.pretest), flag(s.labs), flag(s.posttest), flag(s.results), flag(s.autoSave), flag(s.cleanupLabs),
                   flag(s.autoLaunch), flag(s.verbose), flag(s.backdrop), flag(s.showAnswer), s.passingScore}))
            return false;
        int syllabusId = 0;
        for (const SyllabusSource& syllabus : c.syllabi) {
            if (!exec(db, QStringLiteral("INSERT INTO Syllabus (ID, Name) VALUES (?1, ?2)"), {++syllabusId, syllabus.name}))
                return false;
            int number = 0;
            for (const auto& [type, ref] : syllabus.objects) {
                if (!exec(db, QStringLiteral("INSERT INTO ToDo (SyllabusID, ObjType, ObjID, Number) VALUES (?1, ?2, ?3, ?4)"),
                          {syllabusId, type, ref.id, ++number}))
                    return false;
            }
        }
        return true;
    }

    bool writeDatabase()
    {
        EngineError error;
        const QString path = out(QStringLiteral("Course.mdb"));
        std::unique_ptr<Database> db = Database::create(path, error);
        // The schema is created before the transaction opens. Every row is then written inside the
        // transaction, and any failing step returns before the commit.
        if (!db || !CreateCourseSchema(*db, error))
            return fail(QStringLiteral("Course.mdb: ") + error.detail);
        Transaction transaction(*db);
        if (!transaction.active())
            return fail(QStringLiteral("Course.mdb: ") + transaction.error().detail);
        if (!writeTree(*db) || !writeLabTables(*db) || !writeStudentAndSyllabi(*db))
            return false;
        if (!transaction.commit())
            return fail(QStringLiteral("Course.mdb: ") + transaction.error().detail);
        return true;
    }

    const CourseSource& c;
    QString m_source;
    QString m_out;
    // Where the course will be read from: the paths the database records point there.
    QString m_installed;
    Diagnostics& m_diagnostics;
    // Task ID to course-wide task number, taken from CourseTaskNumbers at construction.
    QHash<qint32, int> m_numbers;
    qint32 m_choiceId = 0;
};

} // namespace

// For example, a first goal whose skills hold 2 tasks and 1 task, followed by a goal with 1 task,
// numbers those tasks 1 to 4. If two tasks share an ID, the later insert replaces the earlier one,
// so that ID keeps the later number.
QHash<qint32, int> CourseTaskNumbers(const CourseSource& course)
{
    QHash<qint32, int> numbers;
    int next = 0;
    for (const GoalSource& goal : course.goals)
        for (const SkillSource& skill : goal.skills)
            for (const TaskSource& task : skill.tasks)
                numbers.insert(task.id, ++next);
    return numbers;
}

// Pads to at least three digits: 7 gives "Task007", and 1234 gives "Task1234".
QString CourseTaskDir(int number)
{
    return QStringLiteral("Task%1").arg(number, 3, 10, QLatin1Char('0'));
}

// When installedAs is empty, the paths stored in the database point into outDir.
bool BuildCourse(const CourseSource& course, const QString& sourceDir, const QString& outDir, Diagnostics& diagnostics,
                 const QString& installedAs)
{
    return Writer(course, sourceDir, outDir, installedAs, diagnostics).run();
}
