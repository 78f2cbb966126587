/*
 * Runs the real bar against a course database built by the fixture and a student's journal, with
 * every dialog answered by a ScriptedScreen. SetUp adds a one-question task 101 and registers the
 * bar, an assistant and a logged-in student in the Workshop globals; it also finds the bar's
 * TutorTimer. TearDown stops the tutor and clears those globals before the bar goes. Each test
 * switches on one phase for the student, builds a one-item syllabus with syllabusOf and clicks
 * Start. It then checks how queued steps, tutor windows, the tree and the bar's mode and status
 * follow, waiting for timer ticks with qWait or QTRY.
 */
#include "course/CourseFixture.h"

#include "core/Paths.h"
#include "shell/ShellWindows.h"
#include "shell/appbar/AppBar.h"
#include "students/StartupTutor.h"
#include "tutor/Assistant.h"
#include "tutor/QuestionExchange.h"
#include "tutor/Tutor.h"
#include "tutor/TutorDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include "shell/map/MapImages.h"
#include "shell/map/MapTree.h"
#include "shell/map/MapUtils.h"

namespace {

// The assistant shows this when the last syllabus item is finished; the tests answer it with
// Cancel.
const QString kSyllabusDone = QStringLiteral("Congratulations!  You have completed your syllabus.");

// The real bar over a student's journal: the tutor's steps come from the bar's timer.
class AppBarTutorTest : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        standardCourse();
        // Question 2001 belongs to task 101 and expects the answer "Paris"; setting Questions to 1
        // on the task makes the tutor ask it.
        builder->sql(QStringLiteral("INSERT INTO Question (ID, TaskID, Number, Type, AnswerInt, Name, Question, Annotation, "
                                    "InitAnswer, AnswerText) VALUES (2001, 101, 1, 3, 0, 'Capital', 'Capital of France?', '', '', 'Paris')"));
        builder->sql(QStringLiteral("UPDATE Task SET Questions = 1 WHERE ID = 101"));
        builder->build();
        builder->journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
        // The progress dialog may appear without being scripted.
        screen.allow(kProgressDialog);

        bar = std::make_unique<AppBar>();
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        // The bar is registered in the globals before any tutor starts, because the tutor's steps
        // run on the bar's timer.
        Workshop().appBar = bar.get();
        Workshop().CurrentAssistant = std::make_unique<Assistant>();
        Workshop().CurrentAssistant->VerboseMessages = false;
        Workshop().CurrentStudent = std::make_unique<Student>();
        ASSERT_TRUE(Workshop().CurrentStudent->Init(QStringLiteral("ab"), {}, dir.file(QStringLiteral("ab")), false));
        Workshop().StudentLoggedIn = true;
        Student& student = *Workshop().CurrentStudent;
        // Every phase is off, and each test switches on only the one it drives.
        student.PreTest = student.Labs = student.PostTest = student.Results = false;
        // Found by object name so tests can read its interval and whether it is running.
        timer = bar->findChild<QTimer*>(QStringLiteral("TutorTimer"));
        ASSERT_NE(timer, nullptr);
    }
    void TearDown() override
    {
        // The tutor is stopped first, while the bar and globals it uses still exist; the bar is
        // destroyed last.
        StartupStopTutor();
        Workshop().CurrentSyllabus.reset();
        Workshop().CurrentAssistant.reset();
        Workshop().StudentLoggedIn = false;
        bar.reset();
        CourseFixture::TearDown();
    }
    // Replaces any current syllabus with one holding only the given object, a task unless another
    // type is passed.
    void syllabusOf(qint32 id, qint16 type = OBJ_TASK)
    {
        Course& course = *Workshop().CurrentCourse;
        Workshop().CurrentSyllabus = std::make_unique<Syllabus>(&course);
        Workshop().CurrentSyllabus->Name = QStringLiteral("Numbers first");
        Workshop().CurrentSyllabus->List.append(course.GetObject(type, id));
    }
    QToolButton* button(int index) { return bar->findChild<QToolButton*>(QStringLiteral("ToolButton%1").arg(index)); }
    bool taskDone(qint32 id)
    {
        // A task counts as done when its row's Done column is nonzero.
        return rowOf(*Workshop().CurrentCourse, QStringLiteral("Task"), id).value(QStringLiteral("Done")).toInt() != 0;
    }

    ScriptedScreen screen;
    std::unique_ptr<AppBar> bar;
    QTimer* timer = nullptr;
};

