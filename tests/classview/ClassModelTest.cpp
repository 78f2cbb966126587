#include "ClassFixture.h"

#include "core/DatabaseLocation.h"
#include "course/CourseSchema.h"
#include "support/TestCentre.h"

#include <QFile>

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
    EXPECT_EQ(texts(goals), Rows({{"ann", "Ann Ames", "100% 100", "100% 100"},
                                  {"ben", "Ben Bell", "100% 100 T1", "0% -"},
                                  {"cat", "Cat Cole", "100% 50 S1", "0% -"},
                                  {"dan", "Dan Dorn", "100% 66", "100% 0"},
                                  {"eve", "Eve Eng", "0% -", "0% -"}}));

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

TEST_F(ClassModelTest, GainsPerStudentAndGoalWithClassMeanAndSpread)
{
    const ClassTable gains = readClass().Gains({});
    EXPECT_EQ(gains.headers, QStringList({"Student ID", "Name", "Pretest %", "Post-test %", "Gain", "Cells gain", "Formulas gain"}));
    // Course: ann 2/4 -> 4/4, ben 2/4 -> 3/3, cat 0/3 (a skip) -> 1/2, dan 4/4 -> 2/4.
    // Cells: ann 1/3 -> 3/3, ben 2/3 -> 3/3, cat 0/2 -> 1/2, dan 3/3 -> 2/3.
    // Formulas: ann 1/1 -> 1/1, dan 1/1 -> 0/1; ben and cat have no post-test there.
    // Gains 50, 50, 50, -50: mean 25, sample spread sqrt(7500 / 3) = 50.
    // Cells: 66.67, 33.33, 50, -33.33: mean 29.17, spread 43.83.
    EXPECT_EQ(texts(gains), Rows({{"ann", "Ann Ames", "50", "100", "50", "66.67", "0"},
                                  {"ben", "Ben Bell", "50", "100", "50", "33.33", ""},
                                  {"cat", "Cat Cole", "0", "50", "50", "50", ""},
                                  {"dan", "Dan Dorn", "100", "50", "-50", "-33.33", "-100"},
                                  {"eve", "Eve Eng", "", "", "", "", ""},
                                  {"", "Class mean", "50", "75", "25", "29.17", "-50"},
                                  {"", "Spread", "40.82", "28.87", "50", "43.83", "70.71"}}));
    EXPECT_EQ(gains.footerRows, 2);
}

TEST_F(ClassModelTest, ItemAnalysisPerQuestionOfEachTest)
{
    ClassModel& m = readClass();
    // Post-test standing: ann 4/4, ben 3/3, cat 1/2, dan 2/4 (ties by ID). A third of
    // four answers is one: the top against the bottom respondent.
    EXPECT_EQ(texts(m.Items(false, {})),
              Rows({{"Task 1 - Numbers", "Cells hold numbers", "true/false", "4", "100", "0", "0", ""},
                    {"Task 1 - Numbers", "Colour of a negative", "multiple choice", "4", "75", "0", "25", "blue"},
                    {"Task 2 - Text", "Name the key", "short answer", "3", "66.67", "1", "33.33", ""},
                    {"Task 3 - Totals", "Sum of a column", "multiple choice", "2", "50", "", "50", "z"}}));
    // Pretest standing: dan 4/4, ann 2/4, ben 2/4, cat 0/2; cat's skip of D is no answer.
    // B's wrong answers are blue (ann) and red (cat) once each: the first choice wins.
    EXPECT_EQ(texts(m.Items(true, {})),
              Rows({{"Task 1 - Numbers", "Cells hold numbers", "true/false", "4", "75", "1", "25", ""},
                    {"Task 1 - Numbers", "Colour of a negative", "multiple choice", "4", "50", "1", "25", "red"},
                    {"Task 2 - Text", "Name the key", "short answer", "3", "33.33", "1", "33.33", ""},
                    {"Task 3 - Totals", "Sum of a column", "multiple choice", "3", "66.67", "1", "0", "z"}}));
    ClassModel::Filter formulas;
    formulas.goal = 1;
    EXPECT_EQ(m.Items(true, formulas).rows.size(), 1);
}

TEST_F(ClassModelTest, ConfidencePerStudentAndTestWithTheClassBelow)
{
    const ClassTable confidence = readClass().Confidence();
    const Rows rows = texts(confidence);
    ASSERT_EQ(rows.size(), 12);
    const auto verdicts = [&](int from) {
        QStringList v;
        for (int r = from; r < rows.size(); r += 2)
            v.append(rows[r][0] + QLatin1Char(' ') + rows[r].last());
        return v;
    };
    EXPECT_EQ(verdicts(0), QStringList({"ann a bit over-confident", "ben well calibrated", "cat a bit over-confident",
                                        "dan a bit under-confident", "eve no answers with a confidence",
                                        " a bit over-confident"}));
    EXPECT_EQ(verdicts(1), QStringList({"ann a bit under-confident", "ben well calibrated", "cat a bit over-confident",
                                        "dan a bit over-confident", "eve no answers with a confidence",
                                        " a bit under-confident"}));
    // The class: pretest 3 sure right, 3 sure wrong, 5 unsure right, 3 unsure wrong.
    EXPECT_EQ(rows[10], QStringList({"", "Class", "Pretest", "3", "3", "5", "3", "0", "50", "62", "a bit over-confident"}));
    EXPECT_EQ(rows[11], QStringList({"", "Class", "Post-test", "8", "3", "2", "0", "0", "72", "100", "a bit under-confident"}));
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
    EXPECT_EQ(m.Matrix(ClassModel::Level::Goal, {}).rows[0][2].toString(), QStringLiteral("100% 100"));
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
