/*
 * Tests how the student roster creates, deletes and edits students and their journals, running the
 * journal cases on both database engines and the file and lock cases once. Creation goes through
 * StartupCreateStudent with the new-student and password dialogs scripted on the screen; deletion
 * and editing go through RosterDelete and RosterEdit with entry numbers counting from 1.
 * LockedElsewhere holds a student's journal lock as another workshop would, so the tests show that
 * an entry in use is neither removed nor written to until the lock goes. Every dialog and message
 * is scripted in the order it must appear.
 */
#include "StartupFixture.h"

#include "core/PasswordHash.h"
#include "core/Scrambler.h"
#include "students/JournalLock.h"
#include "students/StudentForms.h"
#include "students/StudentRoster.h"
#include "course/Task.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Scrambles a password as the new-password dialog hands it back, so a scripted reply carries what
// the real dialog would.
QByteArray scrambled(const QString& password)
{
    QByteArray out;
    UtilsEncryptText(password, out, false);
    return out;
}

// Builds the new-student dialog's OK reply; the first name is the full name's first
// space-separated word, so Cy Dee gives Cy, and madeFrom defaults to empty, no directory made by
// the dialog.
Reply newStudent(const QString& id, const QString& name, const QString& dir, const QString& madeFrom = {})
{
    return ok({{QStringLiteral("studentId"), id},
               {QStringLiteral("fullName"), name},
               {QStringLiteral("firstName"), name.section(QLatin1Char(' '), 0, 0)},
               {QStringLiteral("directory"), dir},
               {QStringLiteral("madeFrom"), madeFrom}});
}

