/*
 * Exercises course selection against the fixture's single registered course, SHEETS. Each test
 * queues dialog replies on the scripted screen in the order they must appear, calls OpenCourseOK
 * or OpenCourseLocate, and then reads the registry back to see whether the course was kept,
 * removed, moved or added. screen.verify confirms that every queued dialog was actually shown.
 */
#include "StartupFixture.h"

#include "students/CourseSelection.h"

namespace {

// Builds the OK reply a locate dialog gives back, carrying the chosen directory under the
// "location" output.
Reply located(const QString& where)
{
    return ok({{QStringLiteral("location"), where}});
}

class CourseSelectionTest : public StartupFixture {
protected:
    // Takes the number of the first line OpenCourseLines lists and passes it to OpenCourseOK,
    // which returns the key, directory and name through the three references.
    CourseChoice choose(QString& key, QString& chosenDir, QString& name)
    {
        return OpenCourseOK(OpenCourseLines().value(0).number, key, chosenDir, name);
    }
    // Renames the course directory to dir/moved, so the path the registry still holds no longer
    // exists.
    void moveCourseAway()
    {
        ASSERT_TRUE(QDir().rename(courseDir, dir.file(QStringLiteral("moved"))));
    }
    // Builds a fresh Registry each time, so it reads what the code under test wrote. Course IDs
    // are numbered from 1, and the first empty ID ends the list; with only SHEETS registered, n =
    // 1 gives SHEETS and n = 2 gives an empty ID.
    static QStringList courseKeys()
    {
        QStringList keys;
        Registry registry;
        for (int n = 1; !registry.GetCourseID(n).isEmpty(); ++n)
            keys.append(registry.GetCourseID(n));
        return keys;
    }
};

TEST_F(CourseSelectionTest, ARegisteredCourseIsChosenWithItsKeyDirectoryAndName)
{
    // The fixture registers exactly one course, so the first line is SHEETS.
    ASSERT_EQ(OpenCourseLines().size(), 1);
    EXPECT_EQ(OpenCourseLines().first().name, QStringLiteral("Spreadsheets"));
    QString key, chosenDir, name;
    EXPECT_EQ(choose(key, chosenDir, name), CourseChoice::Chosen);
    EXPECT_EQ(key, QStringLiteral("SHEETS"));
    EXPECT_EQ(chosenDir, courseDir);
    EXPECT_EQ(name, QStringLiteral("Spreadsheets"));
}

TEST_F(CourseSelectionTest, AStaleRegistrationIsRemovedOnlyWhenTheUserSaysSo)
{
    moveCourseAway();
    const QString notFound = QStringLiteral("Path for course Spreadsheets not found: . Do you want to locate it?");
    const QString remove = QStringLiteral("Do you want course Spreadsheets removed from the registry?");
    // No runs before Yes on the same fixture: the No pass must leave the registration in place, or
    // the Yes pass would have nothing left to remove.
    for (const int answer : {MsgBox::No, MsgBox::Yes}) {
        SCOPED_TRACE(answer);
        // The stored path is checked first and offers its own locate dialog.
        screen.expect(kLocateDialog, QStringLiteral("Please provide the location of SHEETS course database."), cancelled())
            .expectMessage(notFound, MsgBox::No)
            .expectMessage(remove, answer);
        QString key, chosenDir, name;
        const CourseChoice choice = choose(key, chosenDir, name);
        screen.verify();
        // The last prompt shown is the removal question, which must offer Yes and No with the
        // second button as the default.
        EXPECT_EQ(screen.shown().last().buttons, MsgBox::YesNo | MsgBox::DefaultButton2);
        if (answer == MsgBox::No) {
            EXPECT_EQ(choice, CourseChoice::Chosen) << "chosen anyway: start-up reports the missing course";
            EXPECT_EQ(key, QStringLiteral("SHEETS"));
            EXPECT_EQ(courseKeys(), QStringList{QStringLiteral("SHEETS")});
        } else {
            EXPECT_EQ(choice, CourseChoice::Removed);
            EXPECT_TRUE(courseKeys().isEmpty());
        }
    }
}

TEST_F(CourseSelectionTest, LocatingAMovedCourseRegistersItsNewPlace)
{
    moveCourseAway();
    const QString moved = dir.file(QStringLiteral("moved"));
    // Three dialogs in turn: the stored path's own locate dialog is cancelled, the not-found
    // question is answered Yes, and the general locate dialog then points at the moved directory.
    screen.expect(kLocateDialog, QStringLiteral("Please provide the location of SHEETS course database."), cancelled())
        .expectMessage(QStringLiteral("Path for course Spreadsheets not found: . Do you want to locate it?"), MsgBox::Yes)
        .expect(kLocateDialog, QStringLiteral("Please provide the location of a course database."), located(moved));
    QString key, chosenDir, name;
    EXPECT_EQ(choose(key, chosenDir, name), CourseChoice::Chosen);
    EXPECT_EQ(chosenDir, moved);
    // A fresh Registry proves the new path was written to the settings store, not only handed back
    // through chosenDir.
    Registry registry;
    ASSERT_TRUE(registry.SetCourseID(QStringLiteral("SHEETS")));
    EXPECT_EQ(registry.CoursePath(), moved);
}

// Two unusable directories are offered before the user cancels: an empty one and a course built
// with an empty ID. Each is rejected with its own message, and the locate dialog comes back after
// each.
TEST_F(CourseSelectionTest, LocateAsksAgainForADirectoryThatHoldsNoUsableCourse)
{
    const QString noCourse = dir.file(QStringLiteral("nothing"));
    QDir().mkpath(noCourse);
    const QString noId = dir.file(QStringLiteral("noid"));
    CourseBuilder(noId, QString(), QStringLiteral("Nameless")).build();
    // Both error messages put a CRLF between the text and the path.
    const QString lb = QStringLiteral("\r\n");
    screen.expect(kLocateDialog, QStringLiteral("Please provide the location of a course database."), located(noCourse))
        .expectMessage(QStringLiteral("A Corvantis Workshop course was not found in the specified directory: ") + lb + noCourse)
        .expect(kLocateDialog, QStringLiteral("Please provide the location of a course database."), located(noId))
        .expectMessage(QStringLiteral("Error opening course database: ") + lb + noId + QStringLiteral("/Course.mdb"))
        .expect(kLocateDialog, QStringLiteral("Please provide the location of a course database."), cancelled());
    QString key, chosenDir, name;
    EXPECT_FALSE(OpenCourseLocate(Globals().programDir, key, chosenDir, name));
    // The failed attempts register nothing new.
    EXPECT_EQ(courseKeys(), QStringList{QStringLiteral("SHEETS")});
}

TEST_F(CourseSelectionTest, ACourseWithoutItsLabFilesDirectoryAsksForItBeforeRegistering)
{
    const QString words = dir.file(QStringLiteral("words"));
    CourseBuilder(words, QStringLiteral("WORDS"), QStringLiteral("Word Processing")).build();
    // Deleting LabFiles from the new course makes registration ask for a labs directory.
    QDir(UtilsJoinPath(words, QStringLiteral("LabFiles"))).removeRecursively();
    // The labs directory is created by writing an empty About.hlp into it and taking that file's
    // parent path.
    const QString labs = QFileInfo(dir.write(QStringLiteral("labs/About.hlp"), "")).path();
    screen.expect(kLocateDialog, QStringLiteral("Please provide the location of a course database."), located(words))
        .expect(kLocateDialog, QStringLiteral("Please provide the location of Labfiles directory."), located(labs));
    QString key, chosenDir, name;
    ASSERT_TRUE(OpenCourseLocate(Globals().programDir, key, chosenDir, name));
    EXPECT_EQ(key, QStringLiteral("WORDS"));
    EXPECT_EQ(name, QStringLiteral("Word Processing"));
    Registry registry;
    ASSERT_TRUE(registry.SetCourseID(QStringLiteral("WORDS")));
    EXPECT_EQ(registry.LabsPath(), labs);
    // WORDS now joins SHEETS, which gives two course lines.
    EXPECT_EQ(OpenCourseLines().size(), 2);
}

} // namespace
