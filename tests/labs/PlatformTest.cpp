#include "LabFixture.h"

#include "core/Registry.h"
#include "core/desktop/OtherPrograms.h"

namespace {

const QString kTimedOut = QStringLiteral("Timed out launching Sheet.  Continue waiting?");

using PlatformTest = LabFixture;

TEST_F(PlatformTest, ALabStartsTheProgramInTheLabDirectoryOnItsCopiedFilesThenSavesAndQuits)
{
    windowsAppear();
    ASSERT_TRUE(task->ShowLab());

    // Only the lab's platform, with its own datafiles, each one argument as it stands.
    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts[0].program, programDir + QStringLiteral("/sheet"));
    EXPECT_EQ(launcher.starts[0].arguments, QStringList({QStringLiteral("budget.xls"), oddName}));
    EXPECT_EQ(launcher.starts[0].workingDirectory, labDir);
    EXPECT_EQ(readFile(labDir + QStringLiteral("/budget.xls")), QByteArray("master budget"));
    EXPECT_EQ(readFile(labDir + QLatin1Char('/') + oddName), QByteArray("master odd"));

    EXPECT_TRUE(sheet->InUse);
    EXPECT_EQ(sheet->mainProcess, 4000);
    EXPECT_EQ(sheet->hMain, windows.value(0));
    EXPECT_FALSE(sheet->mainByHand);
    EXPECT_EQ(sheet->answerProcess, 0);
    EXPECT_FALSE(writer->InUse);

    sheet->Save();
    ASSERT_EQ(desktop.typed.size(), 1);
    EXPECT_EQ(desktop.typed[0].activeWindow, sheet->hMain);
    EXPECT_EQ(desktop.typed[0].keys, keys(QStringLiteral("^s")));

    sheet->ShutDown();
    ASSERT_EQ(desktop.typed.size(), 2);
    EXPECT_EQ(desktop.typed[1].keys, keys(QStringLiteral("%{F4}")));
    EXPECT_FALSE(sheet->InUse);
    EXPECT_EQ(sheet->mainProcess, 0);
    EXPECT_EQ(sheet->hMain, windows.value(0)); // the handle is kept
    // Not in use any more: nothing is sent, nothing is saved.
    sheet->ShutDown();
    sheet->Save();
    EXPECT_EQ(desktop.typed.size(), 2);
    EXPECT_TRUE(desktop.closeRequests.isEmpty());
}

// The program is started on the files as they are on disk, whatever letter case the
// course row gives them, and a name that begins with "-" reaches it as a file, not an
// option. The same for the solution's files.
TEST_F(PlatformTest, TheProgramOpensTheFilesFoundOnDiskAndNeverTakesANameAsAnOption)
{
    windowsAppear();
    dir.write(QStringLiteral("ab/Task007/BUDGET.XLS"), "the student's work");
    datafile(12)->File = QStringLiteral("--help.xls");
    dir.write(QStringLiteral("course/LabFiles/Task007/--help.xls"), "master help");
    ASSERT_TRUE(task->ShowLab());
    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts[0].arguments, QStringList({QStringLiteral("BUDGET.XLS"), QStringLiteral("./--help.xls")}));
    EXPECT_EQ(readFile(labDir + QStringLiteral("/BUDGET.XLS")), QByteArray("the student's work"));
    EXPECT_FALSE(QFileInfo::exists(labDir + QStringLiteral("/budget.xls"))) << "no second copy beside the student's";
    EXPECT_EQ(readFile(labDir + QStringLiteral("/--help.xls")), QByteArray("master help"));

    dir.write(QStringLiteral("course/Answers/Task007/LETTER.DOC"), "solution");
    ASSERT_TRUE(task->ShowAnswer());
    ASSERT_EQ(launcher.starts.size(), 2);
    EXPECT_EQ(launcher.starts[1].arguments, QStringList{QStringLiteral("LETTER (solution).DOC")});
}