TEST_F(AppBarTutorTest, AQuestionWindowHoldsTheTutorUntilItHasGoneThenOneTickAdvancesIt)
{
    Workshop().CurrentStudent->PreTest = true;
    syllabusOf(101);
    // The tutor may delete its window itself: it lives on the heap.
    QPointer<QWidget> question = new QWidget;
    question->show();
    // This handle goes back to the tutor in the question dialog's reply under "window", which is
    // how the tutor knows which window holds it.
    const quint32 handle = ShellWindowHandle(question);
    screen.expect(kAssistantDialog, QStringLiteral("Beginning pretest for task:\r\n\r\nText"), Reply{REPLY_OK, {}})
        .expect(kShortAnswerDialog, QStringLiteral("Capital of France?"), Reply{1, {{QStringLiteral("window"), handle}}});
    button(AppBar::StartButton)->click();
    ASSERT_TRUE(Workshop().TutorRunning);
    EXPECT_TRUE(bar->IsTutorMode());
    EXPECT_EQ(Workshop().CurrentTutor->Mode, TUTOR_PRETEST);

    // The student closes the question: it hands over the step while it still exists.
    QuestionExchange().dialogResult = RESPONSE_SKIP;
    // The step is handed over while the window is still shown; the tutor arms its timer at 55 ms
    // and runs the step only once the window is gone.
    StartupNextStep(handle);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 55);
    QSignalSpy ticks(timer, &QTimer::timeout);
    // Four intervals allow at least two ticks, and none of them advances the pretest while the
    // window exists.
    QTest::qWait(4 * 55);
    EXPECT_GE(ticks.count(), 2);
    EXPECT_EQ(Workshop().CurrentTutor->Mode, TUTOR_PRETEST) << "the window is still there";

    screen.expect(kAssistantDialog, kSyllabusDone, Reply{REPLY_CANCEL, {}});
    // Hiding the window lets the next tick run the skipped step; task 101 is then done and the
    // syllabus is finished, and Cancel ends the session.
    question->hide();
    ticks.clear();
    QTRY_VERIFY(!Workshop().TutorRunning);
    EXPECT_EQ(ticks.count(), 1) << "the first tick after the window went ran the step";
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(taskDone(101));
    EXPECT_FALSE(bar->IsTutorMode());
    screen.verify();
    // If the tutor has already deleted the window, the pointer is null and delete does nothing.
    delete question;
}

TEST_F(AppBarTutorTest, ALabShowsItsLearningFileAndMarkAsDoneEndsIt)
{
    Workshop().CurrentStudent->Labs = true;
    syllabusOf(100);
    // The lab's learning file, placed where the tutor looks for it under the labs folder.
    const QString learning = UtilsJoinPath(Globals().labsDir, QStringLiteral("Task001/learn.htm"));
    QDir().mkpath(QFileInfo(learning).path());
    {
        QFile file(learning);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<h1>Numbers</h1><p>Type 42.</p>");
    }
    // Placed against the bottom edge, so tutor mode grows upwards; the end of the test checks that
    // the bottom edge is back.
    bar->SetSize(0, bar->UsableHeight() - bar->CompactHeight(), 5010, 5250);
    const int compactBottom = bar->Top() + bar->Height();

    button(AppBar::StartButton)->click();
    ASSERT_TRUE(Workshop().TutorRunning);
    EXPECT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
    EXPECT_TRUE(bar->IsTutorMode());
    EXPECT_TRUE(bar->IsTopMost()) << "above the lab's programs";
    EXPECT_TRUE(bar->windowTitle().endsWith(QStringLiteral(" - Task 1 - Spreadsheets")));
    EXPECT_TRUE(button(AppBar::DoneButton)->isEnabled());
    EXPECT_FALSE(button(AppBar::StartButton)->isVisible());
    EXPECT_FALSE(bar->Map()->isVisible()) << "the learning file shows in its place";

    screen.expect(kAssistantDialog, kSyllabusDone, Reply{REPLY_CANCEL, {}});
    // Mark As Done only queues the step on the timer; it runs on a later tick, ends the syllabus
    // and returns the bar to compact, not topmost, with Start showing.
    button(AppBar::DoneButton)->click();
    EXPECT_TRUE(timer->isActive()) << "Mark As Done queues the step";
    QTRY_VERIFY(!Workshop().TutorRunning);
    EXPECT_TRUE(taskDone(100));
    EXPECT_FALSE(bar->IsTutorMode());
    EXPECT_FALSE(bar->IsTopMost());
    EXPECT_FALSE(button(AppBar::DoneButton)->isEnabled());
    EXPECT_TRUE(button(AppBar::StartButton)->isVisible());
    EXPECT_EQ(bar->Top() + bar->Height(), compactBottom);
    EXPECT_TRUE(bar->windowTitle().startsWith(QStringLiteral("Corvantis Control Center - ")));
    screen.verify();
}

