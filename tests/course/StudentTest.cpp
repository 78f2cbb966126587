/*
 * Checks how a Student logs in on a journal and saves its settings, running each test once per
 * engine through OnBothEngines. The fixture builds the standard course with syllabus 5 ("Basics",
 * skill 10 and task 200), lets progress dialogs pass, and gives Workshop the fake control bar so
 * the bar's placement can be observed. Each test first makes the journal for "ab" with journalFor
 * and may edit its Student row through setJournal. It then calls login, which replaces
 * Workshop().CurrentStudent before Init, so nothing carries over from an earlier login in the same
 * test. Expected dialogs are queued on the ScriptedScreen in the order they must appear and
 * checked with verify.
 */
#include "CourseFixture.h"

#include "core/DBUtils.h"
#include "core/Dialogs.h"
#include "core/PasswordHash.h"
#include "core/Scrambler.h"
#include "course/Course.h"
#include "support/FakeControlCenter.h"
#include "students/Student.h"
#include "syllabus/Syllabus.h"

namespace {

// Returns the scrambled bytes of a plain password, the form that login, SaveSettings and
// UtilsHashPassword take here.
QByteArray scrambled(const QString& password)
{
    QByteArray out;
    UtilsEncryptText(password, out, false);
    return out;
}

// Builds the answer to an ask dialog: Ok, with the typed text under the key "text".
Reply typed(const QString& text)
{
    return Reply{MsgBox::Ok, {{QStringLiteral("text"), text}}};
}

class StudentFixture : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        standardCourse();
        // Journals that set SyllabusID = 5 load this syllabus; the other tests show that an
        // unknown ID falls back to the whole course.
        builder->syllabus(5, QStringLiteral("Basics"), {{OBJ_SKILL, 10}, {OBJ_TASK, 200}});
        builder->build();
        screen.allow(kProgressDialog);
        // The fake bar records placed, width, left and statusShown, which the tests read after
        // login and save.
        Workshop().appBar = &bar;
    }
    // Logs `id` in on the journal in its own directory, as login does.
    bool login(const QString& id, const QByteArray& password = {})
    {
        // A fresh Student each time, so a second login in one test does not start from the fields
        // of the first.
        Workshop().CurrentStudent = std::make_unique<Student>();
        return Workshop().CurrentStudent->Init(id, password, dir.file(QStringLiteral("ab")), false);
    }
    Student& student() { return *Workshop().CurrentStudent; }
    // Opens the journal afresh on each call, so the value read is what SaveSettings wrote to the
    // Student row rather than what the Student object holds.
    QString journalText(const QString& column)
    {
        std::unique_ptr<Database> db;
        std::unique_ptr<Recordset> rs;
        DBOpenDatabase(dir.file(QStringLiteral("ab/Journal.mdb")), db);
        DBOpenRecordset(db.get(), QStringLiteral("Student"), rs);
        return DBGetText(rs.get(), column);
    }
    // The assignment is appended to an UPDATE of the Student row, and params bind to ?1 and
    // onward; ASSERT_TRUE in this void helper ends only the helper on failure.
    void setJournal(const QString& assignment, const QVariantList& params = {})
    {
        std::unique_ptr<Database> db;
        ASSERT_TRUE(DBOpenDatabase(dir.file(QStringLiteral("ab/Journal.mdb")), db));
        ASSERT_TRUE(DBExecute(db.get(), QStringLiteral("UPDATE Student SET ") + assignment, params));
    }

    // Queued dialog expectations and their replies, checked in order by verify.
    ScriptedScreen screen;
    FakeControlCenter bar;
};

class StudentTest : public OnBothEngines<StudentFixture> {};

