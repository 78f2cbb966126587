/*
 * Runs the course's answer recording, test-out and reset against a journal built for each test,
 * once on each database engine. The fixture builds two goals with four tasks that share two
 * datafiles, and writes a master copy of each lab file under the course. It then opens a student
 * journal as the workshop's current course. Each test drives Course methods and reads back journal
 * rows, in-memory task state, the global pending request and lab copies. Several tests snapshot
 * whole tables before an operation and compare them afterwards, to show that a failed or no-op
 * step wrote nothing.
 */
#include "CourseFixture.h"

#include "core/ErrorTexts.h"
#include "core/Paths.h"
#include "core/db/Recordset.h"
#include "course/Course.h"
#include "course/PendingRequest.h"
#include "course/Task.h"
#include "labs/Datafile.h"
#include "support/TestDatabase.h"

#include <QFile>

#include <functional>

namespace {

// Counts one task's rows in an answers table. The table name and ID are formatted straight into
// the query text.
int answerRows(Course& course, const QString& table, qint32 taskId)
{
    return int(rowsOf(course, QStringLiteral("SELECT * FROM %1 WHERE TaskID = %2").arg(table).arg(taskId)).size());
}

// A column missing from the row reads as an invalid QVariant, and so as 0.
int number(const QVariantMap& row, const char* column)
{
    return row.value(QString::fromLatin1(column)).toInt();
}

// Two goals whose four tasks have lab directories of their own (Task001 to Task004);
// every task works on one datafile.
class AnswersFixture : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        // Goal 1 holds skill 10 (tasks 100 and 101) and skill 11 (task 110); goal 2 holds skill 20
        // (task 200). Task numbers 1 to 4 match the TaskNNN lab directories written below, and
        // every task except 101 works on sales.xls. Two questions per task mean one right answer
        // out of two answered scores 50.
        builder->goal(1, QStringLiteral("Cells"))
            .skill(10, 1, QStringLiteral("Typing"))
            .task(100, 10, QStringLiteral("Numbers"), 1)
            .task(101, 10, QStringLiteral("Text"), 2)
            .skill(11, 1, QStringLiteral("Formats"))
            .task(110, 11, QStringLiteral("Bold"), 3)
            .goal(2, QStringLiteral("Formulas"))
            .skill(20, 2, QStringLiteral("Sums"))
            .task(200, 20, QStringLiteral("Second"), 4)
            .platform(1, QStringLiteral("Sheet"), QStringLiteral("sheet"))
            .datafile(5, 1, QStringLiteral("sales.xls"))
            .datafile(6, 1, QStringLiteral("memo.doc"))
            .link(QStringLiteral("TaskDatafile"), 100, 5, true, false)
            .link(QStringLiteral("TaskDatafile"), 101, 6, true, false)
            .link(QStringLiteral("TaskDatafile"), 110, 5, true, false)
            .link(QStringLiteral("TaskDatafile"), 200, 5, true, false)
            .sql(QStringLiteral("UPDATE Task SET Questions = 2"))
            .build();
        // Each master has distinct contents, so a restored lab copy shows which master it came
        // from.
        dir.write(QStringLiteral("course/LabFiles/Task001/sales.xls"), "master 1");
        dir.write(QStringLiteral("course/LabFiles/Task002/memo.doc"), "master 2");
        dir.write(QStringLiteral("course/LabFiles/Task003/sales.xls"), "master 3");
        dir.write(QStringLiteral("course/LabFiles/Task004/sales.xls"), "master 4");
        screen.allow(kProgressDialog);
        // The pending request is global, so it is cleared here and in TearDown to keep one test's
        // request out of the next.
        PendingRequest() = {};
    }
    void TearDown() override
    {
        Student::SetPath(QString());
        PendingRequest() = {};
        CourseFixture::TearDown();
    }

    // A fresh journal in `name`, loaded as the current course; `prepare` may change the
    // journal before it is opened.
    void open(const QString& name, const std::function<void(Database&)>& prepare = {})
    {
        // Called first so that a loop may open several journals in one test, each under its own
        // directory name.
        WorkshopFreeCourse();
        studentDir = journalFor(QStringLiteral("ab"), dir.file(name));
        // The journal is changed through a separate connection before Init, so the course loads
        // the altered schema or rows. An ASSERT failure here only returns from open, and the
        // calling test carries on.
        if (prepare) {
            EngineError error;
            auto db = DatabaseLocation::Of(UtilsJoinPath(studentDir, QStringLiteral("Journal.mdb"))).open(false, error);
            ASSERT_TRUE(db) << error.detail.toStdString();
            prepare(*db);
        }
        Student::SetPath(studentDir);
        // The workshop's unique_ptr owns the course; `course` only borrows it until the next open
        // replaces it.
        Workshop().CurrentCourse = std::make_unique<Course>();
        course = Workshop().CurrentCourse.get();
        ASSERT_TRUE(course->Init(studentDir, {}));
    }
    Task* task(qint32 id) { return static_cast<Task*>(course->GetObject(OBJ_TASK, id)); }
    // Two post-test answers (one right) and one right pretest answer, then done.
    void complete(qint32 taskId)
    {
        // Question IDs are taskId*10+1 and taskId*10+2, so task 100 answers questions 1001 and
        // 1002. Question 1 appears once in the pretest table and once in the post-test table.
        ASSERT_TRUE(course->RecordAnswer(taskId, taskId * 10 + 1, 1, QString(), true, true, false, false));
        ASSERT_TRUE(course->RecordAnswer(taskId, taskId * 10 + 1, 1, QString(), false, true, false, false));
        ASSERT_TRUE(course->RecordAnswer(taskId, taskId * 10 + 2, 2, QString(), false, false, false, false));
        // Each task finished this way has one right answer out of two post-test answers, which is
        // the score of 50 the reset test checks.
        ASSERT_TRUE(course->TaskDone(task(taskId), false));
    }
    QString labCopy(const QString& taskDir, const QString& file) const
    {
        return UtilsJoinPath(UtilsJoinPath(studentDir, taskDir), file);
    }
    // One list per table, ordered by ID, so two snapshots compare equal only if nothing in those
    // tables changed.
    QList<QList<QVariantMap>> journalRows(const QStringList& tables)
    {
        QList<QList<QVariantMap>> rows;
        for (const QString& table : tables)
            rows.append(rowsOf(*course, QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table)));
        return rows;
    }

    ScriptedScreen screen;
    Course* course = nullptr;
    QString studentDir;
};