// The student directory's lock as another workshop holds it: an open file of its own.
class LockedElsewhere {
public:
    // Opens, creating it if needed, the lock file in the student directory on a descriptor of its
    // own and takes an exclusive lock without waiting; flock locks belong to the open file, so
    // this lock conflicts with the workshop's own even within one process.
    explicit LockedElsewhere(const QString& studentDir)
        : m_fd(::open(QFile::encodeName(UtilsJoinPath(studentDir, JournalLock::FileName())).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    ~LockedElsewhere() { release(); }
    LockedElsewhere(const LockedElsewhere&) = delete;
    LockedElsewhere& operator=(const LockedElsewhere&) = delete;
    // Closing the descriptor drops the lock; m_fd becomes -1 so the destructor after an explicit
    // release closes nothing twice.
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

class StudentRosterFixture : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        startedOn();
    }
    // Runs the create-student flow with fresh output variables the tests do not read; id and
    // welcome are passed through, and retry receives whether the flow asks to retry the login.
    bool create(QString id = {}, bool welcome = false)
    {
        QString name;
        QString studentDir;
        QByteArray password;
        return StartupCreateStudent(id, name, studentDir, password, welcome, &retry);
    }
    // The questions of a roster delete that removes the student's files, answered yes.
    void expectDeleteWithFiles(const QString& name, const QString& studentDir)
    {
        screen.expectMessage(QStringLiteral("Are you sure you want to remove ") + name + QStringLiteral(" from the student roster?"),
                             MsgBox::Yes)
            .expect(kRequestDialog, QStringLiteral("What would you like done with the journal and lab files for ") + name + QLatin1Char('?'),
                    Reply{9, {}})
            .expectMessage(QStringLiteral("Are you sure you want to permanently delete ") + studentDir
                               + QStringLiteral(" and everything in it?"),
                           MsgBox::Yes);
    }
    // Written by StartupCreateStudent through the pointer in create; false until a flow asks to
    // retry.
    bool retry = false;
};

// What the roster does with a student's journal, on both engines.
class StudentRosterTest : public OnBothEngines<StudentRosterFixture> {};
// Runs each TEST_P of StudentRosterTest once per engine, with the engine's name in the test name.
INSTANTIATE_TEST_SUITE_P(BothEngines, StudentRosterTest, BothEngines(), TestEngineName);

// What it does with directories and files, and with a journal file another workshop holds.
class StudentRosterFileTest : public StudentRosterFixture {};

TEST_P(StudentRosterTest, ANewStudentGetsAJournalTheirRecordAPasswordHashAndTheRosterEntryLast)
{
    // Multi-user mode is what brings the password dialog after the new-student dialog; in
    // single-user mode it is skipped, as the next test shows.
    Workshop().MultiUserMode = true;
    const QString cdDir = UtilsJoinPath(students(), QStringLiteral("cd/SHEETS"));
    screen.expect(kNewStudentDialog, {}, newStudent(QStringLiteral("cd"), QStringLiteral("Cy Dee"), cdDir))
        .expect(kNewPasswordDialog, {}, ok({{QStringLiteral("password"), scrambled(QStringLiteral("Secret1"))}}));

    ASSERT_TRUE(create());

    EXPECT_EQ(journalValue(cdDir, QStringLiteral("StudentID")), QStringLiteral("cd"));
    EXPECT_EQ(journalValue(cdDir, QStringLiteral("Name")), QStringLiteral("Cy Dee"));
    EXPECT_EQ(journalValue(cdDir, QStringLiteral("FirstName")), QStringLiteral("Cy"));
    EXPECT_EQ(journalValue(cdDir, QStringLiteral("OfferedHelp")), QStringLiteral("0,0,0,0"));
    EXPECT_EQ(journalValue(cdDir, QStringLiteral("Inited")), QStringLiteral("-1"));
    // The journal keeps a hash, checked against the scrambled password instead of compared as
    // text.
    const QByteArray stored = journalValue(cdDir, QStringLiteral("Password")).toLatin1();
    EXPECT_TRUE(UtilsIsPasswordHash(stored)) << "never the scrambled text itself";
    EXPECT_TRUE(UtilsPasswordMatches(stored, scrambled(QStringLiteral("Secret1"))));
    EXPECT_EQ(rosterIds(), QStringList{QStringLiteral("cd")});
    // The last prompt is the success notice, shown to be closed.
    EXPECT_EQ(screen.shown().last().inputs.value(QStringLiteral("action")).toString(), QStringLiteral("close"));
    EXPECT_EQ(screen.shown().last().text, QStringLiteral("Successfully Created New Student"));
    EXPECT_FALSE(Workshop().StudentLoggedIn) << "creating does not log in";
}

TEST_P(StudentRosterTest, SingleUserModeAsksForNoPasswordAndCancellingTheDialogAsksToRetry)
{
    // No password dialog is scripted, so asking for one would fail the test; the journal's
    // Password stays empty.
    const QString cdDir = UtilsJoinPath(students(), QStringLiteral("cd"));
    screen.expect(kNewStudentDialog, {}, newStudent(QStringLiteral("cd"), QStringLiteral("Cy Dee"), cdDir));
    ASSERT_TRUE(create());
    EXPECT_EQ(journalValue(cdDir, QStringLiteral("Password")), QString());
    EXPECT_FALSE(retry);

    // Cancelling the new-student dialog makes create fail and sets retry.
    screen.expect(kNewStudentDialog, {}, cancelled());
    EXPECT_FALSE(create(QStringLiteral("zz"), true));
    EXPECT_TRUE(retry);
}

TEST_P(StudentRosterTest, AJournalKeptUnderANewIdentityKeepsItsProgress)
{
    const QString oldDir = rosterStudent(QStringLiteral("old"), QStringLiteral("Old Name"));
    {
        // Marks task 100 done in the old journal inside a scope, so that handle is gone before
        // create opens the journal.
        EngineError error;
        auto db = openJournal(oldDir, false);
        ASSERT_TRUE(db && db->execute(QStringLiteral("UPDATE Task SET Done = -1 WHERE ID = 100"), error));
    }
    Reply keep = newStudent(QStringLiteral("new"), QStringLiteral("New Name"), oldDir);
    // overwrite false keeps the existing journal: only its identity fields are rewritten, so task
    // 100 stays done.
    keep.outputs.insert(QStringLiteral("overwrite"), false);
    screen.expect(kNewStudentDialog, {}, keep);

    ASSERT_TRUE(create());

    EXPECT_EQ(journalValue(oldDir, QStringLiteral("StudentID")), QStringLiteral("new"));
    EngineError error;
    auto db = openJournal(oldDir, true);
    ASSERT_TRUE(db);
    auto rs = db->openRecordset(QStringLiteral("SELECT Done FROM Task WHERE ID = 100"), error);
    QVariant done;
    ASSERT_TRUE(rs && rs->value(QStringLiteral("Done"), done));
    EXPECT_EQ(done.toInt(), -1);
}

// Whatever step fails, the roster gains no entry and the directories made for the
// student go again, while anything that was there before stays.
TEST_F(StudentRosterFileTest, AFailedCreationLeavesNoRosterEntryAndNoHalfMadeDirectory)
{
    // blocker is a plain file, so a directory under it cannot be made and the first case fails
    // with the access error.
    const QString blocker = dir.write(QStringLiteral("students/file"), "not a directory");
    // taken already holds a file of its own, so that directory must outlive both failures.
    const QString kept = dir.write(QStringLiteral("students/taken/keep.txt"), "mine");
    rosterStudent(QStringLiteral("taken"), QStringLiteral("Tay Ken"));
    struct Case {
        QString id;
        QString directory;
        QString madeFrom;
        QString message;
    };
    const QString newDir = UtilsJoinPath(students(), QStringLiteral("new/deeper"));
    // The first case fails on the path, the second on the ID held by taken, after
    // students()/new/deeper was made; its madeFrom, students()/new, is the outermost directory
    // made and must go again.
    const QList<Case> cases = {
        {QStringLiteral("ef"), UtilsJoinPath(blocker, QStringLiteral("ef")), {},
         QStringLiteral("Error 75: Path/File access error\r\n") + UtilsJoinPath(blocker, QStringLiteral("ef"))},
        {QStringLiteral("taken"), newDir, UtilsJoinPath(students(), QStringLiteral("new")),
         QStringLiteral("Tay Ken is already using the student ID: taken")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        QDir().mkpath(c.directory); // as the dialog's OK would have made it
        screen.expect(kNewStudentDialog, {}, newStudent(c.id, QStringLiteral("Some One"), c.directory, c.madeFrom))
            .expectMessage(c.message);
        EXPECT_FALSE(create());
        screen.verify();
        // Each failure ends with the failure notice as the last text shown, and the roster still
        // holds taken alone.
        EXPECT_EQ(screen.shownTexts().last(), QStringLiteral("Failed To Create New Student"));
        EXPECT_EQ(rosterIds(), QStringList{QStringLiteral("taken")});
    }
    // The made directories are gone from madeFrom down, while the kept file and the blocking file
    // stay.
    EXPECT_FALSE(QFileInfo::exists(UtilsJoinPath(students(), QStringLiteral("new"))));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo::exists(blocker));
}

TEST_P(StudentRosterTest, DeletingAStudentRemovesOnlyTheirOwnDirectory)
{
    const QString abDir = rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    const QString neighbour = dir.write(QStringLiteral("students/other.txt"), "stays");
    // The removal question, the files question and the delete question are answered so the
    // student's directory goes.
    expectDeleteWithFiles(QStringLiteral("Ann Bee"), abDir);

    // Entry numbers count from 1; only abDir and its journal go, and the neighbouring file in
    // students() stays.
    EXPECT_TRUE(RosterDelete(1));

    EXPECT_TRUE(rosterIds().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(abDir));
    EXPECT_FALSE(DatabaseLocation::JournalIn(abDir).exists());
    EXPECT_TRUE(QFileInfo::exists(neighbour));
}

// A roster entry may point anywhere: only a directory the workshop made for a student is
// removed, whatever journal is put there, and a network path is never offered for removal.
TEST_F(StudentRosterFileTest, ARosterEntryPointingElsewhereNeverLosesFiles)
{
    // shared looks like a student directory, with a journal copied from the course and a file of
    // its own, but the workshop never made it for a student.
    const QString shared = dir.write(QStringLiteral("shared/precious.txt"), "keep");
    ASSERT_TRUE(QFile::copy(UtilsJoinPath(courseDir, QStringLiteral("Course.mdb")), dir.file(QStringLiteral("shared/Journal.mdb"))));
    Registry registry;
    registry.LetCourseID(QStringLiteral("SHEETS"));
    // aa points at shared itself, bb at a network path.
    registry.AddStudent(QStringLiteral("aa"), QStringLiteral("Ann A"), QFileInfo(shared).path());
    registry.AddStudent(QStringLiteral("bb"), QStringLiteral("Bob B"), QStringLiteral("//server/share/bb"));
    // Ann's files question leads to an error message instead of a delete question; Bob gets only
    // the roster question, with no files question at all.
    screen.expectMessage(QStringLiteral("Are you sure you want to remove Ann A from the student roster?"), MsgBox::Yes)
        .expect(kRequestDialog, QStringLiteral("What would you like done with the journal and lab files for Ann A?"),
                Reply{9, {}})
        .expectMessage(QStringLiteral("An error occured trying remove the student's files."))
        .expectMessage(QStringLiteral("Are you sure you want to remove Bob B from the student roster?"), MsgBox::Yes);

    // Both calls name entry 1: once aa is gone, bb is the first entry.
    EXPECT_TRUE(RosterDelete(1));
    EXPECT_TRUE(RosterDelete(1));

    EXPECT_TRUE(QFileInfo::exists(shared));
    EXPECT_TRUE(rosterIds().isEmpty());
}

// A roster entry naming a home directory (the user's own, here) never has it removed,
// even with a journal in it: the student leaves the roster, the files stay.
TEST_F(StudentRosterFileTest, AHomeDirectoryIsNeverRemoved)
{
    const QString home = dir.file(QStringLiteral("home/ann"));
    dir.write(QStringLiteral("home/ann/Journal.mdb"), "journal");
    const QString letter = dir.write(QStringLiteral("home/ann/letter.txt"), "keep");
    // HOME is pointed at the test's directory so the entry names the user's own home; it is put
    // back right after the delete.
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    Registry registry;
    registry.LetCourseID(QStringLiteral("SHEETS"));
    registry.AddStudent(QStringLiteral("ann"), QStringLiteral("Ann Home"), home);
    screen.expectMessage(QStringLiteral("Are you sure you want to remove Ann Home from the student roster?"), MsgBox::Yes)
        .expect(kRequestDialog, QStringLiteral("What would you like done with the journal and lab files for Ann Home?"),
                Reply{9, {}})
        .expectMessage(QStringLiteral("An error occured trying remove the student's files."));

    EXPECT_TRUE(RosterDelete(1));

    qputenv("HOME", savedHome);
    screen.verify();
    EXPECT_TRUE(rosterIds().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(letter));
}

// Another user's home directory, /home/ann here, is never removed either: /home is a
// tmpfs of the test's own, which home-mount.sh mounts in a user namespace.
TEST_F(StudentRosterFileTest, HomeMountAnotherUsersHomeIsNeverRemoved)
{
    // Without the variable set by the mount script the test fails at once instead of writing into
    // the real /home.
    if (qgetenv("CORVANTIS_OWN_HOME_MOUNT").isEmpty())
        GTEST_FAIL() << "needs a /home of its own: run through tests/students/home-mount.sh";
    const QString home = QStringLiteral("/home/ann");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QFile::copy(UtilsJoinPath(courseDir, QStringLiteral("Course.mdb")), home + QStringLiteral("/Journal.mdb")));
    QFile letter(home + QStringLiteral("/letter.txt"));
    ASSERT_TRUE(letter.open(QIODevice::WriteOnly));
    letter.close();
    Registry registry;
    registry.LetCourseID(QStringLiteral("SHEETS"));
    registry.AddStudent(QStringLiteral("ann"), QStringLiteral("Ann Home"), home);
    screen.expectMessage(QStringLiteral("Are you sure you want to remove Ann Home from the student roster?"), MsgBox::Yes)
        .expect(kRequestDialog, QStringLiteral("What would you like done with the journal and lab files for Ann Home?"),
                Reply{9, {}})
        .expectMessage(QStringLiteral("An error occured trying remove the student's files."));

