/*
 * Runs the workshop's journal and course code against a small file system of its own, once filled
 * to the last block and once remounted read-only, and checks that it refuses cleanly and keeps
 * what was already stored. SetUp skips the test unless the environment names the disk. It then
 * gives the test a fresh directory there, points the registry at a file in the test's TempDir, and
 * resets the globals and the error count. TearDown frees the course and student, removes the
 * filler, remounts read-write and deletes the area, in that order. Each test builds a course, logs
 * in, then fills or write-protects the disk and inspects the journal afterwards.
 */
#include "core/CourseInfo.h"
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/db/Database.h"
#include "core/db/Recordset.h"
#include "course/Course.h"
#include "course/Task.h"
#include "students/Student.h"
#include "students/Workshop.h"
#include "support/CourseBuilder.h"
#include "support/FakeClock.h"
#include "support/ScriptedScreen.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// A file system of its own, small enough to fill: small-disk.sh mounts one (a tmpfs in
// a user namespace) and names it in CORVANTIS_SMALL_DISK.
class SmallDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty value skips the test, and TearDown checks the same field, so a skipped test
        // touches nothing on the way out.
        disk = QFile::decodeName(qgetenv("CORVANTIS_SMALL_DISK"));
        if (disk.isEmpty())
            GTEST_SKIP() << "needs a small file system of its own: run through tests/reliability/small-disk.sh";
        // The area is named after the running test, so tests sharing the disk never share a
        // directory, and leftovers from an earlier run are cleared before it is made again.
        area = UtilsJoinPath(disk, QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        QDir(area).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(area));
        // Restored in TearDown; the registry file itself lives in the TempDir rather than in the
        // area on the small disk.
        savedRegistry = qgetenv("CORVANTIS_REGISTRY");
        qputenv("CORVANTIS_REGISTRY", dir.file(QStringLiteral("registry.db")).toUtf8());
        Globals().programDir = dir.file(QStringLiteral("program"));
        Globals().debugMode = false;
        UtilsResetErrorCount();
        screen.allow(kProgressDialog);
    }
    void TearDown() override
    {
        if (disk.isEmpty())
            return;
        WorkshopFreeCourse();
        Workshop().CurrentStudent.reset();
        Globals().loadedCourseId.clear();
        Globals().labsDir.clear();
        Globals().currentCourseName.clear();
        QFile::remove(filler());
        // Needed before the area can be deleted after the read-only test; the filler is removed
        // first, while it can still be written.
        mount(QStringLiteral("remount,rw"));
        QDir(area).removeRecursively();
        qputenv("CORVANTIS_REGISTRY", savedRegistry);
    }

    // Builds a course with two tasks, 100 and 101, whose journal for student "ab" lies in the
    // area, so the journal sits on the small disk wherever the course is. Returns that student
    // directory.
    QString buildCourse(const QString& courseDir)
    {
        CourseBuilder(courseDir)
            .goal(1, QStringLiteral("Cells"))
            .skill(10, 1, QStringLiteral("Typing"))
            .task(100, 10, QStringLiteral("Numbers"))
            .task(101, 10, QStringLiteral("Text"))
            .build()
            .journalFor(QStringLiteral("ab"), UtilsJoinPath(area, QStringLiteral("ab")));
        Globals().courseDir = courseDir;
        return UtilsJoinPath(area, QStringLiteral("ab"));
    }

    // Succeeds only if Init accepts student "ab" and a course ended up loaded.
    bool logIn(const QString& studentDir)
    {
        Workshop().CurrentStudent = std::make_unique<Student>();
        return Workshop().CurrentStudent->Init(QStringLiteral("ab"), {}, studentDir, false) && Workshop().CurrentCourse;
    }

    QString filler() const { return UtilsJoinPath(disk, QStringLiteral("filler")); }

    // Writes until the file system is full.
    void fillDisk()
    {
        QFile file(filler());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Stops at the first short or failed write of a 4096-byte block, or the first failed
        // flush; flushing each block makes a full disk show up here rather than in a later buffer.
        while (file.write(block) == block.size() && file.flush()) {
        }
        file.close();
        QFile probe(UtilsJoinPath(disk, QStringLiteral("probe")));
        // Any of the three outcomes means no further block fits: the new file cannot be opened,
        // takes less than a block, or cannot be flushed.
        ASSERT_TRUE(!probe.open(QIODevice::WriteOnly) || probe.write(block) < block.size() || !probe.flush())
            << "the file system did not fill";
        probe.remove();
    }

    void mount(const QString& options)
    {
        QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), options, disk});
    }

    // Opens the journal read-write and runs SQLite's integrity check; the result is true only when
    // the first row reads "ok".
    static int journalIntegrity(const QString& journal)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(journal).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
        const bool ok = sqlite3_step(statement) == SQLITE_ROW
                        && QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) == "ok";
        sqlite3_finalize(statement);
        sqlite3_close_v2(db);
        return ok;
    }

    QString disk;
    QString area;
    TempDir dir;
    FakeClock clock;
    ScriptedScreen screen;
    QByteArray savedRegistry;
};

