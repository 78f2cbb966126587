// Runs under Xvfb with a window manager (run-under-xvfb.sh): the sample course's labs in
// the real applications, started, typed into, saved and closed with the keys the course
// gives them, as the tutor does it.
#include "SampleCourseFixture.h"
#include "support/Eventually.h"
#include "support/StartedPrograms.h"

#include "core/desktop/DesktopWindows.h"
#include "core/desktop/OtherPrograms.h"
#include "core/desktop/ProcessLauncher.h"
#include "labs/LabCheckStore.h"
#include "labs/LabChecker.h"
#include "labs/LabFiles.h"
#include "students/StartupTutor.h"
#include "tutor/Assistant.h"
#include "tutor/QuestionExchange.h"
#include "tutor/Tutor.h"
#include "tutor/TutorDialogs.h"

#include <QStandardPaths>

#include <csignal>

namespace {

class SampleLabsX11 : public SampleCourse {
protected:
    void SetUp() override
    {
        SampleCourse::SetUp();
        ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty());
        clock.reset();
        UtilsSetClock(nullptr);
    }
    void TearDown() override
    {
        endStartedPrograms(started);
        SampleCourse::TearDown();
    }

    Task* task(qint32 id) { return static_cast<Task*>(course().GetObject(OBJ_TASK, id)); }

    // Copies the task's lab files and starts its platform as the tutor does; the platform.
    Platform* startLab(qint32 taskId)
    {
        // The course knows a task's directory once the task is made.
        Task* lab = task(taskId);
        EXPECT_TRUE(StartupCopyLabFiles(taskId));
        EXPECT_TRUE(lab->ShowLab());
        Platform* platform = lab->Platforms.value(0);
        if (platform && platform->mainProcess != 0)
            started.append(platform->mainProcess);
        return platform;
    }

    void type(Platform* platform, const QString& keys)
    {
        EXPECT_TRUE(UtilsSendKeys(platform->mainProcess, platform->hMain, platform->Name, keys, true, {}));
    }

    // Ends the lab as Mark As Done does with auto-save on: saves, waits for the lab's
    // checked files to be written, then asks the program to quit. A program still busy
    // saving on a loaded machine would otherwise meet the quit keys with its document
    // unsaved and ask about it. Without a task, nothing is waited for (the work was saved
    // and read already).
    testing::AssertionResult endLab(Platform* platform, qint32 taskId)
    {
        const WindowHandle main = platform->hMain;
        const QList<LabCheck> checks = taskId != 0 ? LabCheckStore::Load(course().DB(), taskId) : QList<LabCheck>();
        const QString labDir = taskId != 0 ? Workshop().CurrentStudent->TaskPath(taskId) : QString();
        const LabChecker::FileStates before = LabChecker(labDir).States(checks);
        if (!platform->Save())
            return testing::AssertionFailure() << "the save keys did not reach " << platform->Name.toStdString();
        if (!checks.isEmpty())
            LabChecker(labDir).WaitForSaves(before, {}, 20000, 0);
        platform->ShutDown();
        if (eventually([&] { return !UtilsDesktop().exists(main); }, 30000))
            return testing::AssertionSuccess();
        testing::AssertionResult failure = testing::AssertionFailure();
        failure << platform->Name.toStdString() << "'s window is still open; windows on screen:";
        for (WindowHandle window : UtilsDesktop().topLevelWindows())
            failure << " [" << UtilsDesktop().windowTitle(window).toStdString() << "]";
        return failure;
    }

    bool fileHolds(const QString& path, const QByteArray& text, int ms)
    {
        return eventually([&] { return readFile(path).contains(text); }, ms);
    }

    QList<qint64> started;
};

