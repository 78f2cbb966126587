/*
 * Tests how Registry reads, writes, verifies and enumerates course, student and program settings
 * kept in a store file, and how StartupReadCourseInfo reads a course's ID and name from its
 * database. Every RegistryTest points the CORVANTIS_REGISTRY variable at a fresh file under its
 * own TempDir and saves and restores Globals, so a Registry built in a test sees only what that
 * test put there. Prompts go to a ScriptedScreen, which answers each expected message or dialog in
 * order and records a non-fatal failure for any prompt it was not told to expect. The helpers
 * putValue, storedValue and keyExists reach the store through SettingsStore directly, to set up
 * and check values without going through Registry. Store faults are made with an SQLite trigger on
 * the store's value table and with file permissions checked in a forked child; CourseInfoTest
 * points TMPDIR at a private directory to prove no copy of a course database is left behind.
 */
#include "core/CourseInfo.h"
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Registry.h"
#include "core/SettingsStore.h"

#include "support/ScriptedScreen.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every Registry key tested lives under this root, and child keys are joined to it with
// backslashes, as the store's key paths are written.
const QString kRoot = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\ZKM\\Corvantis");
const QString kDebugTitle = QStringLiteral("Debug Message");
// Message texts break lines with CR LF, so the expected texts must carry the same two characters
// to compare equal.
const QString kCrLf = QStringLiteral("\r\n");

QString underRoot(const QString& below)
{
    // An empty part gives the root itself; underRoot("C1") gives the root, a backslash, then "C1".
    return below.isEmpty() ? kRoot : kRoot + QLatin1Char('\\') + below;
}

// Raw access to the store file, to set up and inspect what the Registry sees.
void putValue(const QString& keyPath, const QString& name, const QString& text)
{
    // A fresh SettingsStore for each call, so nothing stays open between the helper and the
    // Registry under test; the "created" flag is not checked because an existing key is also fine
    // here.
    SettingsStore store;
    SettingsStore::Key key = SettingsStore::kTop;
    bool created = false;
    // ASSERT_EQ in a void helper returns only from the helper; the calling test carries on but is
    // marked failed.
    ASSERT_EQ(store.createKey(keyPath, key, created), SettingsStore::Success);
    QByteArray data = text.toUtf8();
    // Values are stored with a trailing NUL byte, which storedValue strips again; the 1023- and
    // 1024-character lengths in the size-limit test are counted without it.
    data.append('\0');
    ASSERT_EQ(store.setValue(key, name, data), SettingsStore::Success);
}

// The stored text, or "<missing>" when the key or value is not there.
QString storedValue(const QString& keyPath, const QString& name)
{
    SettingsStore store;
    SettingsStore::Key key = SettingsStore::kTop;
    QByteArray data;
    if (store.openKey(keyPath, key) != SettingsStore::Success
        || store.queryValue(key, name, data, 1 << 20) != SettingsStore::Success)
        return QStringLiteral("<missing>");
    // Drops the last byte, the terminator putValue writes.
    return QString::fromUtf8(data.left(data.size() - 1));
}

bool keyExists(const QString& keyPath)
{
    SettingsStore store;
    SettingsStore::Key key = SettingsStore::kTop;
    // Only the key is opened; a key with no values still counts as present.
    return store.openKey(keyPath, key) == SettingsStore::Success;
}

// A directory holding a Course.mdb whose Course row carries `courseId` and `name`.
QString makeCourseDir(const TempDir& tmp, const QString& dirName, const QString& courseId,
                      const QString& name = QStringLiteral("Spreadsheets"), const QString& fileName = QStringLiteral("Course.mdb"))
{
    // Returns the same path a SettingsStore-free caller would build with TempDir::file, so a test
    // can make a course in the directory SetUp already named in Globals.
    const QString dir = tmp.file(dirName);
    QDir().mkpath(dir);
    // If the database cannot be made, no row is written and the directory is still returned,
    // leaving a course directory without a usable database.
    auto db = createSchemaDatabase(dir + QLatin1Char('/') + fileName);
    if (db)
        mustExecute(*db, QStringLiteral("INSERT INTO Course (ID, Name, CourseID) VALUES (1, ?1, ?2)"), {name, courseId});
    return dir;
}

// Each test has a store file of its own and program-wide values of its own.
class RegistryTest : public ::testing::Test {
protected:
    // Runs before each test; each store and program-wide value it sets is put back in TearDown.
    void SetUp() override
    {
        // Globals() is assigned through, so it returns the shared program-wide object; the copy
        // kept here is what TearDown writes back.
        m_savedGlobals = Globals();
        m_savedRegistry = qgetenv("CORVANTIS_REGISTRY");
        // The file is only named, not made, so a test starts with no keys at all until something
        // writes to the store.
        qputenv("CORVANTIS_REGISTRY", m_tmp.file(QStringLiteral("registry.db")).toUtf8());
        Globals().debugMode = false;
        // The program and course directories are named but not created, so every default path's
        // marker file is missing unless a test writes it.
        Globals().programDir = m_tmp.file(QStringLiteral("program"));
        Globals().courseDir = m_tmp.file(QStringLiteral("course"));
        Globals().loadedCourseId.clear();
        Globals().commandLineCourseKey.clear();
        Globals().loggedInStudentId.clear();
        // Reset on both sides so error counts from one test never leak into the next.
        UtilsResetErrorCount();
    }
    void TearDown() override
    {
        Globals() = m_savedGlobals;
        qputenv("CORVANTIS_REGISTRY", m_savedRegistry);
        UtilsResetErrorCount();
    }

    // Debug messages become message boxes the script can expect.
    void debugOn() { Globals().debugMode = true; }

    // Registers a course named "<id> course" with labs "/labs" and answers "/answers"; the default
    // course path need not exist, since only tests that read CoursePath make it real.
    void addCourse(const QString& id, const QString& coursePath = QStringLiteral("/courses/x"))
    {
        Registry r;
        // A failed registration stops the calling test through ASSERT_TRUE returning from this
        // helper and marking the test failed.
        ASSERT_TRUE(r.AddCourse(id, id + QStringLiteral(" course"), coursePath, QStringLiteral("/labs"),
                                QStringLiteral("/answers")));
    }

    // Per-test directory that holds registry.db and the program and course directories named in
    // SetUp.
    TempDir m_tmp;

private:
    ProgramGlobals m_savedGlobals;
    // The CORVANTIS_REGISTRY value before the test, put back by TearDown.
    QByteArray m_savedRegistry;
};

