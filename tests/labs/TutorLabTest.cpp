#include "LabFixture.h"

#include "core/DBUtils.h"
#include "labs/LabCheckStore.h"
#include "students/StartupTutor.h"
#include "support/FakeControlCenter.h"
#include "tutor/Assistant.h"
#include "tutor/Tutor.h"
#include "tutor/TutorDialogs.h"

#include <functional>

namespace {

// The tutor's lab on task 110: the platform starts with the lab, and the lab's end
// (Mark As Skipped or Mark As Done) saves it when the student wants that, then quits it.
class TutorLabTest : public LabFixture {
protected:
    void SetUp() override
    {
        LabFixture::SetUp();
        Workshop().appBar = &bar;
        Workshop().CurrentAssistant = std::make_unique<Assistant>();
        Student& student = *Workshop().CurrentStudent;
        student.PreTest = false;
        student.PostTest = false;
        student.Labs = true;
        student.Results = false;
        windowsAppear();
        syllabus = std::make_unique<Syllabus>(&course());
        syllabus->List = {task};
    }
    void TearDown() override
    {
        StartupStopTutor();
        Workshop().CurrentAssistant.reset();
        LabFixture::TearDown();
    }

    FakeControlCenter bar;
    std::unique_ptr<Syllabus> syllabus;
};

TEST_F(TutorLabTest, EndingTheLabSavesWhenAskedAndQuitsThePlatform)
{
    for (bool autoSave : {true, false}) {
        SCOPED_TRACE(autoSave ? "auto-save" : "no auto-save");
        Workshop().CurrentStudent->AutoSave = autoSave;
        desktop.typed.clear();
        ASSERT_TRUE(StartupStartTutor(syllabus.get()));
        ASSERT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
        EXPECT_TRUE(sheet->InUse);
        EXPECT_TRUE(bar.topMost);

        screen.expect(kAssistantDialog, QStringLiteral("Congratulations!  You have completed your syllabus."),
                      Reply{REPLY_CANCEL, {}});
        StartupSkipTask();
        QList<QList<KeyStroke>> sent;
        for (const auto& typed : desktop.typed)
            sent.append(typed.keys);
        QList<QList<KeyStroke>> expected;
        if (autoSave)
            expected.append(keys(QStringLiteral("^s")));
        expected.append(keys(QStringLiteral("%{F4}")));
        EXPECT_EQ(sent, expected);
        EXPECT_FALSE(sheet->InUse);
        EXPECT_FALSE(bar.topMost);
        EXPECT_FALSE(Workshop().TutorRunning);
        EXPECT_TRUE(task->Done());
        EXPECT_TRUE(task->Skipped);
        screen.verify();

        // Again from the start for the second round.
        task->InitDone(false, QString());
        task->Skipped = false;
        ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("UPDATE Task SET Done = 0, TaskSkipped = 0 WHERE ID = 110")));
    }
}

// A session that crashed in a lab leaves the lab marked: the next start names it and,
// on Yes, goes straight back into it without the pretest; on No the task starts as
// always. A lab stopped with Stop Tutor is not offered again.
TEST_F(TutorLabTest, AfterACrashInALabTheNextStartOffersToGoStraightBackIntoIt)
{
    Workshop().CurrentStudent->PreTest = true;
    const QString mark = studentDir + QStringLiteral("/LabUnderWay");
    const QString offer = QStringLiteral("Your last session ended during the lab of the task \u201c%1\u201d.  Would you like "
                                         "to go straight back into that lab?  Its program takes up the work you left open "
                                         "there.")
                              .arg(task->Name);
    const auto crash = [&] { dir.write(QStringLiteral("ab/LabUnderWay"), QByteArray::number(task->ID)); };

    crash();
    screen.expectMessage(offer, MsgBox::Yes);
    ASSERT_TRUE(StartupStartTutor(syllabus.get()));
    screen.verify();
    EXPECT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB) << "no pretest first";
    EXPECT_TRUE(sheet->InUse);
    EXPECT_EQ(readFile(mark), QByteArray::number(task->ID)) << "marked again while the lab runs";
    StartupStopTutor();
    EXPECT_FALSE(QFile::exists(mark));

    crash();
    screen.expectMessage(offer, MsgBox::No)
        .expect(kAssistantDialog, QStringLiteral("Beginning pretest for task:\r\n\r\n") + task->Name,
                Reply{REPLY_SKIP_PRETEST, {}});
    ASSERT_TRUE(StartupStartTutor(syllabus.get()));
    screen.verify();
    EXPECT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
    StartupStopTutor();

    // Not crashed: started afresh with its pretest, nothing asked.
    screen.expect(kAssistantDialog, QStringLiteral("Beginning pretest for task:\r\n\r\n") + task->Name,
                  Reply{REPLY_SKIP_PRETEST, {}});
    ASSERT_TRUE(StartupStartTutor(syllabus.get()));
    screen.verify();
}

