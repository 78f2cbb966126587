/*
 * Reads a course's outline and each student's journal from their databases into the plain records
 * that the class views count from. A local Reader wraps one open database. It runs queries row by
 * row, and it turns every engine failure into text in the caller's reason string rather than
 * showing anything. ReadCourseOutline reads the course row, the goal, skill and task tree, the
 * questions with their choices and any syllabi, then lays them out as index-linked lists in course
 * order. ReadStudentJournal needs that outline: it sizes the student's tasks to it, matches
 * journal rows to it by ID, checks owner and course, and ends with settleAnswers so that the
 * counts agree with the answers.
 */
#include "classview/ClassRecords.h"

#include "core/DatabaseLocation.h"
#include "core/ErrorTexts.h"
#include "core/Paths.h"
#include "core/db/Database.h"
#include "core/db/Recordset.h"
#include "course/CourseObject.h"


#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The class is read without a word to the screen: each failure becomes a reason.
class Reader {
public:
    // Holds a reference to the caller's reason string, so the Reader must not outlive it, and each
    // failure overwrites what an earlier one wrote.
    Reader(Database* db, QString& reason)
        : m_db(db)
        , m_reason(reason)
    {
    }
    // Lets queries adapt to databases that lack newer tables or columns. A lookup error simply
    // reads as absent and leaves the reason untouched.
    bool has(const QString& table, const QString& column = {})
    {
        EngineError error;
        const std::shared_ptr<const TableInfo> info = m_db->table(table, error);
        return info && (column.isEmpty() || info->indexOf(column) >= 0);
    }
    // Hands each row to `each` in order. On false the reason is set, but rows already handed on
    // stay applied, so callers treat false as the whole read failing.
    bool rows(const QString& sql, const std::function<void(Recordset&)>& each)
    {
        EngineError error;
        std::unique_ptr<Recordset> rs = m_db->openRecordset(sql, error);
        if (!rs) {
            m_reason = describe(error);
            return false;
        }
        for (; !rs->eof(); rs->moveNext())
            each(*rs);
        // Checked only after the walk, so an error raised while moving through the rows is still
        // reported even though some rows were already passed on.
        if (rs->lastError().failed()) {
            m_reason = describe(rs->lastError());
            return false;
        }
        return true;
    }
    // Gives text such as "error N: description", with the engine's detail in brackets when it has
    // any.
    static QString describe(const EngineError& error)
    {
        QString text = QStringLiteral("error %1: %2").arg(error.number).arg(UtilsErrorDescription(error.number));
        if (!error.detail.isEmpty())
            text += QStringLiteral(" (%1)").arg(error.detail);
        return text;
    }

private:
    Database* m_db;
    QString& m_reason;
};

// If the recordset does not fill `value`, it stays an invalid QVariant, so number and flag give 0
// and text gives an empty string.
QVariant field(Recordset& rs, const char* column)
{
    QVariant value;
    rs.value(QString::fromLatin1(column), value);
    return value;
}
qint32 number(Recordset& rs, const char* column) { return field(rs, column).toInt(); }
bool flag(Recordset& rs, const char* column) { return field(rs, column).toInt() != 0; }
QString text(Recordset& rs, const char* column) { return field(rs, column).toString(); }
// Accepts a typed date-time or ISO text; any other text yields an invalid QDateTime.
QDateTime when(Recordset& rs, const char* column)
{
    const QVariant value = field(rs, column);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

// Items of one level in course order: by their parent's place, then number, then ID.
template <typename T>
void sortByNumber(QList<std::pair<T, qint32>>& items)
{
    // Only number, then ID, are compared here. The parent's place comes later, from the tree walk
    // that groups items under their parents, and stable_sort keeps exact ties in the order they
    // were read.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a.first.number != b.first.number ? a.first.number < b.first.number : a.first.id < b.first.id;
    });
}