class AnswersTest : public OnBothEngines<AnswersFixture> {};

TEST_P(AnswersTest, RecordingKeepsTheFirstAnswerAgainstLaterSkipsAndSureOnlyWhenRight)
{
    struct Call {
        bool skip;
        bool correct;
        bool sure;
        qint16 answer;
        QString text;
    };
    struct Case {
        const char* name;
        QList<Call> calls;
        int answered, skipped, correct, sure, answerInt;
        QString text;
    };
    // A skip carries no answer, no text and no marks.
    const Call skip{true, false, false, 0, {}};
    const QString longText(300, QLatin1Char('x'));
    // Booleans are stored as -1 for true and 0 for false. The cases show three rules. A skip marks
    // only a question that has no row yet. A real answer clears Skipped and overwrites every
    // column. Sure is kept only when the answer is also right, which is why the third case's sure
    // but wrong answer leaves 0.
    const Case cases[] = {
        {"a skip of a question never seen", {skip}, -1, -1, 0, 0, 0, {}},
        {"an answer after a skip", {skip, {false, true, true, 2, QStringLiteral("B")}}, -1, 0, -1, -1, 2, QStringLiteral("B")},
        {"a skip after an answer", {{false, false, true, 3, QStringLiteral("C")}, skip}, -1, 0, 0, 0, 3, QStringLiteral("C")},
        {"a later answer replaces the earlier",
         {{false, true, true, 1, QStringLiteral("A")}, {false, false, false, 4, QStringLiteral("D")}}, -1, 0, 0, 0, 4,
         QStringLiteral("D")},
        {"an over-long text cut to the column", {{false, true, false, 0, longText}}, -1, 0, -1, 0, 0, longText.left(255)},
    };
    open(QStringLiteral("ab"));
    // Each case takes the next question ID from 501 and runs once into each table, so rows from
    // earlier cases never collide.
    qint32 question = 500;
    for (const Case& c : cases) {
        ++question;
        for (const bool preTest : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (preTest ? " (pretest)" : " (post-test)"));
            for (const Call& call : c.calls)
                ASSERT_TRUE(course->RecordAnswer(101, question, call.answer, call.text, preTest, call.correct, call.sure, call.skip));
            const QList<QVariantMap> rows = rowsOf(
                *course, QStringLiteral("SELECT * FROM %1 WHERE ID = %2").arg(preTest ? "PreAnswers" : "Answers").arg(question));
            ASSERT_EQ(rows.size(), 1);
            const QVariantMap& row = rows.first();
            EXPECT_EQ(number(row, "TaskID"), 101);
            EXPECT_EQ(QList<int>({number(row, "Answered"), number(row, "Skipped"), number(row, "Correct"), number(row, "Sure"),
                                  number(row, "AnswerInt")}),
                      QList<int>({c.answered, c.skipped, c.correct, c.sure, c.answerInt}));
            EXPECT_EQ(row.value(QStringLiteral("AnswerText")).toString(), c.text);
        }
    }
    // Recording rolls nothing up.
    EXPECT_EQ(number(rowOf(*course, QStringLiteral("Task"), 101), "Answered"), 0);
}

