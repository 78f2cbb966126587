/*
 * Checks a parsed course source for mistakes the reader cannot see on its own, appending each one
 * as file, line and message to the caller's Diagnostics. CheckCourse builds a Checker and runs its
 * passes in a fixed order: the course's text, platforms, datafiles, the goal, skill and task tree,
 * prerequisites, syllabi and help. The order matters because the passes share m_ids, which checkId
 * fills as definitions are met. Datafiles look up platforms, task links look up platforms and
 * datafiles, and prerequisites and syllabi look up what the tree recorded. Context numbers
 * gathered in the tree are matched against the help file last, and files are looked for under the
 * source directory.
 */
#include "CourseChecker.h"

#include "core/desktop/KeySequence.h"
#include "course/CourseSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>

namespace {

// The tree's tags put the type above this: a larger ID would run into the next type.
constexpr qint32 kIdLimit = 1048576;
// The upper bound on a multiple-choice question's choices; two is the lower one.
constexpr int kMaxChoices = 6;

// c is held by reference, so the CourseSource must outlive the Checker; CheckCourse keeps it only
// for one run.
class Checker {
public:
    Checker(const CourseSource& course, QString sourceDir, QString courseFile, Diagnostics& diagnostics)
        : c(course)
        , m_dir(std::move(sourceDir))
        , m_file(std::move(courseFile))
        , m_diagnostics(diagnostics)
    {
    }

    void run()
    {
        checkText(QStringLiteral("Course"), QStringLiteral("CourseID"), c.courseId, c.line);
        checkText(QStringLiteral("Course"), QStringLiteral("Name"), c.name, c.line);
        checkText(QStringLiteral("Course"), QStringLiteral("Version"), c.version, c.line);
        checkPlatforms();
        checkDatafiles();
        checkTree();
        checkPrerequisites();
        checkSyllabi();
        checkHelp();
    }

private:
    void error(int line, const QString& message) { m_diagnostics.append({m_file, line, message}); }

    // Text longer than its column would be cut on writing: the author should know.
    void checkText(const QString& table, const QString& column, const QString& value, int line)
    {
        // Sizes come from the course schema, and a table or column it does not know, or a size of
        // 0, skips the check. For example, a Name column of 50 and a 60-character value report "60
        // characters long; at most 50 fit".
        const TableDef* def = CourseSchemaTable(table);
        const ColumnDef* col = def ? def->column(column) : nullptr;
        if (col && col->size > 0 && value.size() > col->size)
            error(line, QStringLiteral("%1 %2 is %3 characters long; at most %4 fit")
                            .arg(table, column).arg(value.size()).arg(col->size));
    }

    // Every ID of one kind: in range and used once.
    void checkId(const QString& kind, qint32 id, int line)
    {
        // IDs run from 1 to 1048575. An out-of-range ID is reported and not recorded, so later
        // references to it count as unknown.
        if (id <= 0 || id >= kIdLimit) {
            error(line, QStringLiteral("%1 ID %2 is out of range (1 to %3)").arg(kind).arg(id).arg(kIdLimit - 1));
            return;
        }
        // IDs are unique per kind, so goal 5 and skill 5 may both exist, but a second skill 5 is
        // reported with the line of the first.
        QHash<qint32, int>& seen = m_ids[kind];
        if (seen.contains(id))
            error(line, QStringLiteral("duplicate %1 ID %2 (first used on line %3)").arg(kind).arg(id).arg(seen.value(id)));
        else
            seen.insert(id, line);
    }

    // value() gives an empty hash for a kind not yet recorded, so exists is false until checkId
    // has met that kind.
    bool exists(const QString& kind, qint32 id) const { return m_ids.value(kind).contains(id); }

    // Paths are taken relative to the source directory, not the working directory.
    bool isFile(const QString& relative) const { return QFileInfo(QDir(m_dir).filePath(relative)).isFile(); }
    bool isDir(const QString& relative) const { return QFileInfo(QDir(m_dir).filePath(relative)).isDir(); }