TEST_P(StudentTest, OpensTheJournalAndReadsThePreferences)
{
    journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
    setJournal(QStringLiteral("SyllabusID = 5, OfferedHelp = '1,0', AppBar = '10,20,4000,1200'"));
    // Logging in as "AB" against a journal whose ID is "ab" shows that IDs match without regard to
    // case, and the stored ID is then taken from the journal.
    ASSERT_TRUE(login(QStringLiteral("AB")));
    EXPECT_EQ(student().ID, QStringLiteral("ab")); // the journal's own letter case
    EXPECT_EQ(student().FullName, QStringLiteral("Ann Bee"));
    EXPECT_EQ(student().FirstName, QStringLiteral("Ann"));
    EXPECT_TRUE(student().PreTest && student().PreResults && student().PostResults && student().AutoLaunch);
    EXPECT_FALSE(student().CleanupLabs);
    EXPECT_EQ(student().PassingScore, 80);
    // OfferedHelp '1,0' sets entries 0 and 1; the positions the string leaves out read as 0.
    EXPECT_EQ((QList<int>{student().OfferedHelp(0), student().OfferedHelp(1), student().OfferedHelp(2), student().OfferedHelp(3)}),
              QList<int>({1, 0, 0, 0}));
    // At a centre's seat the bar's place is the seat's own: the journal's is not taken.
    if (engine() == TestEngine::File) {
        // With the file engine the stored AppBar '10,20,4000,1200' places the bar once, and its
        // width 4000 comes from the third field.
        EXPECT_EQ(bar.placed, 1);
        EXPECT_EQ(bar.width, 4000);
    } else {
        EXPECT_NE(bar.width, 4000);
    }
    EXPECT_TRUE(Workshop().CourseLoaded);
    ASSERT_TRUE(Workshop().CurrentSyllabus);
    EXPECT_EQ(Workshop().CurrentSyllabus->Name, QStringLiteral("Basics"));
    EXPECT_EQ(Workshop().CurrentSyllabus->List.size(), 2);
    EXPECT_GE(bar.statusShown, 1);
    // Task 200 is expected under the student's directory as Task002.
    EXPECT_EQ(student().TaskPath(200), dir.file(QStringLiteral("ab/Task002")));
}

TEST_P(StudentTest, MissingSyllabusAndEmptyWindowPlaceFallBack)
{
    journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
    // None of these AppBar values can place the bar: an empty one, one whose third field is 0, and
    // one with only three fields.
    for (const char* appBar : {"", "10,20,0,1200", "10,20,4000"}) {
        // SyllabusID 77 names no syllabus, yet login still succeeds and falls back to syllabus 0,
        // "Entire Course".
        setJournal(QStringLiteral("SyllabusID = 77, AppBar = ?1"), {QString::fromLatin1(appBar)});
        ASSERT_TRUE(login(QStringLiteral("ab")));
        EXPECT_EQ(Workshop().CurrentSyllabus->ID, 0);
        EXPECT_EQ(Workshop().CurrentSyllabus->Name, QStringLiteral("Entire Course"));
        EXPECT_EQ(bar.placed, 0) << appBar;
    }
}

TEST_P(StudentTest, RefusesJournalsThatAreNotTheStudents)
{
    journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
    // The journal's StudentID is "ab", so logging in as "cd" is refused and no course is loaded.
    screen.expectMessage(QStringLiteral("This journal does not belong to student ID cd."));
    EXPECT_FALSE(login(QStringLiteral("cd")));
    EXPECT_FALSE(Workshop().CourseLoaded);
    EXPECT_FALSE(Workshop().CurrentCourse);

    // With Inited = 0 even the journal's own student is refused, and the message names the journal
    // file.
    setJournal(QStringLiteral("Inited = 0"));
    screen.expectMessage(QStringLiteral("This journal has not been initialized: ") + dir.file(QStringLiteral("ab/Journal.mdb")));
    EXPECT_FALSE(login(QStringLiteral("ab")));
    EXPECT_FALSE(Workshop().CurrentCourse);
}

TEST_P(StudentTest, EmptyStoredPasswordNeverPrompts)
{
    journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
    // The journal is made without a stored password, so the password given at login is accepted
    // without any prompt.
    EXPECT_TRUE(login(QStringLiteral("ab"), scrambled(QStringLiteral("whatever"))));
}

