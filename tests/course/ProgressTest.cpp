/*
 * Checks how completing a task rolls progress up through its skill, goal and course: done flags,
 * task counts, dates, scores, the pending congratulation request, and the figures GetResults and
 * TallyAnswers derive from the answer rows. Each check compares both the objects in memory and the
 * rows in the journal, on both engines. A failure test breaks the journal part-way through the
 * roll-up and requires memory, rows and the pending request to match their state before the call.
 * The clock is set before every TaskDone because the completion dates the tests expect come from
 * it.
 */
#include "CourseFixture.h"

#include "core/ErrorTexts.h"
#include "core/Paths.h"
#include "core/db/Recordset.h"
#include "course/Course.h"
#include "course/PendingRequest.h"
#include "course/Task.h"
#include "students/StartupPercent.h"
#include "support/TestDatabase.h"

#include <functional>

namespace {

// What the program holds in memory about an object's progress, in one comparable line.
std::string stateOf(TreeObject* object)
{
    // Skipped belongs only to tasks, so every other level reports it as false.
    const bool skipped = object->ObjType() == OBJ_TASK && static_cast<Task*>(object)->Skipped;
    return QStringLiteral("done=%1 date=%2 score=%3 tasksDone=%4 skipped=%5")
        .arg(object->Done())
        .arg(object->DoneDate)
        .arg(object->Score)
        .arg(object->TasksDone())
        .arg(skipped)
        .toStdString();
}

QDateTime day(int d)
{
    // Month and time are fixed, so only the day tells the steps apart.
    return QDateTime(QDate(2026, 3, d), QTime(9, 30));
}

QString stored(const QDateTime& when)
{
    // The form the DoneDate column reads back in, for comparing with journal rows; memory holds
    // MM/dd/yy text instead.
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

class ProgressFixture : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        standardCourse();
        // Every task gets three questions, which is the question count a task's results report.
        builder->sql(QStringLiteral("UPDATE Task SET Questions = 3"));
        builder->build();
        journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
        screen.allow(kProgressDialog);
        ASSERT_TRUE(course.Init(dir.file(QStringLiteral("ab")), {}));
        // The pending request is global, so it is cleared before and after each test to keep one
        // test's completion out of the next.
        PendingRequest() = {};
    }
    void TearDown() override
    {
        PendingRequest() = {};
        CourseFixture::TearDown();
    }

    Task* task(qint32 id) { return static_cast<Task*>(course.GetObject(OBJ_TASK, id)); }
    void answer(qint32 taskId, qint32 questionId, bool correct, bool sure = false, bool preTest = false)
    {
        // The 1 is the answer given and the final false leaves it unskipped; the direct
        // RecordAnswer calls that pass true there record a skipped question with answer 0.
        ASSERT_TRUE(course.RecordAnswer(taskId, questionId, 1, QString(), preTest, correct, sure, false));
    }

    ScriptedScreen screen;
    Course course;
};

class ProgressTest : public OnBothEngines<ProgressFixture> {};

TEST(ProgressPercentTest, WholePercentagesClampedToTheRange)
{
    struct Case {
        qint32 total;
        qint32 part;
        qint16 percent;
    };
    // Percentages are truncated, not rounded: 3 of 7 is 42.86 and gives 42, 2 of 3 gives 66. A
    // zero total gives 0, a part above the total is held at 100, a negative part at 0, and 99999
    // of 100000 stays 99.
    for (const Case c : {Case{0, 0, 0}, Case{0, 5, 0}, Case{7, 3, 42}, Case{7, 7, 100}, Case{3, 1, 33},
                         Case{3, 2, 66}, Case{2, 5, 100}, Case{4, -1, 0}, Case{100000, 99999, 99}})
        EXPECT_EQ(StartupPercent(c.total, c.part), c.percent) << c.part << " of " << c.total;
}