    EXPECT_TRUE(RosterDelete(1));

    screen.verify();
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/letter.txt")));
    // Removes /home/ann again after the checks.
    QDir(home).removeRecursively();
}

TEST_F(StudentRosterFileTest, AStudentLoggedInToAnotherWorkshopKeepsTheEntryAndTheFiles)
{
    const QString abDir = rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    // otherWorkshop holds ab's lock until released, as if ab were logged in elsewhere.
    LockedElsewhere otherWorkshop(abDir);
    const QString inUse = QStringLiteral("Student ab is logged in to another Corvantis Workshop: ") + abDir
                          + QStringLiteral("/Journal.mdb\r\nClose the other workshop or log the student out there, then choose Retry.");
    // The in-use message is answered Retry while still locked, so it comes again and is cancelled;
    // the entry and journal both stay.
    screen.expectMessage(inUse, MsgBox::Retry).expectMessage(inUse, MsgBox::Cancel);

    EXPECT_FALSE(RosterDelete(1));
    screen.verify();
    EXPECT_EQ(rosterIds(), QStringList{QStringLiteral("ab")});
    EXPECT_TRUE(QFileInfo::exists(UtilsJoinPath(abDir, QStringLiteral("Journal.mdb"))));

    // Logged out there, the student can go; the files are removed under this workshop's lock.
    otherWorkshop.release();
    // With the lock released, the usual delete questions follow and the directory goes.
    expectDeleteWithFiles(QStringLiteral("Ann Bee"), abDir);
    EXPECT_TRUE(RosterDelete(1));
    EXPECT_TRUE(rosterIds().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(abDir));
}

