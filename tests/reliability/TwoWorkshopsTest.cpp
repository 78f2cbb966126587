/*
 * Checks that a student directory's lock keeps a second workshop out of it: no login, no recreated
 * guest journal and no new student made there. A separate process stands in for the other workshop
 * by holding an exclusive flock on the lock file. otherWorkshopHolds starts that process and waits
 * until JournalLock::Take is refused, and TearDown kills it before the fixture's own teardown.
 * Each test scripts the refusal message and the answers given to it. It checks that the journal's
 * bytes are unchanged, and in two tests that after killing the holder the login succeeds although
 * the lock file remains.
 */
#include "students/JournalLock.h"
#include "students/StartupFixture.h"
#include "students/StudentForms.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace {

class TwoWorkshopsTest : public StartupFixture {
protected:
    // Kills a holder still running so the lock is released before the fixture tears the
    // directories down.
    void TearDown() override
    {
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished();
        }
        StartupFixture::TearDown();
    }

    // Another process takes the student directory's lock, as a second workshop would.
    void otherWorkshopHolds(const QString& studentDir)
    {
        // One process holds the lock from start to end, so killing it is all it takes.
        other.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\" && flock -x 9 && exec sleep 60"),
                                             UtilsJoinPath(studentDir, JournalLock::FileName())});
        // bash opens the lock file on descriptor 9, takes an exclusive lock and execs sleep, which
        // keeps the descriptor; the lock lasts as long as that one process.
        ASSERT_TRUE(other.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        // A successful Take means the other process has not locked yet; the returned pointer is a
        // temporary, so the lock is dropped at once before the next try, for up to 10 s.
        while (JournalLock::Take(studentDir) && waited.elapsed() < 10000)
            QThread::msleep(10);
        ASSERT_FALSE(JournalLock::Take(studentDir)) << "the other process never took the lock";
    }

    // Message for student "ab"; the guest test swaps the student's name into it.
    static QString inUse(const QString& studentDir)
    {
        // Named after the journal's own student, whoever asks for the directory.
        return QStringLiteral("Student ab is logged in to another Corvantis Workshop: ") + studentDir
               + QStringLiteral("/Journal.mdb\r\nClose the other workshop or log the student out there, then choose Retry.");
    }

    QProcess other;
};

TEST_F(TwoWorkshopsTest, ASecondLoginIsRefusedUntilTheOtherWorkshopEndsEvenWhenItIsKilled)
{
    startedOn();
    const QString studentDir = rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    // Compared after the refused login to show the journal was left as it was.
    const QByteArray journalBefore = readFile(UtilsJoinPath(studentDir, QStringLiteral("Journal.mdb")));
    otherWorkshopHolds(studentDir);

    // Retry is answered while the lock is still held, so the message comes back, and Cancel then
    // makes StartupLogin give up.
    screen.expectMessage(inUse(studentDir), MsgBox::Retry).expectMessage(inUse(studentDir), MsgBox::Cancel);
    bool retry = false;
    EXPECT_FALSE(StartupLogin(QStringLiteral("ab"), {}, retry));
    screen.verify();
    EXPECT_FALSE(Workshop().CourseLoaded);
    EXPECT_EQ(readFile(UtilsJoinPath(studentDir, QStringLiteral("Journal.mdb"))), journalBefore);

    // Killed, the other workshop leaves its lock file behind but not its lock.
    other.kill();
    other.waitForFinished();
    // The lock file outlives the killed process, so the login below shows that the held lock, not
    // the file's presence, is what refuses.
    ASSERT_TRUE(QFile::exists(UtilsJoinPath(studentDir, JournalLock::FileName())));
    ASSERT_TRUE(StartupLogin(QStringLiteral("ab"), {}, retry));
    EXPECT_TRUE(Workshop().CourseLoaded);
    EXPECT_EQ(studentId(), QStringLiteral("ab"));
}

TEST_F(TwoWorkshopsTest, TheGuestsJournalIsNotMadeAfreshUnderAnotherWorkshop)
{
    startedOn();
    const QString guestDir = StartupGuestPath();
    QDir().mkpath(guestDir);
    // The journal's bytes are compared after the refused login to show that the guest journal was
    // not made afresh.
    const QByteArray journal = "the other workshop's guest journal";
    dir.write(QStringLiteral("students/Guest/Journal.mdb"), journal);
    otherWorkshopHolds(guestDir);

    screen.expectMessage(inUse(guestDir).replace(QStringLiteral("Student ab"), QStringLiteral("Student Guest")), MsgBox::Cancel);
    bool retry = false;
    EXPECT_FALSE(StartupLogin(QStringLiteral("Guest"), {}, retry));
    EXPECT_EQ(readFile(UtilsJoinPath(guestDir, QStringLiteral("Journal.mdb"))), journal);
}