TEST_P(ProgressTest, RollsUpEveryLevelWithDatesScoresAndTheHighestCompletion)
{
    answer(100, 1001, true, false);
    answer(100, 1002, false);
    answer(100, 1003, false);
    answer(100, 1001, true, true, true); // a pretest answer, counted apart
    answer(102, 1021, true, true);
    answer(102, 1022, true);
    answer(202, 2021, false);
    // Answer 0 with the last flag true records question 2022 as skipped.
    ASSERT_TRUE(course.RecordAnswer(202, 2022, 0, QString(), false, false, false, true));

    struct Step {
        qint32 taskId;
        bool skip;
        int request;
        const char* name;
        qint16 skillTasksDone;
        qint16 goalTasksDone;
        qint16 courseTasksDone;
        bool skillDone;
        bool goalDone;
    };
    // The order completes skill 10 at 102, skill 11 and goal 1 at the skipped 110, and skill 20,
    // goal 2 and the course at 201. The request follows the highest level completed: 2003 for a
    // task alone, 2004 for a skill, 2005 for a goal, 2006 for the course.
    const Step steps[] = {
        {100, false, 2003, "Numbers", 1, 1, 1, false, false},
        {101, false, 2003, "Text", 2, 2, 2, false, false},
        {102, false, 2004, "Typing", 3, 3, 3, true, false},
        {110, true, 2005, "Cells", 1, 4, 4, true, true},
        {200, false, 2003, "Second", 1, 1, 5, false, false},
        {202, false, 2003, "First A", 2, 2, 6, false, false},
        {201, false, 2006, "Spreadsheets", 3, 3, 7, true, true},
    };
    int date = 10;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.taskId);
        // Each step is one day later, days 11 to 17, so every parent's date shows which task
        // completed it.
        clock.setNow(day(++date));
        Task* t = task(s.taskId);
        ASSERT_TRUE(course.TaskDone(t, s.skip));
        TreeObject* skill = t->Parent();
        TreeObject* goal = skill->Parent();
        EXPECT_EQ(PendingRequest().number, s.request);
        EXPECT_EQ(PendingRequest().name, QString::fromUtf8(s.name));
        EXPECT_TRUE(t->Done());
        EXPECT_EQ(t->Skipped, s.skip);
        EXPECT_EQ(t->DoneDate, day(date).toString(QStringLiteral("MM/dd/yy")));
        const QVariantMap taskRow = rowOf(course, QStringLiteral("Task"), s.taskId);
        // Boolean columns hold -1 for true and 0 for false.
        EXPECT_EQ(taskRow.value(QStringLiteral("Done")).toInt(), -1);
        EXPECT_EQ(taskRow.value(QStringLiteral("TaskSkipped")).toInt(), s.skip ? -1 : 0);
        EXPECT_EQ(taskRow.value(QStringLiteral("DoneDate")).toString(), stored(day(date)));
        struct Level {
            TreeObject* object;
            const char* table;
            qint16 tasksDone;
            bool done;
        };
        // The course counts as done only at the seventh task, when every task in it is.
        for (const Level& l : {Level{skill, "Skill", s.skillTasksDone, s.skillDone}, Level{goal, "Goal", s.goalTasksDone, s.goalDone},
                               Level{&course, "Course", s.courseTasksDone, s.courseTasksDone == 7}}) {
            const QVariantMap row = rowOf(course, QString::fromLatin1(l.table), l.object->ID);
            EXPECT_EQ(row.value(QStringLiteral("TasksDone")).toInt(), l.tasksDone) << l.table;
            EXPECT_EQ(row.value(QStringLiteral("Done")).toInt(), l.done ? -1 : 0) << l.table;
            EXPECT_EQ(l.object->TasksDone(), l.tasksDone) << l.table;
            EXPECT_EQ(l.object->Done(), l.done) << l.table;
            // Scores are not fixed per step here; memory just has to agree with the row.
            EXPECT_EQ(l.object->Score, row.value(QStringLiteral("Score")).toInt()) << l.table;
        }
    }

    // Each parent carries the date of the task that completed it.
    struct Dated {
        qint16 type;
        const char* table;
        qint32 id;
        int day;
    };
    // Skill 11 and goal 1 both end on day 14, when the skipped 110 completed them.
    for (const Dated d : {Dated{OBJ_SKILL, "Skill", 10, 13}, Dated{OBJ_SKILL, "Skill", 11, 14}, Dated{OBJ_GOAL, "Goal", 1, 14},
                          Dated{OBJ_SKILL, "Skill", 20, 17}, Dated{OBJ_GOAL, "Goal", 2, 17}, Dated{OBJ_COURSE, "Course", 1, 17}}) {
        TreeObject* object = course.GetObject(d.type, d.id);
        EXPECT_EQ(object->DoneDate, day(d.day).toString(QStringLiteral("MM/dd/yy"))) << object->Name.toStdString();
        EXPECT_EQ(rowOf(course, QString::fromLatin1(d.table), d.id).value(QStringLiteral("DoneDate")), stored(day(d.day)))
            << object->Name.toStdString();
    }

    // Scores and counts: the skipped task 110 was not tallied; 202's skipped question
    // counts as answered and skipped.
    struct Figures {
        qint16 type;
        qint32 id;
        Course::ObjectResults expected;
    };
    // Fields run questions, pretest answered, correct, sure and skipped, the same four for the
    // test, then score. Score is correct over answered, truncated: task 100 has 1 of 3 for 33,
    // skill 10 has 3 of 5 for 60 (100's three answers and 102's two), the course 3 of 7 for 42.
    for (const Figures& f : {Figures{OBJ_TASK, 100, {3, 1, 1, 1, 0, 3, 1, 0, 0, 33}},
                             Figures{OBJ_SKILL, 10, {0, 1, 1, 1, 0, 5, 3, 1, 0, 60}},
                             Figures{OBJ_SKILL, 11, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                             Figures{OBJ_GOAL, 2, {0, 0, 0, 0, 0, 2, 0, 0, 1, 0}},
                             Figures{OBJ_COURSE, 1, {0, 1, 1, 1, 0, 7, 3, 1, 1, 42}}}) {
        Course::ObjectResults r;
        ASSERT_TRUE(course.GetResults(course.GetObject(f.type, f.id), r));
        const Course::ObjectResults& e = f.expected;
        EXPECT_EQ(QList<qint16>({r.questions, r.preAnswered, r.preCorrect, r.preSure, r.preSkipped, r.answered, r.correct,
                                 r.sure, r.skipped, r.score}),
                  QList<qint16>({e.questions, e.preAnswered, e.preCorrect, e.preSure, e.preSkipped, e.answered, e.correct,
                                 e.sure, e.skipped, e.score}))
            << course.ObjToStr(f.type, f.id).toStdString();
    }

    // Done again: the task and every ancestor the roll-up finds done get the new date,
    // and the highest of them is the completion to congratulate on.
    clock.setNow(day(25));
    ASSERT_TRUE(course.TaskDone(task(100), false));
    EXPECT_EQ(task(100)->DoneDate, QStringLiteral("03/25/26"));
    EXPECT_EQ(rowOf(course, QStringLiteral("Task"), 100).value(QStringLiteral("DoneDate")), stored(day(25)));
    // Every ancestor of task 100 is already done, so the course's completion request is raised
    // again.
    EXPECT_EQ(PendingRequest().number, REQUEST_COURSE_DONE);
    EXPECT_EQ(course.GetObject(OBJ_SKILL, 10)->DoneDate, QStringLiteral("03/25/26"));
    EXPECT_EQ(rowOf(course, QStringLiteral("Course"), 1).value(QStringLiteral("DoneDate")), stored(day(25)));
}