    void checkKeys(const PlatformSource& platform)
    {
        // keys maps a key name to its comma-separated pieces; keyLines gives the line to report, 0
        // for a name it lacks.
        for (auto it = platform.keys.cbegin(); it != platform.keys.cend(); ++it) {
            const QString& keys = it.value();
            if (keys.isEmpty())
                continue;
            const int line = platform.keyLines.value(it.key());
            // Pieces are sent one after the other; a piece that begins with {V names a value.
            for (const QString& piece : keys.split(QLatin1Char(','))) {
                if (piece.startsWith(QLatin1String("{V"))) {
                    // Only {V, a number not starting with 0 and a closing brace match: {V1} and
                    // {V12} pass, while {V0}, {V} and {V1}x do not.
                    static const QRegularExpression value(QStringLiteral("^\\{V([1-9][0-9]*)\\}$"));
                    if (!value.match(piece).hasMatch())
                        error(line, QStringLiteral("%1 of platform \"%2\": \"%3\" is not a value such as {V1}")
                                        .arg(it.key(), platform.name, piece));
                    else if (it.key() != QLatin1String("OpenKeys"))
                        error(line, QStringLiteral("%1 of platform \"%2\": only OpenKeys is given a value ({V1}, the file)")
                                        .arg(it.key(), platform.name));
                    // A value piece is never parsed as a key sequence as well.
                    continue;
                }
                // An empty piece sends nothing and waits one more pause: time for a
                // dialog to open before the next keys.
                QString why;
                if (!piece.isEmpty() && !ParseKeySequence(piece, &why))
                    error(line, QStringLiteral("%1 of platform \"%2\": \"%3\" does not parse: %4")
                                    .arg(it.key(), platform.name, piece, why));
            }
        }
    }

    void checkPlatforms()
    {
        for (const PlatformSource& platform : c.platforms) {
            checkId(QStringLiteral("platform"), platform.id, platform.line);
            // Each text column maps to its field: ClassMain holds windowClass, AppTitle title, and
            // DefPath directory.
            for (const char* column : {"Name", "File", "ClassMain", "AppTitle", "DefPath"}) {
                const QString name = QString::fromLatin1(column);
                const QString value = name == QLatin1String("Name") ? platform.name
                    : name == QLatin1String("File")                 ? platform.file
                    : name == QLatin1String("ClassMain")            ? platform.windowClass
                    : name == QLatin1String("AppTitle")             ? platform.title
                                                                    : platform.directory;
                checkText(QStringLiteral("Platform"), name, value, platform.line);
            }
            for (const QString& item : platform.special) {
                // Items are compared without regard to case, so "taskdir" is accepted; every
                // unknown item is reported on specialLine.
                if (item.compare(QLatin1String("TaskDir"), Qt::CaseInsensitive) != 0
                    && item.compare(QLatin1String("RegOLEApp"), Qt::CaseInsensitive) != 0)
                    error(platform.specialLine, QStringLiteral("unknown special instruction \"%1\" (TaskDir or RegOLEApp)").arg(item));
            }
            checkKeys(platform);
            // Only a directory under $COURSE/ lies in the source tree, so only then is the program
            // file looked for. mid(8) drops "$COURSE/", so "$COURSE/bin/tool" with file "run.exe"
            // needs bin/tool/run.exe.
            if (platform.directory.startsWith(QLatin1String("$COURSE/"))) {
                const QString relative = platform.directory.mid(8);
                if (!isFile(QDir(relative).filePath(platform.file)))
                    error(platform.line, QStringLiteral("platform \"%1\": %2 is missing").arg(platform.name, QDir(relative).filePath(platform.file)));
            }
        }
    }