// The question asked when a default path's marker file is missing.
QString fileNotFound(const QString& file)
{
    return QStringLiteral("File not found: ") + file + QStringLiteral(".") + kCrLf
           + QStringLiteral("Do you want to use this path anyway?");
}

} // namespace

TEST_F(RegistryTest, WavePathWithNoKeysAsksAboutTheDefaultAndStoresItOnYes)
{
    // With no stored WavePath the default is the Waves folder under the program directory, and
    // stop.wav is the file whose presence proves it.
    const QString defaultPath = Globals().programDir + QStringLiteral("/Waves");
    // Confirms SetUp left the store empty, so the default path is what is checked.
    ASSERT_FALSE(keyExists(underRoot(QString())));
    {
        ScriptedScreen screen;
        // Answering Yes accepts the default even though its marker is missing.
        screen.expectMessage(fileNotFound(defaultPath + QStringLiteral("/stop.wav")), MsgBox::Yes);
        Registry r;
        EXPECT_EQ(r.WavePath(), defaultPath);
        ASSERT_EQ(screen.shown().size(), 1);
        // The question offers Yes and No, with No as the default button.
        EXPECT_EQ(screen.shown().first().buttons, MsgBox::YesNo | MsgBox::DefaultButton2);
    }
    // Accepting the default stores it under the "Tutor 1.0" key, which is what turns it into a
    // stored path for the next block.
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("Tutor 1.0")), QStringLiteral("WavePath")), defaultPath);

    // Now stored, the path is no longer a default: its missing marker goes straight to
    // Locate, and the place found there is stored.
    const QString waves = m_tmp.write(QStringLiteral("sounds/STOP.WAV"), "RIFF").section(QLatin1Char('/'), 0, -2);
    {
        ScriptedScreen screen;
        // The locate dialog is prefilled with the stored path that failed and asks for the wave
        // files by this description.
        screen.expect(kLocateDialog, DialogsLocatePrompt(defaultPath, QStringLiteral("the Corvantis Workshop wave files")),
                      Reply{1, {{QStringLiteral("location"), waves}}});
        Registry r;
        EXPECT_EQ(r.WavePath(), waves);
        const QVariantMap inputs = screen.shown().first().inputs;
        EXPECT_EQ(inputs.value(QStringLiteral("location")).toString(), defaultPath);
        EXPECT_EQ(inputs.value(QStringLiteral("file")).toString(), QStringLiteral("stop.wav"));
        // The dialog is also given the marker file name and a help context, so it can check the
        // place chosen.
        EXPECT_EQ(inputs.value(QStringLiteral("helpContext")).toInt(), 1098);
    }
    // A ScriptedScreen with nothing expected: any prompt from this last read would fail the test,
    // so the found place must be taken silently.
    ScriptedScreen quiet;
    EXPECT_EQ(Registry().WavePath(), waves);
}

// A locate dialog nobody answers is closed, not confirmed with an empty place: the
// asking ends there instead of going round between "use it anyway?" and locate.
void askForWavesWithTheLocateUnscripted(const QString& defaultPath)
{
    ScriptedScreen screen;
    // No refuses the default, which leads to the locate dialog that is deliberately not scripted.
    screen.expectMessage(fileNotFound(defaultPath + QStringLiteral("/stop.wav")), MsgBox::No);
    EXPECT_EQ(Registry().WavePath(), QString());
    // Two prompts were shown: the question and the unanswered locate; no further question follows.
    EXPECT_EQ(screen.shown().size(), 2);
}

TEST_F(RegistryTest, AnUnansweredLocateEndsTheAskingForTheWaves)
{
    // The unscripted locate makes ScriptedScreen record a non-fatal failure mentioning "Unexpected
    // DBLocate"; EXPECT_NONFATAL_FAILURE requires exactly that and keeps it from failing this
    // test.
    EXPECT_NONFATAL_FAILURE(askForWavesWithTheLocateUnscripted(Globals().programDir + QStringLiteral("/Waves")), "Unexpected DBLocate");
    // Giving up stores nothing, so the next Registry will ask again.
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("Tutor 1.0")), QStringLiteral("WavePath")), QStringLiteral("<missing>"));
}

TEST_F(RegistryTest, RefusingTheDefaultAndCancellingLocateStoresNothing)
{
    // The tutorial default is the Tutorial folder under the program directory, and its marker is a
    // file also named Tutorial inside it.
    const QString defaultPath = Globals().programDir + QStringLiteral("/Tutorial");
    ScriptedScreen screen;
    screen.expectMessage(fileNotFound(defaultPath + QStringLiteral("/Tutorial")), MsgBox::No);
    // Cancelling the locate dialog is what makes TutorPath give up with an empty path.
    screen.expect(kLocateDialog, DialogsLocatePrompt(defaultPath, QStringLiteral("the Corvantis Workshop tutorial")),
                  Reply{MsgBox::Cancel, {}});
    Registry r;
    EXPECT_EQ(r.TutorPath(), QString());
    // After verify the script has nothing left to expect, so a question from TutorPathEntry would
    // fail the test.
    screen.verify();
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("Tutor 1.0")), QStringLiteral("TutorialPath")),
              QStringLiteral("<missing>"));

    // The unverified entry is the default, stored without a question.
    EXPECT_EQ(r.TutorPathEntry(), defaultPath);
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("Tutor 1.0")), QStringLiteral("TutorialPath")), defaultPath);
}

TEST_F(RegistryTest, VerifiedPathsWhoseMarkerIsThereAreTakenSilently)
{
    // Puts a course database with ID C1 into the same course directory SetUp named.
    Globals().courseDir = makeCourseDir(m_tmp, QStringLiteral("course"), QStringLiteral("C1"));
    // Markers for the lab and answer folders; the lab marker's extension is upper case.
    m_tmp.write(QStringLiteral("course/LabFiles/about.HLP"), "<html/>");
    m_tmp.write(QStringLiteral("course/Answers/Answers.txt"), "1");
    // Only CoursePath is stored, so LabsPath and AnswersPath fall back to their defaults under it.
    putValue(underRoot(QStringLiteral("C1")), QStringLiteral("CoursePath"), Globals().courseDir);
    ScriptedScreen screen;
    Registry r;
    r.LetCourseID(QStringLiteral("C1"));
    EXPECT_EQ(r.CoursePath(), Globals().courseDir);
    EXPECT_EQ(r.LabsPath(), Globals().courseDir + QStringLiteral("/LabFiles"));
    EXPECT_EQ(r.AnswersPath(), Globals().courseDir + QStringLiteral("/Answers"));
    // No question and no locate: verified paths with their marker present are taken as they are.
    screen.verify();
    // Defaults found in place are stored.
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("C1")), QStringLiteral("LabPath")),
              Globals().courseDir + QStringLiteral("/LabFiles"));
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("C1")), QStringLiteral("AnswerPath")),
              Globals().courseDir + QStringLiteral("/Answers"));
}