TEST_P(AnswersTest, TestingOutTurnsThePretestIntoThePostTestAndCompletesTheTask)
{
    open(QStringLiteral("ab"));
    // Task 100's three pretest answers are two right and one wrong. Only the first is both sure
    // and right; the third is sure but wrong.
    ASSERT_TRUE(course->RecordAnswer(100, 1001, 1, QStringLiteral("one"), true, true, true, false));
    ASSERT_TRUE(course->RecordAnswer(100, 1002, 2, QStringLiteral("two"), true, true, false, false));
    ASSERT_TRUE(course->RecordAnswer(100, 1003, 3, QStringLiteral("three"), true, false, true, false));
    ASSERT_TRUE(course->RecordAnswer(101, 1011, 1, QString(), true, true, true, false)); // another task's

    Task* numbers = task(100);
    ASSERT_TRUE(course->TestOutOfTask(numbers));

    // The post-test rows must match the task's pretest rows column for column, and task 101's row
    // must not be copied.
    EXPECT_EQ(rowsOf(*course, QStringLiteral("SELECT ID, TaskID, Answered, Skipped, Correct, Sure, AnswerInt, AnswerText "
                                             "FROM Answers ORDER BY ID")),
              rowsOf(*course, QStringLiteral("SELECT ID, TaskID, Answered, Skipped, Correct, Sure, AnswerInt, AnswerText "
                                             "FROM PreAnswers WHERE TaskID = 100 ORDER BY ID")));
    const QVariantMap row = rowOf(*course, QStringLiteral("Task"), 100);
    // These are rolled up from the three copied answers. Two right out of 3 gives 66, rounded down
    // from 66.7, and Sure counts only answer 1001.
    EXPECT_EQ(QList<int>({number(row, "Answered"), number(row, "Correct"), number(row, "Sure"), number(row, "Score"),
                          number(row, "PreAnswered"), number(row, "PreCorrect"), number(row, "Done"), number(row, "TaskSkipped")}),
              QList<int>({3, 2, 1, 66, 3, 2, -1, 0}));
    EXPECT_TRUE(numbers->Done());
    EXPECT_FALSE(numbers->Skipped);
    EXPECT_EQ(numbers->Score, 66);
    // The test-out also counts in skill 10's TasksDone and sets the pending request.
    EXPECT_EQ(number(rowOf(*course, QStringLiteral("Skill"), 10), "TasksDone"), 1);
    EXPECT_EQ(PendingRequest().number, 2003);
}