TEST_F(AppBarTutorTest, StopTutorEndsTheSessionAndShowStatusNamesSyllabusAndStudent)
{
    syllabusOf(101);
    // Before any session, the syllabus name shows as a tooltip and the student's name as the label
    // text.
    bar->ShowStatus();
    EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("AppSyllabus"))->toolTip(), QStringLiteral("Numbers first"));
    EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("AppStudent"))->text(), QStringLiteral("ab"));

    Workshop().CurrentStudent->PreTest = true;
    QPointer<QWidget> question = new QWidget;
    question->show();
    screen.expect(kAssistantDialog, QStringLiteral("Beginning pretest for task:\r\n\r\nText"), Reply{REPLY_OK, {}})
        .expect(kShortAnswerDialog, QStringLiteral("Capital of France?"),
                Reply{1, {{QStringLiteral("window"), ShellWindowHandle(question)}}});
    button(AppBar::StartButton)->click();
    ASSERT_TRUE(Workshop().TutorRunning);
    // Stop ends the session at once, without marking the task done, and removes the open question
    // window, which QTRY waits for.
    button(AppBar::StopButton)->click();
    EXPECT_FALSE(Workshop().TutorRunning);
    EXPECT_FALSE(bar->IsTutorMode());
    EXPECT_FALSE(taskDone(101));
    QTRY_VERIFY(question.isNull()); // the open question went with the session
    screen.verify();
}

TEST_F(AppBarTutorTest, TheTreeShowsTheSyllabusAndFollowsTheTutor)
{
    // Task 100 has no questions and is done after its pretest; task 101's question
    // keeps the session at task 101.
    Workshop().CurrentStudent->PreTest = true;
    // A skill as the syllabus item gives the tree one top-level node holding its tasks.
    syllabusOf(10, OBJ_SKILL);
    QPointer<QWidget> question = new QWidget;
    question->show();
    screen.expect(kAssistantDialog, QStringLiteral("Beginning pretest for task:\r\n\r\nNumbers"), Reply{REPLY_OK, {}})
        .expect(kAssistantDialog,
                  QStringLiteral("Congratulations!  You have completed the task Numbers.  Do you want to continue with the next task in your syllabus?"),
                  Reply{REPLY_YES, {}})
        .expect(kAssistantDialog, QStringLiteral("Beginning pretest for task:\r\n\r\nText"), Reply{REPLY_OK, {}})
        .expect(kShortAnswerDialog, QStringLiteral("Capital of France?"),
                Reply{1, {{QStringLiteral("window"), ShellWindowHandle(question)}}});
    button(AppBar::StartButton)->click();
    ASSERT_TRUE(Workshop().TutorRunning);
    screen.verify();

    MapTree* tree = bar->Map();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(MapNodeObject(tree->topLevelItem(0)), Workshop().CurrentCourse->GetObject(OBJ_SKILL, 10));
    QTreeWidgetItem* current = tree->currentItem();
    ASSERT_NE(current, nullptr);
    // The current node follows the task the tutor is working on.
    EXPECT_EQ(MapNodeObject(current), Workshop().CurrentCourse->GetObject(OBJ_TASK, 101)) << "the task being worked on";

    TreeObject* done = Workshop().CurrentCourse->GetObject(OBJ_TASK, 100);
    QTreeWidgetItem* doneNode = tree->NodeByKey(MapNodeKey(done));
    ASSERT_NE(doneNode, nullptr);
    EXPECT_EQ(tree->NodeImage(doneNode), MapGetIcon(done, MapImages::ViewSet));
    // Icons are compared by node; the node keyed "t102" belongs to a task not yet begun.
    EXPECT_NE(tree->NodeImage(doneNode), tree->NodeImage(tree->NodeByKey(QStringLiteral("t102"))))
        << "a done task looks unlike one not begun";
    StartupStopTutor();
    // Stopping returns the bar to compact, which hides the tree.
    EXPECT_EQ(tree->isVisible(), false);
}

TEST_F(AppBarTutorTest, WithTextHalfAsLargeAgainTheBarKeepsRoomForTheSyllabusName)
{
    syllabusOf(101);
    Workshop().CurrentSyllabus->Name = QStringLiteral("Numbers and text first");
    // Restores the application font when the test ends, even when a fatal assertion returns early,
    // so later tests keep the plain font.
    struct FontBack {
        QFont plain = QApplication::font();
        ~FontBack() { QApplication::setFont(plain); }
    } fontBack;
    QFont large = fontBack.plain;
    large.setPointSizeF(large.pointSizeF() * 1.5);
    QApplication::setFont(large);
    // A new student's bar takes the size a new bar has, as start-up does.
    AppBar grown;
    // The bar keeps the width a new bar starts with; only the position and the tutor height are
    // set.
    grown.SetSize(0, 0, grown.Width(), 5250);
    grown.ShowStatus();
    grown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grown));
    const QLabel* name = grown.findChild<QLabel*>(QStringLiteral("AppSyllabus"));
    for (bool tutoring : {false, true}) {
        grown.TutorMode(tutoring);
        // The full syllabus name must fit both in the compact bar and in tutor mode.
        EXPECT_EQ(name->text(), QStringLiteral("Numbers and text first")) << (tutoring ? "tutoring" : "compact");
    }
    // Narrowed by hand it may shorten the name, but not below a least width grown alike.
    grown.SetSize(0, 0, 1000, 5250);
    // A requested width of 1000 is raised to a least width that also grows with the larger font.
    EXPECT_GE(grown.Width(), 4400);
}

} // namespace