TEST_F(RegistryTest, CoursePathLocateLoopChecksTheCourseDatabaseFound)
{
    // The registered course path does not exist, so reading it goes straight to the locate dialog,
    // as for any stored path.
    addCourse(QStringLiteral("C1"), m_tmp.file(QStringLiteral("moved")));
    const QString bad = m_tmp.file(QStringLiteral("bad"));
    // A Course.mdb that is not a database: opening it fails, which gives the first message, and
    // the check that follows gives the second.
    m_tmp.write(QStringLiteral("bad/Course.mdb"), "this is no database");
    const QString other = makeCourseDir(m_tmp, QStringLiteral("other"), QStringLiteral("C2"));
    // The good database carries "c1" in lower case, so the ID check ignores case.
    const QString good = makeCourseDir(m_tmp, QStringLiteral("good"), QStringLiteral("c1"));
    const QString description = QStringLiteral("C1 course database");

    ScriptedScreen screen;
    // Each locate is prefilled with the last place that failed: first the stored path, then the
    // bad folder, then the other course's folder.
    screen.expect(kLocateDialog, DialogsLocatePrompt(m_tmp.file(QStringLiteral("moved")), description),
                  Reply{1, {{QStringLiteral("location"), bad}}});
    screen.expectMessage(QStringLiteral("Error opening course database: ") + kCrLf + bad + QStringLiteral("/Course.mdb"));
    screen.expectMessage(QStringLiteral("Not a recognizable course database: ") + bad);
    screen.expect(kLocateDialog, DialogsLocatePrompt(bad, description), Reply{1, {{QStringLiteral("location"), other}}});
    // A database for another course asks whether to try again; Yes opens the locate dialog once
    // more.
    screen.expectMessage(QStringLiteral("This is a course database for C2, not C1: ") + other + QStringLiteral(".") + kCrLf
                             + QStringLiteral("Do you want to try again."),
                         MsgBox::Yes);
    screen.expect(kLocateDialog, DialogsLocatePrompt(other, description), Reply{1, {{QStringLiteral("location"), good}}});
    Registry r;
    r.LetCourseID(QStringLiteral("C1"));
    EXPECT_EQ(r.CoursePath(), good);
    screen.verify();
    // Only the place that passed every check is stored, replacing the moved path.
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("C1")), QStringLiteral("CoursePath")), good);
}

TEST_F(RegistryTest, CoursePathGivesUpWhenTheOtherCourseIsNotToBeReplaced)
{
    const QString moved = m_tmp.file(QStringLiteral("moved"));
    addCourse(QStringLiteral("C1"), moved);
    const QString other = makeCourseDir(m_tmp, QStringLiteral("other"), QStringLiteral("C2"));
    ScriptedScreen screen;
    screen.expect(kLocateDialog, DialogsLocatePrompt(moved, QStringLiteral("C1 course database")),
                  Reply{1, {{QStringLiteral("location"), other}}});
    screen.expectMessage(QStringLiteral("This is a course database for C2, not C1: ") + other + QStringLiteral(".") + kCrLf
                             + QStringLiteral("Do you want to try again."),
                         MsgBox::No);
    Registry r;
    r.LetCourseID(QStringLiteral("C1"));
    EXPECT_EQ(r.CoursePath(), QString());
    // Giving up leaves the old stored path in place.
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("C1")), QStringLiteral("CoursePath")), moved);
}

TEST_F(RegistryTest, MissingValuesGiveTheirDefaults)
{
    addCourse(QStringLiteral("C1"));
    // Nothing is expected on this screen, so none of these reads of missing values may prompt.
    ScriptedScreen screen;
    Registry r;
    r.LetCourseID(QStringLiteral("C1"));
    r.LetStudentID(QStringLiteral("nobody"));
    EXPECT_TRUE(r.Backdrop());
    EXPECT_FALSE(r.MultiUser());
    EXPECT_FALSE(r.DebugMode());
    EXPECT_FALSE(r.DemoMode());
    EXPECT_EQ(r.LastStudentID(), QString());
    EXPECT_EQ(r.StudentName(), QString());
    EXPECT_EQ(r.StudentPath(), QString());
    // A missing entry in the Path list reads as the text "<no entry>", not as an empty string.
    EXPECT_EQ(r.Path(QStringLiteral("Spreadsheet 7")), QStringLiteral("<no entry>"));
    // The default key when none is stored.
    EXPECT_EQ(r.ScramblerKey(), QByteArrayLiteral("Wrenfold"));
    // The default student folder is Corvantis in the home directory, and reading it does not store
    // it.
    EXPECT_EQ(r.DefStudentPath(), QDir::homePath() + QStringLiteral("/Corvantis"));
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("C1")), QStringLiteral("DefaultStudentPath")),
              QStringLiteral("<missing>"));
    // Reading student values does not make the student's key.
    EXPECT_FALSE(keyExists(underRoot(QStringLiteral("Students\\C1\\nobody"))));
}

TEST_F(RegistryTest, SwitchesAreTrueOnlyForTrueInAnyCase)
{
    const struct {
        const char* stored;
        bool on;
    } cases[] = {{"True", true}, {"TRUE", true}, {"true", true}, {"False", false},
                 {"1", false}, {"yes", false}, {"", false}, {"True ", false}};
    for (const auto& c : cases) {
        // The same text goes to the "Tutor 1.0" switches and to the course's Backdrop, so both
        // kinds of key follow one rule.
        putValue(underRoot(QStringLiteral("Tutor 1.0")), QStringLiteral("DebugMode"), QString::fromLatin1(c.stored));
        putValue(underRoot(QStringLiteral("Tutor 1.0")), QStringLiteral("DemoMode"), QString::fromLatin1(c.stored));
        putValue(underRoot(QStringLiteral("C1")), QStringLiteral("Backdrop"), QString::fromLatin1(c.stored));
        // A new Registry for each case reads the values just overwritten.
        Registry r;
        r.LetCourseID(QStringLiteral("C1"));
        EXPECT_EQ(r.DebugMode(), c.on) << c.stored;
        EXPECT_EQ(r.DemoMode(), c.on) << c.stored;
        EXPECT_EQ(r.Backdrop(), c.on) << c.stored;
    }
}

