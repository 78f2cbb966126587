/*
 * Builds class-wide views of a course from its outline and its students' journals. Read,
 * ReadRegistered or Adopt fill m_outline and m_students, and every view reads only those two
 * members afterwards, so one of them must run first. A Filter narrows tasks by goal and syllabus
 * through InFilter. Objects then keeps the goals, skills or tasks that have at least one task
 * passing that filter. Each view turns StudentRecords into a ClassTable: matrix, gradebook, flat
 * records, gains, item analysis with reliability, timeline or confidence. Students whose readable
 * flag is false are left out of all of these views and appear only in Unreadable.
 */
#include "classview/ClassModel.h"

#include "core/DatabaseLocation.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "core/db/Database.h"
#include "course/CourseObject.h"
#include "students/StartupPercent.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

// Journal file name searched for in each member's directory; when the search finds nothing, Read
// falls back to the directory joined with this name.
const QString kJournal = QStringLiteral("Journal.mdb");

// Task 3 named "Fractions" gives "Task 3 - Fractions"; this label is used as a matrix header, a
// timeline cell and an item-analysis cell.
QString taskLabel(const CourseOutline::Task& task)
{
    return QStringLiteral("Task %1 - %2").arg(task.number).arg(task.name);
}

// Percentage of part in whole, or none when whole is zero or negative so callers can show a blank
// cell. For example, 3 of 4 gives 75.0.
std::optional<double> share(int part, int whole)
{
    if (whole <= 0)
        return std::nullopt;
    return 100.0 * part / whole;
}