TEST_F(PlatformTest, TheMainWindowIsTheFirstOfTheStartedProcessFamilyByClassElseByTitle)
{
    enum Owner { Started, Child, Stranger };
    struct Win {
        QString windowClass;
        QString title;
        Owner owner;
        bool auxiliary = false; // a splash screen or dialog
    };
    struct Case {
        const char* what;
        QString classMain;
        QString appTitle;
        QList<Win> windows;
        int expected; // index into windows; -1: none qualifies
    };
    const QString longPrefix(100, QLatin1Char('x'));
    const QList<Case> cases = {
        {"class, without regard to case; another program's window of that class is passed over",
         QStringLiteral("SheetMain"), QString(),
         {{QStringLiteral("SheetMain"), QStringLiteral("Sheet"), Stranger}, {QStringLiteral("sheetmain"), QString(), Started}}, 1},
        {"a window of a process the program started counts; with a class the title does not matter",
         QStringLiteral("SheetMain"), QStringLiteral("Budget"),
         {{QStringLiteral("Other"), QStringLiteral("Budget"), Started}, {QStringLiteral("SHEETMAIN"), QStringLiteral("x"), Child}}, 1},
        {"the program's splash screen and dialogs are passed over", QStringLiteral("SheetMain"), QString(),
         {{QStringLiteral("SheetMain"), QStringLiteral("Sheet"), Started, true},
          {QStringLiteral("SheetMain"), QStringLiteral("Document Recovery"), Child, true},
          {QStringLiteral("SheetMain"), QStringLiteral("budget.xls"), Child}}, 2},
        {"without a class, the title holds the text", QString(), QStringLiteral("Budget"),
         {{QStringLiteral("A"), QStringLiteral("Untitled"), Started}, {QStringLiteral("B"), QStringLiteral("My BUDGET report"), Child}}, 1},
        {"only the first 100 characters of the title count", QString(), QStringLiteral("Budget"),
         {{QStringLiteral("A"), longPrefix + QStringLiteral("Budget"), Started}}, -1},
        {"neither class nor title: nothing ever qualifies", QString(), QString(),
         {{QStringLiteral("SheetMain"), QStringLiteral("Sheet"), Started}}, -1},
    };

    const qint64 started = launcher.nextPid;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        launcher.nextPid = started;
        launcher.families[started] = {started, started + 1};
        QList<WindowHandle> made;
        for (const Win& w : c.windows) {
            const qint64 pid = w.owner == Started ? started : w.owner == Child ? started + 1 : 77;
            made.append(desktop.addProgram(QStringLiteral("sheet"), w.windowClass, w.title, pid));
            desktop.window(made.last()).auxiliary = w.auxiliary;
        }
        sheet->ClassMain = c.classMain;
        sheet->AppTitle = c.appTitle;
        const std::int64_t before = clock.tickCount();
        if (c.expected < 0) {
            screen.expectMessage(kTimedOut, MsgBox::No)
                .expect(kRequestDialog,
                        QStringLiteral("Launch sheet and open budget.xls and ") + oddName + QStringLiteral(" in ") + labDir
                            + QLatin1Char('.'),
                        Reply{MsgBox::Ok, {}});
        }

        ASSERT_TRUE(sheet->Launch(task->Datafiles, 110, labDir, true));
        screen.verify();
        EXPECT_EQ(sheet->hMain, c.expected < 0 ? 0 : made[c.expected]);
        EXPECT_EQ(sheet->mainByHand, c.expected < 0);
        EXPECT_EQ(sheet->mainProcess, started); // kept even when the window was not found
        if (c.expected < 0) {
            EXPECT_GE(clock.tickCount() - before, 45000);
        }
        for (WindowHandle window : made)
            desktop.remove(window);
    }
}