TEST_P(AnswersTest, ResettingAGoalFollowsEachSwitchAndRollsUpToTheCourse)
{
    struct Case {
        bool done;
        bool answers;
        bool files;
    };
    // Each switch is tried alone, then all three together, each in its own journal so that no case
    // sees another's state.
    for (const Case c : {Case{true, false, false}, Case{false, true, false}, Case{false, false, true}, Case{true, true, true}}) {
        const QString name = QStringLiteral("reset-%1%2%3").arg(c.done).arg(c.answers).arg(c.files);
        SCOPED_TRACE(name.toStdString());
        open(name);
        // All four tasks are finished first, so every level up to the course starts done.
        for (const qint32 id : {100, 101, 110, 200})
            complete(id);
        // Student work copies exist for tasks 1, 3 and 4. Task 2 has none, which checks that a
        // reset makes no copy where none existed.
        dir.write(name + QStringLiteral("/Task001/sales.xls"), "work 1");
        dir.write(name + QStringLiteral("/Task003/sales.xls"), "work 3");
        dir.write(name + QStringLiteral("/Task004/sales.xls"), "work 4");
        ASSERT_TRUE(course->Done());
        const auto rowsBefore = journalRows({QStringLiteral("Task"), QStringLiteral("Skill"), QStringLiteral("Goal"),
                                             QStringLiteral("Course"), QStringLiteral("Answers"), QStringLiteral("PreAnswers")});
        PendingRequest() = {};

        // Only goal 1 is reset, with no lab files ticked. Tasks 100, 101 and 110 fall under it,
        // while task 200 in goal 2 must stay as it was.
        ASSERT_TRUE(course->Reset({course->GetObject(OBJ_GOAL, 1)}, {}, c.done, c.answers, c.files));

        for (const qint32 id : {100, 101, 110}) {
            const QVariantMap row = rowOf(*course, QStringLiteral("Task"), id);
            EXPECT_EQ(number(row, "Done"), c.done ? 0 : -1) << id;
            EXPECT_EQ(task(id)->Done(), !c.done) << id;
            EXPECT_TRUE(row.value(QStringLiteral("DoneDate")).isValid()) << id; // kept even when undone
            EXPECT_EQ(answerRows(*course, QStringLiteral("Answers"), id), c.answers ? 0 : 2) << id;
            EXPECT_EQ(answerRows(*course, QStringLiteral("PreAnswers"), id), c.answers ? 0 : 1) << id;
            EXPECT_EQ(QList<int>({number(row, "Answered"), number(row, "Correct"), number(row, "PreAnswered"), number(row, "Score")}),
                      c.answers ? QList<int>({0, 0, 0, 0}) : QList<int>({2, 1, 1, 50}))
                << id;
            EXPECT_EQ(task(id)->Score, c.answers ? 0 : 50) << id;
        }
        // Goal 1's roll-up: three tasks with two answers each give Answered 6, and one right
        // answer each gives a score of 50.
        const QVariantMap goal = rowOf(*course, QStringLiteral("Goal"), 1);
        EXPECT_EQ(QList<int>({number(goal, "Done"), number(goal, "TasksDone"), number(goal, "Answered"), number(goal, "Score")}),
                  QList<int>({c.done ? 0 : -1, c.done ? 0 : 3, c.answers ? 0 : 6, c.answers ? 0 : 50}));
        // The course keeps task 200's share. With answers cleared, its 2 answers and 1 pretest
        // answer remain. With done marks cleared, 1 task stays done.
        const QVariantMap top = rowOf(*course, QStringLiteral("Course"), 1);
        EXPECT_EQ(QList<int>({number(top, "Done"), number(top, "TasksDone"), number(top, "Answered"), number(top, "PreAnswered")}),
                  QList<int>({c.done ? 0 : -1, c.done ? 1 : 4, c.answers ? 2 : 8, c.answers ? 1 : 4}));
        EXPECT_EQ(course->TasksDone(), c.done ? 1 : 4);
        EXPECT_EQ(number(rowOf(*course, QStringLiteral("Task"), 200), "Done"), -1);
        EXPECT_EQ(answerRows(*course, QStringLiteral("Answers"), 200), 2);
        // A reset that undoes the tasks completes nothing; one of the answers only finds
        // the course still done, which the roll-up dates and announces again.
        EXPECT_EQ(PendingRequest().number, !c.done && c.answers ? REQUEST_COURSE_DONE : 0);
        // When only files are reset, no row in any of these tables may change.
        if (!c.done && !c.answers) {
            EXPECT_EQ(journalRows({QStringLiteral("Task"), QStringLiteral("Skill"), QStringLiteral("Goal"), QStringLiteral("Course"),
                                   QStringLiteral("Answers"), QStringLiteral("PreAnswers")}),
                      rowsBefore);
        }

        // With files set, the lab copies of goal 1's tasks are overwritten from their masters.
        // Task004 belongs to goal 2 and keeps the student's work either way.
        EXPECT_EQ(readFile(labCopy(QStringLiteral("Task001"), QStringLiteral("sales.xls"))), c.files ? "master 1" : "work 1");
        EXPECT_EQ(readFile(labCopy(QStringLiteral("Task003"), QStringLiteral("sales.xls"))), c.files ? "master 3" : "work 3");
        EXPECT_FALSE(QFile::exists(labCopy(QStringLiteral("Task002"), QStringLiteral("memo.doc")))); // no copy, none made
        EXPECT_EQ(readFile(labCopy(QStringLiteral("Task004"), QStringLiteral("sales.xls"))), "work 4");
    }
}