// Every wait of a step lets the program's events in. A click on each of the Control
// Center's tutor buttons arrives in every one of them, while the lab starts (the window
// search, the keys that open the files) and while it ends (the save and quit keys):
// none of them runs a step inside the step under way or ends the session under it.
TEST_F(TutorLabTest, ButtonsPressedWhileAStepWaitsDoNothing)
{
    Workshop().CurrentStudent->AutoSave = true;
    // The main window shows only after a few looks, so that the search waits too.
    QList<qint64> starting;
    launcher.started = [&](const FakeLauncher::Start&, qint64 pid) { starting.append(pid); };
    int looks = 0;
    desktop.onListing = [&](int) {
        if (!starting.isEmpty() && ++looks >= 3)
            windows.append(desktop.addProgram(QStringLiteral("sheet"), QStringLiteral("SheetMain"), QStringLiteral("Sheet"),
                                              starting.takeFirst()));
    };
    int presses = 0;
    bool askToStop = true;
    clock.onSleep = [&](int) {
        ++presses;
        StartupSkipTask();
        StartupNextStep(); // Mark As Done: arms the step...
        StartupNextStep(); // ...and the tutor timer's tick runs it
        StartupStopTutor();
        EXPECT_FALSE(StartupStartTutor(syllabus.get()));
        // What needs the session stopped (a login, a directory change) is refused, and said so.
        if (askToStop) {
            screen.expectMessage(QStringLiteral("The tutor is in the middle of a step.  Try again once it has finished."));
            EXPECT_FALSE(StartupConfirmStopTutor());
        }
    };

    ASSERT_TRUE(StartupStartTutor(syllabus.get()));
    EXPECT_GT(presses, 0);
    ASSERT_TRUE(Workshop().TutorRunning);
    ASSERT_NE(Workshop().CurrentTutor, nullptr);
    EXPECT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
    EXPECT_TRUE(sheet->InUse);
    EXPECT_FALSE(bar.timer); // no step was left asked for
    EXPECT_FALSE(task->Done());
    EXPECT_EQ(launcher.starts.size(), 1);

    // Mark As Done: the lab ends once, saved and quit, and the syllabus is finished.
    presses = 0;
    askToStop = false;
    desktop.typed.clear();
    screen.expect(kAssistantDialog, QStringLiteral("Congratulations!  You have completed your syllabus."), Reply{REPLY_CANCEL, {}});
    StartupNextStep();
    StartupNextStep();
    EXPECT_GT(presses, 0);
    QList<QList<KeyStroke>> sent;
    for (const auto& typed : desktop.typed)
        sent.append(typed.keys);
    EXPECT_EQ(sent, QList<QList<KeyStroke>>({keys(QStringLiteral("^s")), keys(QStringLiteral("%{F4}"))}));
    EXPECT_FALSE(Workshop().TutorRunning);
    EXPECT_TRUE(task->Done());
    EXPECT_FALSE(task->Skipped);
    EXPECT_EQ(launcher.starts.size(), 1);
    clock.onSleep = nullptr;
}

