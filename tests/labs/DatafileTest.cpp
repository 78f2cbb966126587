/*
 * Tests how a Datafile brings a course's master lab file into the student's task directory and
 * opens it in its platform, and how special instructions on platforms and datafiles are read as a
 * course loads. GetFile copies the master from the course's task path into the lab directory only
 * when no lab copy is there yet, except for the guest, and Labfile names that copy. Launch fetches
 * the file the same way, then types the open keys into the running platform's window and marks the
 * Datafile in use.
 */
#include "LabFixture.h"

namespace {

using DatafileTest = LabFixture;

TEST_F(DatafileTest, GetFileCopiesOnlyAMissingLabFileExceptForTheGuest)
{
    // Datafile 11 names budget.xls, so its lab copy for task 110 is labDir/budget.xls.
    Datafile* budget = datafile(11);
    const QString labFile = labDir + QStringLiteral("/budget.xls");
    EXPECT_EQ(budget->Labfile(110), labFile);
    ASSERT_TRUE(budget->GetFile(110));
    // No lab copy exists yet, so the master is copied in.
    EXPECT_EQ(readFile(labFile), QByteArray("master budget"));

    // An existing lab copy is left as it stands: the second GetFile does not overwrite it with the
    // master.
    dir.write(QStringLiteral("ab/Task007/budget.xls"), "the student's work");
    ASSERT_TRUE(budget->GetFile(110));
    EXPECT_EQ(readFile(labFile), QByteArray("the student's work"));

    // The guest always starts from the course's copy.
    Workshop().GuestLoggedIn = true;
    // With the guest logged in, the master replaces the copy already in the lab directory.
    ASSERT_TRUE(budget->GetFile(110));
    EXPECT_EQ(readFile(labFile), QByteArray("master budget"));
}

// The student's copy in another letter case is the student's work; a read-only master
// gives a copy the student can save; a file name holding a path copies nothing.
TEST_F(DatafileTest, LabCopiesStayInTheTaskDirectoryAndAreTheStudents)
{
    Datafile* budget = datafile(11);
    // A copy whose name differs only in case counts as the lab file: GetFile keeps it, makes no
    // lowercase copy, and Labfile names it as it is spelled.
    dir.write(QStringLiteral("ab/Task007/BUDGET.XLS"), "the student's work");
    ASSERT_TRUE(budget->GetFile(110));
    EXPECT_EQ(readFile(labDir + QStringLiteral("/BUDGET.XLS")), QByteArray("the student's work"));
    EXPECT_FALSE(QFile::exists(labDir + QStringLiteral("/budget.xls")));
    EXPECT_EQ(budget->Labfile(110), labDir + QStringLiteral("/BUDGET.XLS"));

    QFile master(course().TaskPath(110) + QStringLiteral("/") + oddName);
    // A master that only its owner and group may read still yields a lab copy with owner write
    // permission.
    ASSERT_TRUE(master.setPermissions(QFile::ReadOwner | QFile::ReadGroup));
    ASSERT_TRUE(datafile(12)->GetFile(110));
    EXPECT_TRUE(QFileInfo(labDir + QStringLiteral("/") + oddName).permissions() & QFile::WriteOwner);

    // Each name leads out of the task directory or below it, so GetFile refuses it and Labfile
    // gives an empty path.
    for (const char* name : {"../escape.xls", "/tmp/escape.xls", "..", "sub/x.xls"}) {
        SCOPED_TRACE(name);
        budget->File = QString::fromLatin1(name);
        EXPECT_FALSE(budget->GetFile(110));
        EXPECT_TRUE(budget->Labfile(110).isEmpty());
    }
    EXPECT_FALSE(QFile::exists(studentDir + QStringLiteral("/escape.xls")));
}

TEST_F(DatafileTest, GetFileFailsWithoutAMasterCopyOrALabDirectory)
{
    const QString master = course().TaskPath(110) + QStringLiteral("/budget.xls");
    QFile::remove(master);
    // A missing master is reported with its full path, and no lab copy appears.
    screen.expectMessage(QStringLiteral("Unable to locate course file: ") + master);
    EXPECT_FALSE(datafile(11)->GetFile(110));
    screen.verify();
    EXPECT_FALSE(QFile::exists(labDir + QStringLiteral("/budget.xls")));

    ASSERT_TRUE(QDir(labDir).removeRecursively());
    // A plain file stands where the lab directory must be created, so GetFile reports error 75
    // with the lab path.
    dir.write(QStringLiteral("ab/Task007"), "a file where the lab directory belongs");
    screen.expectMessage(QStringLiteral("Error 75: Path/File access error\r\n") + labDir, MsgBox::Ok, QStringLiteral("Error Message"));
    EXPECT_FALSE(datafile(12)->GetFile(110));
}

TEST_F(DatafileTest, LaunchOpensTheLabFileInItsRunningPlatform)
{
    windowsAppear();
    ASSERT_TRUE(task->ShowLab());
    Datafile* odd = datafile(12);
    EXPECT_FALSE(odd->InUse);
    // Launch marks the Datafile in use and types three sequences, all into the sheet's main
    // window.
    ASSERT_TRUE(odd->Launch(110));
    EXPECT_TRUE(odd->InUse);
    // The open keys, with the path typed as it stands, whatever characters it holds.
    ASSERT_EQ(desktop.typed.size(), 3);
    EXPECT_EQ(desktop.typed[0].activeWindow, sheet->hMain);
    EXPECT_EQ(desktop.typed[0].keys, keys(QStringLiteral("^o")));
    EXPECT_EQ(desktop.typed[1].keys, keys(KeySequenceLiteral(labDir + QLatin1Char('/') + oddName)));
    EXPECT_EQ(desktop.typed[2].keys, keys(QStringLiteral("~")));

    // A platform that is not running cannot open anything.
    Globals().debugMode = true;
    dir.write(QStringLiteral("course/LabFiles/Task007/letter.doc"), "master letter");
    screen.expectMessage(QStringLiteral("Datafile specified for a platform that has not been launched."), MsgBox::Ok,
                         QStringLiteral("Debug Message"));
    // Datafile 13's platform was never started, so in debug mode Launch shows this message, fails,
    // and leaves the Datafile not in use.
    EXPECT_FALSE(datafile(13)->Launch(110));
    EXPECT_FALSE(datafile(13)->InUse);
    screen.verify();

    // Without a master copy nothing is opened, and the lab goes on.
    QFile::remove(labDir + QStringLiteral("/budget.xls"));
    QFile::remove(course().TaskPath(110) + QStringLiteral("/budget.xls"));
    screen.expectMessage(QStringLiteral("Unable to locate course file: ") + course().TaskPath(110) + QStringLiteral("/budget.xls"));
    // Launch still succeeds and marks the Datafile in use, but types nothing: three sequences
    // remain.
    EXPECT_TRUE(datafile(11)->Launch(110));
    EXPECT_TRUE(datafile(11)->InUse);
    EXPECT_EQ(desktop.typed.size(), 3);
}

class SpecialTest : public CourseFixture {
protected:
    ScriptedScreen screen;
};

TEST_F(SpecialTest, KnownInstructionsSetTheirFlagsAndEveryOtherIsReported)
{
    standardCourse();
    // Instructions are comma-separated and matched without regard to case or surrounding spaces,
    // so " regoleapp" and "RegOLEApp" both set registerOnly.
    builder->platform(1, QStringLiteral("Both"), QStringLiteral("both"), QStringLiteral("TaskDir, regoleapp"))
        .platform(2, QStringLiteral("Odd"), QStringLiteral("odd"), QStringLiteral("RegOLEApp,Hidden"))
        .sql(QStringLiteral("INSERT INTO Datafile (ID, PlatformID, File, Name, LocateBy, Special) VALUES (5, 1, 'a.xls', 'A', 0, 'ReadOnly,Big')"))
        .build();
    const QString studentDir = builder->journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
    Globals().debugMode = true;
    screen.allow(kProgressDialog);
    // In debug mode each unknown word gives one message, whether it comes from a platform or from
    // a Datafile's Special column.
    for (const char* item : {"Hidden", "ReadOnly", "Big"})
        screen.expectMessage(QStringLiteral("Unknown special instruction: ") + QLatin1String(item), MsgBox::Ok,
                             QStringLiteral("Debug Message"));
    Course course;
    // Settings loading is replaced by one that accepts any data.
    course.loadStudentSettings = [](const QByteArray&) { return true; };
    ASSERT_TRUE(course.Init(studentDir, {}));
    EXPECT_TRUE(course.Platforms.value(1)->programInTaskDir);
    EXPECT_TRUE(course.Platforms.value(1)->registerOnly);
    EXPECT_FALSE(course.Platforms.value(2)->programInTaskDir);
    EXPECT_TRUE(course.Platforms.value(2)->registerOnly);
}

} // namespace
