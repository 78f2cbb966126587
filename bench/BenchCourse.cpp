/*
 * Builds benchmark fixtures on disk: a course directory with empty help and answer files, a
 * student journal database filled to a given shape, and a syllabus file. BenchMakeJournal creates
 * the schema through Database and closes it. It then reopens the file with raw sqlite3 and inserts
 * every row in one transaction, each table through an Insert that is prepared once and reset after
 * every row. Afterwards it nulls empty done dates and rolls progress up from tasks to skills,
 * goals and course so parent totals match their children. Any failure rolls back and returns an
 * empty path.
 */
#include "BenchCourse.h"

#include "core/db/Database.h"
#include "course/CourseSchema.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <initializer_list>
#include <variant>

namespace {

using Value = std::variant<qint64, const char*, QByteArray>;

// One INSERT prepared once and run for every row.
class Insert {
public:
    // A failed prepare only sets m_failed; every later call then does nothing, and the error is
    // reported after all rows.
    Insert(sqlite3* db, const char* sql)
        : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            m_failed = true;
    }
    ~Insert() { sqlite3_finalize(m_statement); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // Binds the values in order to ?1, ?2 and so on. A const char* is bound SQLITE_STATIC, so it
    // must outlive the step, as the string literals passed here do. A QByteArray is bound
    // SQLITE_TRANSIENT because it is usually a temporary.
    void operator()(std::initializer_list<Value> values)
    {
        if (m_failed)
            return;
        int position = 1;
        for (const Value& value : values) {
            if (const auto* number = std::get_if<qint64>(&value))
                sqlite3_bind_int64(m_statement, position, *number);
            else if (const auto* text = std::get_if<const char*>(&value))
                sqlite3_bind_text(m_statement, position, *text, -1, SQLITE_STATIC);
            else {
                const QByteArray& bytes = std::get<QByteArray>(value);
                sqlite3_bind_text(m_statement, position, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            }
            ++position;
        }
        // The first failed row sets the flag for good, and every later row for this statement is
        // skipped.
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            m_failed = true;
        // Reset lets the next row run the same statement; sqlite3_reset keeps the bindings, so
        // parameters a call does not bind keep their last values.
        sqlite3_reset(m_statement);
    }
    bool failed() const { return m_failed; }
    const char* error() const { return sqlite3_errmsg(m_db); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    bool m_failed = false;
};

// Runs one statement; on failure it prints sqlite's message, or "?" when none came back, and frees
// it.
bool run(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "bench journal: %s\n", message ? message : "?");
    sqlite3_free(message);
    return false;
}

// Replaces every "%d" in the pattern: text("Goal %d", 3) gives "Goal 3".
QByteArray text(const char* pattern, int number)
{
    return QByteArray(pattern).replace("%d", QByteArray::number(number));
}

// An existing file is left untouched; otherwise an empty one is created.
bool touch(const QString& path)
{
    QFile file(path);
    return file.exists() || file.open(QIODevice::WriteOnly);
}

// The progress of a parent as the program rolls it up: sums of its children's rows.
const char* const kRollUp[] = {
    "UPDATE Skill SET (Done, TasksDone, Answered, Correct, Sure, Skipped, PreAnswered, PreCorrect, PreSure, PreSkipped, Score) ="
    " (SELECT CASE WHEN -SUM(Done) = COUNT(*) THEN -1 ELSE 0 END, -SUM(Done), SUM(Answered), SUM(Correct), SUM(Sure),"
    " SUM(Skipped), SUM(PreAnswered), SUM(PreCorrect), SUM(PreSure), SUM(PreSkipped),"
    " CASE WHEN SUM(Answered) > 0 THEN SUM(Correct) * 100 / SUM(Answered) ELSE 0 END FROM Task WHERE Task.ParentID = Skill.ID)",
    "UPDATE Goal SET (Done, TasksDone, Answered, Correct, Sure, Skipped, PreAnswered, PreCorrect, PreSure, PreSkipped, Score) ="
    " (SELECT CASE WHEN -SUM(Done) = COUNT(*) THEN -1 ELSE 0 END, SUM(TasksDone), SUM(Answered), SUM(Correct), SUM(Sure),"
    " SUM(Skipped), SUM(PreAnswered), SUM(PreCorrect), SUM(PreSure), SUM(PreSkipped),"
    " CASE WHEN SUM(Answered) > 0 THEN SUM(Correct) * 100 / SUM(Answered) ELSE 0 END FROM Skill WHERE Skill.ParentID = Goal.ID)",
    "UPDATE Course SET (Done, TasksDone, Answered, Correct, Sure, Skipped, PreAnswered, PreCorrect, PreSure, PreSkipped, Score) ="
    " (SELECT CASE WHEN -SUM(Done) = COUNT(*) THEN -1 ELSE 0 END, SUM(TasksDone), SUM(Answered), SUM(Correct), SUM(Sure),"
    " SUM(Skipped), SUM(PreAnswered), SUM(PreCorrect), SUM(PreSure), SUM(PreSkipped),"
    " CASE WHEN SUM(Answered) > 0 THEN SUM(Correct) * 100 / SUM(Answered) ELSE 0 END FROM Goal WHERE Goal.ParentID = Course.ID)",
};

} // namespace

// True only when both directories exist and both files exist or could be created.
bool BenchMakeCourseDir(const QString& courseDir)
{
    return QDir().mkpath(courseDir + QStringLiteral("/LabFiles")) && QDir().mkpath(courseDir + QStringLiteral("/Answers"))
           && touch(courseDir + QStringLiteral("/LabFiles/About.hlp"))
           && touch(courseDir + QStringLiteral("/Answers/Answers.txt"));
}

QString BenchMakeJournal(const QString& studentDir, const BenchCourseShape& shape)
{
    const QString path = studentDir + QStringLiteral("/Journal.mdb");
    QDir().mkpath(studentDir);
    // Any earlier journal is removed so the schema is always created fresh.
    QFile::remove(path);
    EngineError error;
    std::unique_ptr<Database> database = Database::create(path, error);
    if (!database || !CreateCourseSchema(*database, error)) {
        std::fprintf(stderr, "bench journal: %s\n", qPrintable(error.detail));
        return {};
    }
    // Closed before the file is reopened directly, so the raw connection below is the only one
    // writing.
    database.reset();
    // The rows go in through plain statements: filling a large journal through cursors
    // would time the layer, not make a fixture.
    sqlite3* db = nullptr;
    // sqlite3_open_v2 can hand back a handle even when it fails, hence the close.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return {};
    }
    // Closes the connection on every return below, including the early ones.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close_v2);
    // All rows go in one transaction, so the journal ends up either complete or unchanged.
    if (!run(db, "BEGIN"))
        return {};

