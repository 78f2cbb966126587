/*
 * Checks the calibration logic. A verdict and a score are drawn from counts of sure and unsure
 * answers, split into right and wrong. CalibrationRead builds a report for a course object from
 * the journal. The fixture builds a small course with named questions, opens a student journal as
 * the current course, and records answers from short mark strings. Each test then compares the
 * counted report with the marks it gave.
 */
#include "CourseFixture.h"

#include "core/Paths.h"
#include "course/Calibration.h"
#include "course/Task.h"
#include "support/TestDatabase.h"

#include <functional>

namespace {

// Takes counts in the order sure right, sure wrong, unsure right, unsure wrong, the order every
// table below uses.
ConfidenceCounts counts(int sureRight, int sureWrong, int unsureRight, int unsureWrong)
{
    ConfidenceCounts c;
    c.sureRight = sureRight;
    c.sureWrong = sureWrong;
    c.unsureRight = unsureRight;
    c.unsureWrong = unsureWrong;
    return c;
}

// The line is 2/3 right; a verdict is unqualified only when (accuracy - 2/3)^2 x count
// exceeds 0.5, so 9 of 18 (exactly 0.5) is still "a bit".
TEST(CalibrationVerdict, BoundariesOfTheRule)
{
    struct Case {
        ConfidenceCounts counts;
        const char* verdict;
    };
    // Only a sure level below the line or an unsure level above it can stray. The (2,1), (0,0,1,2)
    // and (3,1,1,1) rows show that sure answers that are mostly right and unsure answers that are
    // mostly wrong are well calibrated. Worked example for 15 of 18 unsure: (5/6 - 2/3)^2 x 18 =
    // (1/6)^2 x 18 = 0.5.
    const Case cases[] = {
        {counts(0, 0, 0, 0), "no answers with a confidence"},
        {counts(2, 1, 0, 0), "well calibrated"},        // sure, right exactly 2/3
        {counts(1, 1, 0, 0), "a bit over-confident"},   // 0.5 x 2: 0.06
        {counts(0, 1, 0, 0), "a bit over-confident"},   // 0.44
        {counts(0, 2, 0, 0), "over-confident"},         // 0.89
        {counts(9, 9, 0, 0), "a bit over-confident"},   // exactly 0.5
        {counts(8, 10, 0, 0), "over-confident"},        // 0.89
        {counts(0, 0, 2, 1), "well calibrated"},        // unsure, right exactly 2/3
        {counts(0, 0, 1, 2), "well calibrated"},        // unsure and mostly wrong: as it should be
        {counts(0, 0, 3, 1), "a bit under-confident"},  // 0.03
        {counts(0, 0, 5, 0), "under-confident"},        // 0.56
        {counts(0, 0, 15, 3), "a bit under-confident"}, // exactly 0.5
        {counts(0, 0, 16, 2), "under-confident"},       // 0.89
        {counts(3, 1, 1, 1), "well calibrated"},
        // Both levels stray: the heavier decides (0.89 against 0.33).
        {counts(0, 2, 3, 0), "over-confident"},
        {counts(1, 1, 16, 2), "under-confident"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.counts.sureRight << "/" << c.counts.sure() << " sure, " << c.counts.unsureRight
                                        << "/" << c.counts.unsure() << " unsure");
        EXPECT_EQ(CalibrationVerdictText(CalibrationVerdictOf(c.counts)), QString::fromLatin1(c.verdict));
    }
    // Unrecorded answers say nothing either way.
    ConfidenceCounts old;
    old.add(CONFIDENCE_NOT_RECORDED, true);
    old.add(CONFIDENCE_NOT_RECORDED, false);
    EXPECT_EQ(old.notRecorded, 2);
    EXPECT_EQ(CalibrationVerdictOf(old), CalibrationVerdict::NoAnswers);
    // Two sure right, one sure wrong, one unsure right: 4 - 2 + 1.
    EXPECT_EQ(CalibrationScore(counts(2, 1, 1, 0)), 3);
}

// Two goals with a skill and two tasks each; every task has three questions.
class CalibrationFixture : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        // Goal 1 has skill 10 with tasks 100 and 101, numbered 1 and 2. Goal 2 has skill 20 with
        // task 200, numbered 3.
        builder->goal(1, QStringLiteral("Cells"))
            .skill(10, 1, QStringLiteral("Typing"))
            .task(100, 10, QStringLiteral("Numbers"), 1)
            .task(101, 10, QStringLiteral("Text"), 2)
            .goal(2, QStringLiteral("Formulas"))
            .skill(20, 2, QStringLiteral("Sums"))
            .task(200, 20, QStringLiteral("Totals"), 3);
        for (const qint32 taskId : {100, 101, 200}) {
            // Question IDs follow the same taskId*10+n scheme as answer(). Each question is named
            // Q plus its ID, which is the name the sure-but-wrong list reports.
            for (int n = 1; n <= 3; ++n)
                builder->sql(QStringLiteral("INSERT INTO Question (ID, TaskID, Number, Type, Name) VALUES (?1, ?2, ?3, 1, ?4)"),
                             {taskId * 10 + n, taskId, n, QStringLiteral("Q%1").arg(taskId * 10 + n)});
        }
        builder->sql(QStringLiteral("UPDATE Task SET Questions = 3")).build();
        screen.allow(kProgressDialog);
    }
    void open(const QString& name, const std::function<void(Database&)>& prepare = {})
    {
        WorkshopFreeCourse();
        studentDir = journalFor(QStringLiteral("ab"), dir.file(name));
        if (prepare) {
            EngineError error;
            auto db = DatabaseLocation::Of(UtilsJoinPath(studentDir, QStringLiteral("Journal.mdb"))).open(false, error);
            ASSERT_TRUE(db) << error.detail.toStdString();
            prepare(*db);
        }
        Student::SetPath(studentDir);
        Workshop().CurrentCourse = std::make_unique<Course>();
        course = Workshop().CurrentCourse.get();
        ASSERT_TRUE(course->Init(studentDir, {}));
    }
    void TearDown() override
    {
        Student::SetPath(QString());
        CourseFixture::TearDown();
    }
    // "S+" sure and right, "S-" sure and wrong, "U+", "U-", "--" a skip.
    void answer(qint32 taskId, bool preTest, const QStringList& marks)
    {
        for (int n = 0; n < marks.size(); ++n) {
            const QString& m = marks[n];
            // The nth mark answers question taskId*10+n+1. The second character sets right and the
            // first sets sure, so "--" is a skip that is also wrong and unsure.
            ASSERT_TRUE(course->RecordAnswer(taskId, taskId * 10 + n + 1, 1, QString(), preTest, m[1] == QLatin1Char('+'),
                                             m[0] == QLatin1Char('S'), m == QLatin1String("--")));
        }
    }
    CalibrationReport read(qint16 type, qint32 id)
    {
        CalibrationReport report;
        // EXPECT rather than ASSERT: a failed read is recorded, but the report is still returned
        // and compared.
        EXPECT_TRUE(CalibrationRead(course->DB(), course->GetObject(type, id), report));
        return report;
    }

    ScriptedScreen screen;
    Course* course = nullptr;
    QString studentDir;
};