TEST_P(AnswersTest, TickedLabfilesAreRestoredOnceAndAMissingMasterIsReported)
{
    open(QStringLiteral("ab"));
    dir.write(QStringLiteral("ab/Task001/sales.xls"), "work 1");
    dir.write(QStringLiteral("ab/Task003/sales.xls"), "work 3");
    dir.write(QStringLiteral("ab/Task004/sales.xls"), "work 4");
    Datafile* sales = course->Datafiles.value(5);
    Labfile* numbersFile = nullptr;
    Labfile* boldFile = nullptr;
    Labfile* secondFile = nullptr;
    // Lab files are added for sales.xls under tasks 100, 110 and 200. Only the first and the last
    // are ticked for restore below.
    ASSERT_TRUE(course->AddLabfile(sales, task(100), numbersFile));
    ASSERT_TRUE(course->AddLabfile(sales, task(110), boldFile));
    ASSERT_TRUE(course->AddLabfile(sales, task(200), secondFile));
    numbersFile->ToDo = TODO_ALL;
    secondFile->ToDo = TODO_ALL;
    // Found again, not made twice; datafiles with large IDs get lab files of their own.
    Labfile* again = nullptr;
    ASSERT_TRUE(course->GetLabfile(task(100), sales, again));
    EXPECT_EQ(again, numbersFile);
    Datafile low;
    low.ID = 1;
    Datafile high;
    // The two IDs share their low 22 bits, so getting distinct lab files shows the lookup keeps
    // them apart.
    high.ID = 1 + (1 << 22);
    Labfile* lowFile = nullptr;
    Labfile* highFile = nullptr;
    ASSERT_TRUE(course->AddLabfile(&low, task(100), lowFile));
    ASSERT_TRUE(course->AddLabfile(&high, task(100), highFile));
    EXPECT_NE(lowFile, highFile);
    EXPECT_EQ(highFile->datafile, &high);

    // Of the three listed files, the bold one is not ticked and is left alone. The Task004 one is
    // ticked and is restored even though task 200 is not among the objects reset.
    ASSERT_TRUE(course->Reset({task(100)}, {numbersFile, boldFile, secondFile}, false, false, true));
    EXPECT_EQ(readFile(labCopy(QStringLiteral("Task001"), QStringLiteral("sales.xls"))), "master 1");
    EXPECT_EQ(numbersFile->ToDo, TODO_NONE); // restored with its task, not again from the list
    EXPECT_EQ(readFile(labCopy(QStringLiteral("Task003"), QStringLiteral("sales.xls"))), "work 3"); // not ticked
    EXPECT_EQ(readFile(labCopy(QStringLiteral("Task004"), QStringLiteral("sales.xls"))), "master 4");

    // A master copy gone from the course: the student is told, the lab copy stays, and
    // the reset itself still succeeds.
    const QString master = dir.file(QStringLiteral("course/LabFiles/Task004/sales.xls"));
    // With its master gone, restoring the ticked Task004 file fails.
    ASSERT_TRUE(QFile::remove(master));
    dir.write(QStringLiteral("ab/Task004/sales.xls"), "work 4");
    screen.expectMessage(QStringLiteral("Unable to locate course file: ") + master, MsgBox::Ok, QStringLiteral("Corvantis Workshop"));
    EXPECT_TRUE(course->Reset({}, {secondFile}, false, false, true));
    screen.verify();
    EXPECT_EQ(readFile(labCopy(QStringLiteral("Task004"), QStringLiteral("sales.xls"))), "work 4");

    // The datafile's own restore makes the lab directory when the student has none yet.
    task(101);
    // Checked first, so the directory's creation can only come from RestoreFile.
    ASSERT_FALSE(QFile::exists(UtilsJoinPath(studentDir, QStringLiteral("Task002"))));
    EXPECT_TRUE(course->Datafiles.value(6)->RestoreFile(101));
    EXPECT_EQ(readFile(labCopy(QStringLiteral("Task002"), QStringLiteral("memo.doc"))), "master 2");
}