// A lab whose second platform cannot be started does not run: the first is shut down
// again instead of being left open.
TEST_F(TutorLabTest, APlatformThatFailsShutsDownThoseAlreadyStarted)
{
    task->Platforms.append(writer);
    QFile program(UtilsJoinPath(programDir, QStringLiteral("writer")));
    ASSERT_TRUE(program.setPermissions(QFile::ReadOwner)); // not a program any more
    desktop.typed.clear();
    EXPECT_FALSE(task->ShowLab());
    EXPECT_TRUE(sheet->InUse == false);
    ASSERT_FALSE(desktop.typed.isEmpty());
    EXPECT_EQ(desktop.typed.last().keys, keys(QStringLiteral("%{F4}")));
}

// Checks on task 110's lab: its budget copy must hold a total. Read with the lab's
// files after the save keys and before the quit keys.
class LabChecksTest : public TutorLabTest {
protected:
    void SetUp() override
    {
        TutorLabTest::SetUp();
        Workshop().CurrentStudent->AutoSave = true;
        Workshop().CurrentStudent->CleanupLabs = false;
    }
    void addCheck(bool required)
    {
        ASSERT_TRUE(DBExecute(course().DB(),
                              QStringLiteral("INSERT INTO LabCheck (TaskID, Number, File, Kind, Locator, Expected, Message, "
                                             "Required) VALUES (110, 1, 'budget.xls', 'contains', '', 'Total', ?1, %1)")
                                  .arg(required ? -1 : 0),
                              {QStringLiteral("The budget needs its total.")}));
    }
    QList<QList<KeyStroke>> sentKeys() const
    {
        QList<QList<KeyStroke>> sent;
        for (const auto& typed : desktop.typed)
            sent.append(typed.keys);
        return sent;
    }
    void markAsDone()
    {
        StartupNextStep();
        StartupNextStep();
    }
    // Mark As Done did not end the lab: it runs on, its program open, the Control Center
    // above it, the task still to do.
    void expectStillInTheLab()
    {
        EXPECT_TRUE(Workshop().TutorRunning);
        ASSERT_NE(Workshop().CurrentTutor, nullptr);
        EXPECT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
        EXPECT_TRUE(sheet->InUse);
        EXPECT_TRUE(bar.labShown);
        EXPECT_TRUE(bar.topMost);
        EXPECT_FALSE(task->Done());
    }
    void expectFinished()
    {
        screen.expect(kAssistantDialog, QStringLiteral("Congratulations!  You have completed your syllabus."), Reply{REPLY_CANCEL, {}});
    }
    // Mark As Done that ends the lab, saved then quit, and with it the syllabus.
    void markAsDoneToTheEnd()
    {
        expectFinished();
        markAsDone();
        screen.verify();
        EXPECT_EQ(sentKeys(), QList<QList<KeyStroke>>({keys(QStringLiteral("^s")), keys(QStringLiteral("%{F4}"))}));
        EXPECT_FALSE(sheet->InUse);
        EXPECT_TRUE(task->Done());
    }
};