TEST_P(StudentTest, PasswordPromptsAtMostFourTimes)
{
    // The stored password is the hash of the scrambled "Secret1", and login compares against it.
    journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")), UtilsHashPassword(scrambled(QStringLiteral("Secret1"))));
    const QString first = QStringLiteral("Enter the password for your Spreadsheets journal.");
    const QString again = QStringLiteral("Incorrect password.  Try again.");

    // Right at login: no prompt.
    ASSERT_TRUE(login(QStringLiteral("ab"), scrambled(QStringLiteral("Secret1"))));

    // Wrong at login, right at the third prompt.
    screen.expect(kAskDialog, first, typed(QStringLiteral("nope")))
        .expect(kAskDialog, again, typed(QStringLiteral("bad pass")))
        .expect(kAskDialog, again, typed(QStringLiteral("Secret1")));
    // The wrong password passed to login makes the first prompt appear; the prompts after it use
    // the "again" wording until the correct entry ends them.
    EXPECT_TRUE(login(QStringLiteral("ab"), scrambled(QStringLiteral("wrong"))));
    screen.verify();

    // Four wrong entries: not opened.
    screen.expect(kAskDialog, first, typed(QStringLiteral("a")));
    // One first prompt plus three retries make the four prompts allowed; after the fourth wrong
    // entry, login gives up with a message.
    for (int i = 0; i < 3; ++i)
        screen.expect(kAskDialog, again, typed(QStringLiteral("b")));
    screen.expectMessage(QStringLiteral("Incorrect password.  Unable to open course."));
    EXPECT_FALSE(login(QStringLiteral("ab"), scrambled(QStringLiteral("wrong"))));
    screen.verify();
    EXPECT_FALSE(Workshop().CourseLoaded);

    // Cancelling ends at once.
    screen.expect(kAskDialog, first, Reply{MsgBox::Cancel, {}});
    // Cancel at the first prompt skips the remaining tries and goes straight to the failure
    // message.
    screen.expectMessage(QStringLiteral("Incorrect password.  Unable to open course."));
    EXPECT_FALSE(login(QStringLiteral("ab")));
    // The last ask dialog shown is found by searching from the end, so its title and masked input
    // can be checked.
    const auto ask = *std::find_if(screen.shown().crbegin(), screen.shown().crend(),
                                   [](const Prompt& p) { return p.kind == kAskDialog; });
    EXPECT_EQ(ask.title, QStringLiteral("Corvantis Workshop"));
    EXPECT_TRUE(ask.inputs.value(QStringLiteral("masked")).toBool());
}

TEST_P(StudentTest, AnOlderScrambledPasswordIsAcceptedOnceAndReplacedByItsHash)
{
    const QByteArray legacy = scrambled(QStringLiteral("pass9"));
    // Here the journal holds the scrambled password itself, not a hash of it.
    journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")), legacy);
    ASSERT_TRUE(login(QStringLiteral("ab"), scrambled(QStringLiteral("pass9"))));
    // After that login the Password column holds a hash that does not contain the scrambled bytes.
    const QByteArray stored = journalText(QStringLiteral("Password")).toLatin1();
    EXPECT_TRUE(UtilsIsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(legacy));
    // From now on the hash decides.
    WorkshopFreeCourse();
    ASSERT_TRUE(login(QStringLiteral("ab"), scrambled(QStringLiteral("pass9"))));
    screen.expect(kAskDialog, QStringLiteral("Enter the password for your Spreadsheets journal."), Reply{MsgBox::Cancel, {}});
    screen.expectMessage(QStringLiteral("Incorrect password.  Unable to open course."));
    // A different scrambled value now fails against the hash and leads to the prompt, which is
    // cancelled.
    EXPECT_FALSE(login(QStringLiteral("ab"), legacy + "x"));
}