TEST_F(SmallDiskTest, AFullDiskRefusesNewProgressAndKeepsWhatWasStored)
{
    const QString studentDir = buildCourse(dir.file(QStringLiteral("course")));
    ASSERT_TRUE(logIn(studentDir));
    Course& course = *Workshop().CurrentCourse;
    // Stored while there is room: one answer to question 1001 and task 100 marked done, both to be
    // found again later.
    ASSERT_TRUE(course.RecordAnswer(100, 1001, 2, {}, false, true, true, false));
    auto* stored = static_cast<Task*>(course.GetObject(OBJ_TASK, 100));
    auto* refused = static_cast<Task*>(course.GetObject(OBJ_TASK, 101));
    ASSERT_TRUE(stored && refused);
    ASSERT_TRUE(course.TaskDone(stored, false));

    fillDisk();
    // A roll-up needs room for its rollback journal; a whole page of answers does too.
    EXPECT_FALSE(course.TaskDone(refused, false));
    EXPECT_FALSE(refused->Done()) << "the task object is put back as the journal is";
    // Uses up whatever pages remain with 200-character answers, at most 200 of them, so the next
    // one below must be refused.
    for (qint32 question = 1011; question < 1011 + 200 && course.RecordAnswer(101, question, 1, QString(200, QLatin1Char('a')), false, true, false, false); ++question) {
    }
    EXPECT_FALSE(course.RecordAnswer(101, 1999, 1, QString(200, QLatin1Char('a')), false, true, false, false));
    const QString log = QString::fromUtf8(readFile(Globals().errorLogPath));
    EXPECT_TRUE(log.contains(QStringLiteral("Error 61: Disk full"))) << log.toStdString();

    // Frees the space and closes the course so the journal can be checked from outside and then
    // reopened by a fresh login.
    QFile::remove(filler());
    WorkshopFreeCourse();
    const QString journal = UtilsJoinPath(studentDir, QStringLiteral("Journal.mdb"));
    EXPECT_TRUE(journalIntegrity(journal));
    ASSERT_TRUE(logIn(studentDir));
    Course& again = *Workshop().CurrentCourse;
    EXPECT_TRUE(static_cast<Task*>(again.GetObject(OBJ_TASK, 100))->Done());
    EXPECT_FALSE(static_cast<Task*>(again.GetObject(OBJ_TASK, 101))->Done());
    EngineError error;
    auto answer = again.DB()->openRecordset(QStringLiteral("SELECT * FROM Answers WHERE ID = 1001"), error);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->eof()) << "the answer stored before the disk filled is there";
}

TEST_F(SmallDiskTest, OnReadOnlyMediaTheCourseIsReadAndTheJournalRefusedByName)
{
    // Unlike the other test, the course itself is on the small disk here, so the remount
    // write-protects course and journal alike.
    const QString courseDir = UtilsJoinPath(area, QStringLiteral("course"));
    const QString studentDir = buildCourse(courseDir);
    const QString journal = UtilsJoinPath(studentDir, QStringLiteral("Journal.mdb"));
    // Compared after the refused login to show that nothing was written to the journal.
    const QByteArray before = readFile(journal);
    mount(QStringLiteral("remount,ro"));
    // Confirms the remount took effect before anything is asserted about refusals.
    ASSERT_FALSE(QFile(UtilsJoinPath(area, QStringLiteral("x"))).open(QIODevice::WriteOnly)) << "the medium is still writable";

    QString courseId;
    QString name;
    EXPECT_TRUE(StartupReadCourseInfo(courseDir, courseId, name));
    EXPECT_EQ(courseId, QStringLiteral("SHEETS"));

    screen.expectMessage(QStringLiteral("Unable to open student journal: ") + journal);
    EXPECT_FALSE(logIn(studentDir));
    screen.verify();
    EXPECT_EQ(readFile(journal), before);
    const QString log = QString::fromUtf8(readFile(Globals().errorLogPath));
    EXPECT_TRUE(log.contains(QStringLiteral("Error 3027"))) << log.toStdString();
}

} // namespace