// The figures every view counts from, settled once as the journal is read. A test-out
// copies the pretest's answers into the post-test's table and its counts into the task's
// post-test counts: they are no post-test and are taken out. The task's counts are
// those of its answers, a skipped question being no answer, so that every view treats
// a skip the same way.
void settleAnswers(const CourseOutline& outline, StudentRecord& record)
{
    // Must run first, relying on the testedOut flags ReadStudentJournal has already set. Answers
    // whose task is not in the outline stay in the lists but are counted nowhere.
    record.postAnswers.removeIf([&](const StudentRecord::Answer& a) {
        const int t = outline.taskIndex.value(a.taskId, -1);
        return t >= 0 && record.tasks[t].testedOut;
    });
    // Counts start from zero each time, so they come only from the answer lists as they now stand.
    for (StudentRecord::Task& task : record.tasks)
        task.answered = task.correct = task.preAnswered = task.preCorrect = 0;
    for (const bool preTest : {true, false}) {
        for (const StudentRecord::Answer& a : preTest ? record.preAnswers : record.postAnswers) {
            const int t = outline.taskIndex.value(a.taskId, -1);
            if (t < 0 || a.skipped)
                continue;
            StudentRecord::Task& task = record.tasks[t];
            // For example, two post-test answers to one task, one right and one skipped, give
            // answered 1 and correct 1.
            ++(preTest ? task.preAnswered : task.answered);
            (preTest ? task.preCorrect : task.correct) += a.correct ? 1 : 0;
        }
    }
}

} // namespace

// A question whose task is not in the outline is compared with its own text only.
QString QuestionOwnName(const CourseOutline& outline, const CourseOutline::Question& question)
{
    const int task = outline.taskIndex.value(question.taskId, -1);
    if (question.name == question.text || (task >= 0 && question.name == outline.tasks[task].name))
        return {};
    return question.name;
}

