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

const QString kJournal = QStringLiteral("Journal.mdb");

QString taskLabel(const CourseOutline::Task& task)
{
    return QStringLiteral("Task %1 - %2").arg(task.number).arg(task.name);
}

std::optional<double> share(int part, int whole)
{
    if (whole <= 0)
        return std::nullopt;
    return 100.0 * part / whole;
}

QVariant cellOf(const std::optional<double>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// Mean and sample standard deviation of the values present.
std::pair<QVariant, QVariant> meanAndSpread(const QList<double>& values)
{
    if (values.isEmpty())
        return {};
    double sum = 0;
    for (const double v : values)
        sum += v;
    const double mean = sum / values.size();
    if (values.size() < 2)
        return {mean, QVariant()};
    double squares = 0;
    for (const double v : values)
        squares += (v - mean) * (v - mean);
    return {mean, std::sqrt(squares / (values.size() - 1))};
}

QString choiceText(const CourseOutline::Question& q, int answer)
{
    if (answer >= 1 && answer <= q.choices.size())
        return q.choices[answer - 1];
    return QStringLiteral("choice %1").arg(answer);
}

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
    db.reset();
    int done = 0;
    for (const Member& member : members) {
        StudentRecord record;
        record.id = member.id;
        record.name = member.name;
        record.directory = member.directory;
        const QString journal = member.directory.isEmpty() ? QString() : UtilsFindFile(member.directory, kJournal);
        ReadStudentJournal(journal.isEmpty() ? UtilsJoinPath(member.directory, kJournal) : journal, m_outline, record);
        m_students.append(std::move(record));
        if (progress)
            progress(++done, int(members.size()));
    }
    return true;
}

void ClassModel::Adopt(CourseOutline outline, QList<StudentRecord> students)
{
    m_outline = std::move(outline);
    m_students = std::move(students);
}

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
    return {};
}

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
int ClassModel::Cell::score() const { return answered == 0 ? -1 : StartupPercent(answered, correct); }