    bool ok = true;
    {
        Insert course(db, "INSERT INTO Course (ID, Name, Version, CourseID, ContextID, Workbooks, NumChildren, NumTasks, "
                          "TasksDone, Questions) VALUES (1, ?1, ?2, ?3, 10, 0, ?4, ?5, 0, ?6)");
        Insert goal(db, "INSERT INTO Goal (ID, ParentID, Name, Number, ContextID, Workbooks, NumChildren, NumTasks, TasksDone, "
                        "Questions) VALUES (?1, 1, ?2, ?3, ?4, 0, ?5, ?6, 0, ?7)");
        Insert skill(db, "INSERT INTO Skill (ID, ParentID, Name, Number, ContextID, Workbooks, NumChildren, NumTasks, TasksDone, "
                         "Questions) VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6, ?6, 0, ?7)");
        Insert task(db, "INSERT INTO Task (ID, ParentID, Name, Number, TaskFile, TaskSkipped, Questions, Done, DoneDate, Score, "
                        "Answered, Correct, Sure, Skipped, PreAnswered, PreCorrect, PreSure, PreSkipped) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 0, ?13, ?14, ?15, 0)");
        Insert question(db, "INSERT INTO Question (ID, TaskID, Number, Type, AnswerInt, Name, Question, Annotation, InitAnswer, "
                            "AnswerText) VALUES (?1, ?2, ?3, 1, 1, ?4, ?5, '', '', '')");
        Insert answer(db, "INSERT INTO Answers (ID, TaskID, Answered, Skipped, Correct, Sure, AnswerInt, AnswerText) "
                          "VALUES (?1, ?2, -1, 0, ?3, ?4, 1, '')");
        Insert preAnswer(db, "INSERT INTO PreAnswers (ID, TaskID, Answered, Skipped, Correct, Sure, AnswerInt, AnswerText) "
                             "VALUES (?1, ?2, -1, 0, ?3, ?4, 1, '')");
        Insert platform(db, "INSERT INTO Platform (ID, Name, File, OpenKeys, CloseKeys, SaveKeys, QuitKeys, ClassMain, AppTitle, "
                            "IsMDI, DefPath, Special) VALUES (?1, ?2, ?3, '', '%{F4}', '^s', '', ?3, ?2, 0, '', '')");
        Insert datafile(db, "INSERT INTO Datafile (ID, PlatformID, File, Name, LocateBy, Special) VALUES (?1, ?2, ?3, ?4, 0, '')");
        Insert taskPlatform(db, "INSERT INTO TaskPlatform (TaskID, PlatformID, ForLab, ForAnswer) VALUES (?1, ?2, -1, -1)");
        Insert taskDatafile(db, "INSERT INTO TaskDatafile (TaskID, DatafileID, ForLab, ForAnswer) VALUES (?1, ?2, ?3, ?4)");
        Insert cleanup(db, "INSERT INTO Cleanup (FileSpec) VALUES (?1)");
        Insert student(db, "INSERT INTO Student (StudentID, Name, FirstName, Password, Inited, PreTest, Labs, PostTest, Results, "
                           "PassingScore, SyllabusID) VALUES ('ab', 'Bench', 'Student', '', -1, -1, -1, -1, -1, 60, 0)");

        const int q = shape.questionsPerTask;
        // The course is always ID 1, the parent of every goal; its totals come from the shape, so
        // with 5 questions per task it gets tasks() * 5 questions.
        course({kBenchCourseName.toUtf8(), kBenchCourseVersion.toUtf8(), kBenchCourseId.toUtf8(), qint64(shape.goals),
                qint64(shape.tasks()), qint64(shape.tasks() * q)});
        for (int p = 1; p <= shape.platforms; ++p)
            platform({qint64(p), text("Platform %d", p), text("platform%d", p)});
        // Datafiles are spread round-robin over the platforms: with 3 platforms, datafile 4
        // belongs to platform 1.
        for (int d = 1; d <= shape.datafiles; ++d)
            datafile({qint64(d), qint64((d - 1) % shape.platforms + 1), text("data%d.txt", d), text("Datafile %d", d)});
        cleanup({"*.tmp"});
        cleanup({"*.bak"});
        // Binds nothing, since every value of the student row is written in the SQL.
        student({});

        const int tasksPerGoal = shape.skillsPerGoal * shape.tasksPerSkill;
        for (int g = 1; g <= shape.goals; ++g)
            goal({qint64(g), text("Goal %d", g), qint64(g), qint64(1000 + g), qint64(shape.skillsPerGoal), qint64(tasksPerGoal),
                  qint64(tasksPerGoal * q)});
        // Skills fill goals in order: with 3 skills per goal, skills 1–3 go under goal 1 and skill
        // 4 under goal 2, numbered again from 1.
        for (int s = 1; s <= shape.skills(); ++s)
            skill({qint64(s), qint64((s - 1) / shape.skillsPerGoal + 1), text("Skill %d", s),
                   qint64((s - 1) % shape.skillsPerGoal + 1), qint64(2000 + s), qint64(shape.tasksPerSkill),
                   qint64(shape.tasksPerSkill * q)});
        for (int t = 1; t <= shape.tasks(); ++t) {
            // Even tasks are done (-1) with score 60, 3 correct and 2 sure, and pre-test 4 correct
            // and 3 sure. These counts agree with the per-question rows below when a task has at
            // least 4 questions. Odd tasks get zeros and an empty DoneDate.
            const bool answered = t % 2 == 0;
            const int number = (t - 1) % shape.tasksPerSkill + 1;
            task({qint64(t), qint64((t - 1) / shape.tasksPerSkill + 1), text("Working with item %d", t), qint64(number),
                  text("Task%d/learn.htm", number), qint64(q), qint64(answered ? -1 : 0),
                  answered ? Value("2026-01-05T10:00:00") : Value(QByteArray()), qint64(answered ? 60 : 0),
                  qint64(answered ? q : 0), qint64(answered ? 3 : 0), qint64(answered ? 2 : 0), qint64(answered ? q : 0),
                  qint64(answered ? 4 : 0), qint64(answered ? 3 : 0)});
            taskPlatform({qint64(t), qint64((t - 1) % shape.platforms + 1)});
            // Each task gets one lab-only datafile and one answer-only datafile, half the
            // datafiles apart: with 4 datafiles, task 1 uses datafile 1 for the lab and datafile 3
            // for the answer.
            taskDatafile({qint64(t), qint64((t - 1) % shape.datafiles + 1), qint64(-1), qint64(0)});
            taskDatafile({qint64(t), qint64((t + shape.datafiles / 2 - 1) % shape.datafiles + 1), qint64(0), qint64(-1)});
            for (int i = 1; i <= q; ++i) {
                // Question IDs are unique across tasks: with 5 questions per task, task 2's first
                // question is 6.
                const qint64 id = qint64(t - 1) * q + i;
                question({id, qint64(t), qint64(i), text("Question %d", i), text("What does step %d do?", i)});
                if (answered) {
                    answer({id, qint64(t), qint64(i <= 3 ? -1 : 0), qint64(i <= 2 ? -1 : 0)});
                    preAnswer({id, qint64(t), qint64(i <= 4 ? -1 : 0), qint64(i <= 3 ? -1 : 0)});
                }
            }
        }
        // Only the first failing statement is reported, and that marks the whole journal as
        // failed.
        for (const Insert* statement : {&course, &goal, &skill, &task, &question, &answer, &preAnswer, &platform, &datafile,
                                        &taskPlatform, &taskDatafile, &cleanup, &student}) {
            if (statement->failed()) {
                std::fprintf(stderr, "bench journal: %s\n", statement->error());
                ok = false;
                break;
            }
        }
    }
    // A DoneDate of Null for the tasks not done.
    ok = ok && run(db, "UPDATE Task SET DoneDate = NULL WHERE DoneDate = ''");
    // The roll-ups run from tasks up to the course, each reading the level just filled. Done is -1
    // only when every child is -1, and Score is integer Correct * 100 / Answered: 3 of 5 gives 60.
    for (const char* rollUp : kRollUp)
        ok = ok && run(db, rollUp);
    if (!ok) {
        run(db, "ROLLBACK");
        return {};
    }
    // A failed COMMIT also gives an empty path.
    return run(db, "COMMIT") ? path : QString();
}

// Writes the quoted course name and version, an "Imported" line, then objectLines lines of the
// form "4,2i", all ending in CRLF: 2 object lines give "4,2" and "4,4".
bool BenchMakeSyllabusFile(const QString& path, int objectLines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "\"" + kBenchCourseName.toUtf8() + "\",\"" + kBenchCourseVersion.toUtf8() + "\"\r\n\"Imported\"\r\n";
    for (int i = 1; i <= objectLines; ++i)
        text += "4," + QByteArray::number(2 * i) + "\r\n";
    // True only when every byte was written.
    return file.write(text) == text.size();
}