    void checkDatafiles()
    {
        for (const DatafileSource& datafile : c.datafiles) {
            checkId(QStringLiteral("datafile"), datafile.id, datafile.line);
            checkText(QStringLiteral("Datafile"), QStringLiteral("File"), datafile.file, datafile.line);
            checkText(QStringLiteral("Datafile"), QStringLiteral("Name"), datafile.name, datafile.line);
            // This relies on checkPlatforms having run; a platform ID that was out of range or
            // absent reports here.
            if (!exists(QStringLiteral("platform"), datafile.platform.id))
                error(datafile.platform.line, QStringLiteral("datafile %1 names unknown platform %2").arg(datafile.id).arg(datafile.platform.id));
            // Only '/' is caught; the name is later joined to a task's folder by checkLinks.
            if (datafile.file.contains(QLatin1Char('/')))
                error(datafile.line, QStringLiteral("datafile %1: the file is a name without a folder").arg(datafile.id));
        }
    }

    void checkWorkbooks(const QList<WorkbookSource>& workbooks)
    {
        for (const WorkbookSource& workbook : workbooks) {
            checkId(QStringLiteral("workbook"), workbook.id, workbook.line);
            checkText(QStringLiteral("Workbook"), QStringLiteral("Name"), workbook.name, workbook.line);
            // Workbook files are looked for under CourseLayout::labsFolder() in the source; an
            // empty file name is not checked.
            if (!workbook.file.isEmpty() && !isFile(QDir(CourseLayout::labsFolder()).filePath(workbook.file)))
                error(workbook.line, QStringLiteral("workbook %1: %2/%3 is missing").arg(workbook.id).arg(CourseLayout::labsFolder(), workbook.file));
        }
    }

    // A zero context means none and is not collected; the others are matched later by checkHelp.
    void checkContext(qint32 contextId, int line)
    {
        if (contextId != 0)
            m_contexts.append({contextId, line});
    }

    void checkTree()
    {
        checkContext(c.contextId, c.contextLine);
        checkWorkbooks(c.workbooks);
        // folders spans the whole course, so no two tasks anywhere may share a folder; names are
        // compared in lower case, so "Lab1" and "lab1" clash.
        QHash<QString, int> folders;
        for (const GoalSource& goal : c.goals) {
            checkId(QStringLiteral("goal"), goal.id, goal.line);
            checkText(QStringLiteral("Goal"), QStringLiteral("Name"), goal.name, goal.line);
            checkContext(goal.contextId, goal.contextLine);
            checkWorkbooks(goal.workbooks);
            for (const SkillSource& skill : goal.skills) {
                checkId(QStringLiteral("skill"), skill.id, skill.line);
                checkText(QStringLiteral("Skill"), QStringLiteral("Name"), skill.name, skill.line);
                checkContext(skill.contextId, skill.contextLine);
                checkWorkbooks(skill.workbooks);
                for (const TaskSource& task : skill.tasks) {
                    checkTask(task);
                    const QString key = task.folder.toLower();
                    if (!task.folder.isEmpty() && folders.contains(key))
                        error(task.folderLine, QStringLiteral("task %1 shares folder \"%2\" with the task on line %3")
                                                   .arg(task.id).arg(task.folder).arg(folders.value(key)));
                    // The key is inserted even after a clash, so a third user is reported against
                    // the second's line. Empty folders share the key "" but are never reported.
                    folders.insert(key, task.folderLine);
                }
            }
        }
    }