QString ClassModel::Cell::text() const
{
    QString text = QStringLiteral("%1% %2").arg(donePercent()).arg(score() < 0 ? QStringLiteral("-") : QString::number(score()));
    if (testedOut > 0)
        text += QStringLiteral(" T%1").arg(testedOut);
    if (skipped > 0)
        text += QStringLiteral(" S%1").arg(skipped);
    return text;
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

ClassTable ClassModel::Matrix(Level level, const Filter& filter) const
{
    ClassTable table;
    table.title = QStringLiteral("Class matrix: done %, score, T tested out, S skipped");
    table.headers = {QStringLiteral("Student ID"), QStringLiteral("Name")};
    const QList<int> objects = Objects(level, filter);
    for (const int object : objects)
        table.headers.append(objectName(m_outline, level, object));
    for (const StudentRecord& student : m_students) {
        if (!student.readable)
            continue;
        QVariantList row = {student.id, student.name};
        for (const int object : objects)
            row.append(MatrixCell(student, level, object).text());
        table.rows.append(row);
    }
    return table;
}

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

ClassTable ClassModel::Gains(const Filter& filter) const
{
    ClassTable table;
    table.title = QStringLiteral("Pretest to post-test gain (% right)");
    table.headers = {QStringLiteral("Student ID"), QStringLiteral("Name"), QStringLiteral("Pretest %"),
                     QStringLiteral("Post-test %"), QStringLiteral("Gain")};
    const QList<int> goals = Objects(Level::Goal, filter);
    for (const int goal : goals)
        table.headers.append(m_outline.goals[goal].name + QStringLiteral(" gain"));
    const int numbers = int(table.headers.size()) - 2;
    QList<QList<double>> columns(numbers);
    for (const StudentRecord& student : m_students) {
        if (!student.readable)
            continue;
        const auto gainOver = [&](const QList<int>& tasks, std::optional<double>* pre, std::optional<double>* post) {
            int preAnswered = 0, preCorrect = 0, answered = 0, correct = 0;
            for (const int task : tasks) {
                if (!InFilter(task, filter))
                    continue;
                const StudentRecord::Task& t = student.tasks[task];
                preAnswered += t.preAnswered;
                preCorrect += t.preCorrect;
                answered += t.answered;
                correct += t.correct;
            }
            const std::optional<double> before = share(preCorrect, preAnswered);
            const std::optional<double> after = share(correct, answered);
            if (pre)
                *pre = before;
            if (post)
                *post = after;
            return before && after ? std::optional<double>(*after - *before) : std::nullopt;
        };
        QList<int> all(m_outline.tasks.size());
        std::iota(all.begin(), all.end(), 0);
        std::optional<double> pre, post;
        const std::optional<double> gain = gainOver(all, &pre, &post);
        QList<std::optional<double>> values = {pre, post, gain};
        for (const int goal : goals)
            values.append(gainOver(TasksBelow(Level::Goal, goal), nullptr, nullptr));
        QVariantList row = {student.id, student.name};
        for (int c = 0; c < values.size(); ++c) {
            row.append(cellOf(values[c]));
            if (values[c])
                columns[c].append(*values[c]);
        }
        table.rows.append(row);
    }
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

ConfidenceCounts ClassModel::CountConfidence(const StudentRecord& student, bool preTest)
{
    ConfidenceCounts counts;
    for (const StudentRecord::Answer& a : preTest ? student.preAnswers : student.postAnswers) {
        if (!a.skipped)
            counts.add(a.confidence, a.correct);
    }
    return counts;
}

ClassTable ClassModel::Items(bool preTest, const Filter& filter) const
{
    ClassTable table;
    table.title = preTest ? QStringLiteral("Item analysis: pretest") : QStringLiteral("Item analysis: post-test");
    table.headers = {QStringLiteral("Task"), QStringLiteral("Question"), QStringLiteral("Type"), QStringLiteral("Answers"),
                     QStringLiteral("Facility %"), QStringLiteral("Discrimination"), QStringLiteral("Sure and wrong %"),
                     QStringLiteral("Most chosen wrong answer")};

    // Each student's share right on this test across the course ranks them.
    struct Response {
        int student;
        bool correct;
        qint16 confidence;
        qint16 answer;
    };
    QVector<double> standing(m_students.size(), 0);
    QHash<qint32, QList<Response>> responses;
    for (int s = 0; s < m_students.size(); ++s) {
        const StudentRecord& student = m_students[s];
        if (!student.readable)
            continue;
        int answered = 0, right = 0;
        for (const StudentRecord::Answer& a : preTest ? student.preAnswers : student.postAnswers) {
            if (a.skipped)
                continue;
            ++answered;
            right += a.correct ? 1 : 0;
            responses[a.questionId].append({s, a.correct, a.confidence, a.answerInt});
        }
        standing[s] = answered ? double(right) / answered : 0;
    }

    for (const CourseOutline::Question& q : m_outline.questions) {
        const int task = m_outline.taskIndex.value(q.taskId, -1);
        if (task < 0 || !InFilter(task, filter))
            continue;
        QList<Response> answers = responses.value(q.id);
        const int n = int(answers.size());
        int right = 0, sureWrong = 0;
        QMap<int, int> wrongChoices;
        for (const Response& r : answers) {
            right += r.correct ? 1 : 0;
            if (!r.correct && r.confidence == CONFIDENCE_SURE)
                ++sureWrong;
            if (!r.correct)
                ++wrongChoices[r.answer];
        }
        QVariant discrimination;
        const int third = n / 3;
        if (third > 0) {
            std::stable_sort(answers.begin(), answers.end(), [&](const Response& a, const Response& b) {
                if (standing[a.student] != standing[b.student])
                    return standing[a.student] > standing[b.student];
                return m_students[a.student].id.compare(m_students[b.student].id, Qt::CaseInsensitive) < 0;
            });
            int upper = 0, lower = 0;
            for (int i = 0; i < third; ++i) {
                upper += answers[i].correct ? 1 : 0;
                lower += answers[n - 1 - i].correct ? 1 : 0;
            }
            discrimination = double(upper - lower) / third;
        }
        QVariant wrongAnswer;
        if (q.type == 2 && !wrongChoices.isEmpty()) {
            int best = wrongChoices.firstKey();
            for (auto it = wrongChoices.cbegin(); it != wrongChoices.cend(); ++it) {
                if (it.value() > wrongChoices.value(best))
                    best = it.key();
            }
            wrongAnswer = choiceText(q, best);
        }
        table.rows.append({taskLabel(m_outline.tasks[task]), q.name.isEmpty() ? q.text : q.name, typeText(q.type), n,
                           cellOf(share(right, n)), discrimination, cellOf(share(sureWrong, n)), wrongAnswer});
    }
    return table;
}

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
        events.append({task.doneDate, t, what,
                       task.answered > 0 && !task.skipped ? QVariant(StartupPercent(task.answered, task.correct)) : QVariant()});
    }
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
    table.headers = {QStringLiteral("Student ID"), QStringLiteral("Name"),          QStringLiteral("Test"),
                     QStringLiteral("Sure, right"), QStringLiteral("Sure, wrong"),  QStringLiteral("Unsure, right"),
                     QStringLiteral("Unsure, wrong"), QStringLiteral("Not recorded"), QStringLiteral("Sure % right"),
                     QStringLiteral("Unsure % right"), QStringLiteral("Verdict")};
    const auto row = [](const QString& id, const QString& name, bool preTest, const ConfidenceCounts& c) {
        const auto accuracy = [](int value) { return value < 0 ? QVariant() : QVariant(value); };
        return QVariantList{id, name, preTest ? QStringLiteral("Pretest") : QStringLiteral("Post-test"), c.sureRight,
                            c.sureWrong, c.unsureRight, c.unsureWrong, c.notRecorded, accuracy(c.sureAccuracy()),
                            accuracy(c.unsureAccuracy()), CalibrationVerdictText(CalibrationVerdictOf(c))};
    };
    ConfidenceCounts classCounts[2];
    for (const StudentRecord& student : m_students) {
        if (!student.readable)
            continue;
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