class CalibrationTest : public OnBothEngines<CalibrationFixture> {};

TEST_P(CalibrationTest, CountsEachTestBelowTheObjectAndListsSureButWrongInCourseOrder)
{
    open(QStringLiteral("ab"));
    // Task 200 is answered first, so the listing order below reflects course order, not answer
    // order.
    answer(200, true, {QStringLiteral("S-"), QStringLiteral("U+"), QStringLiteral("--")});
    answer(100, true, {QStringLiteral("S+"), QStringLiteral("S-"), QStringLiteral("U-")});
    answer(101, true, {QStringLiteral("U+"), QStringLiteral("U+")});
    answer(100, false, {QStringLiteral("S+"), QStringLiteral("S+"), QStringLiteral("S-")});

    // Course pretest totals: 1 sure right (task 100), 2 sure wrong (tasks 100 and 200), 3 unsure
    // right (one in 200, two in 101) and 1 unsure wrong (task 100). The skip in task 200 is not
    // counted.
    const CalibrationReport all = read(OBJ_COURSE, 1);
    EXPECT_EQ(all.preTest, counts(1, 2, 3, 1));
    EXPECT_EQ(all.postTest, counts(2, 1, 0, 0));
    EXPECT_EQ(read(OBJ_GOAL, 2).preTest, counts(0, 1, 1, 0));
    EXPECT_EQ(read(OBJ_SKILL, 10).preTest, counts(1, 1, 2, 1));
    EXPECT_EQ(read(OBJ_TASK, 101).preTest, counts(0, 0, 2, 0));
    EXPECT_EQ(read(OBJ_TASK, 101).postTest, counts(0, 0, 0, 0));

    QStringList listed;
    for (const SureButWrong& s : all.sureButWrong)
        listed << QStringLiteral("%1 %2/%3 task %4 %5").arg(s.preTest ? "pre" : "post", s.skillName).arg(s.skillId)
                      .arg(s.taskNumber).arg(s.questionName);
    // Pretest entries come before post-test ones. Within the pretest, Q1002 of task number 1 comes
    // before Q2001 of task number 3.
    EXPECT_EQ(listed, QStringList({QStringLiteral("pre Typing/10 task 1 Q1002"), QStringLiteral("pre Sums/20 task 3 Q2001"),
                                   QStringLiteral("post Typing/10 task 1 Q1003")}));
}