    // Each link names a platform or datafile of the course, and a datafile is opened only
    // by its own platform, so that platform must be linked for the same purpose.
    void checkLinks(const TaskSource& task, const QString& purpose, const QList<SourceRef>& platforms,
                    const QList<SourceRef>& datafiles, const QString& folder)
    {
        // linked collects every platform this purpose launches, unknown ones included.
        QSet<qint32> linked;
        for (const SourceRef& ref : platforms) {
            if (!exists(QStringLiteral("platform"), ref.id))
                error(ref.line, QStringLiteral("task %1: unknown platform %2 in its %3 links").arg(task.id).arg(ref.id).arg(purpose));
            linked.insert(ref.id);
        }
        for (const SourceRef& ref : datafiles) {
            const DatafileSource* datafile = nullptr;
            // The last datafile with this ID wins; duplicate IDs were already reported by checkId.
            for (const DatafileSource& d : c.datafiles)
                datafile = d.id == ref.id ? &d : datafile;
            if (!datafile) {
                error(ref.line, QStringLiteral("task %1: unknown datafile %2 in its %3 links").arg(task.id).arg(ref.id).arg(purpose));
                continue;
            }
            // A datafile of an unknown platform has been reported with the datafile.
            if (!linked.contains(datafile->platform.id) && exists(QStringLiteral("platform"), datafile->platform.id))
                error(ref.line, QStringLiteral("task %1: datafile %2 belongs to platform %3, which its %4 does not launch")
                                    .arg(task.id).arg(ref.id).arg(datafile->platform.id).arg(purpose));
            // folder is empty when the task has none, which a datafile needs. When the folder
            // exists the file must be in it; a missing folder was reported by checkTask and is not
            // searched.
            if (folder.isEmpty())
                error(ref.line, QStringLiteral("task %1: datafile %2 needs the task's folder, where its master copy lies").arg(task.id).arg(ref.id));
            else if (isDir(folder) && !isFile(QDir(folder).filePath(datafile->file)))
                error(ref.line, QStringLiteral("task %1: datafile %2 is missing: %3").arg(task.id).arg(ref.id).arg(QDir(folder).filePath(datafile->file)));
        }
    }

    void checkTask(const TaskSource& task)
    {
        checkId(QStringLiteral("task"), task.id, task.line);
        checkText(QStringLiteral("Task"), QStringLiteral("Name"), task.name, task.line);
        // The lab folder and the answers folder below are both named by task.folder, under the
        // labs and answers folders of the layout.
        const QString folder = task.folder.isEmpty() ? QString() : QDir(CourseLayout::labsFolder()).filePath(task.folder);
        if (!folder.isEmpty() && !isDir(folder))
            error(task.folderLine, QStringLiteral("task %1: its folder %2 is missing").arg(task.id).arg(folder));
        if (!task.learning.isEmpty() && folder.isEmpty())
            error(task.learningLine, QStringLiteral("task %1: a learning file lies in the task's folder; the task has none").arg(task.id));
        if (!task.learning.isEmpty() && !folder.isEmpty() && isDir(folder) && !isFile(QDir(folder).filePath(task.learning)))
            error(task.learningLine, QStringLiteral("task %1: its learning file %2 is missing").arg(task.id).arg(QDir(folder).filePath(task.learning)));
        checkLinks(task, QStringLiteral("lab"), task.labPlatforms, task.labDatafiles, folder);
        const QString answers = task.folder.isEmpty() ? QString() : QDir(CourseLayout::answersFolder()).filePath(task.folder);
        if (!task.answerDatafiles.isEmpty() && !isDir(answers))
            error(task.line, QStringLiteral("task %1: its answers folder %2 is missing").arg(task.id).arg(answers));
        checkLinks(task, QStringLiteral("answer"), task.answerPlatforms, task.answerDatafiles, answers);
        for (const QuestionSource& question : task.questions)
            checkQuestion(question);
        // Checks run last and get the lab folder, not the answers one.
        checkLabChecks(task, folder);
    }