TEST_P(ProgressTest, SkippingNeverTurnsACompletedTaskIntoASkippedOne)
{
    struct Case {
        const char* name;
        int wasDone;
        int wasSkipped;
        bool skip;
        bool skipped; // afterwards
        bool tallied; // counts and score taken from the answers again
    };
    // A completed task keeps its answers' figures: a later skip leaves TaskSkipped 0 and tallies
    // again, while a skipped task stays skipped and keeps its stored figures until it is completed
    // outright.
    const Case cases[] = {
        {"a fresh task skipped", 0, 0, true, true, false},
        {"a completed task skipped later", -1, 0, true, false, true},
        {"a skipped task skipped again", -1, -1, true, true, false},
        {"a skipped task completed", -1, -1, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Course fresh;
        // Each case has its own journal file, named after the case, so earlier cases leave nothing
        // behind.
        ASSERT_TRUE(fresh.Init(journalFor(QStringLiteral("ab"), dir.file(QString::fromLatin1(c.name))), {}));
        // Counts the answer rows do not give, to see whether they were tallied again.
        EngineError error;
        ASSERT_TRUE(fresh.DB()->execute(QStringLiteral("UPDATE Task SET Done = %1, TaskSkipped = %2, Answered = 5, "
                                                       "Correct = 4, Score = 80 WHERE ID = 101")
                                            .arg(c.wasDone)
                                            .arg(c.wasSkipped),
                                        error));
        // One wrong answer, so a fresh tally gives Answered 1 and Score 0 against the planted 5
        // and 80.
        ASSERT_TRUE(fresh.RecordAnswer(101, 1011, 2, QString(), false, false, false, false));
        auto* t = static_cast<Task*>(fresh.GetObject(OBJ_TASK, 101));
        clock.setNow(day(20));
        ASSERT_TRUE(fresh.TaskDone(t, c.skip));

        const QVariantMap row = rowOf(fresh, QStringLiteral("Task"), 101);
        EXPECT_EQ(row.value(QStringLiteral("Done")).toInt(), -1);
        EXPECT_EQ(row.value(QStringLiteral("TaskSkipped")).toInt(), c.skipped ? -1 : 0);
        EXPECT_EQ(t->Skipped, c.skipped);
        EXPECT_EQ(row.value(QStringLiteral("DoneDate")), stored(day(20)));
        EXPECT_EQ(row.value(QStringLiteral("Answered")).toInt(), c.tallied ? 1 : 5);
        EXPECT_EQ(row.value(QStringLiteral("Score")).toInt(), c.tallied ? 0 : 80);
        EXPECT_EQ(t->Score, c.tallied ? 0 : 80);
        // Skipped or not, the skill counts it done.
        EXPECT_EQ(rowOf(fresh, QStringLiteral("Skill"), 10).value(QStringLiteral("TasksDone")).toInt(), 1);
    }
}

TEST_P(ProgressTest, AFailureHalfWayUpLeavesTheTaskAndItsAncestorsAsTheyWere)
{
    struct Case {
        const char* name;
        // breakIt damages the journal after the first two tasks are done; repair, when given,
        // undoes it.
        std::function<void(Database&)> breakIt;
        int error;
        std::function<void(Database&)> repair; // none: stays broken
    };
    const Case cases[] = {
        {"goal rows refuse updates", [](Database& db) { RefuseUpdates(db, QStringLiteral("Goal")); }, Err::DuplicateKey,
         [](Database& db) { AllowUpdates(db, QStringLiteral("Goal")); }},
        {"a skill column is gone", [](Database& db) { mustExecute(db, QStringLiteral("ALTER TABLE Skill DROP COLUMN PreSure")); },
         Err::TooFewParameters, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Course fresh;
        ASSERT_TRUE(fresh.Init(journalFor(QStringLiteral("ab"), dir.file(QString::fromLatin1(c.name))), {}));
        auto taskOf = [&](qint32 id) { return static_cast<Task*>(fresh.GetObject(OBJ_TASK, id)); };
        clock.setNow(day(11));
        // With 100 and 101 done and 102 answered, completing 102 will finish skill 10 and carry on
        // to its goal and the course.
        ASSERT_TRUE(fresh.TaskDone(taskOf(100), false));
        ASSERT_TRUE(fresh.TaskDone(taskOf(101), false));
        ASSERT_TRUE(fresh.RecordAnswer(102, 1021, 1, QString(), false, true, true, false));
        c.breakIt(*fresh.DB());

        Task* last = taskOf(102);
        // The objects whose memory state must survive the failure.
        const QList<TreeObject*> chain = {last, last->Parent(), last->Parent()->Parent(), &fresh};
        std::vector<std::string> objectsBefore;
        for (TreeObject* object : chain)
            objectsBefore.push_back(stateOf(object));
        QList<QList<QVariantMap>> rowsBefore;
        for (const char* table : {"Task", "Skill", "Goal", "Course"})
            rowsBefore.append(rowsOf(fresh, QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QString::fromLatin1(table))));
        // A copy of the global pending request, taken before the call.
        const PendingRequestState pendingBefore = PendingRequest();

        // Completing 102 would complete its skill: the skill's row was already written
        // when the failure came.
        Globals().debugMode = true;
        screen.expectMessage(QStringLiteral("Error %1: %2").arg(c.error).arg(UtilsErrorDescription(c.error)), MsgBox::Ok,
                             QStringLiteral("Debug Error"));
        clock.setNow(day(12));
        // The call must fail and undo every write it made, in memory and in the journal.
        EXPECT_FALSE(fresh.TaskDone(last, false));
        screen.verify();
        Globals().debugMode = false;

        for (int i = 0; i < chain.size(); ++i)
            EXPECT_EQ(stateOf(chain[i]), objectsBefore[size_t(i)]) << chain[i]->Name.toStdString();
        QList<QList<QVariantMap>> rowsAfter;
        for (const char* table : {"Task", "Skill", "Goal", "Course"})
            rowsAfter.append(rowsOf(fresh, QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QString::fromLatin1(table))));
        // Whole tables are compared, so a stray write to any other row would show as well.
        EXPECT_EQ(rowsAfter, rowsBefore);
        EXPECT_EQ(PendingRequest().number, pendingBefore.number);
        EXPECT_EQ(PendingRequest().name, pendingBefore.name);

        if (c.repair) {
            // No cursor was left half-way through an edit: objects made now read their own
            // rows. (Without its column no skill not read yet can be, on either engine.)
            TreeObject* second = fresh.GetObject(OBJ_TASK, 200);
            ASSERT_TRUE(second);
            EXPECT_EQ(second->Parent()->ID, 20);
            EXPECT_EQ(second->Parent()->Parent()->ID, 2);

            // Nothing was left open: once the journal takes writes again the same call works.
            c.repair(*fresh.DB());
            // Completing 102 now finishes skill 10, hence request 2004; its score is 100 from one
            // correct answer out of one.
            ASSERT_TRUE(fresh.TaskDone(last, false));
            EXPECT_EQ(PendingRequest().number, 2004);
            EXPECT_EQ(last->Parent()->TasksDone(), 3);
            EXPECT_EQ(rowOf(fresh, QStringLiteral("Skill"), 10).value(QStringLiteral("Done")).toInt(), -1);
            EXPECT_EQ(rowOf(fresh, QStringLiteral("Task"), 102).value(QStringLiteral("Score")).toInt(), 100);
        }
    }
}