// Sure keeps its meaning (sure and right); the choice itself goes to Confidence and
// travels with a test-out.
TEST_P(CalibrationTest, TheChosenConfidenceIsStoredAndCopiedByATestOut)
{
    open(QStringLiteral("ab"));
    answer(100, true, {QStringLiteral("S+"), QStringLiteral("S-"), QStringLiteral("U+")});
    const auto columns = [&](const char* table) {
        QList<QList<int>> rows;
        for (const QVariantMap& row :
             rowsOf(*course, QStringLiteral("SELECT Sure, Confidence FROM %1 WHERE TaskID = 100 ORDER BY ID").arg(table)))
            rows.append({row.value(QStringLiteral("Sure")).toInt(), row.value(QStringLiteral("Confidence")).toInt()});
        return rows;
    };
    // Sure is -1 only for the first answer, which is sure and right. Confidence holds the chosen
    // level for all three, including the sure but wrong one.
    const QList<QList<int>> expected = {{-1, CONFIDENCE_SURE}, {0, CONFIDENCE_SURE}, {0, CONFIDENCE_UNSURE}};
    EXPECT_EQ(columns("PreAnswers"), expected);
    Task* numbers = static_cast<Task*>(course->GetObject(OBJ_TASK, 100));
    ASSERT_TRUE(course->TestOutOfTask(numbers));
    EXPECT_EQ(columns("Answers"), expected);

    // The completion is marked as a test-out until the task is completed another way.
    const auto testedOut = [&] { return rowOf(*course, QStringLiteral("Task"), 100).value(QStringLiteral("TestedOut")).toInt(); };
    EXPECT_EQ(testedOut(), -1);
    ASSERT_TRUE(course->TaskDone(numbers, true));
    EXPECT_EQ(testedOut(), -1) << "skipping a completed task keeps its record";
    ASSERT_TRUE(course->TaskDone(numbers, false));
    EXPECT_EQ(testedOut(), 0);
}

// A journal from before the column is given it when opened, in one go; its answers
// count as "not recorded" and newer ones beside them are counted as chosen.
TEST_P(CalibrationTest, AnOlderJournalGetsTheColumnAndItsAnswersCountAsNotRecorded)
{
    // Both Confidence columns and Task's TestedOut are dropped. Two pretest rows are then inserted
    // without a confidence, one of them with Sure set.
    open(QStringLiteral("old"), [](Database& db) {
        for (const char* table : {"Answers", "PreAnswers"})
            mustExecute(db, QStringLiteral("ALTER TABLE %1 DROP COLUMN Confidence").arg(table));
        mustExecute(db, QStringLiteral("ALTER TABLE Task DROP COLUMN TestedOut"));
        mustExecute(db, QStringLiteral("INSERT INTO PreAnswers (ID, TaskID, Answered, Skipped, Correct, Sure) "
                                       "VALUES (1001, 100, -1, 0, -1, -1), (1002, 100, -1, 0, 0, 0)"));
    });
    EngineError error;
    // A non-negative index shows that Init added each dropped column before the course was used.
    for (const char* table : {"Answers", "PreAnswers"})
        EXPECT_GE(course->DB()->table(QString::fromLatin1(table), error)->indexOf(QStringLiteral("Confidence")), 0) << table;
    EXPECT_GE(course->DB()->table(QStringLiteral("Task"), error)->indexOf(QStringLiteral("TestedOut")), 0);
    answer(101, true, {QStringLiteral("S-")});
    const CalibrationReport report = read(OBJ_COURSE, 1);
    // The old rows count only as not recorded, even the one stored as sure and right. The new
    // sure-but-wrong answer is counted, and it is the only entry listed.
    ConfidenceCounts expected = counts(0, 1, 0, 0);
    expected.notRecorded = 2;
    EXPECT_EQ(report.preTest, expected);
    EXPECT_EQ(report.sureButWrong.size(), 1);
}

// Runs each CalibrationTest once for each engine from BothEngines().
INSTANTIATE_TEST_SUITE_P(BothEngines, CalibrationTest, BothEngines(), TestEngineName);

} // namespace
