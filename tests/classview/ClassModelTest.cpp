#include "ClassFixture.h"

#include "core/DatabaseLocation.h"
#include "course/CourseSchema.h"
#include "support/TestCentre.h"

#include <QFile>

#include <cmath>

namespace {

// Every cell of a table as the window shows it, row by row.
QList<QStringList> texts(const ClassTable& table)
{
    QList<QStringList> rows;
    for (const QVariantList& row : table.rows) {
        QStringList cells;
        for (const QVariant& value : row)
            cells.append(ClassTable::cellText(value));
        rows.append(cells);
    }
    return rows;
}

using Rows = QList<QStringList>;

class ClassModelTest : public ClassFixture {};

TEST_F(ClassModelTest, TheMatrixCountsDoneScoreTestedOutAndSkippedPerObject)
{
    ClassModel& m = readClass();
    QList<int> progress;
    QString reason;
    ASSERT_TRUE(m.Read(builder->databasePath(), members, reason, [&](int done, int total) { progress.append(done * 10 + total); }));
    EXPECT_EQ(progress, QList<int>({16, 26, 36, 46, 56, 66}));

    const ClassTable goals = m.Matrix(ClassModel::Level::Goal, {});
    EXPECT_EQ(goals.headers, QStringList({"Student ID", "Name", "Cells", "Formulas"}));
    // Goal 1: ann 3 of 3 right; ben tested out of one task; cat 1 of 2 right and one
    // task skipped; dan 2 of 3. Goal 2 is one task: only ann and dan did it.
    EXPECT_EQ(texts(goals), Rows({{"ann", "Ann Ames", "100 (2/2 done)", "100 (1/1 done)"},
                                  {"ben", "Ben Bell", "100 (2/2 done, 1 tested out)", "- (0/1 done)"},
                                  {"cat", "Cat Cole", "50 (2/2 done, 1 skipped)", "- (0/1 done)"},
                                  {"dan", "Dan Dorn", "66 (2/2 done)", "0 (1/1 done)"},
                                  {"eve", "Eve Eng", "- (0/2 done)", "- (0/1 done)"}}));
    // The heat map behind it: the scores, and each student's passing score (60 here).
    EXPECT_EQ(goals.heat[2], QVariantList({QVariant(), QVariant(), 50, QVariant()}));
    EXPECT_TRUE(goals.belowPassing(2, 2));
    EXPECT_FALSE(goals.belowPassing(3, 2)) << "66 passes at 60";
    EXPECT_TRUE(goals.belowPassing(3, 3));
    EXPECT_FALSE(goals.belowPassing(4, 3)) << "no score is not a low score";
    // The gradebook: the same scores as numbers, one column per object.
    EXPECT_EQ(m.Gradebook(ClassModel::Level::Goal, {}).rows[3], QVariantList({"dan", "Dan Dorn", 66, 0}));

    // Tasks of one goal; the long form keeps numbers typed and an absent score empty.
    ClassModel::Filter cells;
    cells.goal = 0;
    EXPECT_EQ(m.Matrix(ClassModel::Level::Task, cells).headers,
              QStringList({"Student ID", "Name", "Task 1 - Numbers", "Task 2 - Text"}));
    const ClassTable records = m.MatrixRecords(ClassModel::Level::Skill, {});
    ASSERT_EQ(records.rows.size(), 10);
    EXPECT_EQ(records.rows[2], QVariantList({"ben", "Ben Bell", "Skill", 10, "Typing", 2, 2, 100, 100, 1, 0}));
    EXPECT_EQ(records.rows[3], QVariantList({"ben", "Ben Bell", "Skill", 20, "Sums", 1, 0, 0, QVariant(), 0, 0}));

    // The course's syllabus "Formulas only" keeps goal 2 alone.
    ClassModel::Filter formulas;
    formulas.syllabus = 0;
    EXPECT_EQ(m.Objects(ClassModel::Level::Skill, formulas), QList<int>({1}));
}

TEST_F(ClassModelTest, GainsCompareTheQuestionsAnsweredInBothTests)
{
    const ClassTable gains = readClass().Gains({});
    EXPECT_EQ(gains.headers, QStringList({"Student ID", "Name", "Questions in both", "Pretest %", "Post-test %", "Gain",
                                          "Cells gain", "Formulas gain"}));
    // In both tests: ann A B C D (2 -> 4 right); ben only C (0 -> 1: his test-out of A and B
    // is no post-test, D has none); cat A B (0 -> 1; her skip of D is no answer); dan all
    // four (4 -> 2). Cells: ann 1/3 -> 3/3, ben 0/1 -> 1/1, cat 0/2 -> 1/2, dan 3/3 -> 2/3.
    // Formulas: ann 1/1 -> 1/1, dan 1/1 -> 0/1.
    // Gains 50, 100, 50, -50: mean 37.5, sample spread sqrt(11875 / 3) = 62.92.
    EXPECT_EQ(texts(gains), Rows({{"ann", "Ann Ames", "4", "50", "100", "50", "66.67", "0"},
                                  {"ben", "Ben Bell", "1", "0", "100", "100", "100", ""},
                                  {"cat", "Cat Cole", "2", "0", "50", "50", "50", ""},
                                  {"dan", "Dan Dorn", "4", "100", "50", "-50", "-33.33", "-100"},
                                  {"eve", "Eve Eng", "", "", "", "", "", ""},
                                  {"", "Class mean", "2.75", "37.5", "75", "37.5", "45.83", "-50"},
                                  {"", "Spread", "1.5", "47.87", "28.87", "62.92", "56.72", "70.71"}}));
    EXPECT_EQ(gains.footerRows, 2);
    EXPECT_TRUE(gains.note.contains(QStringLiteral("skipped question is no answer")));
}

// The statistics of each question and test against the textbook formulas, worked here
// from the fixture's answers by another route: the point-biserial form for the item-rest
// correlation, the covariance matrix for alpha.
TEST_F(ClassModelTest, ItemStatisticsAgreeWithAnIndependentComputation)
{
    ClassModel& m = readClass();
    // Right (1) or wrong (0) per student and question A B C D; -1 no answer (a skip, a
    // test-out's copy, a task not done).
    const QList<QList<int>> pre = {{1, 0, 0, 1}, {1, 1, 0, 0}, {0, 0, -1, -1}, {1, 1, 1, 1}};
    const QList<QList<int>> post = {{1, 1, 1, 1}, {-1, -1, 1, -1}, {1, 0, -1, -1}, {1, 1, 0, 0}};
    for (const bool preTest : {true, false}) {
        SCOPED_TRACE(preTest ? "pretest" : "post-test");
        const QList<QList<int>>& marks = preTest ? pre : post;
        const QList<ClassModel::ItemStatistics> items = m.ItemStatisticsOf(preTest, {});
        ASSERT_EQ(items.size(), 4);
        for (int q = 0; q < 4; ++q) {
            double n = 0, sum = 0, right = 0, restRight = 0, restWrong = 0, restSquares = 0;
            for (const QList<int>& student : marks) {
                if (student[q] < 0)
                    continue;
                int others = 0, othersRight = 0;
                for (int o = 0; o < 4; ++o) {
                    if (o != q && student[o] >= 0) {
                        ++others;
                        othersRight += student[o];
                    }
                }
                if (others == 0)
                    continue;
                const double rest = double(othersRight) / others;
                ++n;
                sum += rest;
                restSquares += rest * rest;
                right += student[q];
                (student[q] ? restRight : restWrong) += rest;
            }
            EXPECT_EQ(items[q].discriminationN, int(n)) << q;
            // r = (M1 - M0) / s * sqrt(p q), s the population deviation of the rest.
            const double p = right / n;
            const double s = std::sqrt(restSquares / n - (sum / n) * (sum / n));
            if (p == 0 || p == 1 || s < 1e-12) {
                EXPECT_FALSE(items[q].discrimination) << q;
            } else {
                ASSERT_TRUE(items[q].discrimination) << q;
                const double expected = (restRight / right - restWrong / (n - right)) / s * std::sqrt(p * (1 - p));
                EXPECT_NEAR(*items[q].discrimination, expected, 1e-9) << q;
            }
        }

        // Alpha over the students with all four: k/(k-1) (1 - trace C / sum C).
        QList<QList<int>> complete;
        for (const QList<int>& student : marks) {
            if (!student.contains(-1))
                complete.append(student);
        }
        const double c = complete.size();
        double trace = 0, all = 0;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                double mi = 0, mj = 0, cross = 0;
                for (const QList<int>& student : complete) {
                    mi += student[i] / c;
                    mj += student[j] / c;
                    cross += student[i] * student[j];
                }
                const double covariance = (cross - c * mi * mj) / (c - 1);
                all += covariance;
                trace += i == j ? covariance : 0;
            }
        }
        const ClassModel::Reliability r = m.TestReliability(preTest, {});
        EXPECT_EQ(r.students, int(c));
        EXPECT_EQ(r.questions, 4);
        ASSERT_TRUE(r.alpha && r.sem);
        const double alpha = 4.0 / 3.0 * (1 - trace / all);
        EXPECT_NEAR(*r.alpha, alpha, 1e-9);
        EXPECT_NEAR(*r.sem, std::sqrt(all) * std::sqrt(1 - alpha), 1e-9);
    }
    // Worked by hand: pretest ann, ben and dan, totals 2 2 4, item variances 0 + 3 x 1/3:
    // alpha = 4/3 (1 - 1 / (4/3)) = 1/3.
    EXPECT_NEAR(*m.TestReliability(true, {}).alpha, 1.0 / 3.0, 1e-9);
}