    // A check reads a file the lab leaves in the task's directory: one of its lab
    // datafiles, or a file the task's folder brings.
    void checkLabChecks(const TaskSource& task, const QString& folder)
    {
        // known holds lower-cased names of the task's lab datafiles, so a check on "data.xls"
        // matches a datafile "Data.XLS".
        QStringList known;
        for (const SourceRef& ref : task.labDatafiles) {
            for (const DatafileSource& d : c.datafiles) {
                if (d.id == ref.id)
                    known.append(d.file.toLower());
            }
        }
        for (const CheckSource& source : task.checks) {
            const LabCheck& check = source.check;
            if (check.kind == LabCheck::Kind::Invalid)
                continue; // the reader has said why
            checkText(QStringLiteral("LabCheck"), QStringLiteral("File"), check.file, source.fileLine);
            checkText(QStringLiteral("LabCheck"), QStringLiteral("Locator"), check.locator, source.line);
            QString why;
            // Validate's reason is reported against the check's line, and the search for its file
            // is skipped.
            if (!check.Validate(why)) {
                error(source.line, QStringLiteral("task %1: %2").arg(task.id).arg(why));
                continue;
            }
            const bool inFolder = !folder.isEmpty() && isFile(QDir(folder).filePath(check.file));
            const bool folderMissing = !folder.isEmpty() && !isDir(folder); // said with the folder
            // A file is accepted when it is one of the lab datafiles or exists in the folder; a
            // missing folder has already been reported, so nothing more is said.
            if (!known.contains(check.file.toLower()) && !inFolder && !folderMissing)
                error(source.fileLine, QStringLiteral("task %1: unknown file %2: a check reads a datafile of the task's lab or a "
                                                      "file of its folder")
                                           .arg(task.id)
                                           .arg(check.file));
        }
    }

    void checkQuestion(const QuestionSource& question)
    {
        checkId(QStringLiteral("question"), question.id, question.line);
        checkText(QStringLiteral("Question"), QStringLiteral("Name"), question.name, question.line);
        checkText(QStringLiteral("Question"), QStringLiteral("AnswerText"), question.answerText, question.answerLine);
        checkText(QStringLiteral("Question"), QStringLiteral("InitAnswer"), question.initial, question.line);
        if (question.type == QuestionSource::MultipleChoice) {
            // A count out of range skips the answer check. Answers are 1-based, so with 4 choices
            // only 1 to 4 are valid.
            if (question.choices.size() < 2 || question.choices.size() > kMaxChoices)
                error(question.line, QStringLiteral("question %1 has %2 choices; a multiple-choice question has 2 to %3")
                                         .arg(question.id).arg(question.choices.size()).arg(kMaxChoices));
            else if (question.answered && (question.answerNumber < 1 || question.answerNumber > question.choices.size()))
                error(question.answerLine, QStringLiteral("question %1: answer %2 is not one of its choices (1 to %3)")
                                               .arg(question.id).arg(question.answerNumber).arg(question.choices.size()));
            for (const QString& choice : question.choices)
                checkText(QStringLiteral("Choice"), QStringLiteral("Value"), choice, question.line);
        } else if (question.type == QuestionSource::ShortAnswer && question.answered) {
            // The program accepts any answer that contains a right one: an empty one
            // would accept everything.
            const QStringList accepted = QStringList(question.answerText) + question.alternatives;
            // The main answer and every alternative are tested, and whitespace alone counts as
            // empty.
            if (std::any_of(accepted.begin(), accepted.end(), [](const QString& a) { return a.trimmed().isEmpty(); }))
                error(question.answerLine, QStringLiteral("question %1: a short answer must not be empty").arg(question.id));
            // Further accepted answers are stored as the question's choices.
            for (const QString& alternative : question.alternatives)
                checkText(QStringLiteral("Choice"), QStringLiteral("Value"), alternative, question.answerLine);
        }
    }

