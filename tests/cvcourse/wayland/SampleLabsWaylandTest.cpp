// Runs inside a headless Wayland compositor (run-under-wayland.sh): the sample course's
// first lab on a student's Wayland desktop, where a program can show windows the
// workshop cannot see, or where no X server is there to reach any program at all.
#include "SampleCourseFixture.h"
#include "support/Eventually.h"
#include "support/StartedPrograms.h"

#include "core/desktop/DesktopWindows.h"
#include "core/desktop/OtherPrograms.h"
#include "core/desktop/ProcessLauncher.h"
#include "labs/LabFiles.h"
#include "students/Startup.h"
#include "students/StartupTutor.h"
#include "tutor/Assistant.h"
#include "tutor/QuestionExchange.h"
#include "tutor/Tutor.h"
#include "tutor/TutorDialogs.h"

#include <QProcess>
#include <QStandardPaths>

#include <csignal>

namespace {

class SampleLabsWayland : public SampleCourse {
protected:
    void SetUp() override
    {
        SampleCourse::SetUp();
        ASSERT_FALSE(qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty()) << "not inside a Wayland compositor";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("mousepad")).isEmpty()) << "mousepad is not installed";
        clock.reset();
        UtilsSetClock(nullptr);
    }
    void TearDown() override
    {
        endStartedPrograms(started);
        SampleCourse::TearDown();
    }

    Task* task(qint32 id) { return static_cast<Task*>(course().GetObject(OBJ_TASK, id)); }
    QString labFile() const { return studentDir() + QStringLiteral("/Task001/note.txt"); }

    QList<qint64> started;
};

// A program's own name on the session bus, where a copy started later finds it.
bool ownsBusName(const QString& name)
{
    QProcess ask;
    ask.start(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                            QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                                            QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:") + name});
    return ask.waitForFinished(5000) && ask.readAllStandardOutput().contains("boolean true");
}

// The student opened Mousepad on Wayland itself before the lab: the copy the lab starts
// hands the lab's file to it and ends, and no X11 window shows it. The lab says so and
// waits for her to close it rather than type into nothing; the copy started on Retry is
// the workshop's, typed into and saved.
TEST_F(SampleLabsWayland, AMousepadOpenNativelyIsNamedAndTheLabGoesOnOnceItIsClosed)
{
    ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "no XWayland display";
    ASSERT_TRUE(ownsBusName(QStringLiteral("org.freedesktop.DBus"))) << "no session bus";
    ASSERT_TRUE(UtilsDesktop().session().drivesPrograms());
    ASSERT_TRUE(UtilsDesktop().session().hidesNativeWindows);

    QProcess native;
    QProcessEnvironment wayland = QProcessEnvironment::systemEnvironment();
    wayland.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("wayland"));
    native.setProcessEnvironment(wayland);
    native.start(QStringLiteral("mousepad"), {dir.write(QStringLiteral("mine.txt"), "mine\n")});
    ASSERT_TRUE(native.waitForStarted());
    ASSERT_TRUE(eventually([] { return ownsBusName(QStringLiteral("org.xfce.mousepad")); }, 15000))
        << "the native Mousepad did not come up";
    ASSERT_TRUE(UtilsFindWindows(QStringLiteral("mousepad"), QString()).isEmpty()) << "Mousepad showed an X11 window";

    screen.expectMessage(QStringLiteral("Close Mousepad, then choose Retry: the workshop cannot reach a window it did "
                                        "not start on this desktop."),
                         MsgBox::Retry)
        .meanwhile([&] {
            native.terminate();
            EXPECT_TRUE(native.waitForFinished(10000));
            EXPECT_TRUE(eventually([] { return !ownsBusName(QStringLiteral("org.xfce.mousepad")); }, 10000));
        });
    // The course knows a task's directory once the task is made.
    Task* lab = task(100);
    ASSERT_TRUE(StartupCopyLabFiles(100));
    ASSERT_TRUE(lab->ShowLab());
    Platform* mousepad = lab->Platforms.value(0);
    ASSERT_TRUE(mousepad);
    screen.verify();
    if (mousepad->mainProcess != 0)
        started.append(mousepad->mainProcess);
    ASSERT_NE(mousepad->hMain, 0u) << "the copy started on Retry was not found";
    EXPECT_FALSE(mousepad->mainByHand);

    EXPECT_TRUE(UtilsSendKeys(mousepad->mainProcess, mousepad->hMain, mousepad->Name,
                              QStringLiteral("^{END}The key is under the blue flowerpot.~"), true, {}));
    const WindowHandle main = mousepad->hMain;
    EXPECT_TRUE(mousepad->Save());
    mousepad->ShutDown();
    EXPECT_TRUE(eventually([&] { return !UtilsDesktop().exists(main); }, 30000));
    EXPECT_TRUE(readFile(labFile()).endsWith("Saturday morning?\nThe key is under the blue flowerpot.\n"))
        << readFile(labFile()).constData();
    EXPECT_TRUE(everyStartedProgramEnds());
}