TEST_F(ClassModelTest, ItemAnalysisShowsEachQuestionsTextChoicesAndWrongTypedAnswers)
{
    ClassModel& m = readClass();
    const Rows pre = texts(m.Items(true, {}));
    ASSERT_EQ(pre.size(), 6);
    // Task, question, name (none beyond the text), type, answers, facility, then the
    // choices given, the wrong texts typed (letter case and spaces aside) and sure and wrong.
    EXPECT_EQ(pre[0].mid(0, 6), QStringList({"Task 1 - Numbers", "Cells hold numbers", "", "true/false", "4", "75"}));
    EXPECT_EQ(pre[0].mid(7), QStringList({"true (right): 3; false: 1", "", "25", "few (n 4)"}));
    EXPECT_EQ(pre[1][7], QStringLiteral("red: 1; green (right): 2; blue: 1"));
    EXPECT_EQ(pre[2].mid(7, 2), QStringList({"", "\"Ctrl\": 2"}));
    EXPECT_EQ(pre[2][4], QStringLiteral("3")) << "cat never answered C";
    EXPECT_EQ(pre[3][4], QStringLiteral("3")) << "cat's skip of D is no answer";
    EXPECT_EQ(pre[4].mid(0, 2), QStringList({"Whole test", "Cronbach's alpha (n: students who answered all 4 questions)"}));
    EXPECT_EQ(pre[4][4], QStringLiteral("3"));
    EXPECT_EQ(pre[4][6], QStringLiteral("0.33"));
    EXPECT_EQ(pre[5][6], QStringLiteral("0.94")); // sqrt(4/3 x 2/3)

    // Ben's test-out left copies of A and B in the post-test: they are none of its answers.
    const Rows post = texts(m.Items(false, {}));
    EXPECT_EQ(post[0][4], QStringLiteral("3"));
    EXPECT_EQ(post[0][7], QStringLiteral("true (right): 3; false: 0"));
    EXPECT_EQ(post[2][8], QStringLiteral("\"Alt\": 1"));

    ClassModel::Filter formulas;
    formulas.goal = 1;
    const ClassTable one = m.Items(true, formulas);
    EXPECT_EQ(one.rows.size(), 3);
    EXPECT_EQ(texts(one)[1][6], QString()) << "no alpha of one question";
}