TEST_F(RegistryTest, WritersStoreWhatLaterRegistriesRead)
{
    addCourse(QStringLiteral("C1"));
    {
        Registry r;
        r.LetCourseID(QStringLiteral("C1"));
        // Switches are written as the text "True" or "False", as the direct reads below check.
        r.SetMultiUser(true);
        r.SetBackdrop(false);
        r.SetLastStudentID(QStringLiteral("jd"));
        r.SetCourseName(QStringLiteral("Spreadsheets for Everyone"));
        r.SetDefStudentPath(QStringLiteral("/home/shared/students"));
        r.SetPath(QStringLiteral("Spreadsheet 7"), QStringLiteral("/opt/sheet"));
        r.SetWavePath(QStringLiteral("/opt/waves"));
        // Student values are written under the Students key of the course, in a key named by the
        // student ID.
        r.LetStudentID(QStringLiteral("jd"));
        r.SetStudentName(QStringLiteral("Jane Doe"));
        r.SetStudentPath(QStringLiteral("/home/jd"));
    }
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("C1")), QStringLiteral("MultiUser")), QStringLiteral("True"));
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("C1")), QStringLiteral("Backdrop")), QStringLiteral("False"));
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("Students\\C1\\jd")), QStringLiteral("Path")), QStringLiteral("/home/jd"));
    // The later Registry takes its course and student from these program-wide values when it is
    // made.
    Globals().loadedCourseId = QStringLiteral("C1");
    // "JD" finds the key written for "jd", so student IDs are matched without regard to case.
    Globals().loggedInStudentId = QStringLiteral("JD");
    Registry r;
    EXPECT_TRUE(r.MultiUser());
    EXPECT_FALSE(r.Backdrop());
    EXPECT_EQ(r.LastStudentID(), QStringLiteral("jd"));
    EXPECT_EQ(r.CourseName(), QStringLiteral("Spreadsheets for Everyone"));
    EXPECT_EQ(r.DefStudentPath(), QStringLiteral("/home/shared/students"));
    // Names in the Path list are matched without regard to case as well.
    EXPECT_EQ(r.Path(QStringLiteral("SPREADSHEET 7")), QStringLiteral("/opt/sheet"));
    EXPECT_EQ(r.StudentName(), QStringLiteral("Jane Doe"));
    EXPECT_EQ(r.StudentPath(), QStringLiteral("/home/jd"));
    ScriptedScreen screen;
    // A wave path set by SetWavePath counts as stored, so its missing marker goes straight to the
    // locate dialog; Cancel gives an empty path.
    screen.expect(kLocateDialog, DialogsLocatePrompt(QStringLiteral("/opt/waves"), QStringLiteral("the Corvantis Workshop wave files")),
                  Reply{MsgBox::Cancel, {}});
    EXPECT_EQ(r.WavePath(), QString());
}

TEST_F(RegistryTest, StartsWithTheLoadedCourseElseTheCommandLinesAndTheLoggedInStudent)
{
    Globals().commandLineCourseKey = QStringLiteral("FROMCMD");
    Globals().loggedInStudentId = QStringLiteral("s1");
    // Each temporary Registry reads the globals when made; with no loaded course the command
    // line's course key is used.
    EXPECT_EQ(Registry().CourseID(), QStringLiteral("FROMCMD"));
    EXPECT_EQ(Registry().StudentID(), QStringLiteral("s1"));
    Globals().loadedCourseId = QStringLiteral("LOADED");
    // A loaded course wins over the command line's key.
    EXPECT_EQ(Registry().CourseID(), QStringLiteral("LOADED"));
}

TEST_F(RegistryTest, ChangingTheIdReadsTheOtherKey)
{
    addCourse(QStringLiteral("A"));
    addCourse(QStringLiteral("B"));
    Registry r;
    // LetCourseID sets the ID without checking that the course is registered.
    r.LetCourseID(QStringLiteral("A"));
    EXPECT_EQ(r.CourseName(), QStringLiteral("A course"));
    r.LetCourseID(QStringLiteral("B"));
    EXPECT_EQ(r.CourseName(), QStringLiteral("B course"));
    // SetCourseID checks that the course is registered, matching its ID without regard to case,
    // and returns true when it is.
    EXPECT_TRUE(r.SetCourseID(QStringLiteral("a")));
    EXPECT_EQ(r.CourseName(), QStringLiteral("A course"));
    EXPECT_FALSE(r.SetCourseID(QStringLiteral("Z")));
    // A failed SetCourseID clears the ID rather than keeping the previous one.
    EXPECT_EQ(r.CourseID(), QString());
}

TEST_F(RegistryTest, CoursesAndStudentsEnumerateInOrderOfRegistration)
{
    for (const char* id : {"X", "A", "Course 3"})
        addCourse(QString::fromLatin1(id));
    Registry r;
    // GetCourseID counts from 1, in the order courses were added, not alphabetically.
    EXPECT_EQ(r.GetCourseID(1), QStringLiteral("X"));
    EXPECT_EQ(r.GetCourseID(2), QStringLiteral("A"));
    EXPECT_EQ(r.GetCourseID(3), QStringLiteral("Course 3"));
    EXPECT_EQ(r.GetCourseID(4), QString());
    // Index 0 and any index past the last course both give an empty ID.
    EXPECT_EQ(r.GetCourseID(0), QString());

    r.LetCourseID(QStringLiteral("A"));
    // A course with no students yet has no roster to enumerate.
    EXPECT_EQ(r.GetStudentID(1), QString()) << "no roster yet";
    ASSERT_TRUE(r.AddStudent(QStringLiteral("z"), QStringLiteral("Zoe"), QStringLiteral("/s/z")));
    ASSERT_TRUE(r.AddStudent(QStringLiteral("b"), QStringLiteral("Bo"), QStringLiteral("/s/b")));
    EXPECT_EQ(r.GetStudentID(1), QStringLiteral("z"));
    EXPECT_EQ(r.GetStudentID(2), QStringLiteral("b"));
    EXPECT_EQ(r.GetStudentID(3), QString());
    r.LetCourseID(QStringLiteral("X"));
    // Students are enumerated under the current course only.
    EXPECT_EQ(r.GetStudentID(1), QString()) << "rosters are per course";
}