bool ReadCourseOutline(Database* db, CourseOutline& outline, QString& reason)
{
    // Reset first, so no part of an earlier outline survives; on false the outline may still hold
    // the parts read before the failure.
    outline = {};
    Reader read(db, reason);
    // If the table has several rows, the last one wins; with none, name and course ID stay empty.
    if (!read.rows(QStringLiteral("SELECT Name, CourseID FROM Course"), [&](Recordset& rs) {
            outline.name = text(rs, "Name");
            outline.courseId = text(rs, "CourseID");
        }))
        return false;

    // Each item is held with its ParentID until the walk below places it under its parent.
    QList<std::pair<CourseOutline::Goal, qint32>> goals;
    QList<std::pair<CourseOutline::Skill, qint32>> skills;
    QList<std::pair<CourseOutline::Task, qint32>> tasks;
    const QString treeColumns = QStringLiteral("SELECT ID, ParentID, Name, Number FROM %1");
    if (!read.rows(treeColumns.arg(QStringLiteral("Goal")), [&](Recordset& rs) {
            goals.append({{number(rs, "ID"), number(rs, "Number"), text(rs, "Name"), {}}, number(rs, "ParentID")});
        }))
        return false;
    if (!read.rows(treeColumns.arg(QStringLiteral("Skill")), [&](Recordset& rs) {
            skills.append({{number(rs, "ID"), number(rs, "Number"), text(rs, "Name"), -1, {}}, number(rs, "ParentID")});
        }))
        return false;
    if (!read.rows(treeColumns.arg(QStringLiteral("Task")), [&](Recordset& rs) {
            tasks.append({{number(rs, "ID"), number(rs, "Number"), text(rs, "Name"), -1}, number(rs, "ParentID")});
        }))
        return false;
    sortByNumber(goals);
    sortByNumber(skills);
    sortByNumber(tasks);

    // Walk down the tree so that every level comes out in course order.
    for (const auto& [goal, parent] : goals) {
        // Goal indexes follow the sorted order, which is the order of the goals list.
        outline.goalIndex.insert(goal.id, int(outline.goals.size()));
        outline.goals.append(goal);
    }
    QHash<qint32, QList<CourseOutline::Skill>> skillsOf;
    for (const auto& [skill, parent] : skills)
        skillsOf[parent].append(skill);
    QHash<qint32, QList<CourseOutline::Task>> tasksOf;
    for (const auto& [task, parent] : tasks)
        tasksOf[parent].append(task);
    // Skills whose ParentID matches no goal, and tasks whose skill was never placed, never enter
    // the outline. Journal rows for them later find no taskIndex entry and are skipped.
    for (int g = 0; g < outline.goals.size(); ++g) {
        for (CourseOutline::Skill skill : skillsOf.value(outline.goals[g].id)) {
            skill.goal = g;
            // The index is taken before the append, so it equals the item's position in the list.
            const int s = int(outline.skills.size());
            outline.skillIndex.insert(skill.id, s);
            outline.goals[g].skills.append(s);
            outline.skills.append(skill);
            for (CourseOutline::Task task : tasksOf.value(skill.id)) {
                task.skill = s;
                const int t = int(outline.tasks.size());
                outline.taskIndex.insert(task.id, t);
                outline.skills[s].tasks.append(t);
                outline.tasks.append(task);
            }
        }
    }

    // SQL ordering gives each task's questions by number, then ID. The loop below then emits them
    // in the tasks' course order, and questions of tasks not in the outline are dropped.
    QHash<qint32, QList<CourseOutline::Question>> questionsOf;
    if (!read.rows(QStringLiteral("SELECT ID, TaskID, Number, Type, AnswerInt, Name, Question, AnswerText FROM Question "
                                  "ORDER BY TaskID, Number, ID"),
                   [&](Recordset& rs) {
                       CourseOutline::Question q;
                       q.id = number(rs, "ID");
                       q.taskId = number(rs, "TaskID");
                       q.number = number(rs, "Number");
                       q.type = qint16(number(rs, "Type"));
                       q.answerInt = qint16(number(rs, "AnswerInt"));
                       q.name = text(rs, "Name");
                       q.text = text(rs, "Question");
                       q.answerText = text(rs, "AnswerText");
                       questionsOf[q.taskId].append(q);
                   }))
        return false;
    // Choices are grouped per question in Number-then-ID order, so choice n lands at position n -
    // 1.
    QHash<qint32, QStringList> choicesOf;
    if (!read.rows(QStringLiteral("SELECT QuestionID, Value FROM Choice ORDER BY QuestionID, Number, ID"),
                   [&](Recordset& rs) { choicesOf[number(rs, "QuestionID")].append(text(rs, "Value")); }))
        return false;
    for (const CourseOutline::Task& task : outline.tasks) {
        for (CourseOutline::Question q : questionsOf.value(task.id)) {
            q.choices = choicesOf.value(q.id);
            outline.questionIndex.insert(q.id, int(outline.questions.size()));
            outline.questions.append(q);
        }
    }

    // The syllabi the course's author wrote (the default one holds everything).
    if (read.has(QStringLiteral("Syllabus")) && read.has(QStringLiteral("ToDo"))) {
        QHash<qint32, int> syllabusIndex;
        if (!read.rows(QStringLiteral("SELECT ID, Name FROM Syllabus ORDER BY ID"), [&](Recordset& rs) {
                syllabusIndex.insert(number(rs, "ID"), int(outline.syllabi.size()));
                outline.syllabi.append({number(rs, "ID"), text(rs, "Name"), {}});
            }))
            return false;
        if (!read.rows(QStringLiteral("SELECT SyllabusID, ObjType, ObjID FROM ToDo ORDER BY SyllabusID, Number"), [&](Recordset& rs) {
                const int s = syllabusIndex.value(number(rs, "SyllabusID"), -1);
                if (s >= 0)
                    outline.syllabi[s].objects.append({qint16(number(rs, "ObjType")), number(rs, "ObjID")});
            }))
            return false;
    }
    return true;
}