TEST_F(SampleLabsX11, MousepadIsFoundTypedIntoSavedAndClosed)
{
    if (QStandardPaths::findExecutable(QStringLiteral("mousepad")).isEmpty())
        GTEST_SKIP() << "mousepad is not installed";
    const QString labDir = studentDir() + QStringLiteral("/Task001");
    Platform* mousepad = startLab(100);
    ASSERT_TRUE(mousepad);
    ASSERT_NE(mousepad->hMain, 0u) << "no Mousepad window";
    EXPECT_FALSE(mousepad->mainByHand);

    // Keys in a burst, as a course writes them: repeated keys and doubled letters each
    // arrive, none taken for the key held down.
    type(mousepad, QStringLiteral("^{END}The key is under the blue flowerpot.~Anna 1100^{HOME}{DOWN 2}{END} See you soon."));
    EXPECT_TRUE(mousepad->Save());
    const QByteArray typed = "Hello Sam,\n\nWe are away from Friday to Sunday. See you soon.\n"
                             "Could you water the tomatoes on Saturday morning?\nThe key is under the blue flowerpot.\nAnna 1100";
    EXPECT_TRUE(eventually([&] { return readFile(labDir + QStringLiteral("/note.txt")) == typed; }, 5000))
        << readFile(labDir + QStringLiteral("/note.txt")).constData();

    // The open keys bring another file of the lab directory into the editor.
    dir.write(QStringLiteral("students/ann/Task001/extra.txt"), "extra\n");
    ASSERT_TRUE(mousepad->OpenFile(labDir + QStringLiteral("/extra.txt"), 0));
    EXPECT_TRUE(eventually([&] { return UtilsDesktop().windowTitle(mousepad->hMain).contains(QStringLiteral("extra.txt")); }))
        << UtilsDesktop().windowTitle(mousepad->hMain).toStdString();

    ASSERT_TRUE(endLab(mousepad, 0));
    EXPECT_EQ(readFile(courseDir() + QStringLiteral("/LabFiles/Task001/note.txt")).contains("flowerpot"), false);
    EXPECT_TRUE(everyStartedProgramEnds());
}

// The student has Mousepad open on a file of her own: the started copy hands the lab's
// file to it and ends. The lab goes on in her window, saves there and ends it.
TEST_F(SampleLabsX11, AMousepadAlreadyOpenTakesTheLabsFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("mousepad")).isEmpty())
        GTEST_SKIP() << "mousepad is not installed";
    ASSERT_FALSE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").isEmpty()) << "copies of Mousepad meet on the session bus";
    const QString mine = dir.write(QStringLiteral("mine.txt"), "mine\n");
    const qint64 own = UtilsLauncher().start(QStringLiteral("mousepad"), {mine}, dir.path()).processId;
    ASSERT_GT(own, 0);
    started.append(own);
    ASSERT_TRUE(eventually([&] { return !UtilsFindWindows(QStringLiteral("mousepad"), QString()).isEmpty(); }, 15000));
    const WindowHandle open = UtilsFindWindows(QStringLiteral("mousepad"), QString()).value(0);

    const QString labFile = studentDir() + QStringLiteral("/Task001/note.txt");
    Platform* mousepad = startLab(100);
    ASSERT_TRUE(mousepad);
    ASSERT_NE(mousepad->hMain, 0u) << "the lab's file was not found on screen";
    EXPECT_FALSE(mousepad->mainByHand);
    EXPECT_EQ(mousepad->mainProcess, own);
    EXPECT_TRUE(UtilsDesktop().windowTitle(mousepad->hMain).contains(QStringLiteral("note.txt")))
        << UtilsDesktop().windowTitle(mousepad->hMain).toStdString();
    EXPECT_EQ(mousepad->hMain, open) << "a tab in the window she has open";

    type(mousepad, QStringLiteral("^{END}The key is under the blue flowerpot.~"));
    ASSERT_TRUE(endLab(mousepad, 100));
    EXPECT_TRUE(readFile(labFile).endsWith("Saturday morning?\nThe key is under the blue flowerpot.\n")) << readFile(labFile).constData();
    EXPECT_EQ(readFile(mine), QByteArray("mine\n"));
    EXPECT_TRUE(everyStartedProgramEnds());
}

