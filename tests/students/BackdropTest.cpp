#include "StartupFixture.h"

#include "FakeDesktop.h"
#include "FakeLauncher.h"
#include "students/Backdrop.h"

namespace {

const QString kProgram = QString::fromLatin1(kBackdropProgram);

// Stands in for the backdrop program: starting a program file that exists shows a window
// of the backdrop's class from that process at once, and a close request ends it.
struct FakeBackdropDesktop {
    FakeBackdropDesktop()
    {
        launcher.likeTheSystem = true;
        launcher.started = [this](const FakeLauncher::Start&, qint64 pid) {
            desktop.addProgram(kProgram, QString::fromLatin1(kBackdropClass), QStringLiteral("Backdrop"), pid);
        };
        desktop.onCloseRequest = [this](WindowHandle window) { desktop.remove(window); };
    }
    int running() { return UtilsFindWindows(QString::fromLatin1(kBackdropClass), QString()).size(); }

    FakeLauncher launcher;
    FakeDesktop desktop;
};

class BackdropTest : public StartupFixture {
protected:
    // An executable file named like the backdrop program in `directory`.
    void placeProgram(const QString& directory)
    {
        QFile file(dir.write(directory + QLatin1Char('/') + kProgram, "#!/bin/sh\n"));
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    // "ab", the last student of a single-user course, whose journal asks for the backdrop
    // or not.
    void lastStudentWithBackdrop(bool useBackdrop)
    {
        if (abDir.isEmpty()) {
            abDir = rosterStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
            setCourseValue(QStringLiteral("LastStudentID"), QStringLiteral("ab"));
        }
        EngineError error;
        auto db = Database::open(UtilsJoinPath(abDir, QStringLiteral("Journal.mdb")), false, error);
        ASSERT_TRUE(db);
        db->execute(QStringLiteral("UPDATE Student SET UseBackdrop = ?1"), error, {useBackdrop ? -1 : 0});
    }
    // Closes down and lets the student go, so that the workshop can start again.
    static void endRun()
    {
        StartupClose();
        WorkshopFreeCourse();
        Workshop().CurrentStudent.reset();
        Workshop().StudentLoggedIn = false;
        Globals().loggedInStudentId.clear();
    }
    static bool rememberedBackdrop()
    {
        Registry registry;
        registry.LetCourseID(QStringLiteral("SHEETS"));
        return registry.Backdrop();
    }

    QString abDir;
};

// The course's setting starts the backdrop before anyone logs in; the student's own
// preference then has the last word; closing records whether it ran and ends it.
TEST_F(BackdropTest, TheCourseSettingStartsItTheStudentsPreferenceDecidesAndClosingEndsIt)
{
    struct Case {
        const char* courseSetting;
        bool studentWants;
        int starts;
    };
    const Case cases[] = {
        {"True", true, 1},  // started once: the login finds it running
        {"True", false, 1}, // started, then stopped at the login
        {"False", true, 1}, // started at the login
        {"False", false, 0},
    };
    placeProgram(QStringLiteral("program"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.courseSetting) + (c.studentWants ? " / wants it" : " / does not"));
        setCourseValue(QStringLiteral("Backdrop"), QString::fromLatin1(c.courseSetting));
        lastStudentWithBackdrop(c.studentWants);
        FakeBackdropDesktop fake;

        ASSERT_TRUE(StartupRun(QStringLiteral("SHEETS")));

        ASSERT_EQ(fake.launcher.starts.size(), c.starts);
        if (c.starts > 0) {
            EXPECT_EQ(fake.launcher.starts.first().program, UtilsJoinPath(Globals().programDir, kProgram));
        }
        EXPECT_EQ(fake.running(), c.studentWants ? 1 : 0);
        EXPECT_EQ(Workshop().BackdropWindow != 0, c.studentWants);

        endRun();

        EXPECT_EQ(fake.running(), 0);
        EXPECT_EQ(Workshop().BackdropWindow, 0u);
        EXPECT_EQ(rememberedBackdrop(), c.studentWants);
    }
}

// The student is asked once where the program is: a refusal holds for the rest of the
// run (the login does not ask again), and a place pointed to is remembered for the next.
TEST_F(BackdropTest, AMissingProgramIsAskedForOnceAndAPlacePointedToIsRemembered)
{
    setCourseValue(QStringLiteral("Backdrop"), QStringLiteral("True"));
    FakeBackdropDesktop fake;
    lastStudentWithBackdrop(true);
    const QString programDir = Globals().programDir;
    screen.expect(kLocateDialog, QStringLiteral("Please provide the location of CVBkgnd."), cancelled());

    ASSERT_TRUE(StartupRun(QStringLiteral("SHEETS")));
    screen.verify();
    EXPECT_TRUE(fake.launcher.starts.isEmpty());
    EXPECT_EQ(Workshop().BackdropWindow, 0u);
    Workshop().CurrentStudent->SetUseBackdrop(true);
    EXPECT_TRUE(fake.launcher.starts.isEmpty()) << "asked again after the refusal";

    // The next run asks again; this time the student points to it.
    endRun();
    placeProgram(QStringLiteral("elsewhere"));
    const QString elsewhere = dir.file(QStringLiteral("elsewhere"));
    screen.expect(kLocateDialog, QStringLiteral("Please provide the location of CVBkgnd."),
                  ok({{QStringLiteral("location"), elsewhere}}));
    ASSERT_TRUE(StartupInit(QStringLiteral("SHEETS"), courseDir));
    screen.verify();
    ASSERT_EQ(fake.launcher.starts.size(), 1);
    EXPECT_EQ(fake.launcher.starts.first().program, UtilsJoinPath(elsewhere, kProgram));
    EXPECT_EQ(fake.running(), 1);
    EXPECT_EQ(Registry().Path(kProgram), elsewhere);
    EXPECT_EQ(Globals().programDir, programDir);

    // Stopped and started again, it is found where it was without a question.
    Workshop().CurrentStudent->SetUseBackdrop(false);
    EXPECT_EQ(fake.running(), 0);
    Workshop().CurrentStudent->SetUseBackdrop(true);
    EXPECT_EQ(fake.launcher.starts.size(), 2);
    EXPECT_EQ(fake.running(), 1);
}

} // namespace