void ReadStudentJournal(const QString& journalPath, const CourseOutline& outline, StudentRecord& record)
{
    // Cleared up front, so every early return leaves an unreadable record with no stale data.
    // Tasks are sized to the outline, so any index from taskIndex is in range.
    record.readable = false;
    record.tasks = QVector<StudentRecord::Task>(outline.tasks.size());
    record.preAnswers.clear();
    record.postAnswers.clear();
    record.labRuns.clear();
    // A file, or in centre mode the journal's schema on the centre's server: one
    // connection per journal, so a missing one is told by the open failing.
    const DatabaseLocation location = DatabaseLocation::Of(journalPath);
    EngineError error;
    std::unique_ptr<Database> db = location.open(true, error);
    // A missing journal is told apart from other open failures by the engine's error number, and
    // it gets its own reason.
    if (!db && error.number == Err::CannotFindFile) {
        record.reason = QStringLiteral("no journal at %1").arg(location.describe());
        return;
    }
    if (!db) {
        record.reason = QStringLiteral("the journal cannot be opened: ") + Reader::describe(error);
        return;
    }
    QString reason;
    Reader read(db.get(), reason);
    // fail returns void, so "return fail(...)" sets the reason and ends the read with readable
    // still false.
    const auto fail = [&](const QString& why) { record.reason = why; };

    QString owner;
    bool inited = false;
    // If the Student table has several rows, the last one wins. The journal's name is used only
    // when the record has none yet.
    if (!read.rows(QStringLiteral("SELECT StudentID, Name, Inited, PassingScore FROM Student"), [&](Recordset& rs) {
            owner = text(rs, "StudentID");
            inited = flag(rs, "Inited");
            record.passingScore = number(rs, "PassingScore");
            if (record.name.isEmpty())
                record.name = text(rs, "Name");
        }))
        return fail(QStringLiteral("the journal cannot be read: ") + reason);
    if (!inited)
        return fail(QStringLiteral("the journal has not been initialized"));
    // Compared without letter case; a journal of another student is rejected before its tasks or
    // answers are read.
    if (owner.compare(record.id, Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("the journal belongs to student ID %1").arg(owner));
    QString courseId;
    if (!read.rows(QStringLiteral("SELECT CourseID FROM Course"), [&](Recordset& rs) { courseId = text(rs, "CourseID"); }))
        return fail(QStringLiteral("the journal cannot be read: ") + reason);
    if (courseId.compare(outline.courseId, Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("the journal is of another course (%1)").arg(courseId));

    // Columns newer than the journal read as their default: not tested out, not recorded.
    const QString testedOut =
        read.has(QStringLiteral("Task"), QStringLiteral("TestedOut")) ? QStringLiteral("TestedOut") : QStringLiteral("0 AS TestedOut");
    if (!read.rows(QStringLiteral("SELECT ID, Done, DoneDate, TaskSkipped, %1 FROM Task")
                       .arg(testedOut),
                   [&](Recordset& rs) {
                       // Task rows the outline does not know are ignored.
                       const int t = outline.taskIndex.value(number(rs, "ID"), -1);
                       if (t < 0)
                           return;
                       StudentRecord::Task& task = record.tasks[t];
                       task.done = flag(rs, "Done");
                       task.skipped = flag(rs, "TaskSkipped");
                       task.testedOut = flag(rs, "TestedOut");
                       task.doneDate = when(rs, "DoneDate");
                   }))
        return fail(QStringLiteral("the journal cannot be read: ") + reason);
    for (const bool preTest : {true, false}) {
        const QString table = preTest ? QStringLiteral("PreAnswers") : QStringLiteral("Answers");
        const QString confidence =
            read.has(table, QStringLiteral("Confidence")) ? QStringLiteral("Confidence") : QStringLiteral("0 AS Confidence");
        QList<StudentRecord::Answer>& answers = preTest ? record.preAnswers : record.postAnswers;
        // Only rows marked Answered are read, in ID order. Skipped ones are kept with their flag,
        // and settleAnswers leaves them out of the counts.
        if (!read.rows(QStringLiteral("SELECT ID, TaskID, Answered, Skipped, Correct, AnswerInt, AnswerText, %1 FROM %2 "
                                      "WHERE Answered = True ORDER BY ID")
                           .arg(confidence, table),
                       [&](Recordset& rs) {
                           answers.append({number(rs, "ID"), number(rs, "TaskID"), flag(rs, "Skipped"), flag(rs, "Correct"),
                                           qint16(number(rs, "Confidence")), qint16(number(rs, "AnswerInt")),
                                           text(rs, "AnswerText")});
                       }))
            return fail(QStringLiteral("the journal cannot be read: ") + reason);
    }
    // The table is optional: without it the student simply has no lab runs.
    if (read.has(QStringLiteral("LabCheckRun"))
        && !read.rows(QStringLiteral("SELECT TaskID, RunDate, Passed, Checks FROM LabCheckRun ORDER BY RunDate"), [&](Recordset& rs) {
               record.labRuns.append({number(rs, "TaskID"), when(rs, "RunDate"), flag(rs, "Passed"), number(rs, "Checks")});
           }))
        return fail(QStringLiteral("the journal cannot be read: ") + reason);
    // Settled before readable is set, so a readable record always has counts that match its
    // answers.
    settleAnswers(outline, record);
    record.readable = true;
    record.reason.clear();
}