TEST_P(ProgressTest, TallyCountsOneTestAndResultsRefuseObjectsOutsideTheTree)
{
    answer(101, 1011, true, true, true);
    answer(101, 1012, false, true, true);
    ASSERT_TRUE(course.RecordAnswer(101, 1013, 0, QString(), true, false, false, true));
    answer(101, 1011, true);
    answer(100, 1001, true, true, true); // another task's

    Course::AnswerTally pre;
    // Pretest tally: three answered counting the skipped one, one correct, and sure 1 though two
    // answers were marked sure, since only the correct one counts; task 100's answer is left out.
    ASSERT_TRUE(course.TallyAnswers(task(101), pre, true));
    EXPECT_EQ(QList<qint16>({pre.questions, pre.answered, pre.correct, pre.sure, pre.skipped}), QList<qint16>({3, 3, 1, 1, 1}));
    Course::AnswerTally post;
    ASSERT_TRUE(course.TallyAnswers(task(101), post, false));
    // Only 1011's post-test answer counts: 1 answered, 1 correct, not sure.
    EXPECT_EQ(QList<qint16>({post.questions, post.answered, post.correct, post.sure, post.skipped}), QList<qint16>({3, 1, 1, 0, 0}));
    Course::AnswerTally none;
    ASSERT_TRUE(course.TallyAnswers(task(110), none, false));
    EXPECT_EQ(QList<qint16>({none.answered, none.correct, none.sure, none.skipped}), QList<qint16>({0, 0, 0, 0}));

    Globals().debugMode = true;
    Datafile datafile;
    Labfile labfile;
    // A Labfile tied to task 100 is still not a tree object; GetResults rejects it, a Workbook and
    // null alike.
    labfile.Init(1, &datafile, task(100));
    Workbook workbook;
    for (const CourseObject* object : std::initializer_list<const CourseObject*>{&labfile, &workbook, nullptr}) {
        screen.expectMessage(QStringLiteral("Can't get results for this object type."), MsgBox::Ok, QStringLiteral("Debug Message"));
        Course::ObjectResults results;
        results.score = 77;
        EXPECT_FALSE(course.GetResults(object, results));
        // A refused object leaves the results untouched, so the 77 put in stays.
        EXPECT_EQ(results.score, 77);
    }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, ProgressTest, BothEngines(), TestEngineName);

} // namespace