TEST_P(StudentTest, SavingEachGroup)
{
    journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
    ASSERT_TRUE(login(QStringLiteral("ab")));

    // Preferences: PreTest unchanged keeps what the report chose; PostTest turned off
    // turns its results off too.
    student().PreResults = false;
    student().PostTest = false;
    student().FullName = QStringLiteral("Ann B. Bee");
    student().PassingScore = 65;
    // Saving Preferences writes the name, PostTest and PassingScore. PostResults comes back false
    // because PostTest was turned off, while PreResults keeps the false value set here.
    ASSERT_TRUE(student().SaveSettings(Student::Preferences));
    EXPECT_FALSE(student().PreResults);
    EXPECT_FALSE(student().PostResults);
    EXPECT_EQ(journalText(QStringLiteral("Name")), QStringLiteral("Ann B. Bee"));
    EXPECT_EQ(journalText(QStringLiteral("PostTest")), QStringLiteral("False"));
    EXPECT_EQ(journalText(QStringLiteral("PassingScore")), QStringLiteral("65"));

    // Setting entry 2 to 1 is saved as "0,0,1,0": four entries, each 0 except the one that was
    // set.
    student().SetOfferedHelp(2, 1);
    // Only the left edge changes. The file engine writes it as the first field, giving
    // "11,200,3000,900", while at a seat AppBar stays empty.
    bar.left = 11;
    ASSERT_TRUE(student().SaveSettings(Student::WindowState));
    EXPECT_EQ(journalText(QStringLiteral("OfferedHelp")), QStringLiteral("0,0,1,0"));
    EXPECT_EQ(journalText(QStringLiteral("AppBar")),
              engine() == TestEngine::File ? QStringLiteral("11,200,3000,900") : QString()); // kept at the seat

    // PasswordGroup takes the new scrambled password and stores a hash of it that
    // UtilsPasswordMatches accepts.
    ASSERT_TRUE(student().SaveSettings(Student::PasswordGroup, scrambled(QStringLiteral("new1"))));
    EXPECT_TRUE(UtilsPasswordMatches(journalText(QStringLiteral("Password")).toLatin1(), scrambled(QStringLiteral("new1"))));
    QByteArray typedPassword = scrambled(QStringLiteral("new1"));
    EXPECT_TRUE(student().CheckPassword(typedPassword));

    // In debug mode, saving PasswordGroup without a password shows a debug message and fails.
    Globals().debugMode = true;
    screen.expectMessage(QStringLiteral("Missing password parameter."), MsgBox::Ok, QStringLiteral("Debug Message"));
    EXPECT_FALSE(student().SaveSettings(Student::PasswordGroup));
}

TEST_P(StudentTest, AFailedSaveChangesNothingExceptForTheGuestsResult)
{
    journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
    ASSERT_TRUE(login(QStringLiteral("ab")));
    // Changing StudentID after login makes the journal another student's, so the save is refused
    // and the name keeps its old value.
    setJournal(QStringLiteral("StudentID = 'zz'"));
    student().FullName = QStringLiteral("Changed");
    screen.expectMessage(QStringLiteral("This journal does not belong to student ID ab."));
    EXPECT_FALSE(student().SaveSettings(Student::Preferences));
    EXPECT_EQ(journalText(QStringLiteral("Name")), QStringLiteral("Ann Bee"));

    // For a guest the same refusal is shown, but SaveSettings reports success; the journal is
    // still unchanged.
    Workshop().GuestLoggedIn = true;
    screen.expectMessage(QStringLiteral("This journal does not belong to student ID ab."));
    EXPECT_TRUE(student().SaveSettings(Student::Preferences));
    EXPECT_EQ(journalText(QStringLiteral("Name")), QStringLiteral("Ann Bee"));
}

TEST_P(StudentTest, SyllabusRowsNamingDeletedObjects)
{
    journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
    setJournal(QStringLiteral("SyllabusID = 5"));
    std::unique_ptr<Database> db;
    ASSERT_TRUE(DBOpenDatabase(dir.file(QStringLiteral("ab/Journal.mdb")), db));
    // Deleting task 200 leaves syllabus 5 naming an object the course no longer has.
    ASSERT_TRUE(DBExecute(db.get(), QStringLiteral("DELETE FROM Task WHERE ID = 200")));
    db.reset();
    // Login reports the missing object once and keeps the syllabus with its one remaining entry.
    screen.expectMessage(QStringLiteral("Unable to load course object: Task id 200"));
    ASSERT_TRUE(login(QStringLiteral("ab")));
    EXPECT_EQ(Workshop().CurrentSyllabus->Name, QStringLiteral("Basics"));
    EXPECT_EQ(Workshop().CurrentSyllabus->List.size(), 1);
}

} // namespace

// Runs every StudentTest once per engine, with each run named by TestEngineName.
INSTANTIATE_TEST_SUITE_P(BothEngines, StudentTest, BothEngines(), TestEngineName);
