/*
 * Runs a real lab program on a real X display and drives it through the Control Center's buttons,
 * checking where the keyboard focus ends up after workshop windows close. SetUp builds a one-task
 * course whose task starts the program named by CORVANTIS_TESTWINDOW, adds a lab check that
 * notes.txt must contain 42, logs in a student with labs and auto-launch on, and shows the AppBar.
 * Each test presses Start, then records the program's process in started so TearDown can end it
 * after stopping the tutor. TearDown undoes the workshop state in roughly the reverse of SetUp's
 * order.
 */
#include "DialogDriver.h"

#include "core/DBUtils.h"
#include "core/Paths.h"
#include "core/desktop/DesktopWindows.h"
#include "core/desktop/ProcessLauncher.h"
#include "course/CourseFixture.h"
#include "labs/Platform.h"
#include "shell/appbar/AppBar.h"
#include "shell/dialogs/DBLabChecks.h"
#include "students/StartupTutor.h"
#include "support/Eventually.h"
#include "support/StartedPrograms.h"
#include "tutor/Assistant.h"
#include "tutor/Tutor.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <csignal>

namespace {

// A lab in a real program on a real X display, driven through the Control Center as a
// student does it (the shell_x11 test).
class LabFocusX11 : public CourseFixture {
protected:
    void SetUp() override
    {
        // Fails at once off the xcb platform; TearDown returns early in the same case, since
        // nothing was set up.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_FAIL() << "needs an X display (run through shell_x11)";
        CourseFixture::SetUp();
        // The program must be given as an executable path in the environment. Its directory and
        // file name become the platform's directory and program name further down.
        const QFileInfo program(qEnvironmentVariable("CORVANTIS_TESTWINDOW"));
        ASSERT_TRUE(program.isExecutable()) << "CORVANTIS_TESTWINDOW: " << program.filePath().toStdString();
        standardCourse();
        // Platform 1 and datafile 11 are both linked to task 100, so starting the task launches
        // the program and copies notes.txt into the lab.
        builder->platform(1, QStringLiteral("Test Window"), program.fileName())
            .datafile(11, 1, QStringLiteral("notes.txt"))
            .link(QStringLiteral("TaskPlatform"), 100, 1, true, false)
            .link(QStringLiteral("TaskDatafile"), 100, 11, true, false)
            .build();
        builder->journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
        // The lab's notes.txt starts without 42, so the check inserted below fails until the
        // student types it.
        dir.write(QStringLiteral("course/LabFiles/Task001/notes.txt"), "The answer is ");
        dir.write(QStringLiteral("course/LabFiles/Task001/learn.htm"), "<h1>Numbers</h1><p>Type 42.</p>");
        UtilsSetClock(nullptr); // the program needs real time between the keys it is sent
        // Every assistant message is answered with Cancel at once, so none of them blocks the
        // tutor.
        screen.scripted.insert(kAssistantDialog, Reply{REPLY_CANCEL, {}});

        bar = std::make_unique<AppBar>();
        bar->SetSize(0, bar->UsableHeight() - bar->CompactHeight(), 5010, 5250);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        // The tutor reaches the bar, the assistant, the student and the syllabus through
        // Workshop(), so they are all set before any button is pressed.
        Workshop().appBar = bar.get();
        Workshop().CurrentAssistant = std::make_unique<Assistant>();
        Workshop().CurrentAssistant->VerboseMessages = false;
        Workshop().CurrentStudent = std::make_unique<Student>();
        ASSERT_TRUE(Workshop().CurrentStudent->Init(QStringLiteral("ab"), {}, dir.file(QStringLiteral("ab")), false));
        Workshop().StudentLoggedIn = true;
        Student& student = *Workshop().CurrentStudent;
        // Pretest, posttest, results and lab cleanup are off, and labs with auto-save and
        // auto-launch are on, so Start goes straight into the lab.
        student.PreTest = student.PostTest = student.Results = student.CleanupLabs = false;
        student.Labs = student.AutoSave = student.AutoLaunch = true;
        // Required -1 makes this a check that is not advisory. A failed Mark As Done therefore
        // offers only Back To Lab.
        ASSERT_TRUE(DBExecute(Workshop().CurrentCourse->DB(),
                              QStringLiteral("INSERT INTO LabCheck (TaskID, Number, File, Kind, Locator, Expected, Message, "
                                             "Required) VALUES (100, 1, 'notes.txt', 'contains', '', '42', 'Type 42.', -1)")));
        Platform* platform = Workshop().CurrentCourse->Platforms.value(1);
        platform->directory = program.path();
        platform->ClassMain = QStringLiteral("cvtestwindow");
        // ^s and ^q are the keystrokes the tutor sends to save and quit the program. The test also
        // types ^s itself to save.
        platform->SaveKeys = QStringLiteral("^s");
        platform->QuitKeys = QStringLiteral("^q");
        Course& course = *Workshop().CurrentCourse;
        Workshop().CurrentSyllabus = std::make_unique<Syllabus>(&course);
        // The syllabus holds task 100 alone, so Start opens that task.
        Workshop().CurrentSyllabus->List.append(course.GetObject(OBJ_TASK, 100));
    }
    void TearDown() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        // The tutor is stopped before the started programs are ended and before the objects it
        // uses are reset.
        StartupStopTutor();
        endStartedPrograms(started);
        Workshop().CurrentSyllabus.reset();
        Workshop().CurrentAssistant.reset();
        Workshop().StudentLoggedIn = false;
        bar.reset();
        CourseFixture::TearDown();
    }
    // AppBar buttons are found by their object name, ToolButton followed by the index.
    QToolButton* button(int index) { return bar->findChild<QToolButton*>(QStringLiteral("ToolButton%1").arg(index)); }