// The journal of a student logged in to another workshop is open there: editing the
// roster entry asks to retry and, cancelled, writes nothing into it.
TEST_F(StudentRosterFileTest, EditingAStudentLoggedInToAnotherWorkshopLeavesTheirJournalAlone)
{
    const QString abDir = rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    LockedElsewhere otherWorkshop(abDir);
    const QString inUse = QStringLiteral("Student ab is logged in to another Corvantis Workshop: ") + abDir
                          + QStringLiteral("/Journal.mdb\r\nClose the other workshop or log the student out there, then choose Retry.");
    // Cancel at the in-use message: no edit dialog is scripted, so none may be shown, and the
    // journal keeps its name.
    screen.expectMessage(inUse, MsgBox::Cancel);

    EXPECT_FALSE(RosterEdit(1));

    screen.verify();
    EXPECT_EQ(journalValue(abDir, QStringLiteral("Name")), QStringLiteral("Ann Bee"));

    // Logged out there, the edit goes through.
    otherWorkshop.release();
    // Once released, the edit dialog is shown and the new full name reaches the journal.
    screen.expect(kEditStudentDialog, {}, ok({{QStringLiteral("fullName"), QStringLiteral("Ann Beecham")},
                                              {QStringLiteral("firstName"), QStringLiteral("Ann")},
                                              {QStringLiteral("directory"), abDir}}));
    EXPECT_TRUE(RosterEdit(1));
    EXPECT_EQ(journalValue(abDir, QStringLiteral("Name")), QStringLiteral("Ann Beecham"));
}