// A missing value becomes an invalid QVariant, which the tables show as an empty cell rather than
// 0.
QVariant cellOf(const std::optional<double>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// Sample variance; 0 below two values.
double variance(const QList<double>& values)
{
    // Below two values the n-1 divisor would be zero or negative, so the result is 0.
    if (values.size() < 2)
        return 0;
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / values.size();
    double squares = 0;
    for (const double v : values)
        squares += (v - mean) * (v - mean);
    // Divides by n-1. For the values 1 and 0: the mean is 0.5, the squares sum to 0.5, and the
    // variance is 0.5.
    return squares / (values.size() - 1);
}

// Mean and sample standard deviation of the values present.
std::pair<QVariant, QVariant> meanAndSpread(const QList<double>& values)
{
    // An empty list gives two invalid cells. A single value gives its mean with a blank spread,
    // since a sample deviation needs two values.
    if (values.isEmpty())
        return {};
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / values.size();
    if (values.size() < 2)
        return {mean, QVariant()};
    return {mean, std::sqrt(variance(values))};
}

// Pearson's r; none when either side does not vary.
std::optional<double> pearson(const QList<double>& x, const QList<double>& y)
{
    // Only x's length is used. The one caller appends to both lists together, so they always have
    // the same length there.
    const qsizetype n = x.size();
    if (n < 2)
        return std::nullopt;
    const double mx = std::accumulate(x.begin(), x.end(), 0.0) / n;
    const double my = std::accumulate(y.begin(), y.end(), 0.0) / n;
    double sxy = 0, sxx = 0, syy = 0;
    for (qsizetype i = 0; i < n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    // A side that never varies makes the denominator zero. For example, when every student got a
    // question right, its scores are all 1 and no correlation is given.
    if (sxx <= 0 || syy <= 0)
        return std::nullopt;
    return sxy / std::sqrt(sxx * syy);
}

// Shared first part of the note on most tables; some views append their own sentences to it.
const QString kSkipsNote = QStringLiteral("A skipped question is no answer: it counts neither right nor wrong. A test-out "
                                          "is no post-test.");

// Answers count choices from 1. An answer outside the list, such as 5 of 4 choices, is shown as
// "choice 5" rather than indexing past the end.
QString choiceText(const CourseOutline::Question& q, int answer)
{
    if (answer >= 1 && answer <= q.choices.size())
        return q.choices[answer - 1];
    return QStringLiteral("choice %1").arg(answer);
}

// Type codes 1, 2 and 3 are the same codes that decide how ItemStatisticsOf and Items tally the
// choices.
QString typeText(qint16 type)
{
    switch (type) {
    case 1:
        return QStringLiteral("true/false");
    case 2:
        return QStringLiteral("multiple choice");
    case 3:
        return QStringLiteral("short answer");
    default:
        return QStringLiteral("type %1").arg(type);
    }
}

} // namespace

// Walks the registry's students for the course from number 1 upward and stops at the first empty
// ID. An ID that SetStudentID rejects is skipped without ending the walk.
QList<ClassModel::Member> ClassModel::RosterMembers(const QString& courseId)
{
    QList<Member> members;
    Registry registry;
    registry.LetCourseID(courseId);
    for (int n = 1;; ++n) {
        const QString studentId = registry.GetStudentID(n);
        if (studentId.isEmpty())
            break;
        if (!registry.SetStudentID(studentId))
            continue;
        members.append({studentId, registry.StudentName(), registry.StudentPath()});
    }
    return members;
}

// Both members are cleared first, so a failure to open or read the course database leaves an empty
// model with a reason. Journals are read one per member in roster order. Read's result does not
// depend on them; the views later skip records whose readable flag is false.
bool ClassModel::Read(const QString& courseDatabase, const QList<Member>& members, QString& reason,
                      const std::function<void(int, int)>& progress)
{
    m_outline = {};
    m_students.clear();
    EngineError error;
    const DatabaseLocation course = DatabaseLocation::Of(courseDatabase);
    std::unique_ptr<Database> db = course.open(true, error);
    if (!db) {
        reason = QStringLiteral("The course database %1 cannot be opened (error %2).").arg(course.describe()).arg(error.number);
        return false;
    }
    QString why;
    if (!ReadCourseOutline(db.get(), m_outline, why)) {
        reason = QStringLiteral("The course database %1 cannot be read: %2").arg(course.describe(), why);
        return false;
    }
    // Closes the course database once the outline is read; nothing after this point uses it.
    db.reset();
    int done = 0;
    for (const Member& member : members) {
        StudentRecord record;
        record.id = member.id;
        record.name = member.name;
        record.directory = member.directory;
        // A member with no directory is not searched, so the journal path falls back to the joined
        // path.
        const QString journal = member.directory.isEmpty() ? QString() : UtilsFindFile(member.directory, kJournal);
        ReadStudentJournal(journal.isEmpty() ? UtilsJoinPath(member.directory, kJournal) : journal, m_outline, record);
        m_students.append(std::move(record));
        // Reports progress after each member as done and total, for example (1, 30) up to (30,
        // 30); an empty roster reports nothing.
        if (progress)
            progress(++done, int(members.size()));
    }
    return true;
}

// Sets the outline and records directly, without reading any database, for example from data
// already in memory.
void ClassModel::Adopt(CourseOutline outline, QList<StudentRecord> students)
{
    m_outline = std::move(outline);
    m_students = std::move(students);
}

// The registry is scoped to its block, so it is released before the course and journals are read.
// As in Read, a missing Course.mdb falls back to the joined path.
bool ClassModel::ReadRegistered(const QString& courseId, QString& reason, const std::function<void(int, int)>& progress)
{
    QString courseDir;
    {
        Registry registry;
        if (!registry.SetCourseID(courseId)) {
            reason = QStringLiteral("No course is registered as %1.").arg(courseId);
            return false;
        }
        courseDir = registry.CoursePath();
    }
    const QString found = UtilsFindFile(courseDir, QStringLiteral("Course.mdb"));
    return Read(found.isEmpty() ? UtilsJoinPath(courseDir, QStringLiteral("Course.mdb")) : found, RosterMembers(courseId), reason,
                progress);
}

// A negative goal means any goal. A syllabus index out of range means no syllabus limit. Otherwise
// the task passes only when the syllabus lists the whole course, the task's goal, its skill or the
// task itself. Both conditions must hold.
bool ClassModel::InFilter(int task, const Filter& filter) const
{
    const CourseOutline::Task& t = m_outline.tasks[task];
    const CourseOutline::Skill& s = m_outline.skills[t.skill];
    if (filter.goal >= 0 && s.goal != filter.goal)
        return false;
    if (filter.syllabus < 0 || filter.syllabus >= m_outline.syllabi.size())
        return true;
    for (const auto& [type, id] : m_outline.syllabi[filter.syllabus].objects) {
        if (type == OBJ_COURSE || (type == OBJ_GOAL && id == m_outline.goals[s.goal].id) || (type == OBJ_SKILL && id == s.id)
            || (type == OBJ_TASK && id == t.id))
            return true;
    }
    return false;
}

// Gives outline task indices under one object. For a goal, these are the task lists of its skills,
// concatenated in skill order.
QList<int> ClassModel::TasksBelow(Level level, int object) const
{
    switch (level) {
    case Level::Task:
        return {object};
    case Level::Skill:
        return m_outline.skills[object].tasks;
    case Level::Goal: {
        QList<int> tasks;
        for (const int skill : m_outline.goals[object].skills)
            tasks += m_outline.skills[skill].tasks;
        return tasks;
    }
    }
    // Reached only with a value outside the three levels; gives no tasks.
    return {};
}

// An object is kept when any task below it passes the filter, so a skill or goal without tasks is
// never listed.
QList<int> ClassModel::Objects(Level level, const Filter& filter) const
{
    const int count = level == Level::Goal    ? int(m_outline.goals.size())
                      : level == Level::Skill ? int(m_outline.skills.size())
                                              : int(m_outline.tasks.size());
    QList<int> objects;
    for (int object = 0; object < count; ++object) {
        const QList<int> tasks = TasksBelow(level, object);
        if (std::any_of(tasks.begin(), tasks.end(), [&](int task) { return InFilter(task, filter); }))
            objects.append(object);
    }
    return objects;
}

int ClassModel::Cell::donePercent() const { return StartupPercent(tasks, done); }
// -1 marks a cell with no answered questions, so it stays distinct from a real score of 0.
int ClassModel::Cell::score() const { return answered == 0 ? -1 : StartupPercent(answered, correct); }

// A score of 80 with 3 of 4 done and 1 skipped reads "80 (3/4 done, 1 skipped)". With no answers
// it reads "- (0/2 done)".
QString ClassModel::Cell::text() const
{
    QStringList parts = {QStringLiteral("%1/%2 done").arg(done).arg(tasks)};
    if (testedOut > 0)
        parts.append(QStringLiteral("%1 tested out").arg(testedOut));
    if (skipped > 0)
        parts.append(QStringLiteral("%1 skipped").arg(skipped));
    return QStringLiteral("%1 (%2)").arg(score() < 0 ? QStringLiteral("-") : QString::number(score()), parts.join(QStringLiteral(", ")));
}

ClassModel::Cell ClassModel::MatrixCell(const StudentRecord& student, Level level, int object) const
{
    Cell cell;
    const auto add = [&](int task) {
        const StudentRecord::Task& t = student.tasks[task];
        ++cell.tasks;
        cell.done += t.done ? 1 : 0;
        cell.skipped += t.skipped ? 1 : 0;
        cell.testedOut += t.testedOut ? 1 : 0;
        cell.answered += t.answered;
        cell.correct += t.correct;
    };
    if (level == Level::Task) {
        add(object);
    } else if (level == Level::Skill) {
        for (const int task : m_outline.skills[object].tasks)
            add(task);
    } else {
        for (const int skill : m_outline.goals[object].skills) {
            for (const int task : m_outline.skills[skill].tasks)
                add(task);
        }
    }
    return cell;
}

namespace {

QString objectName(const CourseOutline& outline, ClassModel::Level level, int object)
{
    switch (level) {
    case ClassModel::Level::Goal:
        return outline.goals[object].name;
    case ClassModel::Level::Skill:
        return outline.skills[object].name;
    case ClassModel::Level::Task:
        return taskLabel(outline.tasks[object]);
    }
    return {};
}

QString levelName(ClassModel::Level level)
{
    return level == ClassModel::Level::Goal ? QStringLiteral("Goal") : level == ClassModel::Level::Skill ? QStringLiteral("Skill")
                                                                                                        : QStringLiteral("Task");
}

} // namespace

// heat runs parallel to rows, with two empty leading cells for ID and name, and holds each numeric
// score. passing gets one entry per row, holding the student's passing score that the note refers
// to.
ClassTable ClassModel::Matrix(Level level, const Filter& filter) const
{
    ClassTable table;
    table.title = QStringLiteral("Class matrix: post-test score (% right), and tasks done");
    table.note = kSkipsNote + QStringLiteral(" Marked: below the student's passing score.");
    table.headers = {QStringLiteral("Student ID"), QStringLiteral("Name")};
    const QList<int> objects = Objects(level, filter);
    for (const int object : objects)
        table.headers.append(objectName(m_outline, level, object));
    for (const StudentRecord& student : m_students) {
        if (!student.readable)
            continue;
        QVariantList row = {student.id, student.name};
        QVariantList heat = {QVariant(), QVariant()};
        for (const int object : objects) {
            const Cell cell = MatrixCell(student, level, object);
            row.append(cell.text());
            heat.append(cell.score() < 0 ? QVariant() : QVariant(cell.score()));
        }
        table.rows.append(row);
        table.heat.append(heat);
        table.passing.append(student.passingScore);
    }
    return table;
}

// Same columns as Matrix, but each cell holds only the numeric score, blank when the student
// answered nothing there.
ClassTable ClassModel::Gradebook(Level level, const Filter& filter) const
{
    ClassTable table;
    table.title = QStringLiteral("Gradebook: post-test score (% right)");
    table.note = kSkipsNote;
    table.headers = {QStringLiteral("Student ID"), QStringLiteral("Name")};
    const QList<int> objects = Objects(level, filter);
    for (const int object : objects)
        table.headers.append(objectName(m_outline, level, object));
    for (const StudentRecord& student : m_students) {
        if (!student.readable)
            continue;
        QVariantList row = {student.id, student.name};
        for (const int object : objects) {
            const int score = MatrixCell(student, level, object).score();
            row.append(score < 0 ? QVariant() : QVariant(score));
        }
        table.rows.append(row);
    }
    return table;
}

// Long form with one row per student and object, so every figure of a Cell gets its own column.
ClassTable ClassModel::MatrixRecords(Level level, const Filter& filter) const
{
    ClassTable table;
    table.title = QStringLiteral("Class matrix");
    table.headers = {QStringLiteral("Student ID"), QStringLiteral("Name"), QStringLiteral("Level"),
                     QStringLiteral("Object ID"), QStringLiteral("Object"), QStringLiteral("Tasks"),
                     QStringLiteral("Done"), QStringLiteral("Done %"), QStringLiteral("Score"),
                     QStringLiteral("Tested out"), QStringLiteral("Skipped")};
    const QList<int> objects = Objects(level, filter);
    for (const StudentRecord& student : m_students) {
        if (!student.readable)
            continue;
        for (const int object : objects) {
            const Cell cell = MatrixCell(student, level, object);
            // The object's ID from the outline, not its list index.
            const qint32 id = level == Level::Goal    ? m_outline.goals[object].id
                              : level == Level::Skill ? m_outline.skills[object].id
                                                      : m_outline.tasks[object].id;
            table.rows.append({student.id, student.name, levelName(level), id, objectName(m_outline, level, object), cell.tasks,
                               cell.done, cell.donePercent(), cell.score() < 0 ? QVariant() : QVariant(cell.score()),
                               cell.testedOut, cell.skipped});
        }
    }
    return table;
}

// Maps question ID to answer. Skipped answers, answers whose task is unknown or filtered out, and
// questions missing from questionIndex are all left out. The pointers point into m_students, so
// they hold only while it is unchanged. A repeated question ID keeps the later answer.
QHash<qint32, const StudentRecord::Answer*> ClassModel::Answered(const StudentRecord& student, bool preTest,
                                                                const Filter& filter) const
{
    QHash<qint32, const StudentRecord::Answer*> answered;
    for (const StudentRecord::Answer& a : preTest ? student.preAnswers : student.postAnswers) {
        const int task = m_outline.taskIndex.value(a.taskId, -1);
        if (!a.skipped && task >= 0 && InFilter(task, filter) && m_outline.questionIndex.contains(a.questionId))
            answered.insert(a.questionId, &a);
    }
    return answered;
}

ClassTable ClassModel::Gains(const Filter& filter) const
{
    ClassTable table;
    table.title = QStringLiteral("Pretest to post-test gain (% right of the questions answered in both)");
    table.note = kSkipsNote;
    table.headers = {QStringLiteral("Student ID"), QStringLiteral("Name"), QStringLiteral("Questions in both"),
                     QStringLiteral("Pretest %"), QStringLiteral("Post-test %"), QStringLiteral("Gain")};
    const QList<int> goals = Objects(Level::Goal, filter);
    for (const int goal : goals)
        table.headers.append(m_outline.goals[goal].name + QStringLiteral(" gain"));
    // Number of figure columns after ID and name: questions, pretest, post-test and gain, plus one
    // gain column per goal.
    const int numbers = int(table.headers.size()) - 2;
    QList<QList<double>> columns(numbers);
    // Gain in percentage points over matched questions. For example, 10 questions with 4 right
    // before and 7 right after give 30.0.
    struct Matched {
        int questions = 0, preRight = 0, postRight = 0;
        std::optional<double> gain() const
        {
            return questions ? std::optional<double>(100.0 * (postRight - preRight) / questions) : std::nullopt;
        }
    };
    for (const StudentRecord& student : m_students) {
        if (!student.readable)
            continue;
        const auto pre = Answered(student, true, filter);
        const auto post = Answered(student, false, filter);
        // Counts only questions answered in both tests. A goal of -1 stands for the whole course.
        const auto matched = [&](int goal) {
            Matched m;
            for (auto it = pre.cbegin(); it != pre.cend(); ++it) {
                const StudentRecord::Answer* after = post.value(it.key());
                const int task = m_outline.taskIndex.value(it.value()->taskId);
                if (!after || (goal >= 0 && m_outline.skills[m_outline.tasks[task].skill].goal != goal))
                    continue;
                ++m.questions;
                m.preRight += it.value()->correct ? 1 : 0;
                m.postRight += after->correct ? 1 : 0;
            }
            return m;
        };
        const Matched course = matched(-1);
        QVariantList row = {student.id, student.name, course.questions ? QVariant(course.questions) : QVariant()};
        // The count enters the class statistics only when it is nonzero, matching the blank cell
        // in the row.
        if (course.questions)
            columns[0].append(course.questions);
        QList<std::optional<double>> values = {share(course.preRight, course.questions), share(course.postRight, course.questions),
                                               course.gain()};
        for (const int goal : goals)
            values.append(matched(goal).gain());
        // values[c] belongs to figure column c+1, because column 0 holds the question count.
        for (int c = 0; c < values.size(); ++c) {
            row.append(cellOf(values[c]));
            if (values[c])
                columns[c + 1].append(*values[c]);
        }
        table.rows.append(row);
    }
    // Each column's mean and sample spread are taken only over students who have a value there. A
    // column with one value gets a mean and a blank spread. footerRows marks these last two rows
    // as summaries.
    QVariantList mean = {QString(), QStringLiteral("Class mean")};
    QVariantList spread = {QString(), QStringLiteral("Spread")};
    for (const QList<double>& column : columns) {
        const auto [m, s] = meanAndSpread(column);
        mean.append(m);
        spread.append(s);
    }
    table.rows.append(mean);
    table.rows.append(spread);
    table.footerRows = 2;
    return table;
}

// Applies no filter: it counts every non-skipped answer of the chosen test.
ConfidenceCounts ClassModel::CountConfidence(const StudentRecord& student, bool preTest)
{
    ConfidenceCounts counts;
    for (const StudentRecord::Answer& a : preTest ? student.preAnswers : student.postAnswers) {
        if (!a.skipped)
            counts.add(a.confidence, a.correct);
    }
    return counts;
}

QList<ClassModel::ItemStatistics> ClassModel::ItemStatisticsOf(bool preTest, const Filter& filter) const
{
    // Runs parallel to m_students, with an empty map for unreadable records, so index s matches
    // rightOf and the student.
    QList<QHash<qint32, const StudentRecord::Answer*>> answered;
    for (const StudentRecord& student : m_students)
        answered.append(student.readable ? Answered(student, preTest, filter) : QHash<qint32, const StudentRecord::Answer*>());
    // Number each student got right among the filtered questions they answered.
    QList<int> rightOf;
    for (const auto& answers : answered)
        rightOf.append(int(std::count_if(answers.cbegin(), answers.cend(), [](const auto* a) { return a->correct; })));

    QList<ItemStatistics> items;
    for (int q = 0; q < m_outline.questions.size(); ++q) {
        const CourseOutline::Question& question = m_outline.questions[q];
        const int task = m_outline.taskIndex.value(question.taskId, -1);
        if (task < 0 || !InFilter(task, filter))
            continue;
        ItemStatistics item;
        item.question = q;
        // One slot per choice for multiple choice, two for true/false (true, then false) and none
        // for short answer.
        item.choiceCounts = QList<int>(question.type == 2 ? question.choices.size() : question.type == 1 ? 2 : 0, 0);
        QMap<QString, QPair<QString, int>> wrongTyped; // by folded text: the first spelling, the count
        QList<double> scores, rests;
        for (int s = 0; s < answered.size(); ++s) {
            const StudentRecord::Answer* a = answered[s].value(question.id);
            if (!a)
                continue;
            ++item.answers;
            item.right += a->correct ? 1 : 0;
            item.sureWrong += !a->correct && a->confidence == CONFIDENCE_SURE ? 1 : 0;
            if (question.type == 1) {
                // An answer of 1 counts as true; any other value counts as false.
                ++item.choiceCounts[a->answerInt == 1 ? 0 : 1];
            } else if (question.type == 2 && a->answerInt >= 1 && a->answerInt <= item.choiceCounts.size()) {
                ++item.choiceCounts[a->answerInt - 1];
            } else if (question.type == 3 && !a->correct) {
                // Wrong typed answers are grouped after trimming and case folding, and the first
                // spelling seen is kept. For example, " Paris" and "paris" make one entry "Paris"
                // with a count of 2.
                const QString typed = a->answerText.trimmed();
                auto& entry = wrongTyped[typed.toCaseFolded()];
                if (entry.second++ == 0)
                    entry.first = typed;
            }
            // Rest score: the fraction right on the student's other answered questions. For
            // example, with 6 right of 10 including this one, it is 5/9, about 0.556. A student
            // who answered only this question is left out.
            const int others = int(answered[s].size()) - 1;
            if (others > 0) {
                scores.append(a->correct ? 1 : 0);
                rests.append(double(rightOf[s] - (a->correct ? 1 : 0)) / others);
            }
        }
        item.facility = share(item.right, item.answers);
        item.discriminationN = int(scores.size());
        // Correlates right or wrong on this question with the rest score, over the students
        // counted in discriminationN.
        item.discrimination = pearson(scores, rests);
        for (const auto& [text, count] : std::as_const(wrongTyped))
            item.wrongTyped.append({text, count});
        // Most frequent wrong answers come first. The stable sort keeps the map's folded-text
        // order among equal counts.
        std::stable_sort(item.wrongTyped.begin(), item.wrongTyped.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        items.append(item);
    }
    return items;
}

// Uses only students who answered every filtered question without skipping.
ClassModel::Reliability ClassModel::TestReliability(bool preTest, const Filter& filter) const
{
    Reliability reliability;
    QList<qint32> questions;
    for (const CourseOutline::Question& q : m_outline.questions) {
        const int task = m_outline.taskIndex.value(q.taskId, -1);
        if (task >= 0 && InFilter(task, filter))
            questions.append(q.id);
    }
    reliability.questions = int(questions.size());
    // Students who answered every question: one row of item scores each.
    QList<QList<double>> scores;
    for (const StudentRecord& student : m_students) {
        if (!student.readable || questions.isEmpty())
            continue;
        const auto answers = Answered(student, preTest, filter);
        // Answered keeps only filtered questions, so an equal count is taken as the full set.
        if (answers.size() != questions.size())
            continue;
        QList<double> row;
        for (const qint32 id : questions)
            row.append(answers.value(id)->correct ? 1 : 0);
        scores.append(row);
    }
    reliability.students = int(scores.size());
    const int k = reliability.questions;
    // With fewer than two questions or students, alpha and sem stay unset and show as blank cells.
    if (k < 2 || scores.size() < 2)
        return reliability;
    QList<double> totals;
    for (const QList<double>& row : scores)
        totals.append(std::accumulate(row.begin(), row.end(), 0.0));
    double itemVariances = 0;
    for (int i = 0; i < k; ++i) {
        QList<double> column;
        for (const QList<double>& row : scores)
            column.append(row[i]);
        itemVariances += variance(column);
    }
    const double total = variance(totals);
    if (total <= 0)
        return reliability;
    // Worked example with 2 questions and student rows (1,1), (0,0), (1,0). The totals 2, 0, 1
    // have variance 1. Each item's variance is 1/3, so their sum is 2/3. Alpha is 2 × (1 - 2/3) ≈
    // 0.667.
    reliability.alpha = double(k) / (k - 1) * (1 - itemVariances / total);
    // A negative alpha is clamped here, so the root stays real. In the example, sqrt(1 × 0.333) ≈
    // 0.577 questions.
    reliability.sem = std::sqrt(total * std::max(0.0, 1 - *reliability.alpha));
    return reliability;
}

ClassTable ClassModel::Items(bool preTest, const Filter& filter) const
{
    ClassTable table;
    table.title = preTest ? QStringLiteral("Item analysis: pretest") : QStringLiteral("Item analysis: post-test");
    table.note = kSkipsNote
                 + QStringLiteral(" Discrimination: the correlation of the question with the rest of the test. "
                                  "Figures over fewer than %1 students are marked \"few\".")
                       .arg(kFewStudents);
    table.headers = {QStringLiteral("Task"), QStringLiteral("Question"), QStringLiteral("Name"), QStringLiteral("Type"),
                     QStringLiteral("Answers"), QStringLiteral("Facility %"), QStringLiteral("Discrimination"),
                     QStringLiteral("Choices given"), QStringLiteral("Wrong typed answers"), QStringLiteral("Sure and wrong %"),
                     QStringLiteral("Note")};
    // Flags a figure based on fewer than kFewStudents students, showing n; otherwise the cell is
    // blank.
    const auto few = [](int n) { return n < kFewStudents ? QVariant(QStringLiteral("few (n %1)").arg(n)) : QVariant(); };
    for (const ItemStatistics& item : ItemStatisticsOf(preTest, filter)) {
        const CourseOutline::Question& q = m_outline.questions[item.question];
        const CourseOutline::Task& task = m_outline.tasks[m_outline.taskIndex.value(q.taskId)];
        QStringList choices;
        for (int c = 0; c < item.choiceCounts.size(); ++c) {
            // For true/false, slot 0 (true) is right exactly when the stored answer is 1.
            // Otherwise the right choice is the 1-based answerInt.
            const bool right = q.type == 1 ? (c == 0) == (q.answerInt == 1) : c + 1 == q.answerInt;
            const QString label = q.type == 1 ? (c == 0 ? QStringLiteral("true") : QStringLiteral("false")) : choiceText(q, c + 1);
            choices.append(QStringLiteral("%1%2: %3").arg(label, right ? QStringLiteral(" (right)") : QString()).arg(item.choiceCounts[c]));
        }
        QStringList typed;
        for (const auto& [text, count] : item.wrongTyped)
            typed.append(QStringLiteral("\"%1\": %2").arg(text).arg(count));
        const QString name = QuestionOwnName(m_outline, q);
        // The Question column falls back to the question's own name when it has no text.
        table.rows.append({taskLabel(task), q.text.isEmpty() ? name : q.text, name, typeText(q.type), item.answers,
                           cellOf(item.facility), cellOf(item.discrimination), choices.join(QStringLiteral("; ")),
                           typed.join(QStringLiteral("; ")), cellOf(share(item.sureWrong, item.answers)),
                           item.answers > 0 ? few(item.discriminationN) : QVariant()});
    }
    // Two whole-test footer rows; alpha and its error share the Discrimination column.
    const Reliability r = TestReliability(preTest, filter);
    const QString over = QStringLiteral("students who answered all %1 questions").arg(r.questions);
    table.rows.append({QStringLiteral("Whole test"), QStringLiteral("Cronbach's alpha (n: %1)").arg(over), QString(), QString(),
                       r.students, QVariant(), cellOf(r.alpha), QString(), QString(), QVariant(), few(r.students)});
    table.rows.append({QStringLiteral("Whole test"), QStringLiteral("Standard error of measurement, in questions right"),
                       QString(), QString(), r.students, QVariant(), cellOf(r.sem), QString(), QString(), QVariant(),
                       few(r.students)});
    table.footerRows = 2;
    return table;
}

// An index out of range gives the headers only, with no title and no rows.
ClassTable ClassModel::Timeline(int student) const
{
    ClassTable table;
    table.headers = {QStringLiteral("Date"), QStringLiteral("Task"), QStringLiteral("Skill"), QStringLiteral("Event"),
                     QStringLiteral("Score")};
    if (student < 0 || student >= m_students.size())
        return table;
    const StudentRecord& s = m_students[student];
    table.title = QStringLiteral("Timeline of %1 (%2)").arg(s.name, s.id);
    struct Event {
        QDateTime when;
        int task;
        QString what;
        QVariant score;
    };
    QList<Event> events;
    for (int t = 0; t < s.tasks.size(); ++t) {
        const StudentRecord::Task& task = s.tasks[t];
        if (!task.done)
            continue;
        const QString what = task.testedOut ? QStringLiteral("Tested out")
                             : task.skipped ? QStringLiteral("Skipped")
                                            : QStringLiteral("Done");
        // A test-out's score is its pretest's.
        const int answered = task.testedOut ? task.preAnswered : task.answered;
        const int correct = task.testedOut ? task.preCorrect : task.correct;
        // A skipped task or one with no answers gets no score.
        events.append({task.doneDate, t, what, answered > 0 && !task.skipped ? QVariant(StartupPercent(answered, correct)) : QVariant()});
    }
    // Lab runs for a task the outline does not know are dropped, as they have no row to name.
    for (const StudentRecord::LabRun& run : s.labRuns) {
        const int t = m_outline.taskIndex.value(run.taskId, -1);
        if (t < 0)
            continue;
        events.append({run.date, t,
                       run.passed ? QStringLiteral("Lab checks passed (%1)").arg(run.checks)
                                  : QStringLiteral("Lab checks not passed (%1)").arg(run.checks),
                       QVariant()});
    }
    // Undated completions (a journal from elsewhere) go last, in course order.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.when.isValid() != b.when.isValid())
            return a.when.isValid();
        if (a.when != b.when)
            return a.when < b.when;
        return a.task < b.task;
    });
    for (const Event& e : events) {
        const CourseOutline::Task& task = m_outline.tasks[e.task];
        table.rows.append({e.when.isValid() ? QVariant(e.when) : QVariant(), taskLabel(task), m_outline.skills[task.skill].name,
                           e.what, e.score});
    }
    return table;
}