TEST_F(LabChecksTest, AFailedRequiredCheckKeepsTheLabOpenUntilTheWorkIsRight)
{
    addCheck(true);
    ASSERT_TRUE(StartupStartTutor(syllabus.get()));
    ASSERT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
    desktop.typed.clear();

    screen.expect(kLabChecksDialog, task->Name, Reply{MsgBox::Ok, {}}); // OK is not offered: still back to the lab
    markAsDone();
    screen.verify();
    const Prompt& shown = screen.shown().last();
    EXPECT_EQ(shown.inputs.value(QStringLiteral("problems")).toStringList(),
              QStringList({QStringLiteral("The budget needs its total.")}));
    EXPECT_FALSE(shown.inputs.value(QStringLiteral("mayMarkDone")).toBool());
    EXPECT_EQ(sentKeys(), QList<QList<KeyStroke>>({keys(QStringLiteral("^s"))})); // saved, not quit
    expectStillInTheLab();
    EXPECT_TRUE(bar.notices.isEmpty());
    LabCheckStore::Run run = LabCheckStore::LastRun(course().DB(), 110);
    EXPECT_TRUE(run.exists);
    EXPECT_FALSE(run.passed);
    EXPECT_EQ(run.failed, QStringList({QStringLiteral("The budget needs its total.")}));

    // Put right and saved: Mark As Done ends the lab as it always did.
    dir.write(QStringLiteral("ab/Task007/budget.xls"), "Rent 500\nTotal 500\n");
    desktop.typed.clear();
    markAsDoneToTheEnd();
    EXPECT_EQ(bar.notices, QStringList({QStringLiteral("Well done: your work passed this lab's check.")}));
    run = LabCheckStore::LastRun(course().DB(), 110);
    EXPECT_TRUE(run.passed);
    EXPECT_EQ(run.checks, 1);
    EXPECT_TRUE(run.failed.isEmpty());
}

// An editor writes nothing when told to save work saved already: Mark As Done waits for
// the save keys only while the checked file is as the lab started (or was last checked),
// and not for a file the student saved herself since.
TEST_F(LabChecksTest, MarkAsDoneWaitsForASaveOnlyWhenTheFileIsAsTheLabLeftIt)
{
    addCheck(true);
    ASSERT_TRUE(StartupStartTutor(syllabus.get()));
    ASSERT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);

    screen.expect(kLabChecksDialog, task->Name, Reply{MsgBox::Ok, {}});
    std::int64_t started = clock.tickCount();
    markAsDone();
    screen.verify();
    EXPECT_GE(clock.tickCount() - started, 3000) << "the file as copied: its save was waited for";
    expectStillInTheLab();

    // Saved by the student in the lab: checked at once, without the full wait.
    dir.write(QStringLiteral("ab/Task007/budget.xls"), "Rent 500\nTotal 500\n");
    desktop.typed.clear();
    started = clock.tickCount();
    markAsDoneToTheEnd();
    EXPECT_LT(clock.tickCount() - started, 1500);
}

TEST_F(LabChecksTest, AdvisoryChecksMayBePassedOver)
{
    addCheck(false);
    ASSERT_TRUE(StartupStartTutor(syllabus.get()));
    screen.expect(kLabChecksDialog, task->Name, Reply{MsgBox::Ok, {}});
    expectFinished();
    markAsDone();
    screen.verify();
    const auto checksWindow = std::find_if(screen.shown().begin(), screen.shown().end(),
                                           [](const Prompt& p) { return p.kind == kLabChecksDialog; });
    ASSERT_NE(checksWindow, screen.shown().end());
    EXPECT_TRUE(checksWindow->inputs.value(QStringLiteral("mayMarkDone")).toBool());
    EXPECT_FALSE(sheet->InUse);
    EXPECT_TRUE(task->Done());
    EXPECT_FALSE(LabCheckStore::LastRun(course().DB(), 110).passed);
}