TEST_F(ClassModelTest, ConfidenceGivesAccuracyScoreAndAVerdictPerLevel)
{
    const Rows rows = texts(readClass().Confidence());
    ASSERT_EQ(rows.size(), 12);
    // Ann's pretest: sure 1 of 2 right, unsure 1 of 2; score 2 - 2 + 1 + 0 = 1.
    EXPECT_EQ(rows[0], QStringList({"ann", "Ann Ames", "Pretest", "a bit over-confident", "well calibrated", "1", "0.25", "50",
                                    "50", "1", "1", "1", "1", "0"}));
    // Dan was unsure of four right answers and sure of nothing.
    EXPECT_EQ(rows[6].mid(3, 4), QStringList({"", "a bit under-confident", "4", "1"}));
    // The class: pretest 3 sure right, 3 sure wrong, 5 unsure right, 3 unsure wrong; the
    // post-test without ben's test-out: 6, 3, 2, 0.
    EXPECT_EQ(rows[10], QStringList({"", "Class", "Pretest", "a bit over-confident", "well calibrated", "5", "0.36", "50", "62",
                                     "3", "3", "5", "3", "0"}));
    EXPECT_EQ(rows[11], QStringList({"", "Class", "Post-test", "well calibrated", "a bit under-confident", "8", "0.73", "66",
                                     "100", "6", "3", "2", "0", "0"}));

    // One verdict per test would hide a student wrong both ways: sure and often wrong,
    // unsure and always right.
    ClassModel both;
    StudentRecord gil;
    gil.id = QStringLiteral("gil");
    gil.readable = true;
    for (int i = 0; i < 12; ++i) {
        StudentRecord::Answer answer;
        answer.questionId = i;
        answer.confidence = i < 6 ? CONFIDENCE_SURE : CONFIDENCE_UNSURE;
        answer.correct = i == 0 || i >= 6;
        gil.postAnswers.append(answer);
    }
    both.Adopt({}, {gil});
    EXPECT_EQ(texts(both.Confidence())[1].mid(3, 2), QStringList({"over-confident", "under-confident"}));
}

