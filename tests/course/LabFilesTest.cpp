/*
 * Exercises copying a task's lab material from the course into the student's folder, cleaning that
 * folder by the course's patterns, and the reset-options dialog. Before each test the fixture
 * builds a standard course with three clean-up patterns, writes master files for Task007, opens a
 * journal for student ab as the workshop's current course and makes tasks 110 and 101. Each
 * clean-up test copies first, since the clean-up works on the folder the copy creates.
 */
#include "CourseFixture.h"

#include "labs/LabFiles.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

class LabFilesTest : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        standardCourse();
        builder->cleanup(QStringLiteral("*.bak")).cleanup(QStringLiteral("../*")).cleanup(QStringLiteral("~$*.*")).build();
        const QString labs = Globals().courseDir + QStringLiteral("/LabFiles/");
        // two.bak matches a clean-up pattern yet is copied like the rest, because copying applies
        // no patterns.
        dir.write(QStringLiteral("course/LabFiles/Task007/sheet.xls"), "master sheet");
        dir.write(QStringLiteral("course/LabFiles/Task007/Data/one.txt"), "one");
        dir.write(QStringLiteral("course/LabFiles/Task007/Data/two.bak"), "two");
        studentDir = builder->journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
        screen.allow(kProgressDialog);
        Workshop().CurrentCourse = std::make_unique<Course>();
        ASSERT_TRUE(Workshop().CurrentCourse->Init(studentDir, {}));
        Student::SetPath(studentDir);
        course().GetObject(OBJ_TASK, 110); // Num 7: Task007
        course().GetObject(OBJ_TASK, 101); // Num 2: no lab material
    }
    Course& course() { return *Workshop().CurrentCourse; }
    QString student(const QString& name) const { return studentDir + QLatin1Char('/') + name; }

    ScriptedScreen screen;
    QString studentDir;
};

TEST_F(LabFilesTest, CopiesTheTreeLevelByLevelKeepingTheStudentsWork)
{
    ASSERT_TRUE(StartupCopyLabFiles(110));
    EXPECT_EQ(readFile(student(QStringLiteral("Task007/sheet.xls"))), QByteArray("master sheet"));
    EXPECT_EQ(readFile(student(QStringLiteral("Task007/Data/one.txt"))), QByteArray("one"));
    EXPECT_EQ(readFile(student(QStringLiteral("Task007/Data/two.bak"))), QByteArray("two"));

    // A second copy only fills gaps: the changed sheet and the student's own notes must survive,
    // while the deleted one.txt is restored from the course.
    dir.write(QStringLiteral("ab/Task007/sheet.xls"), "the student's work");
    dir.write(QStringLiteral("ab/Task007/notes.txt"), "own file");
    QFile::remove(student(QStringLiteral("Task007/Data/one.txt")));
    ASSERT_TRUE(StartupCopyLabFiles(110));
    EXPECT_EQ(readFile(student(QStringLiteral("Task007/sheet.xls"))), QByteArray("the student's work"));
    EXPECT_EQ(readFile(student(QStringLiteral("Task007/notes.txt"))), QByteArray("own file"));
    EXPECT_EQ(readFile(student(QStringLiteral("Task007/Data/one.txt"))), QByteArray("one")); // missing again: copied
}

TEST_F(LabFilesTest, ATaskWithoutLabMaterialGetsAnEmptyDirectory)
{
    // Task 101 has no folder under LabFiles, yet the copy succeeds and creates Task002 with
    // nothing in it.
    ASSERT_TRUE(StartupCopyLabFiles(101));
    EXPECT_TRUE(QDir(student(QStringLiteral("Task002"))).exists());
    EXPECT_TRUE(QDir(student(QStringLiteral("Task002"))).isEmpty());
}