TEST_P(AnswersTest, AResetItemThatFailsLeavesRowsMarksAndLabFilesAsTheyWere)
{
    open(QStringLiteral("ab"));
    complete(100);
    complete(101);
    dir.write(QStringLiteral("ab/Task001/sales.xls"), "work 1");
    Labfile* numbersFile = nullptr;
    // A ticked lab file with student work, so a partial reset would show as a restored copy.
    ASSERT_TRUE(course->AddLabfile(course->Datafiles.value(5), task(100), numbersFile));
    numbersFile->ToDo = TODO_ALL;
    // Updates to the Goal table are refused; the debug message below shows the error surfaces as a
    // duplicate key.
    RefuseUpdates(*course->DB(), QStringLiteral("Goal"));
    const QStringList tables = {QStringLiteral("Task"), QStringLiteral("Skill"), QStringLiteral("Goal"), QStringLiteral("Course"),
                                QStringLiteral("Answers"), QStringLiteral("PreAnswers")};
    const auto before = journalRows(tables);

    // The skill's tasks and the skill itself are reset before its goal refuses the roll-up.
    Globals().debugMode = true;
    screen.expectMessage(QStringLiteral("Error %1: %2").arg(Err::DuplicateKey).arg(UtilsErrorDescription(Err::DuplicateKey)),
                         MsgBox::Ok, QStringLiteral("Debug Error"));
    EXPECT_FALSE(course->Reset({course->GetObject(OBJ_SKILL, 10)}, {numbersFile}, true, true, true));
    screen.verify();

    // All six tables, the in-memory done marks and score, the lab file's tick and its contents are
    // back as before. The reset is undone as a whole, not just the step that failed.
    EXPECT_EQ(journalRows(tables), before);
    EXPECT_TRUE(task(100)->Done());
    EXPECT_EQ(task(101)->Score, 50);
    EXPECT_TRUE(course->GetObject(OBJ_SKILL, 10)->Done());
    EXPECT_EQ(numbersFile->ToDo, TODO_ALL);
    EXPECT_EQ(readFile(labCopy(QStringLiteral("Task001"), QStringLiteral("sales.xls"))), "work 1");
}