TEST_F(ClassModelTest, AStudentsTimelineInTheOrderDoneWithLabCheckRuns)
{
    ClassModel& m = readClass();
    EXPECT_EQ(texts(m.Timeline(1)), Rows({{"2026-03-02 09:00", "Task 1 - Numbers", "Typing", "Tested out", "100"},
                                          {"2026-03-05 10:30", "Task 2 - Text", "Typing", "Lab checks not passed (2)", ""},
                                          {"2026-03-05 10:50", "Task 2 - Text", "Typing", "Lab checks passed (2)", ""},
                                          {"2026-03-05 11:00", "Task 2 - Text", "Typing", "Done", "100"}}));
    EXPECT_EQ(texts(m.Timeline(2)).at(1), QStringList({"2026-03-02 11:00", "Task 2 - Text", "Typing", "Skipped", ""}));
    EXPECT_TRUE(m.Timeline(4).rows.isEmpty());
}

// A journal that cannot be read is listed with its reason; the rest of the class is read.
TEST_F(ClassModelTest, JournalsThatCannotBeReadAreListedWithTheirReason)
{
    dir.write(QStringLiteral("gus/Journal.mdb"), "not a database at all");
    members.append({QStringLiteral("gus"), QStringLiteral("Gus Gray"), dir.file(QStringLiteral("gus"))});
    members.append({QStringLiteral("hal"), QStringLiteral("Hal Hunt"), dir.file(QStringLiteral("ann"))});
    const QString other = builder->journalFor(QStringLiteral("ivy"), dir.file(QStringLiteral("ivy")));
    {
        EngineError error;
        auto db = Database::open(UtilsJoinPath(other, QStringLiteral("Journal.mdb")), false, error);
        ASSERT_TRUE(db);
        mustExecute(*db, QStringLiteral("UPDATE Course SET CourseID = 'OTHER'"));
    }
    members.append({QStringLiteral("ivy"), QStringLiteral("Ivy Ivo"), other});

    ClassModel& m = readClass();
    const Rows rows = texts(m.Unreadable());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].mid(0, 2), QStringList({"fay", "Fay Fox"}));
    EXPECT_TRUE(rows[0][2].startsWith(QStringLiteral("no journal at "))) << rows[0][2].toStdString();
    EXPECT_TRUE(rows[1][2].startsWith(QStringLiteral("the journal cannot be"))) << rows[1][2].toStdString();
    EXPECT_EQ(rows[2][2], QStringLiteral("the journal belongs to student ID ann"));
    EXPECT_EQ(rows[3][2], QStringLiteral("the journal is of another course (OTHER)"));
    EXPECT_EQ(m.Matrix(ClassModel::Level::Goal, {}).rows.size(), 5);

    // A course that cannot be read stops with a reason.
    ClassModel none;
    QString reason;
    EXPECT_FALSE(none.Read(dir.file(QStringLiteral("missing/Course.mdb")), members, reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("missing/Course.mdb"))) << reason.toStdString();
}