TEST_F(SampleLabsX11, CalcAndWriterRunOnTheLabProfileWithoutFirstStartWindows)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    Platform* calc = startLab(300);
    ASSERT_TRUE(calc);
    ASSERT_NE(calc->hMain, 0u) << "no Calc window";
    EXPECT_TRUE(UtilsDesktop().windowTitle(calc->hMain).startsWith(QStringLiteral("budget.fods")));
    // Repeated keys and doubled letters in a burst, which the program must not read as
    // a key held down.
    type(calc, QStringLiteral("^{HOME}{DOWN 4}Phone{TAB}20~^{HOME}{DOWN 6}Hello Anna 1100{TAB}=SUM{(}B2:B6{)}~"));
    ASSERT_TRUE(endLab(calc, 300));
    const QString budget = studentDir() + QStringLiteral("/Task009/budget.fods");
    EXPECT_TRUE(fileHolds(budget, "<text:p>Phone</text:p>", 5000));
    const QByteArray saved = readFile(budget);
    EXPECT_TRUE(saved.contains("<text:p>Hello Anna 1100</text:p>")) << saved.constData();
    const qsizetype total = saved.indexOf("table:formula=\"of:=SUM([.B2:.B6])\"");
    EXPECT_GE(total, 0) << saved.constData();
    EXPECT_TRUE(saved.mid(total, saved.indexOf('>', total) - total).contains("office:value=\"955\"")) << saved.constData();
    // The profile lives beside the journal, not in the student's own LibreOffice profile.
    EXPECT_TRUE(QFileInfo(studentDir() + QStringLiteral("/.office-lab-profile/user/registrymodifications.xcu")).isFile());
    // LibreOffice keeps a user's own profile under the (test's) configuration directory.
    EXPECT_FALSE(QFileInfo::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/libreoffice")));

    // A second start on the same profile: still nothing stands between the keys and the document.
    Platform* writer = startLab(200);
    ASSERT_TRUE(writer);
    ASSERT_NE(writer->hMain, 0u) << "no Writer window";
    type(writer, QStringLiteral("^{HOME}+{END}^b"));
    ASSERT_TRUE(endLab(writer, 200));
    EXPECT_TRUE(fileHolds(studentDir() + QStringLiteral("/Task005/memo.fodt"), "fo:font-weight=\"bold\"", 5000));
    EXPECT_TRUE(everyStartedProgramEnds(30000));
}

// The solution beside the lab, in Calc, of a course kept read-only: its window says it
// is the solution, and text typed into it, the lab's save keys and the lab's end leave
// every file of the course as it was (no saved text, no lock file). (Mousepad opens the
// solution as a tab of the student's window, where the lab's save keys would save the
// solution's copy instead of her work: not yet handled, so not taken here.)
TEST_F(SampleLabsX11, ASolutionRunsOnACopyAndNothingTheLabDoesReachesTheCourse)
{
    struct Lab {
        qint32 task;
        const char* program;
        QString labFile;
        QString keys;
        QByteArray saved;
    };
    const QList<Lab> labs = {
        {300, "soffice", QStringLiteral("/Task009/budget.fods"), QStringLiteral("^{HOME}{DOWN 4}Phone{TAB}20~"),
         "<text:p>Phone</text:p>"},
    };
    const ReadOnlyTree readOnly(courseDir());
    const QMap<QString, QByteArray> before = treeContents(courseDir());
    for (const Lab& lab : labs) {
        SCOPED_TRACE(task(lab.task)->Name.toStdString());
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(lab.program)).isEmpty()) << lab.program;
        Platform* platform = startLab(lab.task);
        ASSERT_TRUE(platform);
        ASSERT_NE(platform->hMain, 0u) << "the lab's program did not start";
        const WindowHandle main = platform->hMain;

        ASSERT_TRUE(task(lab.task)->ShowAnswer());
        ASSERT_NE(platform->hAnswerMain, 0u) << "the solution's window was not found";
        started.append(platform->answerProcess);
        const WindowHandle solution = platform->hAnswerMain;
        const QString title = UtilsDesktop().windowTitle(solution);
        EXPECT_TRUE(title.contains(QStringLiteral("(solution)"))) << title.toStdString();
        EXPECT_NE(solution, main) << "a window of its own, not a tab in the student's";
        EXPECT_TRUE(UtilsSendKeys(platform->answerProcess, solution, platform->Name,
                                  QStringLiteral("^{END}Typed into the solution."), true, {}));

        type(platform, lab.keys);
        ASSERT_TRUE(platform->Save());
        EXPECT_TRUE(fileHolds(studentDir() + lab.labFile, lab.saved, 20000)) << "the lab's save keys reached the lab";
        EXPECT_EQ(treeContents(courseDir()), before);
        // The lab's end: the solution, changed and never saved, may ask about its changes.
        platform->ShutDown();
        endStartedPrograms(started);
        started.clear();
        EXPECT_TRUE(everyStartedProgramEnds(30000));
        EXPECT_EQ(treeContents(courseDir()), before);
    }
}