TEST_P(AnswersTest, AJournalWithoutAnAnswerTableFailsWithoutWritingHalfOfAnything)
{
    struct Case {
        const char* dropped;
        const char* kept;
    };
    const QString noTable = QStringLiteral("Error %1: %2").arg(Err::NoSuchTable).arg(UtilsErrorDescription(Err::NoSuchTable));
    for (const Case c : {Case{"Answers", "PreAnswers"}, Case{"PreAnswers", "Answers"}}) {
        SCOPED_TRACE(c.dropped);
        const QString dropped = QString::fromLatin1(c.dropped);
        const QString kept = QString::fromLatin1(c.kept);
        // Each journal drops one answers table and keeps the other, so every operation that writes
        // answers runs into the missing one.
        open(QStringLiteral("without-") + dropped, [&](Database& db) {
            mustExecute(db, QStringLiteral("DROP TABLE ") + dropped);
            // Task 100 was done with one right answer; task 101 has an answer waiting.
            mustExecute(db, QStringLiteral("UPDATE Task SET Done = -1, Answered = 1, Correct = 1, Score = 100 WHERE ID = 100"));
            mustExecute(db, QStringLiteral("INSERT INTO %1 (ID, TaskID, Answered, Skipped, Correct, Sure, AnswerInt, AnswerText) "
                                           "VALUES (1001, 100, -1, 0, -1, 0, 1, 'a'), (1011, 101, -1, 0, -1, -1, 2, 'b')")
                                .arg(kept));
        });
        Task* numbers = task(100);
        Task* text = task(101);
        const QStringList tables = {QStringLiteral("Task"), QStringLiteral("Skill"), QStringLiteral("Goal"), QStringLiteral("Course"), kept};
        const auto before = journalRows(tables);

        Globals().debugMode = true;
        // RecordAnswer sets preTest only when PreAnswers is the dropped table, so it always aims
        // at the missing one. Each of the four operations must fail with the no-table message.
        const std::vector<std::pair<const char*, std::function<bool()>>> operations = {
            {"RecordAnswer",
             [&] { return course->RecordAnswer(101, 1012, 1, QString(), dropped == QLatin1String("PreAnswers"), true, true, false); }},
            {"TaskDone", [&] { return course->TaskDone(text, false); }},
            {"TestOutOfTask", [&] { return course->TestOutOfTask(text); }},
            {"Reset", [&] { return course->Reset({course->GetObject(OBJ_GOAL, 1)}, {}, true, true, false); }},
        };
        for (const auto& [name, operation] : operations) {
            screen.expectMessage(noTable, MsgBox::Ok, QStringLiteral("Debug Error"));
            EXPECT_FALSE(operation()) << name;
            screen.verify();
        }
        Globals().debugMode = false;

        // Whichever table was missing, the kept tables are unchanged and no pending request was
        // raised.
        EXPECT_EQ(journalRows(tables), before);
        EXPECT_TRUE(numbers->Done());
        EXPECT_EQ(numbers->Score, 100);
        EXPECT_FALSE(text->Done());
        EXPECT_EQ(PendingRequest().number, 0);
    }
}

// Runs every AnswersTest once for each engine that BothEngines() yields, naming each instance with
// TestEngineName.
INSTANTIATE_TEST_SUITE_P(BothEngines, AnswersTest, BothEngines(), TestEngineName);

} // namespace