    RecordedSound sound;
    WindowScreen screen{&sound};
    std::unique_ptr<AppBar> bar;
    QList<qint64> started;
};

// Checks that fail send the student back to the lab: the keys she types next reach the
// lab's program, not the workshop.
TEST_F(LabFocusX11, BackToTheLabGivesTheFocusBackToTheLabsProgram)
{
    button(AppBar::StartButton)->click();
    ASSERT_TRUE(Workshop().TutorRunning);
    ASSERT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
    Platform* platform = Workshop().CurrentCourse->Platforms.value(1);
    const WindowHandle lab = platform->hMain;
    ASSERT_NE(lab, 0u) << "the lab's program did not start";
    // Recorded so TearDown ends the program even if an assertion below fails.
    started.append(platform->mainProcess);

    // She turns to the Control Center to choose Mark As Done; her work fails the check.
    bar->activateWindow();
    // The bar must be the active window before Done is pressed, so the focus really starts with
    // the workshop.
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));
    bool shown = false;
    WhenShown<DBLabChecks>([&](DBLabChecks* window) {
        shown = true;
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        window->BackToLab->click();
    });
    button(AppBar::DoneButton)->click();
    // The check runs on the tutor's timer. The wait ends only once the dialog has been shown and
    // that timer has stopped, allowing up to 20 seconds.
    ASSERT_TRUE(eventually([&] { return shown && !bar->findChild<QTimer*>(QStringLiteral("TutorTimer"))->isActive(); }, 20000));
    EXPECT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB) << "still in the lab";

    // Back To Lab must hand the focus to the program's main window. Nothing else in the test
    // activates it.
    EXPECT_TRUE(eventually([&] { return UtilsDesktop().hasFocus(lab); }, 5000)) << "the focus stayed with the workshop";
    // Typed without activating anything first, the keys land in her document.
    ASSERT_TRUE(UtilsDesktop().sendKeys(ParseKeySequence(QStringLiteral("42^s")).value()));
    // The typed 42 reaching the student's copy of notes.txt proves the keys landed in the lab's
    // program.
    EXPECT_TRUE(eventually([&] { return readFile(UtilsJoinPath(Workshop().CurrentStudent->TaskPath(100), QStringLiteral("notes.txt")))
                                            .contains("42"); }));
}

// A window of the workshop that closes while the student minimised the lab leaves it so.
TEST_F(LabFocusX11, AMinimisedLabStaysMinimised)
{
    button(AppBar::StartButton)->click();
    ASSERT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
    Platform* platform = Workshop().CurrentCourse->Platforms.value(1);
    const WindowHandle lab = platform->hMain;
    ASSERT_NE(lab, 0u);
    started.append(platform->mainProcess);
    ASSERT_TRUE(UtilsDesktop().minimize(lab));
    ASSERT_TRUE(eventually([&] { return UtilsDesktop().isMinimized(lab); }));

    // Showing and hiding a plain workshop window is the event that could wrongly bring the lab
    // back.
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.hide();
    // Gives the window manager half a second to react before the lab's state is checked.
    QTest::qWait(500);
    EXPECT_TRUE(UtilsDesktop().isMinimized(lab));
    EXPECT_FALSE(UtilsDesktop().hasFocus(lab));
}

} // namespace