TEST_F(LabFilesTest, CleanupDeletesMatchingFilesEverywhereAndNothingElse)
{
    ASSERT_TRUE(StartupCopyLabFiles(110));
    // three.BAK sits in a folder the student made and is in capitals, so matching must recurse and
    // ignore case.
    dir.write(QStringLiteral("ab/Task007/Data/Deep/three.BAK"), "3");
    dir.write(QStringLiteral("ab/Task007/keep.bak.txt"), "keep");
    dir.write(QStringLiteral("ab/outside.bak"), "outside the task");
    // "*.*" matches names without an extension too; hidden files are not spared.
    dir.write(QStringLiteral("ab/Task007/~$lock"), "lock");
    dir.write(QStringLiteral("ab/Task007/Data/.hidden.bak"), "hidden");
    dir.write(QStringLiteral("ab/Task007/lock~$"), "not a match");
    Globals().debugMode = true;
    // The refusal is reported once per folder visited, Task007, Data and Deep, three in all; debug
    // mode shows it as a message the script can expect.
    for (int level = 0; level < 3; ++level) // the unsafe pattern is refused in each directory
        screen.expectMessage(QStringLiteral("Ignored clean-up pattern: ../*"), MsgBox::Ok, QStringLiteral("Debug Message"));
    ASSERT_TRUE(StartupCleanupLabFiles(110));
    EXPECT_FALSE(QFile::exists(student(QStringLiteral("Task007/Data/two.bak"))));
    EXPECT_FALSE(QFile::exists(student(QStringLiteral("Task007/Data/Deep/three.BAK"))));
    EXPECT_TRUE(QDir(student(QStringLiteral("Task007/Data/Deep"))).exists());
    // A pattern must match the whole name: keep.bak.txt ends in .txt, and lock~$ does not start
    // with ~$.
    EXPECT_TRUE(QFile::exists(student(QStringLiteral("Task007/keep.bak.txt"))));
    EXPECT_TRUE(QFile::exists(student(QStringLiteral("Task007/sheet.xls"))));
    // outside.bak is in the student's folder but not under Task007, which bounds the clean-up.
    EXPECT_TRUE(QFile::exists(student(QStringLiteral("outside.bak"))));
    EXPECT_FALSE(QFile::exists(student(QStringLiteral("Task007/~$lock"))));
    EXPECT_FALSE(QFile::exists(student(QStringLiteral("Task007/Data/.hidden.bak"))));
    EXPECT_TRUE(QFile::exists(student(QStringLiteral("Task007/lock~$"))));
}

TEST_F(LabFilesTest, WithoutCleanupRowsNothingIsDeleted)
{
    ASSERT_TRUE(StartupCopyLabFiles(110));
    course().CleanupFiles.clear();
    ASSERT_TRUE(StartupCleanupLabFiles(110));
    EXPECT_TRUE(QFile::exists(student(QStringLiteral("Task007/Data/two.bak"))));
    // No student task directory at all: nothing to do, and no failure.
    EXPECT_TRUE(StartupCleanupLabFiles(101));
}

TEST_F(LabFilesTest, AnUnwritableStudentDirectoryFailsTheCopy)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    QDir().mkpath(studentDir);
    QFile::setPermissions(studentDir, QFile::ReadOwner | QFile::ExeOwner);
    // The report gives the error code, the system's text, a CRLF and the task folder that could
    // not be made.
    screen.expectMessage(QStringLiteral("Error 70: Permission denied\r\n") + student(QStringLiteral("Task007")));
    EXPECT_FALSE(StartupCopyLabFiles(110));
    QFile::setPermissions(studentDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(ResetOptions, FlagsChangeOnlyOnOk)
{
    ScriptedScreen screen;
    bool done = true, answers = false, files = true;
    // On Cancel the reply's done=false must not reach the flags; all three keep their values.
    screen.expect(kResetOptionsDialog, QString(), Reply{MsgBox::Cancel, {{QStringLiteral("done"), false}}});
    EXPECT_FALSE(DialogsResetOptions(done, answers, files));
    EXPECT_TRUE(done && !answers && files);
    screen.expect(kResetOptionsDialog, QString(),
                  Reply{MsgBox::Ok, {{QStringLiteral("done"), false}, {QStringLiteral("answers"), true}, {QStringLiteral("files"), false}}});
    EXPECT_TRUE(DialogsResetOptions(done, answers, files));
    EXPECT_TRUE(!done && answers && !files);
    // The dialog opened with done=true, so the flags passed in are its starting values.
    EXPECT_EQ(screen.shown().first().inputs.value(QStringLiteral("done")).toBool(), true);
}

} // namespace