TEST_F(TwoWorkshopsTest, ANewStudentIsNotMadeInADirectoryAnotherWorkshopWorksIn)
{
    startedOn();
    const QString studentDir = rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    const QByteArray journalBefore = readFile(UtilsJoinPath(studentDir, QStringLiteral("Journal.mdb")));
    otherWorkshopHolds(studentDir);

    // The dialog asks first, before the question about replacing the journal there.
    StudentFields fields{QStringLiteral("Cy Dee"), QStringLiteral("Cy"), QStringLiteral("cd"), studentDir};
    bool overwrite = false;
    QString madeFrom;
    StudentFields::Field focus = StudentFields::FullName;
    screen.expectMessage(inUse(studentDir), MsgBox::Cancel);
    // NewStudentOK refuses the directory and moves the focus to the Directory field.
    EXPECT_FALSE(NewStudentOK(fields, overwrite, madeFrom, focus));
    EXPECT_EQ(focus, StudentFields::Directory);
    screen.verify();

    // Making the student asks again, should the directory have been taken since.
    screen.expect(kNewStudentDialog, {},
                  ok({{QStringLiteral("studentId"), QStringLiteral("cd")}, {QStringLiteral("fullName"), QStringLiteral("Cy Dee")},
                      {QStringLiteral("firstName"), QStringLiteral("Cy")}, {QStringLiteral("directory"), studentDir},
                      {QStringLiteral("overwrite"), true}}))
        .expectMessage(inUse(studentDir), MsgBox::Retry)
        .expectMessage(inUse(studentDir), MsgBox::Cancel);
    bool retry = false;
    EXPECT_FALSE(StartupLogin(QStringLiteral("cd"), {}, retry));
    screen.verify();
    EXPECT_EQ(readFile(UtilsJoinPath(studentDir, QStringLiteral("Journal.mdb"))), journalBefore);
    // Nothing was added to the roster: only "ab" is on it.
    EXPECT_EQ(rosterIds(), QStringList{QStringLiteral("ab")});
    EXPECT_FALSE(Workshop().StudentLoggedIn);

    // Once the other workshop has let go, the student is made there.
    other.kill();
    other.waitForFinished();
    // With the holder gone, the same dialog is enough: no refusal is scripted, and the new journal
    // carries StudentID "cd".
    screen.expect(kNewStudentDialog, {},
                  ok({{QStringLiteral("studentId"), QStringLiteral("cd")}, {QStringLiteral("fullName"), QStringLiteral("Cy Dee")},
                      {QStringLiteral("firstName"), QStringLiteral("Cy")}, {QStringLiteral("directory"), studentDir},
                      {QStringLiteral("overwrite"), true}}));
    ASSERT_TRUE(StartupLogin(QStringLiteral("cd"), {}, retry));
    EXPECT_EQ(studentId(), QStringLiteral("cd"));
    EXPECT_EQ(journalValue(studentDir, QStringLiteral("StudentID")), QStringLiteral("cd"));
}

TEST_F(TwoWorkshopsTest, LoggingAStudentInAgainInTheSameWorkshopKeepsTheLock)
{
    startedOn();
    const QString studentDir = rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    rosterStudent(QStringLiteral("cd"), QStringLiteral("Cy Dee"));
    bool retry = false;
    ASSERT_TRUE(StartupLogin(QStringLiteral("ab"), {}, retry));
    // A Take from this same process is expected to succeed while "ab" is logged in here.
    EXPECT_FALSE(JournalLock::Take(studentDir) == nullptr) << "this workshop shares its own lock";
    ASSERT_TRUE(Workshop().CurrentStudent->OpenCourse(studentDir, {}));

    // Another process sees the directory locked while ab is logged in, and free after:
    // not even a shared lock is granted beside this workshop's, which is exclusive.
    QProcess probe;
    // flock -n fails instead of waiting, so a nonzero exit code means another process cannot take
    // the lock in the given mode.
    const auto lockedForOthers = [&](const QString& mode) {
        probe.start(QStringLiteral("flock"), {QStringLiteral("-n"), mode, UtilsJoinPath(studentDir, JournalLock::FileName()),
                                              QStringLiteral("true")});
        probe.waitForFinished();
        return probe.exitCode() != 0;
    };
    const QStringList modes = {QStringLiteral("--shared"), QStringLiteral("--exclusive")};
    for (const QString& mode : modes)
        EXPECT_TRUE(lockedForOthers(mode)) << mode.toStdString();
    // Logging in "cd" lets go of "ab"'s directory, so both modes are then free to other processes.
    ASSERT_TRUE(StartupLogin(QStringLiteral("cd"), {}, retry));
    for (const QString& mode : modes)
        EXPECT_FALSE(lockedForOthers(mode)) << mode.toStdString();
}

} // namespace