// Each lab taken with the keys its learning file gives, step by step, passes the checks
// the course runs on Mark As Done: a learning file that leads the student astray in the
// real application fails here. (Mousepad's Find and Replace window is driven by mouse.)
TEST_F(SampleLabsX11, EveryLabTakenWithItsLearningFilesKeysPassesItsChecks)
{
    struct Lab {
        qint32 task;
        const char* program;
        QString keys;
    };
    const QList<Lab> labs = {
        {100, "mousepad", QStringLiteral("^{END}The key is under the blue flowerpot.~")},
        {110, "mousepad", QStringLiteral("^{HOME}{DOWN 2}^{RIGHT}^{RIGHT}^{RIGHT}^{RIGHT} kind^{END}P.S. Ride safely!")},
        {111, "mousepad", QStringLiteral("^{HOME}{DOWN 2}+{DOWN}+{DOWN}^x^{END}^v")},
        {200, "soffice", QStringLiteral("^{HOME}+{END}^b{DOWN}")},
        {201, "soffice", QStringLiteral("^{HOME}^e")},
        {210, "soffice", QStringLiteral("^{HOME}{DOWN}+{DOWN}+{DOWN}+{DOWN}+{END}+{F12}")},
        {211, "soffice", QStringLiteral("^{HOME}{DOWN 2}^{ENTER}")},
        {300, "soffice", QStringLiteral("^{HOME}{DOWN 4}Phone{TAB}20~")},
        {301, "soffice", QStringLiteral("^{HOME}{DOWN}{RIGHT}+{DOWN}+{DOWN}+{DOWN}+{DOWN}^d")},
        {310, "soffice", QStringLiteral("^{HOME}{RIGHT}{DOWN 5}=SUM{(}B2:B5{)}~")},
        {311, "soffice", QStringLiteral("^{HOME}{RIGHT}{DOWN 5}=AVERAGE{(}B2:B5{)}~")},
    };
    for (const Lab& lab : labs) {
        SCOPED_TRACE(task(lab.task)->Name.toStdString());
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(lab.program)).isEmpty()) << lab.program;
        Platform* platform = startLab(lab.task);
        ASSERT_TRUE(platform);
        ASSERT_NE(platform->hMain, 0u) << "the lab's program did not start";
        type(platform, lab.keys);
        ASSERT_TRUE(endLab(platform, lab.task));
        const QList<LabCheck> checks = LabCheckStore::Load(course().DB(), lab.task);
        ASSERT_FALSE(checks.isEmpty());
        const LabChecker checker(Workshop().CurrentStudent->TaskPath(lab.task));
        QList<LabCheckResult> results;
        // The program may still be writing as its window goes.
        eventually([&] { return LabChecker::AllPassed(results = checker.Run(checks)); }, 5000);
        EXPECT_TRUE(LabChecker::AllPassed(results)) << LabChecker::Problems(results).join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(everyStartedProgramEnds(30000));
}

// The student's answer to one question window, which closes at once.
Reply answered(qint16 response, qint16 answer, const QString& text = {})
{
    Reply reply{1, {{QStringLiteral("response"), response}, {QStringLiteral("answer"), answer}}};
    if (!text.isNull())
        reply.outputs.insert(QStringLiteral("text"), text);
    return reply;
}