    void checkPrerequisites()
    {
        // edges maps a skill to the prerequisites it names, keeping only known ones other than
        // itself.
        QHash<qint32, QList<qint32>> edges;
        for (const GoalSource& goal : c.goals) {
            for (const SkillSource& skill : goal.skills) {
                for (const SourceRef& ref : skill.prerequisites) {
                    if (!exists(QStringLiteral("skill"), ref.id))
                        error(ref.line, QStringLiteral("skill %1: unknown prerequisite skill %2").arg(skill.id).arg(ref.id));
                    else if (ref.id == skill.id)
                        error(ref.line, QStringLiteral("skill %1 names itself as its prerequisite").arg(skill.id));
                    else
                        edges[skill.id].append(ref.id);
                }
            }
        }
        // A depth-first walk; a skill met again while its own walk is open closes a cycle.
        QHash<qint32, int> state; // 1 open, 2 done
        QList<qint32> path;
        // A std::function lets the lambda call itself for each unvisited prerequisite.
        std::function<void(qint32)> visit = [&](qint32 skill) {
            state[skill] = 1;
            path.append(skill);
            for (qint32 next : edges.value(skill)) {
                // A skill that is still open closes a cycle, and path holds the open chain from
                // that skill on. For example, 3->4, 4->5 and 5->3 walked from 3 give path [3,4,5]
                // and next 3, reported as "3 -> 4 -> 5 -> 3".
                if (state.value(next) == 1) {
                    QStringList cycle;
                    for (qint32 id : path.mid(path.indexOf(next)))
                        cycle.append(QString::number(id));
                    cycle.append(QString::number(next));
                    // The cycle is reported on the definition line of the skill where it closes;
                    // skills marked done are never walked again.
                    error(m_ids.value(QStringLiteral("skill")).value(next),
                          QStringLiteral("prerequisite cycle: skills %1").arg(cycle.join(QStringLiteral(" -> "))));
                } else if (state.value(next) == 0) {
                    visit(next);
                }
            }
            path.removeLast();
            state[skill] = 2;
        };
        // Walks start in source order so that every skill is reached, including those no other
        // skill names.
        for (const GoalSource& goal : c.goals)
            for (const SkillSource& skill : goal.skills)
                if (state.value(skill.id) == 0)
                    visit(skill.id);
    }

    void checkSyllabi()
    {
        // The index is the object's type: 1 course, 2 goal, 3 skill, 4 task. The course has no
        // recorded ID and is known only as ID 1.
        static const char* kinds[] = {"", "course", "goal", "skill", "task"};
        for (const SyllabusSource& syllabus : c.syllabi) {
            checkText(QStringLiteral("Syllabus"), QStringLiteral("Name"), syllabus.name, syllabus.line);
            for (const auto& [type, ref] : syllabus.objects) {
                const bool known = type == 1 ? ref.id == 1 : exists(QString::fromLatin1(kinds[type]), ref.id);
                if (!known)
                    error(ref.line, QStringLiteral("syllabus \"%1\" names unknown %2 %3").arg(syllabus.name, QString::fromLatin1(kinds[type])).arg(ref.id));
            }
        }
    }

    // Help topics are elements whose id (or anchor name) is the context number.
    void checkHelp()
    {
        QFile help(QDir(m_dir).filePath(CourseLayout::helpFile()));
        if (!help.open(QIODevice::ReadOnly)) {
            error(0, QStringLiteral("%1 is missing: the course's help, and the mark of its lab files").arg(CourseLayout::helpFile()));
            return;
        }
        const QString html = QString::fromUtf8(help.readAll());
        for (const auto& [contextId, line] : m_contexts) {
            // Context 12 matches id="12", name='12' or id=12> but not id="123", since the number
            // must be followed by a quote, a space or '>'.
            const QRegularExpression topic(QStringLiteral("(id|name)\\s*=\\s*[\"']?%1[\"'\\s>]").arg(contextId));
            if (!topic.match(html).hasMatch())
                error(line, QStringLiteral("help topic %1 is not in %2").arg(contextId).arg(CourseLayout::helpFile()));
        }
    }

    const CourseSource& c;
    QString m_dir;
    QString m_file;
    Diagnostics& m_diagnostics;
    QHash<QString, QHash<qint32, int>> m_ids; // kind -> ID -> line of its definition
    // Pairs of context number and source line, collected during checkTree in tree order.
    QList<QPair<qint32, int>> m_contexts;
};

} // namespace

void CheckCourse(const CourseSource& course, const QString& sourceDir, const QString& courseFile, Diagnostics& diagnostics)
{
    Checker(course, sourceDir, courseFile, diagnostics).run();
}