TEST_P(StudentRosterTest, DeletingTheLoggedInStudentLogsTheGuestInFirst)
{
    rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    bool retry = false;
    // ab is logged in, so deleting first asks to switch to the guest; the files question is
    // answered with the reply that leaves the files.
    ASSERT_TRUE(StartupLogin(QStringLiteral("ab"), {}, retry));
    screen.expectMessage(QStringLiteral("This student is currently logged in student.  Do you want to log in as Guest in order to proceed?"),
                         MsgBox::Yes)
        .expect(kRequestDialog, QStringLiteral("What would you like done with the journal and lab files for Ann Bee?"),
                Reply{10, {}});

    EXPECT_TRUE(RosterDelete(1));

    EXPECT_TRUE(Workshop().GuestLoggedIn);
    // The guest is now logged in, and lastStudent() is empty.
    EXPECT_EQ(lastStudent(), QString());
    EXPECT_TRUE(rosterIds().isEmpty());
    EXPECT_TRUE(DatabaseLocation::JournalIn(UtilsJoinPath(students(), QStringLiteral("ab"))).exists()) << "Leave keeps the files";
}

TEST_P(StudentRosterTest, EditingAStudentWhoIsNotLoggedInChangesTheJournalNamesAndTheRosterOnly)
{
    const QString abDir = rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    const QString moved = dir.file(QStringLiteral("elsewhere"));
    screen.expect(kEditStudentDialog, {}, ok({{QStringLiteral("fullName"), QStringLiteral("Ann Beecham")},
                                              {QStringLiteral("firstName"), QStringLiteral("Annie")},
                                              {QStringLiteral("directory"), moved}}));

    EXPECT_TRUE(RosterEdit(1));

    const Prompt& shown = screen.shown().last();
    // The edit dialog is filled from the journal, showing the first name Ann before the change.
    EXPECT_EQ(shown.inputs.value(QStringLiteral("firstName")).toString(), QStringLiteral("Ann"));
    // A journal file stays in the directory it was in; on the server, where it is found
    // by the directory, it goes along.
    const QString journalDir = engine() == TestEngine::Server ? moved : abDir;
    EXPECT_EQ(journalValue(journalDir, QStringLiteral("Name")), QStringLiteral("Ann Beecham"));
    EXPECT_EQ(journalValue(journalDir, QStringLiteral("FirstName")), QStringLiteral("Annie"));
    // The file engine keeps the journal in abDir; on the server none remains there.
    EXPECT_EQ(DatabaseLocation::JournalIn(abDir).exists(), engine() == TestEngine::File);
    Registry registry;
    registry.LetCourseID(QStringLiteral("SHEETS"));
    // Reads the roster back through a Registry for the same course: the name and path are the
    // edited ones.
    ASSERT_TRUE(registry.SetStudentID(QStringLiteral("ab")));
    EXPECT_EQ(registry.StudentName(), QStringLiteral("Ann Beecham"));
    EXPECT_EQ(registry.StudentPath(), moved);
    EXPECT_FALSE(QFileInfo::exists(moved)) << "no files are moved";
}