// Saving and checking take seconds: the Control Center shows it is at work until the
// outcome, and the buttons pressed meanwhile start nothing (the checks run once).
TEST_F(LabChecksTest, MarkAsDoneShowsItIsBusyAndIgnoresClicksUntilTheOutcome)
{
    addCheck(true);
    // When the busy sign goes (on or off), how many prompts had been shown.
    QList<QPair<bool, int>> busyChanges;
    bar.onBusy = [&](bool on) { busyChanges.append({on, int(screen.shown().size())}); };
    int presses = 0;
    bool busyAtEachPress = true;
    clock.onSleep = [&](int) {
        if (!bar.busy)
            return;
        ++presses;
        StartupNextStep(); // a second Mark As Done
        StartupNextStep();
        StartupSkipTask();
        StartupStopTutor();
        busyAtEachPress = busyAtEachPress && bar.busy;
    };
    for (bool right : {false, true}) {
        SCOPED_TRACE(right ? "checks pass" : "a check fails");
        if (!Workshop().TutorRunning) {
            ASSERT_TRUE(StartupStartTutor(syllabus.get()));
        }
        dir.write(QStringLiteral("ab/Task007/budget.xls"), right ? "Rent 500\nTotal 500\n" : "Rent 500\n");
        busyChanges.clear();
        presses = 0;
        const int promptsBefore = int(screen.shown().size());
        if (right)
            expectFinished();
        else
            screen.expect(kLabChecksDialog, task->Name, Reply{MsgBox::Ok, {}});
        markAsDone();
        screen.verify();

        EXPECT_GT(presses, 0) << "the save was waited for";
        EXPECT_TRUE(busyAtEachPress);
        ASSERT_FALSE(busyChanges.isEmpty());
        EXPECT_TRUE(busyChanges.first().first);
        EXPECT_FALSE(bar.busy);
        EXPECT_EQ(bar.busyNotices.last(), QStringLiteral("Checking your work\u2026"));
        // Gone before the student is told the outcome.
        const auto off = std::find_if(busyChanges.begin(), busyChanges.end(), [](const auto& c) { return !c.first; });
        ASSERT_NE(off, busyChanges.end());
        EXPECT_EQ(off->second, promptsBefore);
        EXPECT_EQ(rowsOf(course(), QStringLiteral("SELECT * FROM LabCheckRun WHERE TaskID = 110")).size(), right ? 2 : 1);
        if (right) {
            EXPECT_TRUE(task->Done());
        } else {
            expectStillInTheLab();
        }
    }
    clock.onSleep = nullptr;
}

// Mark As Done whose save keys cannot reach the program: the work may not be on disk, so
// nothing is checked, closed or marked done; the student is told and stays in the lab.
TEST_F(LabChecksTest, AFailedSaveKeepsTheLabOpenAndTheTaskToDo)
{
    const QString busy = QStringLiteral("Sheet is currently unable to respond to commands.  Please close any dialog boxes that are up.");
    const QString unsaved =
        QStringLiteral("Your work in Sheet could not be saved.  Close any open dialog in Sheet, then choose Mark As Done again.");
    addCheck(true);
    const WindowHandle elsewhere = desktop.addProgram(QStringLiteral("mail"), QStringLiteral("Mail"), QStringLiteral("Inbox"), 77);
    struct Fault {
        const char* name;
        std::function<void()> apply;
        std::function<void()> clear;
        bool askedToCloseDialogs;
    };
    const QList<Fault> faults = {
        // Closed right after the student cancels: later keys (the quit keys, should the
        // lab wrongly end) find the program free.
        {"a dialog of the program is open, and the student cancels",
         [&] { desktop.window(sheet->hMain).busyChecks = 1; }, [] {}, true},
        {"the focus leaves the program before the keys",
         [&] { desktop.onActivate = [&](WindowHandle) { desktop.focus(elsewhere); }; },
         [&] { desktop.onActivate = nullptr; }, false},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        ASSERT_TRUE(StartupStartTutor(syllabus.get()));
        ASSERT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
        dir.write(QStringLiteral("ab/Task007/budget.xls"), "Rent 500\nTotal 500\n");
        desktop.typed.clear();
        fault.apply();
        if (fault.askedToCloseDialogs)
            screen.expectMessage(busy, MsgBox::Cancel);
        screen.expectMessage(unsaved);
        markAsDone();
        screen.verify();
        EXPECT_TRUE(desktop.typed.isEmpty()) << "neither saved nor quit";
        expectStillInTheLab();
        EXPECT_FALSE(LabCheckStore::LastRun(course().DB(), 110).exists) << "checks ran on a file that may be stale";

        // With the dialog closed (the focus back), Mark As Done saves, checks and ends the lab.
        fault.clear();
        markAsDoneToTheEnd();
        EXPECT_TRUE(LabCheckStore::LastRun(course().DB(), 110).passed);

        task->InitDone(false, QString());
        ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("UPDATE Task SET Done = 0 WHERE ID = 110")));
        ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("DELETE FROM LabCheckRun")));
    }
}

