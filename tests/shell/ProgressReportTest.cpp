/*
 * Tests the progress report dialog against a small course built by the fixture: which objects each
 * level tab lists, the six figures per test, the progress bar, the bar graphs, the lab check line,
 * the confidence section, the pretest and post-test boxes kept on the student, modality from the
 * menu or the tutor, and readability with large text. The fixture gives skill 10 stored pretest
 * and post-test totals, marks task 100 done and gives tasks 101 and 102 one question each so the
 * tutor reaches its results step. The fake Control Center's timer stands for the tutor asking for
 * its next step. Most tests build a report for one object, call SetUp, show it, then drive the
 * tabs and the object list with QTest.
 */
#include "DialogDriver.h"

#include "core/DBUtils.h"
#include "course/CourseFixture.h"
#include "shell/ShellWindows.h"
#include "shell/dialogs/ConfidenceSection.h"
#include "shell/ThemeColours.h"
#include "shell/dialogs/DBGraphCorrect.h"
#include "students/StartupTutor.h"
#include "support/FakeControlCenter.h"
#include "tutor/Assistant.h"
#include "tutor/QuestionExchange.h"
#include "tutor/TutorDialogs.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QValueAxis>

namespace {

// Collects the item texts in order so a whole list can be compared in one expectation; an empty
// combo box gives an empty list.
QStringList entriesOf(const QComboBox* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries.append(list->itemText(i));
    return entries;
}

// The values of each data set of a graph.
QList<QList<qreal>> valuesOf(const QChartView* graph)
{
    QList<QList<qreal>> sets;
    // Precondition: the chart holds at least one series and the first one is a QBarSeries; the
    // cast does not check either.
    auto* series = static_cast<QBarSeries*>(graph->chart()->series().first());
    for (const QBarSet* set : series->barSets()) {
        QList<qreal> values;
        for (int i = 0; i < set->count(); ++i)
            values.append(set->at(i));
        sets.append(values);
    }
    return sets;
}

// Skill 10 (tasks 100 to 102, one done) has answers in both tests; goal 3 holds a skill
// without tasks.
class ProgressReport : public CourseFixture {
protected:
    // Order matters: every builder statement must come before build(), the journal is written
    // after it, and the Student is initialised only once the Workshop globals point at the fake
    // bar and the assistant.
    void SetUp() override
    {
        CourseFixture::SetUp();
        standardCourse();
        builder->goal(3, QStringLiteral("Charts")).skill(30, 3, QStringLiteral("Empty"));
        builder->sql(QStringLiteral("UPDATE Skill SET Questions = 6, PreAnswered = 4, PreCorrect = 3, PreSure = 2, PreSkipped = 1, "
                                    "Answered = 5, Correct = 4, Sure = 3, Skipped = 0, Score = 80, TasksDone = 1 WHERE ID = 10"));
        builder->sql(QStringLiteral("UPDATE Task SET Done = -1 WHERE ID = 100"));
        // Tasks 101 and 102 end with a post-test question each, after which the tutor reports.
        for (qint32 task : {101, 102}) {
            // Each question's ID is the task ID times ten (1010 and 1020), the IDs the confidence
            // test later records answers for; AnswerInt 1 is the right answer.
            builder->sql(QStringLiteral("INSERT INTO Question (ID, TaskID, Number, Type, AnswerInt, Name, Question, Annotation, "
                                        "InitAnswer, AnswerText) VALUES (?1, ?2, 1, 1, 1, 'Q', 'True?', '', '', '')"),
                         {task * 10, task});
            // Without a question count of 1 the task would have no post-test for the tutor to ask
            // before it reports.
            builder->sql(QStringLiteral("UPDATE Task SET Questions = 1 WHERE ID = ?1"), {task});
        }
        builder->build();
        builder->journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
        // A scripted Yes answers the assistant dialog, so starting the tutor does not wait on it.
        screen.scripted.insert(kAssistantDialog, Reply{REPLY_YES, {}});
        // Pointing the shell at the fake bar lets the tests read bar.timer and bar.closedWindows.
        Workshop().appBar = &bar;
        Workshop().CurrentAssistant = std::make_unique<Assistant>();
        Workshop().CurrentStudent = std::make_unique<Student>();
        ASSERT_TRUE(Workshop().CurrentStudent->Init(QStringLiteral("ab"), {}, dir.file(QStringLiteral("ab")), false));
        // Both boxes ticked: the first report draws both tests in one graph, Results[0].
        student().PreResults = true;
        student().PostResults = true;
    }
    void TearDown() override
    {
        StartupStopTutor();
        Workshop().CurrentAssistant.reset();
        CourseFixture::TearDown();
    }