// The student moves their directory while logged in and tells the workshop where it is
// now (in the roster here, in the preferences likewise): the next login, after another
// student's, opens that journal with its progress.
TEST_P(StudentRosterTest, AStudentWhoMovesTheirDirectoryIsFoundThereAtTheNextLogin)
{
    const QString abDir = rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    rosterStudent(QStringLiteral("cd"), QStringLiteral("Cy Dee"));
    {
        EngineError error;
        auto db = openJournal(abDir, false);
        ASSERT_TRUE(db && db->execute(QStringLiteral("UPDATE Task SET Done = -1 WHERE ID = 100"), error));
    }
    bool retry = false;
    ASSERT_TRUE(StartupLogin(QStringLiteral("ab"), {}, retry));
    const QString moved = dir.file(QStringLiteral("moved/ab"));
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("moved"))));
    // The directory is moved on disk while ab is still logged in.
    ASSERT_TRUE(QDir().rename(abDir, moved));

    screen.expect(kEditStudentDialog, {}, ok({{QStringLiteral("fullName"), QStringLiteral("Ann Bee")},
                                              {QStringLiteral("firstName"), QStringLiteral("Ann")},
                                              {QStringLiteral("directory"), moved}}));
    // The edit points the roster at the new place, and the current Student path follows at once.
    ASSERT_TRUE(RosterEdit(1));
    EXPECT_EQ(Student::Path(), moved);
    // Logging cd in and then ab again makes the workshop find ab's journal anew instead of keeping
    // the open one.
    ASSERT_TRUE(StartupLogin(QStringLiteral("cd"), {}, retry));
    ASSERT_TRUE(StartupLogin(QStringLiteral("ab"), {}, retry));

    screen.verify(); // no new-student dialog: the journal was found
    EXPECT_EQ(Student::Path(), moved);
    EXPECT_EQ(Workshop().CurrentCourse->FileName, UtilsJoinPath(moved, QStringLiteral("Journal.mdb")));
    // Task 100 in the reopened course must still be done.
    const auto* done = static_cast<const Task*>(Workshop().CurrentCourse->GetObject(OBJ_TASK, 100));
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->Done()) << "the progress made before the move";
}

TEST_P(StudentRosterTest, TheRosterListsFullNamesWithTheirEntryNumbers)
{
    rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    rosterStudent(QStringLiteral("cd"), QStringLiteral("Cy Dee"));
    QStringList names;
    // Each line pairs an entry number, counted from 1 in roster order, with the full name.
    for (const RosterLine& line : RosterLines())
        names.append(QStringLiteral("%1:%2").arg(line.number).arg(line.name));
    EXPECT_EQ(names, (QStringList{QStringLiteral("1:Ann Bee"), QStringLiteral("2:Cy Dee")}));
}

} // namespace
