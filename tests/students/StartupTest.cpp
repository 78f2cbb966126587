/*
 * Tests start-up and login through StartupRun, StartupLogin, StartupLoginMenu, StartupClose and
 * StartupFindFile, using the fixture's SHEETS course. Tests either run the whole start-up from a
 * course key, or call startedOn to set the state start-up leaves and then log in directly. Dialog
 * replies are scripted in the order they must appear. Results are read back from the roster, the
 * course's last student, the student's journal and the fake control center.
 */
#include "StartupFixture.h"

#include "students/StartupTutor.h"

namespace {

// The welcome text shown when no last student is known.
const QString kSetUpJournal = QStringLiteral("Please take a moment to set up your learning journal.");

// Returns one named input a dialog was shown with, or an empty string when it was absent.
QString input(const Prompt& prompt, const char* name)
{
    return prompt.inputs.value(QLatin1String(name)).toString();
}

// Finds the occurrence-th prompt of the given kind, counted from 0, or returns null. The
// post-decrement compares before it counts down: with occurrence 1, the first match compares 1 and
// leaves 0, and the second match compares 0 and is returned.
const Prompt* shownDialog(const ScriptedScreen& screen, const QString& kind, int occurrence = 0)
{
    for (const Prompt& prompt : screen.shown()) {
        if (prompt.kind == kind && occurrence-- == 0)
            return &prompt;
    }
    return nullptr;
}

class StartupTest : public StartupFixture {};

// With no last student, start-up asks for a new student; cancelling that offers the login dialog
// with Guest proposed, and cancelling that ends start-up.
TEST_F(StartupTest, WithoutALastStudentAskForANewStudentThenTheGuestAndCancellingEnds)
{
    screen.expect(kNewStudentDialog, {}, cancelled()).expect(kStartupLoginStudentDialog, {}, cancelled());
    const std::int64_t started = clock.tickCount();

    EXPECT_FALSE(StartupRun(QStringLiteral("SHEETS")));

    screen.verify();
    EXPECT_TRUE(screen.shownTexts().contains(kSetUpJournal));
    // The splash is shown once, for the course directory, and has been taken down by the end.
    EXPECT_EQ(bar.splashShownFor, QStringList{courseDir});
    EXPECT_FALSE(bar.splashUp);
    EXPECT_GE(clock.tickCount() - started, 2500);
    EXPECT_EQ(bar.placed, 1);
    // The bar is placed once, at the right edge and just above the bottom of the usable height.
    EXPECT_EQ(bar.left, bar.screenWidth - 3000);
    EXPECT_EQ(bar.top, bar.usableHeight - bar.barHeight);
    EXPECT_EQ(bar.height, 5250);
    const Prompt* newStudent = shownDialog(screen, kNewStudentDialog);
    ASSERT_TRUE(newStudent);
    EXPECT_EQ(input(*newStudent, "studentId"), QString());
    EXPECT_TRUE(newStudent->inputs.value(QStringLiteral("welcome")).toBool());
    const Prompt* login = shownDialog(screen, kStartupLoginStudentDialog);
    ASSERT_TRUE(login);
    EXPECT_EQ(input(*login, "studentId"), QStringLiteral("Guest"));
    EXPECT_EQ(login->title, QStringLiteral("Corvantis Workshop Login"));
    EXPECT_FALSE(Workshop().StudentLoggedIn);
    // Nobody was created, so the roster stays empty.
    EXPECT_TRUE(rosterIds().isEmpty());
}

// Cancelling the new-student dialog and accepting Guest still loads the course, with the guest in
// students/Guest and a journal named Guest Student.
TEST_F(StartupTest, TheGuestTakenAfterCancellingTheNewStudentStartsWithAFreshJournal)
{
    screen.expect(kNewStudentDialog, {}, cancelled())
        .expect(kStartupLoginStudentDialog, {}, ok({{QStringLiteral("studentId"), QStringLiteral("Guest")}}));

    ASSERT_TRUE(StartupRun(QStringLiteral("SHEETS")));

    EXPECT_TRUE(Workshop().GuestLoggedIn);
    EXPECT_TRUE(Workshop().CourseLoaded);
    EXPECT_EQ(studentId(), QStringLiteral("Guest"));
    const QString guestDir = UtilsJoinPath(students(), QStringLiteral("Guest"));
    EXPECT_EQ(StartupGuestPath(), guestDir);
    EXPECT_EQ(journalValue(guestDir, QStringLiteral("Name")), QStringLiteral("Guest Student"));
    EXPECT_EQ(bar.caption, QStringLiteral("Corvantis Control Center - Spreadsheets"));
    EXPECT_GE(bar.statusShown, 1);
    EXPECT_TRUE(rosterIds().isEmpty()) << "the guest is never on the roster";
    EXPECT_EQ(lastStudent(), QString()) << "nor the last student";
}

// DemoMode sits under the "Tutor 1.0" key rather than the course key. It makes the login dialog
// propose Guest even though ab is the last student and multi-user mode is on.
TEST_F(StartupTest, DemoModeStartsWithTheGuestWhateverTheLastStudentWas)
{
    rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    setCourseValue(QStringLiteral("LastStudentID"), QStringLiteral("ab"));
    setCourseValue(QStringLiteral("MultiUser"), QStringLiteral("True"));
    setValue(QStringLiteral("Tutor 1.0"), QStringLiteral("DemoMode"), QStringLiteral("True"));
    screen.expect(kStartupLoginStudentDialog, {}, ok({{QStringLiteral("studentId"), QStringLiteral("Guest")}}));

    ASSERT_TRUE(StartupRun(QStringLiteral("SHEETS")));

    EXPECT_EQ(input(*shownDialog(screen, kStartupLoginStudentDialog), "studentId"), QStringLiteral("Guest"));
    EXPECT_TRUE(Workshop().GuestLoggedIn);
    EXPECT_TRUE(bar.multiUser);
    // The guest login leaves the remembered last student untouched.
    EXPECT_EQ(lastStudent(), QStringLiteral("ab"));
}

// No dialog is scripted: the remembered student is logged in directly.
TEST_F(StartupTest, TheLastStudentLogsInWithoutADialogInSingleUserMode)
{
    rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    setCourseValue(QStringLiteral("LastStudentID"), QStringLiteral("ab"));

    ASSERT_TRUE(StartupRun(QStringLiteral("SHEETS")));

    EXPECT_EQ(studentId(), QStringLiteral("ab"));
    EXPECT_FALSE(Workshop().GuestLoggedIn);
    EXPECT_FALSE(bar.multiUser);
    EXPECT_EQ(Globals().commandLineCourseKey, QStringLiteral("SHEETS"));
    EXPECT_EQ(Globals().courseDir, courseDir);
}

// A course that cannot be used sends the user back to the open-course dialog; cancelling
// it ends start-up.
TEST_F(StartupTest, AnUnusableCourseDirectoryAsksForAnotherCourse)
{
    // Both cases send the user back to the open-course dialog with a different message. An unknown
    // command-line key and an empty directory give "Course not found"; no key and a directory that
    // does not exist give "Not a valid path".
    const QString empty = dir.file(QStringLiteral("empty"));
    QDir().mkpath(empty);
    struct Case {
        QString commandLine;
        QString chosenDir;
        QString message;
    };
    const QList<Case> cases = {
        {QStringLiteral("NOSUCH"), empty, QStringLiteral("Course not found in specified directory: ") + empty},
        {QString(), dir.file(QStringLiteral("gone")), QStringLiteral("Not a valid path: ") + dir.file(QStringLiteral("gone"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ScriptedScreen script;
        script.allow(kAssistantDialog);
        script.expect(kOpenCourseDialog, {},
                      ok({{QStringLiteral("courseKey"), QStringLiteral("SHEETS")},
                          {QStringLiteral("courseDir"), c.chosenDir},
                          {QStringLiteral("courseName"), QStringLiteral("Spreadsheets")}}))
            .expectMessage(c.message)
            .expect(kOpenCourseDialog, {}, cancelled());
        EXPECT_FALSE(StartupRun(c.commandLine));
        script.verify();
        // No course was opened, so no splash was shown.
        EXPECT_TRUE(bar.splashShownFor.isEmpty());
    }
}

TEST_F(StartupTest, LoggingInTheSameStudentAgainChangesNothingButTheGuestStartsAfresh)
{
    startedOn();
    rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    // retry starts true so the assertion proves that a successful login clears it.
    bool retry = true;
    ASSERT_TRUE(StartupLogin(QStringLiteral("ab"), {}, retry));
    EXPECT_FALSE(retry);
    EXPECT_EQ(lastStudent(), QStringLiteral("ab"));

    screen.expectMessage(QStringLiteral("Student AB is already logged in."));
    // "AB" matches the logged-in "ab", so the login is refused with a message and the student and
    // course stay as they were.
    EXPECT_FALSE(StartupLogin(QStringLiteral("AB"), {}, retry));
    EXPECT_EQ(studentId(), QStringLiteral("ab"));
    EXPECT_TRUE(Workshop().CourseLoaded);

    ASSERT_TRUE(StartupLogin(QStringLiteral("guest"), {}, retry));
    EXPECT_TRUE(Workshop().GuestLoggedIn);
    EXPECT_EQ(lastStudent(), QStringLiteral("ab"));
    const QString guestDir = StartupGuestPath();
    {
        EngineError error;
        auto db = Database::open(UtilsJoinPath(guestDir, QStringLiteral("Journal.mdb")), false, error);
        ASSERT_TRUE(db);
        // Marks every task of the guest's journal as done, so the next guest login shows whether
        // the journal is replaced.
        db->execute(QStringLiteral("UPDATE Task SET Done = -1"), error);
    }
    // The guest is matched regardless of case, and logging in as the guest again is not refused
    // the way ab was.
    ASSERT_TRUE(StartupLogin(QStringLiteral("GUEST"), {}, retry));
    EngineError error;
    auto db = Database::open(UtilsJoinPath(guestDir, QStringLiteral("Journal.mdb")), true, error);
    auto rs = db->openRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM Task WHERE Done = -1"), error);
    QVariant done;
    rs->value(QStringLiteral("N"), done);
    EXPECT_EQ(done.toInt(), 0) << "the guest's journal is copied afresh at every login";
}

// With its journal deleted, a roster student gets the new-student dialog, filled in with their ID.
// Accepting it writes a new journal into the same directory, and the student ends up on the roster
// exactly once.
TEST_F(StartupTest, ARosterStudentWhoseJournalIsGoneGetsANewOneInTheSameDirectory)
{
    startedOn();
    const QString abDir = rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    QFile::remove(UtilsJoinPath(abDir, QStringLiteral("Journal.mdb")));
    // The dialog's OK removes the stale roster entry before handing the values back.
    screen.expect(kNewStudentDialog, {}, ok({{QStringLiteral("studentId"), QStringLiteral("ab")},
                                             {QStringLiteral("fullName"), QStringLiteral("Ann Bee")},
                                             {QStringLiteral("firstName"), QStringLiteral("Ann")},
                                             {QStringLiteral("directory"), abDir}}));
    Registry().DelStudent(QStringLiteral("ab"));
    bool retry = false;

    ASSERT_TRUE(StartupLogin(QStringLiteral("ab"), {}, retry));

    EXPECT_EQ(input(*shownDialog(screen, kNewStudentDialog), "studentId"), QStringLiteral("ab"));
    EXPECT_EQ(journalValue(abDir, QStringLiteral("StudentID")), QStringLiteral("ab"));
    EXPECT_EQ(rosterIds(), QStringList{QStringLiteral("ab")});
    EXPECT_TRUE(Workshop().CurrentStudent->IsNew());
}

TEST_F(StartupTest, DecliningToStopTheTutorKeepsTheStudentAndTheTutor)
{
    startedOn();
    rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    bool retry = false;
    ASSERT_TRUE(StartupLogin(QStringLiteral("ab"), {}, retry));
    // The flag is set by hand, so the stop question appears without a real tutor session.
    Workshop().TutorRunning = true;
    screen.expectMessage(QStringLiteral("You will need to quit the current tutor session to perform this operation.  Proceed?"),
                         MsgBox::No);

    EXPECT_FALSE(StartupLogin(QStringLiteral("Guest"), {}, retry));

    EXPECT_TRUE(Workshop().TutorRunning);
    EXPECT_EQ(studentId(), QStringLiteral("ab"));
    // The refused guest login must not leave the guest flag set while ab remains logged in.
    EXPECT_FALSE(Workshop().GuestLoggedIn) << "the guest flag follows the student logged in";
    Workshop().TutorRunning = false;
}

// In multi-user mode, the login menu loops. An unknown ID, zz, opens the new-student dialog;
// cancelling it returns to the login dialog, where ab is then chosen.
TEST_F(StartupTest, TheLoginMenuAsksAgainAfterACancelledNewStudent)
{
    startedOn(true);
    rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    screen.expect(kLoginStudentDialog, {}, ok({{QStringLiteral("studentId"), QStringLiteral("zz")}}))
        .expect(kNewStudentDialog, {}, cancelled())
        .expect(kLoginStudentDialog, {}, ok({{QStringLiteral("studentId"), QStringLiteral("ab")}}));

    StartupLoginMenu();

    // The menu's login dialog has its own title, different from the one start-up uses.
    EXPECT_EQ(shownDialog(screen, kLoginStudentDialog)->title, QStringLiteral("Login Student"));
    EXPECT_EQ(studentId(), QStringLiteral("ab"));
}

TEST_F(StartupTest, ClosingSavesTheBarsPlaceAndRemembersTheBackdrop)
{
    startedOn();
    const QString abDir = rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    bool retry = false;
    ASSERT_TRUE(StartupLogin(QStringLiteral("ab"), {}, retry));
    // Closing stores these four values, comma-joined, in the student's journal under AppBar.
    bar.SetSize(700, 800, 4200, 6000);

    StartupClose();

    EXPECT_TRUE(Workshop().Quitting);
    EXPECT_EQ(bar.otherWindowsClosed, 1);
    EXPECT_EQ(journalValue(abDir, QStringLiteral("AppBar")), QStringLiteral("700,800,4200,6000"));
    Registry registry;
    registry.LetCourseID(QStringLiteral("SHEETS"));
    // The fixture set Backdrop to False for the course, and closing keeps that setting.
    EXPECT_FALSE(registry.Backdrop());
}

TEST_F(StartupTest, FindFileTriesTheRememberedDirectoryAndKeepsWhereTheUserPointed)
{
    const QString there = dir.file(QStringLiteral("there"));
    dir.write(QStringLiteral("there/Tool"), "x");
    const QString nowhere = dir.file(QStringLiteral("nowhere"));

    QString at = nowhere;
    screen.expectMessage(QStringLiteral("File not found: ") + nowhere + QStringLiteral("/Tool"));
    // Without FIND_LOCATE, a missing file is only reported and no locate dialog is shown.
    EXPECT_FALSE(StartupFindFile(QStringLiteral("Tool"), at, FIND_REPORT | FIND_REGISTRY));

    screen.expect(kLocateDialog, QStringLiteral("Please provide the location of Tool."),
                  ok({{QStringLiteral("location"), there}}));
    // With FIND_LOCATE, the user points to the directory, and both the result and the remembered
    // location become that directory.
    EXPECT_TRUE(StartupFindFile(QStringLiteral("Tool"), at, FIND_LOCATE | FIND_REGISTRY));
    EXPECT_EQ(at, there);

    at = nowhere;
    // With at reset to a missing directory, FIND_REGISTRY alone finds the file through the
    // location remembered from the locate dialog.
    EXPECT_TRUE(StartupFindFile(QStringLiteral("Tool"), at, FIND_REGISTRY)) << "remembered from the locate dialog";
    EXPECT_EQ(at, there);
}

} // namespace