    // Unchecked dereferences, valid only between SetUp and TearDown.
    Student& student() { return *Workshop().CurrentStudent; }
    Course& course() { return *Workshop().CurrentCourse; }
    // The Control Center's tutor timer, ticking while a step is asked for.
    void tick()
    {
        // Capped at 20 steps so a tutor that keeps asking cannot hang a test; the loop also ends
        // once the tutor stops or a window it showed turns the timer off while it waits for the
        // student.
        for (int i = 0; i < 20 && Workshop().TutorRunning && bar.timer; ++i)
            StartupNextStep();
    }
    void clickTab(DBGraphCorrect& report, int tab)
    {
        // Clicks the centre of the tab's rectangle, so the change goes through the tab bar as a
        // student's click would.
        QTest::mouseClick(report.ResultTabs, Qt::LeftButton, {}, report.ResultTabs->tabRect(tab).center());
    }
    QStringList figures(DBGraphCorrect& report, const QString& prefix)
    {
        QStringList texts;
        // The same order as the expected lists: questions, answered, correct, incorrect, skipped,
        // score. The prefix "Pre" picks the pretest figures, an empty prefix the post-test ones.
        for (const char* name : {"Questions", "Answered", "Correct", "Incorrect", "Skipped", "Score"})
            texts.append(report.Figure(prefix + QLatin1String(name))->text());
        return texts;
    }