// The student's answer to one question window, which closes at once.
Reply answered(qint16 response, qint16 answer, const QString& text = {})
{
    Reply reply{1, {{QStringLiteral("response"), response}, {QStringLiteral("answer"), answer}}};
    if (!text.isNull())
        reply.outputs.insert(QStringLiteral("text"), text);
    return reply;
}

// A Wayland desktop without XWayland: nothing the workshop starts can be found or typed
// into. The student hears so once at start; the tutor asks the questions and tells her
// what to open, she does the lab herself, and Mark As Done checks her saved file and
// marks the task.
TEST_F(SampleLabsWayland, WithoutAnXServerTheStudentIsToldAtStartAndDoesTheLabByHand)
{
    ASSERT_TRUE(qEnvironmentVariable("DISPLAY").isEmpty()) << "an X server is reachable";
    EXPECT_FALSE(UtilsDesktop().session().drivesPrograms());
    screen.expectMessage(QStringLiteral(
        "On this desktop the workshop cannot open your lab programs or type into them for you.\r\n\r\n"
        "The tutor still asks the questions. For each lab it tells you which program to start and which "
        "files to open: do the lab yourself, save your work, and choose Mark As Done to have it checked."));
    StartupTellHowLabsRun();
    screen.verify();

    Workshop().CurrentAssistant = std::make_unique<Assistant>();
    Workshop().CurrentAssistant->VerboseMessages = false;
    const QString name = QStringLiteral("Add a line to a note");
    const QString tf = QStringLiteral("Ctrl+S saves the file under the name it already has.");
    const QString mc = QStringLiteral("Which key takes the cursor to the very end of the file?");
    const QString sa = QStringLiteral("Which menu holds the Save command? Type its name.");
    const QString labDir = studentDir() + QStringLiteral("/Task001");
    screen.expect(kAssistantDialog, QStringLiteral("Beginning pretest for task:\r\n\r\n") + name, Reply{REPLY_OK, {}})
        .expect(kTrueFalseDialog, tf, answered(RESPONSE_SURE, 1))
        .expect(kMultiChoiceDialog, mc, answered(RESPONSE_UNSURE, 1))
        .expect(kShortAnswerDialog, sa, answered(RESPONSE_SKIP, 0, QString()))
        .expect(kRequestDialog, QStringLiteral("Launch mousepad and open note.txt in ") + labDir + QLatin1Char('.'),
                Reply{MsgBox::Ok, {}});

    Syllabus syllabus(&course());
    syllabus.ID = 1;
    syllabus.List.append(course().GetObject(OBJ_TASK, 100));
    ASSERT_TRUE(StartupStartTutor(&syllabus));
    const auto tick = [&] {
        for (int i = 0; i < 100 && Workshop().TutorRunning && bar.timer; ++i)
            StartupNextStep();
    };
    tick();
    ASSERT_TRUE(Workshop().TutorRunning);
    ASSERT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
    screen.verify();
    Platform* mousepad = course().Platforms.value(1);
    EXPECT_TRUE(mousepad->mainByHand);
    EXPECT_EQ(mousepad->mainProcess, 0) << "a program was started that nobody can reach";

    // She does the lab in an editor of her own and saves it.
    QByteArray note = readFile(labFile());
    ASSERT_FALSE(note.isEmpty());
    if (!note.endsWith('\n'))
        note += '\n';
    dir.write(QStringLiteral("students/ann/Task001/note.txt"), note + "The key is under the blue flowerpot.\n");

    // Mark As Done: her file passes the lab's checks, she is told to close her program,
    // then the post-test and the results.
    screen.expect(kRequestDialog, QStringLiteral("You may now shut down any instances of Mousepad"), Reply{MsgBox::Ok, {}})
        .expect(kTrueFalseDialog, tf, answered(RESPONSE_SURE, 1))
        .expect(kMultiChoiceDialog, mc, answered(RESPONSE_SURE, 2))
        .expect(kShortAnswerDialog, sa, answered(RESPONSE_SURE, 0, QStringLiteral("the file menu")))
        .expect(kProgressReportDialog, name, Reply{1, {{QStringLiteral("closed"), true}}})
        .expect(kAssistantDialog, QStringLiteral("Congratulations!  You have completed your syllabus."), Reply{REPLY_CANCEL, {}});
    StartupNextStep();
    tick();
    EXPECT_FALSE(Workshop().TutorRunning);

    EngineError error;
    auto journal = Database::open(studentDir() + QStringLiteral("/Journal.mdb"), true, error);
    ASSERT_TRUE(journal);
    const auto value = [&](const QString& sql) {
        auto rs = journal->openRecordset(sql, error);
        QVariant v;
        if (rs && !rs->eof())
            rs->value(QStringLiteral("V"), v);
        return v.toString();
    };
    EXPECT_EQ(value(QStringLiteral("SELECT Passed || '/' || Checks AS V FROM LabCheckRun WHERE TaskID = 100")),
              QStringLiteral("-1/2"));
    EXPECT_EQ(value(QStringLiteral("SELECT Done || '/' || Score AS V FROM Task WHERE ID = 100")), QStringLiteral("-1/100"));
}

} // namespace