// Some programs' windows do not say which process they belong to, and some hand the
// file to a copy that is already running and end at once: the window that shows the
// file is found all the same, and the keys go to the process that owns it.
TEST_F(PlatformTest, ProgramsThatDoNotNameTheirProcessOrHandTheFileToARunningCopyAreFound)
{
    WindowHandle running = 0; // a copy the student has open on a file of her own
    struct Case {
        const char* what;
        // The program starts as process `pid`; the window that shows the lab's file.
        std::function<WindowHandle(qint64 pid)> start;
        bool keysToStarted; // else to the running copy
    };
    const QList<Case> cases = {
        {"a window that does not name its process, new since the start",
         [&](qint64) { return desktop.addProgram(QStringLiteral("sheet"), QStringLiteral("SheetMain"), QStringLiteral("budget.xls"), 0); },
         true},
        {"a running copy opens a window of its own for the file",
         [&](qint64 pid) {
             launcher.ended.insert(pid);
             return desktop.addProgram(QStringLiteral("sheet"), QStringLiteral("SheetMain"), QStringLiteral("Sheet - budget.xls"), 77);
         },
         false},
        {"a running copy shows the file in the window the student has open",
         [&](qint64 pid) {
             launcher.ended.insert(pid);
             desktop.window(running).title = QStringLiteral("Sheet - ") + labDir + QStringLiteral("/budget.xls");
             return running;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        running = desktop.addProgram(QStringLiteral("sheet"), QStringLiteral("SheetMain"), QStringLiteral("Sheet - mine.xls"), 77);
        WindowHandle shown = 0;
        qint64 started = 0;
        launcher.started = [&](const FakeLauncher::Start&, qint64 pid) {
            started = pid;
            shown = c.start(pid);
        };
        const std::int64_t before = clock.tickCount();
        ASSERT_TRUE(sheet->Launch(task->Datafiles, 110, labDir, true));
        EXPECT_EQ(clock.tickCount(), before); // found on the first look
        EXPECT_EQ(sheet->hMain, shown);
        EXPECT_FALSE(sheet->mainByHand);
        EXPECT_EQ(sheet->mainProcess, c.keysToStarted ? started : 77);

        desktop.typed.clear();
        EXPECT_TRUE(sheet->Save());
        ASSERT_EQ(desktop.typed.size(), 1);
        EXPECT_EQ(desktop.typed[0].activeWindow, shown);
        for (WindowHandle window : desktop.topLevelWindows())
            desktop.remove(window);
    }
}

TEST_F(PlatformTest, AWindowOpenBeforeTheStartIsTakenOnlyOnceTheStartedProcessHasEnded)
{
    // The student has the lab's file open in a copy of her own, and the started program
    // runs on: its own window is the one, when it comes.
    const WindowHandle open = desktop.addProgram(QStringLiteral("sheet"), QStringLiteral("SheetMain"),
                                                 QStringLiteral("Sheet - budget.xls"), 77);
    qint64 started = 0;
    launcher.started = [&](const FakeLauncher::Start&, qint64 pid) { started = pid; };
    WindowHandle own = 0;
    desktop.onListing = [&](int listing) {
        if (listing == 5)
            own = desktop.addProgram(QStringLiteral("sheet"), QStringLiteral("SheetMain"), QStringLiteral("Sheet - budget.xls"), started);
    };
    ASSERT_TRUE(sheet->Launch(task->Datafiles, 110, labDir, true));
    EXPECT_NE(own, 0u);
    EXPECT_EQ(sheet->hMain, own);
    EXPECT_EQ(sheet->mainProcess, started);

    // A copy that holds another file is not the lab's, however the started one ended.
    desktop.onListing = nullptr;
    desktop.remove(own);
    desktop.window(open).title = QStringLiteral("Sheet - mine.xls");
    launcher.started = [&](const FakeLauncher::Start&, qint64 pid) { launcher.ended.insert(pid); };
    screen.expectMessage(kTimedOut, MsgBox::No)
        .expect(kRequestDialog,
                QStringLiteral("Launch sheet and open budget.xls and ") + oddName + QStringLiteral(" in ") + labDir + QLatin1Char('.'),
                Reply{MsgBox::Ok, {}});
    ASSERT_TRUE(sheet->Launch(task->Datafiles, 110, labDir, true));
    EXPECT_EQ(sheet->hMain, 0u);
    EXPECT_TRUE(sheet->mainByHand);
}

TEST_F(PlatformTest, AMainWindowThatWasReplacedIsFoundAgainForTheKeys)
{
    windowsAppear();
    ASSERT_TRUE(task->ShowLab());
    const qint64 pid = sheet->mainProcess;
    // The start window gives way to the document's, behind a dialog of the program.
    desktop.remove(sheet->hMain);
    FakeDesktop::Window recovery;
    recovery.windowClass = QStringLiteral("SheetMain");
    recovery.processId = pid;
    recovery.auxiliary = true;
    desktop.add(recovery);
    const WindowHandle document = desktop.addProgram(QStringLiteral("sheet"), QStringLiteral("SheetMain"), QStringLiteral("budget.xls"), pid);

    EXPECT_TRUE(sheet->Save());
    EXPECT_EQ(sheet->hMain, document);
    sheet->Minimize();
    EXPECT_TRUE(desktop.isMinimized(document));
    sheet->ShutDown();
    ASSERT_EQ(desktop.typed.size(), 2);
    EXPECT_EQ(desktop.typed[0].activeWindow, document);
    EXPECT_EQ(desktop.typed[1].activeWindow, document);
    EXPECT_EQ(desktop.typed[1].keys, keys(QStringLiteral("%{F4}")));
}

TEST_F(PlatformTest, KeysThatCannotReachTheProgramFailTheSaveAndKeepItInUse)
{
    const QString busy = QStringLiteral("Sheet is currently unable to respond to commands.  Please close any dialog boxes that are up.");
    windowsAppear();
    ASSERT_TRUE(task->ShowLab());
    const WindowHandle main = sheet->hMain;
    desktop.window(main).busyChecks = -1;
    screen.expectMessage(busy, MsgBox::Cancel).expectMessage(busy, MsgBox::Cancel);
    EXPECT_FALSE(sheet->Save());
    sheet->ShutDown();
    screen.verify();
    EXPECT_TRUE(desktop.typed.isEmpty());
    EXPECT_TRUE(sheet->InUse);
    EXPECT_EQ(sheet->mainProcess, 4000);

    // The session's end tries again, and this time the dialog has been closed.
    desktop.window(main).busyChecks = 0;
    course().ClosePlatforms(1);
    ASSERT_EQ(desktop.typed.size(), 1);
    EXPECT_EQ(desktop.typed[0].keys, keys(QStringLiteral("%{F4}")));
    EXPECT_FALSE(sheet->InUse);
    EXPECT_EQ(sheet->mainProcess, 0);

    // Closed by the student already: nothing to ask, nothing to report.
    ASSERT_TRUE(task->ShowLab());
    desktop.remove(sheet->hMain);
    sheet->ShutDown();
    EXPECT_EQ(desktop.typed.size(), 1);
    EXPECT_FALSE(sheet->InUse);
}

// The main window has gone and only a dialog of the program is up: neither the save
// keys nor the quit keys may land in it, and the work is not called saved.
TEST_F(PlatformTest, OnlyADialogOfTheProgramLeftFailsTheSaveAndKeepsItInUse)
{
    windowsAppear();
    ASSERT_TRUE(task->ShowLab());
    const qint64 pid = sheet->mainProcess;
    desktop.remove(sheet->hMain);
    FakeDesktop::Window dialog;
    dialog.windowClass = QStringLiteral("SheetMain");
    dialog.title = QStringLiteral("Save As");
    dialog.processId = pid;
    dialog.auxiliary = true;
    desktop.add(dialog);

    EXPECT_FALSE(sheet->Save());
    sheet->ShutDown();
    EXPECT_TRUE(desktop.typed.isEmpty());
    EXPECT_TRUE(desktop.closeRequests.isEmpty());
    EXPECT_TRUE(sheet->InUse);
    EXPECT_EQ(sheet->mainProcess, pid);
}

TEST_F(PlatformTest, WaitingOnAfterTheQuestionFindsAWindowThatCameLate)
{
    qint64 pid = 0;
    launcher.started = [&](const FakeLauncher::Start&, qint64 started) { pid = started; };
    WindowHandle late = 0;
    desktop.onListing = [&](int listing) {
        if (listing == 300)
            late = desktop.addProgram(QStringLiteral("sheet"), QStringLiteral("SheetMain"), QString(), pid);
    };
    screen.expectMessage(kTimedOut, MsgBox::Yes);
    ASSERT_TRUE(task->ShowLab());
    EXPECT_NE(late, 0u);
    EXPECT_EQ(sheet->hMain, late);
    EXPECT_FALSE(sheet->mainByHand);
}

// On a Wayland desktop a copy the student opened natively takes the files of the one
// the lab starts, in a window the workshop cannot see: the lab names the program until
// she closes it (Retry), or leaves the lab to her (Cancel), and never types into nothing.
TEST_F(PlatformTest, ACopyThatHandsItsFilesToAWindowOutOfReachIsNamedUntilClosed)
{
    desktop.offered.hidesNativeWindows = true;
    const QString question = QStringLiteral(
        "Close Sheet, then choose Retry: the workshop cannot reach a window it did not start on this desktop.");
    bool herCopyOpen = true;
    launcher.started = [&](const FakeLauncher::Start&, qint64 pid) {
        if (herCopyOpen)
            launcher.ended.insert(pid);
        else
            windows.append(desktop.addProgram(QStringLiteral("sheet"), QStringLiteral("SheetMain"), QStringLiteral("Sheet"), pid));
    };
    screen.expectMessage(question, MsgBox::Retry).meanwhile([&] { herCopyOpen = false; });
    ASSERT_TRUE(sheet->Launch(task->Datafiles, 110, labDir, true));
    screen.verify();
    ASSERT_EQ(launcher.starts.size(), 2);
    EXPECT_EQ(launcher.starts[1].arguments, launcher.starts[0].arguments);
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(sheet->hMain, windows[0]);
    EXPECT_EQ(sheet->mainProcess, 4001);
    EXPECT_FALSE(sheet->mainByHand);

    // She keeps her copy: the lab is hers to do there, and no keys are sent.
    herCopyOpen = true;
    launcher.starts.clear();
    screen.expectMessage(question, MsgBox::Cancel)
        .expect(kRequestDialog,
                QStringLiteral("Launch sheet and open budget.xls and ") + oddName + QStringLiteral(" in ") + labDir + QLatin1Char('.'),
                Reply{MsgBox::Ok, {}});
    ASSERT_TRUE(sheet->Launch(task->Datafiles, 110, labDir, true));
    EXPECT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(sheet->hMain, 0u);
    EXPECT_TRUE(sheet->mainByHand);
    EXPECT_TRUE(desktop.typed.isEmpty());
}

// A desktop where nothing started could be found or typed into (Wayland without
// XWayland): nothing is started, and the student is told what to start and open.
TEST_F(PlatformTest, ADesktopThatCannotDriveProgramsLeavesTheLabToTheStudent)
{
    desktop.offered = {false, false, true};
    screen.expect(kRequestDialog,
                  QStringLiteral("Launch sheet and open budget.xls and ") + oddName + QStringLiteral(" in ") + labDir + QLatin1Char('.'),
                  Reply{MsgBox::Ok, {}});
    ASSERT_TRUE(sheet->Launch(task->Datafiles, 110, labDir, true));
    EXPECT_TRUE(launcher.starts.isEmpty());
    EXPECT_TRUE(sheet->mainByHand);
    EXPECT_EQ(sheet->mainProcess, 0);
}

TEST_F(PlatformTest, AStudentWhoLaunchesByHandIsToldWhatToStartAndOpen)
{
    Workshop().CurrentStudent->AutoLaunch = false;
    const QString answers = dir.file(QStringLiteral("answers"));
    std::vector<std::unique_ptr<Datafile>> owned;
    const auto files = [&](const QStringList& names) {
        QList<Datafile*> list;
        const auto make = [&](const QString& name, qint32 platformId) {
            owned.push_back(std::make_unique<Datafile>());
            owned.back()->File = name;
            owned.back()->PlatformID = platformId;
            return owned.back().get();
        };
        for (const QString& name : names)
            list.append(make(name, 1));
        // Another platform's file is never named.
        list.insert(list.size() / 2, make(QStringLiteral("letter.doc"), 2));
        return list;
    };
    const QList<QPair<QStringList, QString>> cases = {
        {{}, QStringLiteral("Launch sheet and save any files you create in ") + answers + QLatin1Char('.')},
        {{QStringLiteral("A.xls")}, QStringLiteral("Launch sheet and open A (solution).xls in ") + answers + QLatin1Char('.')},
        {{QStringLiteral("A.xls"), QStringLiteral("B.xls")},
         QStringLiteral("Launch sheet and open A (solution).xls and B (solution).xls in ") + answers + QLatin1Char('.')},
        {{QStringLiteral("A.xls"), QStringLiteral("B.xls"), QStringLiteral("C.xls")},
         QStringLiteral("Launch sheet and open A (solution).xls, B (solution).xls and C (solution).xls in ") + answers + QLatin1Char('.')},
    };
    for (const auto& [names, instruction] : cases) {
        screen.expect(kRequestDialog, instruction, Reply{MsgBox::Ok, {}});
        ASSERT_TRUE(sheet->Launch(files(names), 110, answers, false));
        screen.verify();
        EXPECT_TRUE(sheet->InUse);
        EXPECT_TRUE(sheet->answerByHand);
        EXPECT_EQ(sheet->answerProcess, 0);
    }
    EXPECT_TRUE(launcher.starts.isEmpty());
    EXPECT_EQ(screen.shown().last().title, Globals().appTitle);
    EXPECT_EQ(DialogsRequestButtons(screen.shown().last().buttons), QList<int>{MsgBox::Ok});

    // The lab, by hand: only the files that could be copied are named; shutting down
    // is left to the student too.
    QFile::remove(dir.file(QStringLiteral("course/LabFiles/Task007/budget.xls")));
    const QString master = course().TaskPath(110) + QStringLiteral("/budget.xls");
    screen.expectMessage(QStringLiteral("Unable to locate course file: ") + master)
        .expect(kRequestDialog, QStringLiteral("Launch sheet and open ") + oddName + QStringLiteral(" in ") + labDir + QLatin1Char('.'),
                Reply{MsgBox::Ok, {}})
        .expect(kRequestDialog, QStringLiteral("You may now shut down any instances of Sheet"), Reply{MsgBox::Ok, {}});
    ASSERT_TRUE(task->ShowLab());
    EXPECT_TRUE(sheet->mainByHand);
    sheet->ShutDown();
    EXPECT_FALSE(sheet->InUse);
    EXPECT_TRUE(desktop.typed.isEmpty());

    // A program that lives in the lab directory is named with its full path.
    sheet->programInTaskDir = true;
    screen.expectMessage(QStringLiteral("Unable to locate course file: ") + master);
    screen.expect(kRequestDialog, QStringLiteral("Launch ") + labDir + QStringLiteral("/sheet and open ") + oddName + QStringLiteral(" in ")
                                      + labDir + QLatin1Char('.'),
                  Reply{MsgBox::Ok, {}});
    ASSERT_TRUE(task->ShowLab());
}

TEST_F(PlatformTest, AMissingProgramIsLocatedAndTheDirectoryFoundIsRemembered)
{
    windowsAppear();
    const QString gone = dir.file(QStringLiteral("gone"));
    const QString empty = dir.file(QStringLiteral("empty"));
    QDir().mkpath(empty);
    sheet->directory = gone;
    EXPECT_EQ(Registry().Path(QStringLiteral("Sheet")), QStringLiteral("<no entry>"));

    screen.expect(kLocateDialog, DialogsLocatePrompt(gone, QStringLiteral("Sheet")),
                  Reply{MsgBox::Ok, {{QStringLiteral("location"), empty}}});
    screen.expect(kLocateDialog, DialogsLocatePrompt(empty, QStringLiteral("Sheet")),
                  Reply{MsgBox::Ok, {{QStringLiteral("location"), programDir}}});
    ASSERT_TRUE(task->ShowLab());
    EXPECT_EQ(screen.shown()[screen.shown().size() - 2].inputs.value(QStringLiteral("location")).toString(), gone);
    EXPECT_EQ(screen.shown().last().inputs.value(QStringLiteral("file")).toString(), QStringLiteral("sheet"));
    EXPECT_EQ(screen.shown().last().inputs.value(QStringLiteral("helpContext")).toInt(), 1100);
    ASSERT_EQ(launcher.starts.size(), 3);
    EXPECT_EQ(launcher.starts[0].program, gone + QStringLiteral("/sheet"));
    EXPECT_EQ(launcher.starts[1].program, empty + QStringLiteral("/sheet"));
    EXPECT_EQ(launcher.starts[2].program, programDir + QStringLiteral("/sheet"));
    EXPECT_NE(sheet->hMain, 0u);
    EXPECT_EQ(sheet->directory, programDir);
    EXPECT_EQ(Registry().Path(QStringLiteral("Sheet")), programDir);

    // Found where it was expected: nothing to store.
    ASSERT_TRUE(writer->Launch(task->AnswerDatafiles, 110, dir.file(QStringLiteral("answers")), false));
    EXPECT_NE(writer->hAnswerMain, 0u);
    EXPECT_EQ(Registry().Path(QStringLiteral("Writer")), QStringLiteral("<no entry>"));
}

TEST_F(PlatformTest, CancellingLocateLeavesTheLaunchToTheStudent)
{
    sheet->directory = dir.file(QStringLiteral("gone"));
    screen.expect(kLocateDialog, DialogsLocatePrompt(sheet->directory, QStringLiteral("Sheet")), Reply{MsgBox::Cancel, {}})
        .expect(kRequestDialog,
                QStringLiteral("Launch sheet and open budget.xls and ") + oddName + QStringLiteral(" in ") + labDir + QLatin1Char('.'),
                Reply{MsgBox::Ok, {}});
    ASSERT_TRUE(task->ShowLab());
    EXPECT_TRUE(sheet->InUse);
    EXPECT_TRUE(sheet->mainByHand);
    EXPECT_EQ(sheet->mainProcess, 0);
    EXPECT_EQ(Registry().Path(QStringLiteral("Sheet")), QStringLiteral("<no entry>"));
}

TEST_F(PlatformTest, AProgramWithoutADirectoryIsStartedByItsNameFromTheSearchPath)
{
    sheet->directory.clear();
    screen.expect(kLocateDialog, DialogsLocatePrompt(QString(), QStringLiteral("Sheet")), Reply{MsgBox::Cancel, {}})
        .expect(kRequestDialog,
                QStringLiteral("Launch sheet and open budget.xls and ") + oddName + QStringLiteral(" in ") + labDir + QLatin1Char('.'),
                Reply{MsgBox::Ok, {}});
    ASSERT_TRUE(task->ShowLab());
    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts[0].program, QStringLiteral("sheet"));
}

TEST_F(PlatformTest, ProgramsThatCannotRunFailTheLab)
{
    Globals().debugMode = true;

    // A file that may not be run is not the program's absence: it is reported.
    QFile::setPermissions(programDir + QStringLiteral("/sheet"), QFile::ReadOwner | QFile::WriteOwner);
    screen.expectMessage(QStringLiteral("Error 70: Permission denied\r\n") + programDir + QStringLiteral("/sheet"), MsgBox::Ok,
                         QStringLiteral("Debug Error"));
    EXPECT_FALSE(task->ShowLab());
    screen.verify();
    EXPECT_FALSE(sheet->InUse);

    // A program expected in the lab directory is not looked for elsewhere.
    sheet->programInTaskDir = true;
    screen.expectMessage(QStringLiteral("File sheet was not found in task directory: ") + labDir, MsgBox::Ok,
                         QStringLiteral("Debug Message"));
    EXPECT_FALSE(task->ShowLab());
    screen.verify();
    EXPECT_FALSE(sheet->InUse);

    // The lab directory cannot be made: a file stands where it should be.
    QDir(labDir).removeRecursively();
    dir.write(QStringLiteral("ab/Task007"), "not a directory");
    screen.expectMessage(QStringLiteral("Error 75: Path/File access error\r\n") + labDir, MsgBox::Ok, QStringLiteral("Error Message"));
    EXPECT_FALSE(task->ShowLab());
    EXPECT_TRUE(launcher.starts.size() == 2);
}

TEST_F(PlatformTest, ARegisterOnlyPlatformIsClosedAgainAtOnce)
{
    windowsAppear();
    sheet->registerOnly = true;
    sheet->QuitKeys.clear();
    desktop.onCloseRequest = [&](WindowHandle window) { desktop.remove(window); };
    ASSERT_TRUE(task->ShowLab());
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(desktop.closeRequests, QList<WindowHandle>{windows[0]});
    EXPECT_FALSE(sheet->InUse);
    EXPECT_EQ(sheet->mainProcess, 0);

    // One that stays: the student decides how long to wait for it.
    desktop.onCloseRequest = nullptr;
    screen.expectMessage(QStringLiteral("Timed out shutting down Sheet.  Continue waiting?"), MsgBox::Yes)
        .expectMessage(QStringLiteral("Timed out shutting down Sheet.  Continue waiting?"), MsgBox::No);
    ASSERT_TRUE(task->ShowLab());
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(desktop.closeRequests.size(), 2); // asked once; then it is no longer in use
    EXPECT_TRUE(desktop.exists(windows[1]));

    // Started by hand: the student is told to start it and to close it.
    Workshop().CurrentStudent->AutoLaunch = false;
    screen.expect(kRequestDialog,
                  QStringLiteral("Launch sheet and open budget.xls and ") + oddName + QStringLiteral(" in ") + labDir + QLatin1Char('.'),
                  Reply{MsgBox::Ok, {}})
        .expect(kRequestDialog, QStringLiteral("You may now shut down any instances of Sheet"), Reply{MsgBox::Ok, {}});
    ASSERT_TRUE(task->ShowLab());
    EXPECT_FALSE(sheet->InUse);
}

TEST_F(PlatformTest, ShutDownWithoutQuitKeysAsksEachInstancesWindowToClose)
{
    windowsAppear();
    sheet->QuitKeys.clear();
    ASSERT_TRUE(sheet->Launch(task->Datafiles, 110, labDir, true));
    ASSERT_TRUE(sheet->Launch(task->Datafiles, 110, dir.file(QStringLiteral("answers")), false));
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(sheet->hAnswerMain, windows[1]);
    EXPECT_EQ(sheet->answerProcess, 4001);

    sheet->Save();
    ASSERT_EQ(desktop.typed.size(), 1) << "the solution's instance is never saved";
    EXPECT_EQ(desktop.typed[0].activeWindow, windows[0]);

    sheet->ShutDown();
    EXPECT_EQ(desktop.closeRequests, QList<WindowHandle>({windows[0], windows[1]}));
    EXPECT_EQ(desktop.typed.size(), 1);
    EXPECT_EQ(sheet->answerProcess, 0);
}

TEST_F(PlatformTest, MinimizeAndUnminimizeLeaveTheFocusAlone)
{
    windowsAppear();
    ASSERT_TRUE(sheet->Launch(task->Datafiles, 110, labDir, true));
    ASSERT_TRUE(sheet->Launch(task->Datafiles, 110, labDir, false));
    ASSERT_EQ(windows.size(), 2);
    sheet->Minimize();
    EXPECT_TRUE(desktop.isMinimized(windows[0]));
    EXPECT_TRUE(desktop.isMinimized(windows[1]));
    desktop.restore(windows[1]);
    sheet->Unminimize();
    EXPECT_FALSE(desktop.isMinimized(windows[0]));
    EXPECT_FALSE(desktop.isMinimized(windows[1]));
    EXPECT_TRUE(desktop.activations.isEmpty());
}

TEST_F(PlatformTest, ClosePlatformsShutsDownAllOrOnlyThoseNotInUse)
{
    windowsAppear();
    ASSERT_TRUE(task->ShowLab());
    writer->mainProcess = 4321; // left from an earlier lab
    course().ClosePlatforms(3);
    EXPECT_TRUE(sheet->InUse);
    EXPECT_EQ(writer->mainProcess, 4321);

    course().ClosePlatforms(2);
    EXPECT_TRUE(sheet->InUse);
    EXPECT_EQ(writer->mainProcess, 0);
    EXPECT_TRUE(desktop.typed.isEmpty());

    course().ClosePlatforms(1);
    EXPECT_FALSE(sheet->InUse);
    ASSERT_EQ(desktop.typed.size(), 1);
    EXPECT_EQ(desktop.typed[0].keys, keys(QStringLiteral("%{F4}")));
}

// The solution runs on a scratch copy whose file names say it is the solution, so that
// its program never opens, locks or saves the course's own answers; a course kept
// read-only shows it all the same, and each showing gets a fresh copy.
TEST_F(PlatformTest, ShowAnswerStartsTheSolutionOnAScratchCopyOrSaysWhyNot)
{
    windowsAppear();
    Task* plain = static_cast<Task*>(course().GetObject(OBJ_TASK, 101));
    ASSERT_NE(plain, nullptr);
    screen.expectMessage(QStringLiteral("Answers are not available for this task."));
    EXPECT_TRUE(plain->ShowAnswer());
    screen.expectMessage(QStringLiteral("There are no answers available for this task."));
    EXPECT_TRUE(task->ShowAnswer());
    screen.verify();
    EXPECT_TRUE(launcher.starts.isEmpty());

    ASSERT_TRUE(task->ShowLab());
    const QString courseDir = dir.file(QStringLiteral("course"));
    const QString answers = courseDir + QStringLiteral("/Answers/Task007");
    dir.write(QStringLiteral("course/Answers/Task007/letter.doc"), "the solution");
    dir.write(QStringLiteral("course/Answers/Task007/Data/linked.txt"), "linked");
    const ReadOnlyTree readOnly(courseDir);
    const QMap<QString, QByteArray> before = treeContents(courseDir);

    ASSERT_TRUE(task->ShowAnswer());
    ASSERT_EQ(launcher.starts.size(), 2);
    const QString copy = launcher.starts[1].workingDirectory;
    EXPECT_EQ(launcher.starts[1].program, programDir + QStringLiteral("/writer"));
    EXPECT_EQ(launcher.starts[1].arguments, QStringList{QStringLiteral("letter (solution).doc")});
    EXPECT_FALSE(copy.startsWith(courseDir)) << copy.toStdString();
    EXPECT_EQ(readFile(copy + QStringLiteral("/letter (solution).doc")), QByteArray("the solution"));
    EXPECT_EQ(readFile(copy + QStringLiteral("/Data/linked.txt")), QByteArray("linked"));
    EXPECT_TRUE(QFileInfo(copy + QStringLiteral("/letter (solution).doc")).isWritable());
    EXPECT_FALSE(QFile::exists(labDir + QStringLiteral("/letter.doc"))); // nor into the student's lab
    EXPECT_TRUE(writer->InUse);
    EXPECT_EQ(writer->hAnswerMain, windows.value(1));
    EXPECT_EQ(writer->hMain, 0u);
    writer->Save();
    EXPECT_TRUE(desktop.typed.isEmpty()) << "no save keys for the solution";

    // Shown again while the first is open: a copy of its own, the first left alone.
    QFile::remove(copy + QStringLiteral("/Data/linked.txt"));
    ASSERT_TRUE(task->ShowAnswer());
    ASSERT_EQ(launcher.starts.size(), 3);
    EXPECT_NE(launcher.starts[2].workingDirectory, copy);
    EXPECT_EQ(readFile(launcher.starts[2].workingDirectory + QStringLiteral("/Data/linked.txt")), QByteArray("linked"));
    EXPECT_EQ(treeContents(courseDir), before);

    // The lab's program, still running beside the solution, stays in use: the lab's end
    // shuts it down rather than leaving it to a second copy at the next lab.
    EXPECT_TRUE(sheet->InUse);
    EXPECT_EQ(sheet->mainProcess, 4000);
    sheet->ShutDown();
    ASSERT_EQ(desktop.typed.size(), 1);
    EXPECT_EQ(desktop.typed[0].activeWindow, windows.value(0));
    EXPECT_EQ(desktop.typed[0].keys, keys(QStringLiteral("%{F4}")));
}

// A solution whose second platform cannot start takes back only what it started: the
// lab's own program, among the solution's platforms too, keeps running untouched.
TEST_F(PlatformTest, ASolutionThatFailsEndsOnlyItsOwnInstances)
{
    windowsAppear();
    ASSERT_TRUE(task->ShowLab());
    QDir().mkpath(dir.file(QStringLiteral("course/Answers/Task007")));
    task->AnswerPlatforms = {sheet, writer};
    QFile::setPermissions(UtilsJoinPath(programDir, QStringLiteral("writer")), QFile::ReadOwner | QFile::WriteOwner);

    EXPECT_FALSE(task->ShowAnswer());

    ASSERT_EQ(launcher.starts.size(), 3);
    ASSERT_EQ(windows.size(), 2);
    ASSERT_EQ(desktop.typed.size(), 1) << "quit keys for the solution's instance alone";
    EXPECT_EQ(desktop.typed[0].activeWindow, windows.value(1));
    EXPECT_TRUE(sheet->InUse);
    EXPECT_EQ(sheet->mainProcess, 4000);
    EXPECT_EQ(sheet->answerProcess, 0);
    EXPECT_EQ(sheet->hMain, windows.value(0));
}

TEST_F(PlatformTest, ALabWithoutLinksOnlyMakesItsDirectory)
{
    Task* plain = static_cast<Task*>(course().GetObject(OBJ_TASK, 101));
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(plain->ShowLab());
    EXPECT_TRUE(QFileInfo(studentDir + QStringLiteral("/Task002")).isDir());
    EXPECT_TRUE(launcher.starts.isEmpty());
}

} // namespace