// A journal no program has opened since the newer columns came still reads: its
// answers count as "not recorded" and none of its tasks as tested out.
TEST_F(ClassModelTest, AnOlderJournalReadsWithoutTheNewerColumns)
{
    {
        EngineError error;
        auto db = Database::open(UtilsJoinPath(members[0].directory, QStringLiteral("Journal.mdb")), false, error);
        ASSERT_TRUE(db);
        for (const char* table : {"Answers", "PreAnswers"})
            mustExecute(*db, QStringLiteral("ALTER TABLE %1 DROP COLUMN Confidence").arg(table));
        mustExecute(*db, QStringLiteral("ALTER TABLE Task DROP COLUMN TestedOut"));
    }
    ClassModel& m = readClass();
    ASSERT_TRUE(m.Students()[0].readable) << m.Students()[0].reason.toStdString();
    EXPECT_EQ(ClassModel::CountConfidence(m.Students()[0], true).notRecorded, 4);
    EXPECT_EQ(m.Matrix(ClassModel::Level::Goal, {}).rows[0][2].toString(), QStringLiteral("100 (2/2 done)"));
}

// In centre mode the course and the roster's journals are schemas on the centre's
// server: the class reads from there as it does from the files, every view the same.
TEST_F(ClassModelTest, InCentreModeTheClassIsReadFromTheCentresServer)
{
    ClassModel& files = readClass();
    const auto views = [](const ClassModel& m) {
        return QList<Rows>({texts(m.Matrix(ClassModel::Level::Skill, {})), texts(m.Gains({})), texts(m.Items(true, {})),
                            texts(m.Items(false, {})), texts(m.Confidence()), texts(m.Timeline(1))});
    };
    const QList<Rows> onFiles = views(files);

    TestCentre centre;
    QStringList paths = {builder->databasePath()};
    for (const ClassModel::Member& member : std::as_const(members))
        paths.append(UtilsJoinPath(member.directory, QStringLiteral("Journal.mdb")));
    for (const QString& path : std::as_const(paths)) {
        if (!QFile::exists(path))
            continue; // fay has no journal, here or there
        SCOPED_TRACE(path.toStdString());
        const DatabaseLocation location = DatabaseLocation::Of(path);
        ASSERT_TRUE(location.onServer());
        EngineError error;
        auto from = Database::open(path, true, error);
        auto to = location.create(error);
        ASSERT_TRUE(from && to) << error.detail.toStdString();
        ASSERT_TRUE(CourseSchemaCopy(*from, *to, error)) << error.detail.toStdString();
        from.reset();
        // Only the server has it now.
        ASSERT_TRUE(QFile::remove(path));
    }

    ClassModel server;
    QString reason;
    QList<int> progress;
    ASSERT_TRUE(server.Read(builder->databasePath(), members, reason, [&](int done, int) { progress.append(done); }))
        << reason.toStdString();
    EXPECT_EQ(progress, QList<int>({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(views(server), onFiles);
    const Rows unreadable = texts(server.Unreadable());
    ASSERT_EQ(unreadable.size(), 1);
    EXPECT_EQ(unreadable[0][0], QStringLiteral("fay"));
    EXPECT_TRUE(unreadable[0][2].contains(QStringLiteral("on the training centre's server"))) << unreadable[0][2].toStdString();

    // A journal dropped from the server is listed, the rest still read.
    EngineError error;
    ASSERT_TRUE(DatabaseLocation::Of(paths[1]).remove(error)) << error.detail.toStdString();
    ASSERT_TRUE(server.Read(builder->databasePath(), members, reason)) << reason.toStdString();
    EXPECT_EQ(texts(server.Unreadable()).size(), 2);
    EXPECT_EQ(server.Matrix(ClassModel::Level::Goal, {}).rows.size(), 4);
}

} // namespace