ClassTable ClassModel::Confidence() const
{
    ClassTable table;
    table.title = QStringLiteral("Confidence");
    table.note = kSkipsNote
                 + QStringLiteral(" Certainty-based score: unsure 1 right, 0 wrong; sure 2 right, -2 wrong. Each level has its "
                                  "own verdict: sure answers should be right more than two times in three, unsure ones less.");
    // The verdicts and the score first: what a teacher reads, in sight at any width.
    table.headers = {QStringLiteral("Student ID"),   QStringLiteral("Name"),          QStringLiteral("Test"),
                     QStringLiteral("When sure"),    QStringLiteral("When unsure"),   QStringLiteral("Certainty-based score"),
                     QStringLiteral("Per answer"),   QStringLiteral("Sure % right"),  QStringLiteral("Unsure % right"),
                     QStringLiteral("Sure, right"),  QStringLiteral("Sure, wrong"),   QStringLiteral("Unsure, right"),
                     QStringLiteral("Unsure, wrong"), QStringLiteral("Not recorded")};
    const auto row = [](const QString& id, const QString& name, bool preTest, const ConfidenceCounts& c) {
        // A negative accuracy becomes a blank cell.
        const auto accuracy = [](int value) { return value < 0 ? QVariant() : QVariant(value); };
        const int rated = c.sure() + c.unsure();
        // Per answer divides the score by the rated answers. For example, a score of 6 over 5
        // rated answers gives 1.2.
        const int score = CalibrationScore(c);
        return QVariantList{id,
                            name,
                            preTest ? QStringLiteral("Pretest") : QStringLiteral("Post-test"),
                            c.sure() ? CalibrationVerdictText(CalibrationSureVerdict(c)) : QString(),
                            c.unsure() ? CalibrationVerdictText(CalibrationUnsureVerdict(c)) : QString(),
                            rated ? QVariant(score) : QVariant(),
                            rated ? QVariant(double(score) / rated) : QVariant(),
                            accuracy(c.sureAccuracy()),
                            accuracy(c.unsureAccuracy()),
                            c.sureRight,
                            c.sureWrong,
                            c.unsureRight,
                            c.unsureWrong,
                            c.notRecorded};
    };
    // Slot 0 sums pretest counts and slot 1 sums post-test counts, over readable students only.
    ConfidenceCounts classCounts[2];
    for (const StudentRecord& student : m_students) {
        if (!student.readable)
            continue;
        // Two rows per student, with the pretest first.
        for (const bool preTest : {true, false}) {
            const ConfidenceCounts c = CountConfidence(student, preTest);
            classCounts[preTest ? 0 : 1].add(c);
            table.rows.append(row(student.id, student.name, preTest, c));
        }
    }
    table.rows.append(row(QString(), QStringLiteral("Class"), true, classCounts[0]));
    table.rows.append(row(QString(), QStringLiteral("Class"), false, classCounts[1]));
    table.footerRows = 2;
    return table;
}

// Lists exactly the records the other views skip, with the reason kept for each.
ClassTable ClassModel::Unreadable() const
{
    ClassTable table;
    table.title = QStringLiteral("Journals not read");
    table.headers = {QStringLiteral("Student ID"), QStringLiteral("Name"), QStringLiteral("Reason")};
    for (const StudentRecord& student : m_students) {
        if (!student.readable)
            table.rows.append({student.id, student.name, student.reason});
    }
    return table;
}