// The first task of the sample course through the tutor, with the question windows
// answered by script and the lab in the real editor: pretest, lab, Mark As Done with
// auto-save, post-test, results, and the journal afterwards.
TEST_F(SampleLabsX11, TheFirstTaskRunsFromPretestToResultsAndTheJournalKeepsThem)
{
    if (QStandardPaths::findExecutable(QStringLiteral("mousepad")).isEmpty())
        GTEST_SKIP() << "mousepad is not installed";
    Workshop().CurrentAssistant = std::make_unique<Assistant>();
    Workshop().CurrentAssistant->VerboseMessages = false;
    const QString task = QStringLiteral("Add a line to a note");
    const QString tf = QStringLiteral("Ctrl+S saves the file under the name it already has.");
    const QString mc = QStringLiteral("Which key takes the cursor to the very end of the file?");
    const QString sa = QStringLiteral("Which menu holds the Save command? Type its name.");
    // Pretest: one right and sure, one wrong, one skipped, so the lab follows.
    screen.expect(kAssistantDialog, QStringLiteral("Beginning pretest for task:\r\n\r\n") + task, Reply{REPLY_OK, {}})
        .expect(kTrueFalseDialog, tf, answered(RESPONSE_SURE, 1))
        .expect(kMultiChoiceDialog, mc, answered(RESPONSE_UNSURE, 1))
        .expect(kShortAnswerDialog, sa, answered(RESPONSE_SKIP, 0, QString()));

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
    Platform* mousepad = course().Platforms.value(1);
    ASSERT_NE(mousepad->hMain, 0u) << "the lab did not start the editor";
    started.append(mousepad->mainProcess);
    const QString labFile = studentDir() + QStringLiteral("/Task001/note.txt");
    EXPECT_EQ(readFile(labFile), readFile(courseDir() + QStringLiteral("/LabFiles/Task001/note.txt")));
    type(mousepad, QStringLiteral("^{END}The key is under the blue flowerpot.~"));

    // Mark As Done: saved and closed, then the post-test, all right and sure, and the results.
    const WindowHandle main = mousepad->hMain;
    screen.expect(kTrueFalseDialog, tf, answered(RESPONSE_SURE, 1))
        .expect(kMultiChoiceDialog, mc, answered(RESPONSE_SURE, 2))
        .expect(kShortAnswerDialog, sa, answered(RESPONSE_SURE, 0, QStringLiteral("the file menu")))
        .expect(kProgressReportDialog, task, Reply{1, {{QStringLiteral("closed"), true}}})
        .expect(kAssistantDialog, QStringLiteral("Congratulations!  You have completed your syllabus."), Reply{REPLY_CANCEL, {}});
    StartupNextStep();
    tick();
    EXPECT_FALSE(Workshop().TutorRunning);
    EXPECT_TRUE(eventually([&] { return !UtilsDesktop().exists(main); }, 30000));
    EXPECT_TRUE(readFile(labFile).endsWith("The key is under the blue flowerpot.\n")) << readFile(labFile).constData();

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
    EXPECT_EQ(value(QStringLiteral("SELECT Done || '/' || Score || '/' || PreAnswered || PreCorrect || PreSure || PreSkipped "
                                   "|| '/' || Answered || Correct || Sure || Skipped AS V FROM Task WHERE ID = 100")),
              QStringLiteral("-1/100/3111/3330")); // a skipped question counts as answered
    EXPECT_EQ(value(QStringLiteral("SELECT GROUP_CONCAT(ID || ':' || Correct, ' ') AS V FROM "
                                   "(SELECT * FROM Answers WHERE TaskID = 100 ORDER BY ID)")),
              QStringLiteral("1001:-1 1002:-1 1003:-1"));
    EXPECT_EQ(value(QStringLiteral("SELECT AnswerText AS V FROM Answers WHERE ID = 1003")), QStringLiteral("the file menu"));
    EXPECT_EQ(value(QStringLiteral("SELECT GROUP_CONCAT(ID || ':' || Correct || ':' || Skipped, ' ') AS V FROM "
                                   "(SELECT * FROM PreAnswers WHERE TaskID = 100 ORDER BY ID)")),
              QStringLiteral("1001:-1:0 1002:0:0 1003:0:-1"));
    EXPECT_EQ(value(QStringLiteral("SELECT TasksDone || '/' || Done AS V FROM Skill WHERE ID = 10")), QStringLiteral("1/0"));
    EXPECT_EQ(value(QStringLiteral("SELECT TasksDone AS V FROM Course")), QStringLiteral("1"));
}

} // namespace