TEST_F(RegistryTest, NamesTooLongForTheBufferAreReportedNotReturned)
{
    // With debug mode on, store errors become message boxes titled "Debug Message", which the
    // script can expect.
    debugOn();
    addCourse(QStringLiteral("C1"));
    Registry r;
    r.LetCourseID(QStringLiteral("C1"));
    ASSERT_TRUE(r.AddStudent(QString(127, QLatin1Char('a')), QStringLiteral("Longest"), QStringLiteral("/s")));
    // Both names can be added; only enumerating the longer one fails.
    ASSERT_TRUE(r.AddStudent(QString(128, QLatin1Char('b')), QStringLiteral("Too long"), QStringLiteral("/s")));
    // 127 characters is the longest student ID that enumerates.
    EXPECT_EQ(r.GetStudentID(1), QString(127, QLatin1Char('a')));
    ScriptedScreen screen;
    // The 128-character ID is reported with this code and not returned.
    screen.expectMessage(QStringLiteral("RegEnumKey() returned error code 234"), MsgBox::Ok, kDebugTitle);
    EXPECT_EQ(r.GetStudentID(2), QString());
}

TEST_F(RegistryTest, ValuesOf1024BytesOrMoreCannotBeRead)
{
    debugOn();
    addCourse(QStringLiteral("C1"));
    Registry r;
    r.LetCourseID(QStringLiteral("C1"));
    // 1023 characters is the longest value that reads back.
    r.SetCourseName(QString(1023, QLatin1Char('n')));
    EXPECT_EQ(r.CourseName(), QString(1023, QLatin1Char('n')));

    ScriptedScreen screen;
    // One report for the course name read and one for the Backdrop read.
    screen.expectMessage(QStringLiteral("RegQueryValue() returned error code 234"), MsgBox::Ok, kDebugTitle);
    screen.expectMessage(QStringLiteral("RegQueryValue() returned error code 234"), MsgBox::Ok, kDebugTitle);
    // Writing a 1024-character value succeeds; only reading it fails, and with an empty result.
    r.SetCourseName(QString(1024, QLatin1Char('n')));
    // "False" padded to 1024 characters, one past the longest readable value, so Backdrop falls
    // back to its default of on.
    putValue(underRoot(QStringLiteral("C1")), QStringLiteral("Backdrop"), QStringLiteral("False") + QString(1019, QLatin1Char(' ')));
    EXPECT_EQ(r.CourseName(), QString());
    EXPECT_TRUE(r.Backdrop()) << "the default, not the unreadable False";
    screen.verify();

    // A verified path that cannot be read is no path at all.
    screen.expectMessage(QStringLiteral("RegQueryValue() returned error code 234"), MsgBox::Ok, kDebugTitle);
    // "/" plus 1023 characters makes a 1024-character path; after its read fails WavePath reports
    // once and returns empty without a question or locate dialog.
    r.SetWavePath(QStringLiteral("/") + QString(1023, QLatin1Char('w')));
    EXPECT_EQ(r.WavePath(), QString());
}

TEST_F(RegistryTest, AddStudentOnATakenIdNamesItsHolderAndKeepsTheEntry)
{
    addCourse(QStringLiteral("C1"));
    Registry first;
    first.LetCourseID(QStringLiteral("C1"));
    ASSERT_TRUE(first.AddStudent(QStringLiteral("jd"), QStringLiteral("Jane Doe"), QStringLiteral("/s/jane")));
    // A successful AddStudent also makes the new student current.
    EXPECT_EQ(first.StudentID(), QStringLiteral("jd"));

    ScriptedScreen screen;
    // The message names the current holder of the ID and repeats the ID as it was typed.
    screen.expectMessage(QStringLiteral("Jane Doe is already using the student ID: JD"));
    Registry second;
    second.LetCourseID(QStringLiteral("C1"));
    EXPECT_FALSE(second.AddStudent(QStringLiteral("JD"), QStringLiteral("John Dee"), QStringLiteral("/s/john")));
    // A failed add leaves no student current.
    EXPECT_EQ(second.StudentID(), QString());
    EXPECT_TRUE(second.SetStudentID(QStringLiteral("jd")));
    // The existing entry is untouched by the refused add.
    EXPECT_EQ(second.StudentName(), QStringLiteral("Jane Doe"));
    EXPECT_EQ(second.StudentPath(), QStringLiteral("/s/jane"));
    EXPECT_FALSE(second.SetStudentID(QStringLiteral("nobody")));
    // A failed SetStudentID clears the student ID.
    EXPECT_EQ(second.StudentID(), QString());
}

TEST_F(RegistryTest, AddCourseOnATakenIdChangesNothing)
{
    addCourse(QStringLiteral("C1"), QStringLiteral("/courses/one"));
    Registry r;
    // "c1" matches the registered "C1", so the add is refused.
    EXPECT_FALSE(r.AddCourse(QStringLiteral("c1"), QStringLiteral("Other"), QStringLiteral("/else"), QStringLiteral("/l"),
                             QStringLiteral("/a")));
    EXPECT_EQ(r.CourseID(), QString());
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("C1")), QStringLiteral("Name")), QStringLiteral("C1 course"));
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("C1")), QStringLiteral("CoursePath")), QStringLiteral("/courses/one"));
    // MultiUser reads "False" because AddCourse writes it when a course is registered.
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("C1")), QStringLiteral("MultiUser")), QStringLiteral("False"));
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("C1")), QStringLiteral("AnswerPath")), QStringLiteral("/answers"));
}