// Mark As Skipped and Stop Tutor end the lab too: work whose save keys could not reach
// the program is never followed by the quit keys (the program would ask about it
// itself). Skipping keeps the student in the lab; stopping leaves the program open.
TEST_F(LabChecksTest, AFailedSaveIsNeverFollowedByTheQuitKeys)
{
    const QString busy = QStringLiteral("Sheet is currently unable to respond to commands.  Please close any dialog boxes that are up.");
    struct Case {
        const char* name;
        QString told;
        std::function<void()> press;
        bool stillInTheLab;
    };
    const Case cases[] = {
        {"Mark As Skipped",
         QStringLiteral("Your work in Sheet could not be saved.  Close any open dialog in Sheet, then choose Mark As Skipped again."),
         [] { StartupSkipTask(); }, true},
        {"Stop Tutor",
         QStringLiteral("Your work in Sheet could not be saved, so Sheet is left open.  Save your work there before you close it."),
         [] { StartupStopTutor(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartupStartTutor(syllabus.get()));
        ASSERT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
        desktop.typed.clear();
        desktop.window(sheet->hMain).busyChecks = 1;
        screen.expectMessage(busy, MsgBox::Cancel).expectMessage(c.told);

        c.press();

        screen.verify();
        EXPECT_TRUE(desktop.typed.isEmpty()) << "neither saved nor quit";
        EXPECT_TRUE(sheet->InUse);
        EXPECT_FALSE(task->Done());
        if (c.stillInTheLab) {
            expectStillInTheLab();
            StartupStopTutor(); // the dialog closed: saved, then quit
            EXPECT_EQ(sentKeys(), QList<QList<KeyStroke>>({keys(QStringLiteral("^s")), keys(QStringLiteral("%{F4}"))}));
            EXPECT_FALSE(sheet->InUse);
        } else {
            EXPECT_FALSE(Workshop().TutorRunning);
            EXPECT_NE(sheet->mainProcess, 0);
        }
    }
}

// A program the student closed (after saving in it) has nothing left to save: Mark As
// Done ends the lab without a word about saving.
TEST_F(LabChecksTest, AProgramClosedByTheStudentNeedsNoSave)
{
    ASSERT_TRUE(StartupStartTutor(syllabus.get()));
    ASSERT_EQ(Workshop().CurrentTutor->Mode, TUTOR_LAB);
    desktop.remove(sheet->hMain);
    desktop.typed.clear();
    expectFinished();
    markAsDone();
    screen.verify();
    EXPECT_TRUE(desktop.typed.isEmpty());
    EXPECT_FALSE(sheet->InUse);
    EXPECT_TRUE(task->Done());
}

// A journal from before the checks gets their tables when it is opened, and until a
// course brings checks its tasks end as before.
TEST_F(LabChecksTest, AnOlderJournalIsGivenTheCheckTables)
{
    ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("DROP TABLE LabCheckRun")));
    ASSERT_TRUE(DBExecute(course().DB(), QStringLiteral("DROP TABLE LabCheck")));
    syllabus.reset();
    Workshop().CurrentCourse = std::make_unique<Course>();
    ASSERT_TRUE(Workshop().CurrentCourse->Init(studentDir, {}));
    EngineError error;
    EXPECT_NE(course().DB()->table(QStringLiteral("LabCheck"), error), nullptr);
    EXPECT_NE(course().DB()->table(QStringLiteral("LabCheckRun"), error), nullptr);
    EXPECT_TRUE(LabCheckStore::Load(course().DB(), 110).isEmpty());
    EXPECT_FALSE(LabCheckStore::LastRun(course().DB(), 110).exists);
}

} // namespace