    RecordedSound sound;
    WindowScreen screen{&sound};
    FakeControlCenter bar;
};

TEST_F(ProgressReport, OnASkillListsItsSiblingsAndItsFigures)
{
    DBGraphCorrect report(course().GetObject(OBJ_SKILL, 10), false);
    ASSERT_TRUE(report.SetUp());
    report.show();
    // Opened on a skill, the report starts on the skill level, tab 2, and lists the skills of that
    // skill's goal.
    EXPECT_EQ(report.ResultTabs->currentIndex(), 2);
    EXPECT_EQ(report.ResultTabs->tabToolTip(2), QStringLiteral("Skill Results"));
    EXPECT_EQ(entriesOf(report.ObjList), QStringList({"Typing", "Formats"}));
    EXPECT_EQ(report.ObjList->currentIndex(), 0);
    EXPECT_EQ(figures(report, QStringLiteral("Pre")), QStringList({"6", "4", "3", "0", "1", "75"}));
    EXPECT_EQ(figures(report, QString()), QStringList({"6", "5", "4", "1", "0", "80"}));
    // Task 100 is one done task of three: 1 * 100 / 3 is shown as 33.
    EXPECT_EQ(report.Progress->value(), 33);
    EXPECT_TRUE(report.Results[0]->isVisible());
    EXPECT_FALSE(report.Results[1]->isVisible());
    EXPECT_EQ(report.Results[0]->chart()->title(), QStringLiteral("Correct Answers"));
    EXPECT_EQ(valuesOf(report.Results[0]), QList<QList<qreal>>({{50, 25, 75}, {60, 20, 80}}));

    // The task level lists the skill's tasks, starting with the first.
    clickTab(report, 3);
    EXPECT_EQ(entriesOf(report.ObjList), QStringList({"Task 1 - Numbers", "Task 2 - Text", "Task 3 - Dates"}));
    EXPECT_EQ(report.ObjList->currentIndex(), 0);
    // On the task level the bar follows the selected task, here the done task 100.
    EXPECT_EQ(report.Progress->value(), 100) << "task 100 is done";

    // The sibling skill has no answers at all: every percentage is 0.
    clickTab(report, 2);
    report.ObjList->setFocus();
    // The Down key on the focused combo box moves to the next entry, as a keyboard user would.
    QTest::keyClick(report.ObjList, Qt::Key_Down);
    EXPECT_EQ(report.ObjList->currentText(), QStringLiteral("Formats"));
    EXPECT_EQ(figures(report, QStringLiteral("Pre")), QStringList({"0", "0", "0", "0", "0", "0"}));
    // A skill with nothing answered must show zeros rather than fail on a division by zero
    // answers.
    EXPECT_EQ(valuesOf(report.Results[0]), QList<QList<qreal>>({{0, 0, 0}, {0, 0, 0}}));
}

// A task whose lab has checks says whether they passed the last time they ran; other
// levels and tasks without checks show nothing of them.
TEST_F(ProgressReport, ATasksLabChecksShowWhetherTheyPassedLastTime)
{
    // The lab check rows are written straight into the built database; the report reads them in
    // SetUp.
    Database* db = course().DB();
    for (qint32 task : {100, 101, 102})
        ASSERT_TRUE(DBExecute(db, QStringLiteral("INSERT INTO LabCheck (TaskID, Number, File, Kind, Locator, Expected, Message, "
                                                 "Required) VALUES (%1, 1, 'a.txt', 'contains', '', 'a', 'm', -1)").arg(task)));
    // Task 100 has one passing run; task 101 has a pass and a later failed run whose Failed text
    // holds two messages split by a newline; task 102 has no run. Only the latest run counts, so
    // task 101 reads as not passed.
    ASSERT_TRUE(DBExecute(db, QStringLiteral("INSERT INTO LabCheckRun (TaskID, RunDate, Passed, Checks, Failed) VALUES "
                                             "(100, '2026-03-02T10:00:00', -1, 1, ''), "
                                             "(101, '2026-03-01T09:00:00', -1, 2, ''), "
                                             "(101, '2026-03-03T09:00:00', 0, 2, 'Put A right.\nPut B right.')")));
    DBGraphCorrect report(course().GetObject(OBJ_SKILL, 10), false);
    ASSERT_TRUE(report.SetUp());
    report.show();
    // The line belongs to the task level only: hidden on the skill level.
    EXPECT_FALSE(report.LabChecks->isVisible());

    clickTab(report, 3);
    EXPECT_TRUE(report.LabChecks->isVisible());
    EXPECT_EQ(report.LabChecks->text(), QStringLiteral("Passed on 03/02/26"));
    report.ObjList->setCurrentIndex(1);
    EXPECT_EQ(report.LabChecks->text(), QStringLiteral("Not passed on 03/03/26: 2 things to put right"));
    // The tooltip carries the failed run's messages as stored, one per line.
    EXPECT_EQ(report.LabChecks->toolTip(), QStringLiteral("Put A right.\nPut B right."));
    report.ObjList->setCurrentIndex(2);
    EXPECT_EQ(report.LabChecks->text(), QStringLiteral("Not checked yet"));
    EXPECT_TRUE(report.LabChecks->toolTip().isEmpty());

    // Opened directly on a task without checks, the line stays hidden even on the task level.
    DBGraphCorrect unchecked(course().GetObject(OBJ_TASK, 110), false);
    ASSERT_TRUE(unchecked.SetUp());
    unchecked.show();
    EXPECT_FALSE(unchecked.LabChecks->isVisible());
}

// A finished task whose pretest was skipped, with Skip Pretest (nothing answered) or
// with Skip All or Skip on every question (every answer a skip), has no pretest score
// to show; one not yet taken, or a pretest answered all wrong, keeps its 0.
TEST_F(ProgressReport, APretestPassedOverReadsSkippedNotAScoreOfNothing)
{
    Database* db = course().DB();
    // Task 101: done, nothing answered in the pretest, so its pretest reads "Skipped".
    ASSERT_TRUE(DBExecute(db, QStringLiteral("UPDATE Task SET Done = -1, Answered = 1, Correct = 1, Sure = 1, Score = 100 "
                                             "WHERE ID = 101")));
    // Task 110: one pretest answer, not correct, and no skip, so it scores a real 0 with 1 - 0 - 0
    // = 1 incorrect.
    ASSERT_TRUE(DBExecute(db, QStringLiteral("UPDATE Task SET Done = -1, PreAnswered = 1, Answered = 1, Correct = 1, Sure = 1, "
                                             "Score = 100 WHERE ID = 110")));
    ASSERT_TRUE(DBExecute(db, QStringLiteral("UPDATE Task SET Questions = 1 WHERE ID = 110")));
    // Task 100: both pretest answers are skips, so 2 - 0 - 2 = 0 incorrect and the score reads
    // "Skipped".
    ASSERT_TRUE(DBExecute(db, QStringLiteral("UPDATE Task SET Done = -1, Questions = 2, PreAnswered = 2, PreSkipped = 2, "
                                             "Answered = 2, Correct = 2, Sure = 2, Score = 100 WHERE ID = 100")));
    struct Case {
        qint32 task;
        QStringList pre;
    };
    // Task 102 is not done and has no answers: its pretest was not yet taken, so it keeps its 0.
    const QList<Case> cases = {
        {101, {"1", "0", "0", "0", "0", "Skipped"}},
        {100, {"2", "2", "0", "0", "2", "Skipped"}},
        {102, {"1", "0", "0", "0", "0", "0"}},
        {110, {"1", "1", "0", "1", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        DBGraphCorrect report(course().GetObject(OBJ_TASK, c.task), false);
        ASSERT_TRUE(report.SetUp());
        EXPECT_EQ(figures(report, QStringLiteral("Pre")), c.pre);
    }
    DBGraphCorrect report(course().GetObject(OBJ_TASK, 101), false);
    ASSERT_TRUE(report.SetUp());
    EXPECT_EQ(figures(report, QString()), QStringList({"1", "1", "1", "0", "0", "100"}));
    // The word "Skipped" is only text; the pretest bars of task 101 are still drawn from the
    // stored zeros.
    EXPECT_EQ(valuesOf(report.Results[0]).value(0), QList<qreal>({0, 0, 0})) << "the stored figures are drawn as they are";
}

TEST_F(ProgressReport, AnotherGoalResetsTheLowerLevelsAndALevelMayBeEmpty)
{
    // Opened on a task, the report starts on the task level with that task selected.
    DBGraphCorrect report(course().GetObject(OBJ_TASK, 102), false);
    ASSERT_TRUE(report.SetUp());
    report.show();
    EXPECT_EQ(report.ObjList->currentText(), QStringLiteral("Task 3 - Dates"));

    clickTab(report, 1);
    // Goal level, tab 1: choosing the second goal and going down shows only its skill, and the
    // task level then selects the first task of that skill.
    EXPECT_EQ(entriesOf(report.ObjList), QStringList({"Cells", "Formulas", "Charts"}));
    report.ObjList->setCurrentIndex(1);
    clickTab(report, 2);
    EXPECT_EQ(entriesOf(report.ObjList), QStringList({"Sums"}));
    clickTab(report, 3);
    EXPECT_EQ(report.ObjList->count(), 3);
    EXPECT_TRUE(report.ObjList->currentText().startsWith(QStringLiteral("Task 1 - First"))) << report.ObjList->currentText().toStdString();

    // A skill without tasks: an empty list, no figures, nothing drawn.
    clickTab(report, 1);
    // Index 2 is goal 3, added by the fixture with skill 30 and no tasks.
    report.ObjList->setCurrentIndex(2);
    clickTab(report, 3);
    EXPECT_EQ(report.ObjList->count(), 0);
    EXPECT_FALSE(report.ObjList->isEnabled());
    EXPECT_EQ(report.CurrentObject(), nullptr);
    // With no object selected, every figure is blank rather than 0 and the bar falls back to 0.
    EXPECT_EQ(figures(report, QString()), QStringList({"", "", "", "", "", ""}));
    EXPECT_EQ(report.Progress->value(), 0);
}

TEST_F(ProgressReport, OneTestIsAlwaysDrawnAndTheBoxesAreTheStudentsChoice)
{
    // No SetUp here: constructing and showing the report already reads the student's boxes and
    // draws the graph checked below.
    DBGraphCorrect report(course().GetObject(OBJ_SKILL, 10), false);
    report.show();
    // Unticking a box writes through to the student at once, and the single remaining test moves
    // to the second graph, Results[1].
    QTest::mouseClick(report.PreResults, Qt::LeftButton);
    EXPECT_FALSE(student().PreResults);
    EXPECT_TRUE(report.Results[1]->isVisible());
    EXPECT_FALSE(report.Results[0]->isVisible());
    EXPECT_EQ(report.Results[1]->chart()->title(), QStringLiteral("Post Test Answers"));
    EXPECT_EQ(valuesOf(report.Results[1]), QList<QList<qreal>>({{60, 20, 80}}));

    // Clearing the last box ticks the other one.
    QTest::mouseClick(report.PostResults, Qt::LeftButton);
    EXPECT_TRUE(report.PreResults->isChecked());
    EXPECT_FALSE(report.PostResults->isChecked());
    EXPECT_TRUE(student().PreResults);
    EXPECT_FALSE(student().PostResults);
    EXPECT_EQ(report.Results[1]->chart()->title(), QStringLiteral("Pre Test Answers"));
    EXPECT_EQ(valuesOf(report.Results[1]), QList<QList<qreal>>({{50, 25, 75}}));

    // The next report starts as the student left it.
    DBGraphCorrect next(course().GetObject(OBJ_SKILL, 10), false);
    EXPECT_TRUE(next.PreResults->isChecked());
    EXPECT_FALSE(next.PostResults->isChecked());
}

TEST_F(ProgressReport, FromTheMenuItIsModalAfterATaskItReleasesTheTutor)
{
    // The callback must close the dialog: the report opened from the menu is modal, and
    // ShellShowProgressReport does not come back while it is open.
    WhenShown<DBGraphCorrect>([](DBGraphCorrect* report) {
        EXPECT_TRUE(report->isModal() || report->windowModality() != Qt::NonModal);
        // From the menu the report starts at the course level, tab 0, listing the course itself.
        EXPECT_EQ(report->ResultTabs->currentIndex(), 0);
        EXPECT_EQ(entriesOf(report->ObjList), QStringList({"Spreadsheets"}));
        QTest::keyClick(report, Qt::Key_Return);
    });
    ShellShowProgressReport();
    EXPECT_EQ(ShownWindow<DBGraphCorrect>(), nullptr);
    // A report opened from the menu asks the tutor for no step.
    EXPECT_FALSE(bar.timer);

    // The tutor shows the task's results and goes on once the student closes them.
    student().PreTest = student().Labs = student().PostTest = false;
    student().Results = true;
    student().PostTest = true;
    // The scripted reply answers each true/false question with 1 and Sure.
    screen.scripted.insert(kTrueFalseDialog, Reply{1, {{QStringLiteral("response"), RESPONSE_SURE}, {QStringLiteral("answer"), 1}}});
    auto syllabus = std::make_unique<Syllabus>(&course());
    syllabus->List.append(course().GetObject(OBJ_TASK, 101));
    syllabus->List.append(course().GetObject(OBJ_TASK, 102));
    ASSERT_TRUE(StartupStartTutor(syllabus.get()));
    tick();
    DBGraphCorrect* report = ShownWindow<DBGraphCorrect>();
    ASSERT_NE(report, nullptr);
    // A report shown by the tutor is not modal: the tutor goes on through its timer once the
    // student closes it.
    EXPECT_EQ(report->windowModality(), Qt::NonModal);
    EXPECT_EQ(report->ObjList->currentText(), QStringLiteral("Task 2 - Text"));
    EXPECT_FALSE(bar.timer);
    // OK is found by its object name; the student's close restarts the timer.
    QTest::mouseClick(report->findChild<QPushButton*>(QStringLiteral("OK")), Qt::LeftButton);
    EXPECT_TRUE(bar.timer);
    // Runs the closed report's deferred deletion before the next tick, so ShownWindow finds the
    // next report rather than the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tick();
    report = ShownWindow<DBGraphCorrect>();
    ASSERT_NE(report, nullptr) << "the next task's results";
    EXPECT_EQ(report->ObjList->currentText(), QStringLiteral("Task 3 - Dates"));

    // Closed by the program rather than the student, the report asks for no step; the
    // tutor's stop closes the one it showed through the Control Center.
    const quint32 handle = ShellWindowHandle(report);
    report->close();
    EXPECT_FALSE(bar.timer);
    StartupStopTutor();
    // Only the report the tutor showed is closed through the Control Center, once.
    EXPECT_EQ(bar.closedWindows, QList<quint32>{handle});
}

// The confidence section counts the chosen confidence below the object shown and lists
// the sure but wrong answers under their skill, with the task to go back to.
TEST_F(ProgressReport, TheConfidenceSectionJudgesEachTestAndListsSureButWrongBySkill)
{
    // Pretest: two sure and wrong, one unsure and right; post-test: one sure and right.
    ASSERT_TRUE(course().RecordAnswer(101, 1010, 2, QString(), true, false, true, false));
    ASSERT_TRUE(course().RecordAnswer(102, 1020, 2, QString(), true, false, true, false));
    ASSERT_TRUE(course().RecordAnswer(110, 1100, 1, QString(), true, true, false, false));
    ASSERT_TRUE(course().RecordAnswer(101, 1010, 1, QString(), false, true, true, false));
    // Built on the whole course, so every recorded answer counts below the object shown.
    DBGraphCorrect report(&course(), false);
    ASSERT_TRUE(report.SetUp());
    report.show();
    const auto row = [&](const QString& test) {
        QStringList texts;
        for (const char* name : {"SureRight", "SureWrong", "UnsureRight", "UnsureWrong", "SureAccuracy", "UnsureAccuracy", "Verdict"})
            texts.append(report.Confidence->Figure(test + QLatin1String(name))->text());
        return texts;
    };
    // Pretest: no sure answer is right, so sure accuracy is 0 and the one unsure answer gives 100.
    // The post-test has no unsure answer, so its unsure accuracy is "-".
    EXPECT_EQ(row(QStringLiteral("Pre")), QStringList({"0", "2", "1", "0", "0", "100", "over-confident"}));
    EXPECT_EQ(row(QStringLiteral("Post")), QStringList({"1", "0", "0", "0", "100", "-", "well calibrated"}));
    QStringList listed;
    for (int i = 0; i < report.Confidence->SureButWrongList->count(); ++i)
        listed.append(report.Confidence->SureButWrongList->item(i)->text().trimmed());
    EXPECT_EQ(listed, QStringList({"Typing", "Revisit Task 2 - Text: Q (pretest)", "Revisit Task 3 - Dates: Q (pretest)"}));
    // Every answer here was recorded with a confidence, so the not-recorded note stays hidden.
    EXPECT_FALSE(report.Confidence->NotRecorded->isVisible());

    // Goal 2 has no answers.
    clickTab(report, 1);
    report.ObjList->setCurrentIndex(1);
    // Goal 2 has no answers with a confidence, so the verdict says so instead of judging.
    EXPECT_EQ(row(QStringLiteral("Pre")).last(), QStringLiteral("no answers with a confidence"));
    // The list holds a single "None" entry rather than being empty.
    EXPECT_EQ(report.Confidence->SureButWrongList->item(0)->text(), QStringLiteral("None"));
}

// With text half as large again the graph keeps its whole scale, and the figures over
// the bars are readable on the graph's ground, whatever the height of the bar.
TEST_F(ProgressReport, TheGraphsScaleAndFiguresStayReadableWithLargeText)
{
    const QFont plainFont = QApplication::font();
    QFont large = plainFont;
    // Half as large again; the plain font is put back after the inner block has destroyed the
    // report.
    large.setPointSizeF(plainFont.pointSizeF() * 1.5);
    QApplication::setFont(large);
    {
        DBGraphCorrect report(course().GetObject(OBJ_SKILL, 10), false);
        ASSERT_TRUE(report.SetUp());
        report.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
        QChart* chart = report.Results[0]->chart();
        const auto* scale = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
        ASSERT_NE(scale, nullptr);
        // Six figures from 0 to 100 one above the other: too little room and the graph
        // shortens every one of them to an ellipsis.
        EXPECT_GE(chart->plotArea().height() * 100 / scale->max(), 6 * QFontMetrics(scale->labelsFont()).height());
        const QColor ground = chart->backgroundBrush().color();
        // Each bar set's figures are checked against the chart's background brush, since a figure
        // over a short bar sits on the ground, not on the bar.
        for (QBarSet* set : static_cast<QBarSeries*>(chart->series().first())->barSets())
            EXPECT_GE(ThemeColours::Contrast(set->labelColor(), ground), ThemeColours::kTextContrast) << set->label().toStdString();
    }
    QApplication::setFont(plainFont);
}

} // namespace