// The store file refuses to take the value `valueName` of any key, as a disk that fails
// half-way through registering an entry would.
class FailingValueWrites {
public:
    // The trigger name embeds the value name, so two instances for different names can be active
    // at once, as the test below needs.
    explicit FailingValueWrites(const QString& valueName) : m_trigger("Failing" + valueName.toUtf8())
    {
        // Opens the same file the Registry uses, so the trigger acts on its writes.
        EXPECT_EQ(sqlite3_open(QFile::encodeName(SettingsStore::location()).constData(), &m_db), SQLITE_OK);
        // The trigger fires on the case-folded value name, so it catches the name in any letter
        // case and nothing else; "Path" does not match "CoursePath".
        const QByteArray trigger = "CREATE TRIGGER " + m_trigger + " BEFORE INSERT ON SettingsValues WHEN NEW.folded = '"
                                   + valueName.toCaseFolded().toUtf8() + "' BEGIN SELECT RAISE(ABORT, 'disk failed'); END";
        EXPECT_EQ(sqlite3_exec(m_db, trigger.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
    }
    ~FailingValueWrites()
    {
        // Dropping the trigger lets later writes of that name succeed; the store file itself is
        // kept.
        sqlite3_exec(m_db, ("DROP TRIGGER " + m_trigger).constData(), nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    // Copying is deleted because each copy would drop the trigger and close the handle again.
    FailingValueWrites(const FailingValueWrites&) = delete;
    FailingValueWrites& operator=(const FailingValueWrites&) = delete;

private:
    QByteArray m_trigger;
    sqlite3* m_db = nullptr;
};

TEST_F(RegistryTest, AnEntryWhoseValuesCannotAllBeWrittenIsNotAddedAtAll)
{
    addCourse(QStringLiteral("C1"));
    debugOn();
    ScriptedScreen screen;
    {
        // Only the student's Path value fails, after the key and possibly other values have been
        // made.
        FailingValueWrites failing(QStringLiteral("Path"));
        // The write failure is reported under the RegCreateKeyEx name with this code.
        screen.expectMessage(QStringLiteral("RegCreateKeyEx() returned error code 1016"), MsgBox::Ok, kDebugTitle);
        Registry r;
        r.LetCourseID(QStringLiteral("C1"));
        EXPECT_FALSE(r.AddStudent(QStringLiteral("jd"), QStringLiteral("Jane Doe"), QStringLiteral("/s/jane")));
        screen.verify();
        // The half-made key is removed again, so a failed add leaves no student behind.
        EXPECT_FALSE(keyExists(underRoot(QStringLiteral("Students\\C1\\jd")))) << "no entry without its path";
        EXPECT_EQ(r.GetStudentID(1), QString());

        // The Path trigger is still active; for a course it is AnswerPath whose write fails.
        FailingValueWrites failingCourse(QStringLiteral("AnswerPath"));
        screen.expectMessage(QStringLiteral("RegCreateKeyEx() returned error code 1016"), MsgBox::Ok, kDebugTitle);
        EXPECT_FALSE(r.AddCourse(QStringLiteral("C2"), QStringLiteral("Two"), QStringLiteral("/c2"), QStringLiteral("/l"),
                                 QStringLiteral("/a")));
        screen.verify();
        // The course key is removed again too.
        EXPECT_FALSE(keyExists(underRoot(QStringLiteral("C2"))));
    }

    // Once the disk works again the same ID is free: nothing half-made stands in its way.
    Registry r;
    r.LetCourseID(QStringLiteral("C1"));
    ASSERT_TRUE(r.AddStudent(QStringLiteral("jd"), QStringLiteral("Jane Doe"), QStringLiteral("/s/jane")));
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("Students\\C1\\jd")), QStringLiteral("Name")), QStringLiteral("Jane Doe"));
    EXPECT_EQ(storedValue(underRoot(QStringLiteral("Students\\C1\\jd")), QStringLiteral("Path")), QStringLiteral("/s/jane"));
}

TEST_F(RegistryTest, DeletingCoursesAndStudents)
{
    addCourse(QStringLiteral("A"));
    addCourse(QStringLiteral("B"));
    Registry r;
    r.LetCourseID(QStringLiteral("A"));
    ASSERT_TRUE(r.AddStudent(QStringLiteral("s1"), QStringLiteral("One"), QStringLiteral("/1")));
    ASSERT_TRUE(r.AddStudent(QStringLiteral("s2"), QStringLiteral("Two"), QStringLiteral("/2")));
    // Deleting matches the ID without regard to case.
    EXPECT_TRUE(r.DelStudent(QStringLiteral("S1")));
    // Enumeration closes up: the remaining student moves to index 1.
    EXPECT_EQ(r.GetStudentID(1), QStringLiteral("s2"));
    EXPECT_EQ(r.GetStudentID(2), QString());

    // Deletes the course key matched without regard to case and leaves the others.
    EXPECT_TRUE(r.DelCourse(QStringLiteral("a")));
    EXPECT_FALSE(keyExists(underRoot(QStringLiteral("A"))));
    EXPECT_TRUE(keyExists(underRoot(QStringLiteral("B"))));
    EXPECT_FALSE(r.SetCourseID(QStringLiteral("A")));

    debugOn();
    ScriptedScreen screen;
    // Deleting a course that is already gone is reported with this code.
    screen.expectMessage(QStringLiteral("RegDeleteKey() returned error code 2"), MsgBox::Ok, kDebugTitle);
    // and DelCourse returns false.
    EXPECT_FALSE(r.DelCourse(QStringLiteral("A")));
}

TEST_F(RegistryTest, KeysThatNeedAnIdReportItsAbsence)
{
    debugOn();
    const struct {
        const char* course;
        const char* student;
        const char* message;
    } cases[] = {{"", "", "Course ID has not been specified."},
                 {"", "s1", "Course ID has not been specified."},
                 {"C1", "", "Course or Student ID has not been specified."}};
    for (const auto& c : cases) {
        ScriptedScreen screen;
        screen.expectMessage(QString::fromLatin1(c.message), MsgBox::Ok, kDebugTitle);
        Registry r;
        r.LetCourseID(QString::fromLatin1(c.course));
        r.LetStudentID(QString::fromLatin1(c.student));
        // Each case reads a student value and gets an empty name after the one report.
        EXPECT_EQ(r.StudentName(), QString()) << c.course << "/" << c.student;
    }
    ScriptedScreen screen;
    // With SetUp's empty globals the Registry has no course: CoursePath and GetStudentID each
    // report once and return empty.
    screen.expectMessage(QStringLiteral("Course ID has not been specified."), MsgBox::Ok, kDebugTitle);
    screen.expectMessage(QStringLiteral("Course ID has not been specified."), MsgBox::Ok, kDebugTitle);
    Registry r;
    EXPECT_EQ(r.CoursePath(), QString());
    EXPECT_EQ(r.GetStudentID(1), QString());
}

TEST_F(RegistryTest, ScramblerKeyMustBeEightAsciiLetters)
{
    debugOn();
    const struct {
        const char* stored; // UTF-8
        const char* expected;
        bool reported;
    } cases[] = {{"Qwertyui", "Qwertyui", false}, {"ABCDEFGH", "ABCDEFGH", false},
                 {"Short", "Wrenfold", true},    {"Ninelong1", "Wrenfold", true},
                 {"Abcdefg1", "Wrenfold", true}, {"Abcdefgé", "Wrenfold", true},
                 {"Abcd efg", "Wrenfold", true}, {"", "Wrenfold", true}};
    for (const auto& c : cases) {
        putValue(underRoot(QStringLiteral("Tutor 1.0")), QStringLiteral("ScramblerKey"), QString::fromUtf8(c.stored));
        ScriptedScreen screen;
        // The valid cases expect no message, so a report would fail them.
        if (c.reported)
            screen.expectMessage(QStringLiteral("ScramblerKey is not 8 letters; using the default key."), MsgBox::Ok,
                                 kDebugTitle);
        EXPECT_EQ(Registry().ScramblerKey(), QByteArray(c.expected)) << c.stored;
    }
}

TEST_F(RegistryTest, DragFullWindowsIsOnOnlyForOne)
{
    // Called on the class, with no Registry made; a missing value means off.
    EXPECT_FALSE(Registry::DragFullWindows()) << "missing means off";
    const QString desktop = QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Desktop");
    const struct {
        const char* stored;
        bool on;
    } cases[] = {{"1", true}, {"0", false}, {"2", false}, {"", false}, {"11", false}};
    for (const auto& c : cases) {
        // Each case overwrites the value under the desktop key in the same store file.
        putValue(desktop, QStringLiteral("DragfullWindows"), QString::fromLatin1(c.stored));
        EXPECT_EQ(Registry::DragFullWindows(), c.on) << c.stored;
    }
}

TEST_F(RegistryTest, EachRegistryReadsTheLocationWhenMade)
{
    addCourse(QStringLiteral("C1"));
    const QByteArray first = qgetenv("CORVANTIS_REGISTRY");
    // A Registry made while the variable names a fresh file sees no courses.
    qputenv("CORVANTIS_REGISTRY", m_tmp.file(QStringLiteral("second.db")).toUtf8());
    EXPECT_EQ(Registry().GetCourseID(1), QString());
    qputenv("CORVANTIS_REGISTRY", first);
    // Restoring the variable makes the next Registry see the first file again.
    EXPECT_EQ(Registry().GetCourseID(1), QStringLiteral("C1"));
}

TEST_F(RegistryTest, AStoreFileThatIsNoDatabaseGivesMessagesAndDefaults)
{
    // About three kilobytes of text, so the file is plainly not a database.
    const QByteArray junk = QByteArray("definitely not a settings file\n").repeated(100);
    m_tmp.write(QStringLiteral("registry.db"), junk);
    debugOn();
    ScriptedScreen screen;
    // Five reports in this order over all the calls below; the script has no question or locate
    // dialog, so WavePath gives up without asking.
    screen.expectMessage(QStringLiteral("RegOpenKeyEx() returned error code 1009"), MsgBox::Ok, kDebugTitle);
    screen.expectMessage(QStringLiteral("RegOpenKeyEx() returned error code 1009"), MsgBox::Ok, kDebugTitle);
    screen.expectMessage(QStringLiteral("RegCreateKeyEx() returned error code 1009"), MsgBox::Ok, kDebugTitle);
    screen.expectMessage(QStringLiteral("RegCreateKeyEx() returned error code 1009"), MsgBox::Ok, kDebugTitle);
    screen.expectMessage(QStringLiteral("RegOpenKeyEx() returned error code 1009"), MsgBox::Ok, kDebugTitle);
    Registry r;
    r.LetCourseID(QStringLiteral("C1"));
    EXPECT_TRUE(r.Backdrop());
    EXPECT_EQ(r.GetCourseID(1), QString());
    EXPECT_EQ(r.WavePath(), QString());
    EXPECT_FALSE(r.AddCourse(QStringLiteral("C2"), QStringLiteral("n"), QStringLiteral("/c"), QStringLiteral("/l"),
                             QStringLiteral("/a")));
    EXPECT_FALSE(Registry::DragFullWindows());
    // DebugMode reads the stored switch, which cannot be read here, so it is off even though the
    // program-wide debug flag is on.
    EXPECT_FALSE(r.DebugMode());
    screen.verify();
    // The unreadable file is left byte for byte as it was.
    EXPECT_EQ(readFile(m_tmp.file(QStringLiteral("registry.db"))), junk);
}

TEST_F(RegistryTest, AReadOnlyStoreIsReadAndRefusesWrites)
{
    addCourse(QStringLiteral("C1"));
    const QString file = m_tmp.file(QStringLiteral("registry.db"));
    // The store file becomes read-only for everyone, its owner included.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The directory stays open to its owner and becomes readable and searchable by others, so the
    // child can read the store when it runs as another user.
    QFile::setPermissions(m_tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther);

    // Records prompts in a child process, where the test's own assertions cannot reach.
    class Recorder final : public Screen {
    public:
        // Answers each prompt with its default button and keeps the text, which the child compares
        // before it exits.
        Reply show(const Prompt& prompt) override
        {
            texts.append(prompt.text);
            return Reply{UtilsDefaultButton(prompt.buttons), {}};
        }
        QStringList texts;
    };

    // The superuser may write any file, so the checks run as nobody.
    const pid_t child = fork();
    if (child == 0) {
        // Group is dropped before user, since after giving up root setgid is no longer allowed;
        // exit code 2 means the drop failed.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        Recorder recorder;
        // Routes every prompt in the child to the recorder.
        UtilsSetScreen(&recorder);
        Globals().debugMode = true;
        Registry r;
        r.LetCourseID(QStringLiteral("C1"));
        // Reading still works; exit code 3 means it did not.
        if (r.CourseName() != QStringLiteral("C1 course"))
            _exit(3);
        r.SetCourseName(QStringLiteral("Renamed"));
        // The name must be unchanged after the refused write; exit code 4 means it changed.
        if (r.CourseName() != QStringLiteral("C1 course"))
            _exit(4);
        if (r.AddCourse(QStringLiteral("C2"), QStringLiteral("n"), QStringLiteral("/c"), QStringLiteral("/l"),
                        QStringLiteral("/a")))
            _exit(5);
        // Exactly two reports: the refused value write and the refused key creation; the reads
        // report nothing.
        const QStringList expected = {QStringLiteral("RegSetValueEx() returned error code 5"),
                                      QStringLiteral("RegCreateKeyEx() returned error code 5")};
        // _exit ends the child at once, without running exit handlers or the test framework's
        // teardown a second time; exit code 6 means other prompts were shown.
        _exit(recorder.texts == expected ? 0 : 6);
    }
    int status = -1;
    // The parent only checks how the child ended; a non-zero code names the failing check.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Takes read and search permission for others back off the directory.
    QFile::setPermissions(m_tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// ---------------------------------------------------------------------------------------

namespace {

// The temporary directory is private to each test, so leftovers can be seen.
class CourseInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedTmp = qgetenv("TMPDIR");
        m_savedDebug = Globals().debugMode;
        Globals().debugMode = false;
        // Temporary copies made by the code under test go to this private directory, where
        // tempLeftovers can see them.
        qputenv("TMPDIR", m_tmpRoot.path().toUtf8());
        UtilsResetErrorCount();
    }
    void TearDown() override
    {
        qputenv("TMPDIR", m_savedTmp);
        Globals().debugMode = m_savedDebug;
        UtilsResetErrorCount();
    }
    QStringList tempLeftovers() const
    {
        // An empty list means nothing was left in the temporary directory.
        return QDir(m_tmpRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // Course directories are kept apart from the temporary directory so they never count as
    // leftovers.
    TempDir m_courses;
    TempDir m_tmpRoot;

private:
    QByteArray m_savedTmp;
    bool m_savedDebug = false;
};

} // namespace

TEST_F(CourseInfoTest, ReadsTheIdAndNameOfTheFirstCourseRow)
{
    ScriptedScreen screen;
    // The file is named course.MDB, so the database is found whatever the case of its name.
    const QString dir = makeCourseDir(m_courses, QStringLiteral("c"), QStringLiteral("XL97"), QStringLiteral("Sheets"),
                                      QStringLiteral("course.MDB"));
    // The stale ID shows the call overwrites what it was given.
    QString id = QStringLiteral("stale");
    QString name;
    EXPECT_TRUE(StartupReadCourseInfo(dir, id, name));
    EXPECT_EQ(id, QStringLiteral("XL97"));
    EXPECT_EQ(name, QStringLiteral("Sheets"));

    const QString blank = makeCourseDir(m_courses, QStringLiteral("blank"), QString());
    // A row with an empty course ID makes the call fail.
    EXPECT_FALSE(StartupReadCourseInfo(blank, id, name)) << "an empty course ID is no course";
    // The name is still filled in from the row even though the call fails.
    EXPECT_EQ(name, QStringLiteral("Spreadsheets"));
}

TEST_F(CourseInfoTest, FailuresToOpenAreShownAndLeaveNoCopyBehind)
{
    const QString noTable = m_courses.file(QStringLiteral("notable"));
    QDir().mkpath(noTable);
    {
        EngineError error;
        // A database made without the schema has no Course table, which gives the course-table
        // message.
        ASSERT_TRUE(Database::create(noTable + QStringLiteral("/Course.mdb"), error));
    }
    m_courses.write(QStringLiteral("junk/Course.mdb"), "junk");
    const QString junk = m_courses.file(QStringLiteral("junk"));
    const QString missing = m_courses.file(QStringLiteral("missing"));

    ScriptedScreen screen;
    // Three messages in order: no course table, an unopenable file, and a missing file, the last
    // two with the same text.
    screen.expectMessage(QStringLiteral("Error opening course table in database: ") + kCrLf + noTable
                         + QStringLiteral("/Course.mdb"));
    screen.expectMessage(QStringLiteral("Error opening course database: ") + kCrLf + junk + QStringLiteral("/Course.mdb"));
    screen.expectMessage(QStringLiteral("Error opening course database: ") + kCrLf + missing + QStringLiteral("/Course.mdb"));
    QString id;
    QString name;
    EXPECT_FALSE(StartupReadCourseInfo(noTable, id, name));
    EXPECT_FALSE(StartupReadCourseInfo(junk, id, name));
    EXPECT_FALSE(StartupReadCourseInfo(missing, id, name));
    // The ID passed in stays empty through all three failures.
    EXPECT_EQ(id, QString());
    // Whichever failures went through a temporary copy, none of the copies stays behind.
    EXPECT_EQ(tempLeftovers(), QStringList());
}

// A database left behind by a writer that died mid-transaction cannot be opened
// read-only in place (its journal must be rolled back first), as on read-only media;
// its copy can.
TEST_F(CourseInfoTest, ADatabaseThatCannotBeOpenedInPlaceIsReadThroughACopy)
{
    const QString source = makeCourseDir(m_courses, QStringLiteral("source"), QStringLiteral("CD1"), QStringLiteral("On disc"));
    const QString dir = m_courses.file(QStringLiteral("disc"));
    QDir().mkpath(dir);
    {
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(source + QStringLiteral("/Course.mdb")).constData(), &writer), SQLITE_OK);
        // A one-page cache forces the 2000 rows, each 400 hex characters, to spill into the
        // database file before commit, so a rollback journal exists mid-transaction.
        ASSERT_EQ(sqlite3_exec(writer,
                               "PRAGMA cache_size = 1; CREATE TABLE Filler (x TEXT); BEGIN;"
                               " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                               " INSERT INTO Filler SELECT hex(randomblob(200)) FROM n;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Mid-transaction, with changes spilled to the file: what a crash leaves.
        for (const char* name : {"/Course.mdb", "/Course.mdb-journal"})
            ASSERT_TRUE(QFile::copy(source + QLatin1String(name), dir + QLatin1String(name))) << name;
        // The source itself is rolled back and closed; only the copies keep the unfinished state.
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
    }
    std::unique_ptr<Database> inPlace;
    EngineError error;
    inPlace = Database::open(dir + QStringLiteral("/Course.mdb"), true, error);
    // Confirms the folder really cannot be opened in place, or the copy path would not be tested.
    ASSERT_FALSE(inPlace) << "the fixture must not open in place";

    ScriptedScreen screen;
    QString id;
    QString name;
    // Succeeds by reading a copy of the database.
    EXPECT_TRUE(StartupReadCourseInfo(dir, id, name));
    EXPECT_EQ(id, QStringLiteral("CD1"));
    EXPECT_EQ(name, QStringLiteral("On disc"));
    EXPECT_EQ(tempLeftovers(), QStringList());
    // The journal in the folder is still there, so the copy, not the folder, was rolled back.
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/Course.mdb-journal"))) << "the original is left as it was";
}
