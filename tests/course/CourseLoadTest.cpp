/*
 * Tests that Course::Init loads a student's journal in ordered stages, reports its progress and
 * registers the course, and that it stops with a report when the journal is missing, damaged,
 * written by another tool or read from a failing disk. CourseLoadFixture adds platforms,
 * datafiles, task links and cleanup specs to the shared standard course, and a ScriptedScreen
 * records every prompt so tests can compare progress texts and count reports. CourseLoadTest cases
 * run on both engines through the fixture's journalFor, which moves the journal onto the test
 * server in centre mode. CourseLoadFileTest cases run on the file engine only, because they spoil,
 * replace or fail the journal file itself.
 */
#include "CourseFixture.h"

#include "core/Registry.h"
#include "course/Course.h"
#include "course/Task.h"
#include "support/FailingDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Turns each progress update into "text percent", skipping the "show" action that only opens the
// dialog. Given the updates ("Opening Course...", 10) and then ("Opening Course...", 10) again,
// the list holds "Opening Course... 10" once. removeDuplicates keeps the first copy, so the stages
// stay in the order they were first shown.
QStringList progressTexts(const ScriptedScreen& screen)
{
    QStringList texts;
    for (const Prompt& p : screen.shown()) {
        if (p.kind == kProgressDialog && p.inputs.value(QStringLiteral("action")) != QLatin1String("show"))
            texts.append(QStringLiteral("%1 %2").arg(p.text).arg(p.inputs.value(QStringLiteral("percent")).toInt()));
    }
    texts.removeDuplicates();
    return texts;
}

// Every load test starts from this course: two goals of the standard course, two platforms, two
// datafiles, links from task 100 and two cleanup patterns.
class CourseLoadFixture : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        standardCourse();
        // Task 100 gets platform 1 for the lab, platform 2 for the answer, datafile 5 for both,
        // and a link to platform 9, which no Platform row defines. Platform 1's fourth argument
        // "TaskDir" is what the load test later reads back as programInTaskDir.
        builder->platform(1, QStringLiteral("Sheet"), QStringLiteral("sheet"), QStringLiteral("TaskDir"))
            .platform(2, QStringLiteral("Writer"), QStringLiteral("writer"))
            .datafile(5, 1, QStringLiteral("sales.xls"))
            .datafile(6, 2, QStringLiteral("memo.doc"))
            .link(QStringLiteral("TaskPlatform"), 100, 1, true, false)
            .link(QStringLiteral("TaskPlatform"), 100, 2, false, true)
            .link(QStringLiteral("TaskPlatform"), 100, 9, true, false)
            .link(QStringLiteral("TaskDatafile"), 100, 5, true, true)
            .cleanup(QStringLiteral("*.bak"))
            .cleanup(QStringLiteral("~*.*"));
        // Progress dialogs may appear without being expected one by one. Message boxes still have
        // to be scripted with expectMessage.
        screen.allow(kProgressDialog);
    }
    // Builds the course database first, so any builder call a test adds has to come before this.
    // Returns the directory of student "ab", whose journal is a file or on the server depending on
    // the engine.
    QString journal()
    {
        builder->build();
        return journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));
    }

    ScriptedScreen screen;
};

// Loading a course from a student's journal, wherever the engine keeps it.
class CourseLoadTest : public OnBothEngines<CourseLoadFixture> {};
INSTANTIATE_TEST_SUITE_P(BothEngines, CourseLoadTest, BothEngines(), TestEngineName);

// A journal file that is missing, damaged, foreign or on a failing disk.
class CourseLoadFileTest : public CourseLoadFixture {};

// One successful load checks three things: the progress stages in order, the course fields read
// from the journal, and the registry entry.
TEST_P(CourseLoadTest, LoadsStepByStepAndRegistersTheCourse)
{
    const QString studentDir = journal();
    Course course;
    int studentChecks = 0;
    // Counts the calls, so the test can check that Init runs the student check once per load.
    course.loadStudentSettings = [&](const QByteArray&) {
        ++studentChecks;
        return true;
    };
    ASSERT_TRUE(course.Init(studentDir, {}));
    EXPECT_EQ(studentChecks, 1);
    // The first entry, " 0", is the dialog at 0 percent before any stage text. Each later stage
    // adds 10 percent, from opening the course at 10 to success at 100.
    EXPECT_EQ(progressTexts(screen),
              QStringList({QStringLiteral(" 0"), QStringLiteral("Opening Course... 10"), QStringLiteral("Loading Course... 20"),
                           QStringLiteral("Loading Goals... 30"), QStringLiteral("Loading Skills... 40"),
                           QStringLiteral("Loading Tasks... 50"), QStringLiteral("Loading Platforms... 60"),
                           QStringLiteral("Loading Datafiles... 70"), QStringLiteral("Loading Student... 80"),
                           QStringLiteral("Loading Cleanup Info... 90"), QStringLiteral("Successfully Loaded Course 100")}));
    EXPECT_EQ(screen.shown().first().title, QStringLiteral("Loading Course"));
    EXPECT_EQ(screen.shown().last().inputs.value(QStringLiteral("action")).toString(), QStringLiteral("close"));

    EXPECT_EQ(course.Name, QStringLiteral("Spreadsheets"));
    EXPECT_EQ(course.CourseID, QStringLiteral("SHEETS"));
    EXPECT_EQ(course.FileName, studentDir + QStringLiteral("/Journal.mdb"));
    EXPECT_EQ(course.NumChildren, 2);
    EXPECT_EQ(course.NumTasks(), 7);
    EXPECT_EQ(course.Platforms.size(), 2);
    EXPECT_TRUE(course.Platforms.value(1)->programInTaskDir);
    EXPECT_EQ(course.Datafiles.size(), 2);
    EXPECT_EQ(course.CleanupFiles, QStringList({QStringLiteral("*.bak"), QStringLiteral("~*.*")}));
    EXPECT_EQ(Globals().currentCourseName, QStringLiteral("Spreadsheets"));
    // Init derives the labs directory from the course directory, not from the journal's location.
    EXPECT_EQ(Globals().labsDir, Globals().courseDir + QStringLiteral("/LabFiles"));

    // Nothing below the course is made by loading.
    EXPECT_TRUE(course.pcChildren.isEmpty());

    // The lookup uses the ID in lower case, "sheets", while the course ID is "SHEETS". This passes
    // only if the registry matches the ID without regard to case.
    Registry registry;
    ASSERT_TRUE(registry.SetCourseID(QStringLiteral("sheets")));
    EXPECT_EQ(registry.CourseName(), QStringLiteral("Spreadsheets"));
    EXPECT_EQ(registry.CoursePath(), Globals().courseDir);
}

// The test checks that task links point at the course's own Platform and Datafile objects. It
// covers two ways of making tasks and covers rows inserted directly with flags stored as 1.
TEST_P(CourseLoadTest, TaskLinksUseTheCoursesOwnObjects)
{
    // Flags other tools stored as 1 are true like the -1 this program writes. Task 103
    // belongs to another skill but its ID lies among skill 10's; skill 12's tasks are
    // far apart.
    builder->sql(QStringLiteral("INSERT INTO TaskPlatform (TaskID, PlatformID, ForLab, ForAnswer) VALUES (101, 2, 1, 0)"))
        .sql(QStringLiteral("INSERT INTO TaskDatafile (TaskID, DatafileID, ForLab, ForAnswer) VALUES (101, 6, 0, 1)"))
        .task(105, 10, QStringLiteral("Extra"), 4)
        .task(103, 11, QStringLiteral("Inside"), 8)
        .link(QStringLiteral("TaskPlatform"), 103, 2, true, true)
        .skill(12, 1, QStringLiteral("Far apart"))
        .task(120, 12, QStringLiteral("Near"), 1)
        .task(90000, 12, QStringLiteral("Far"), 2)
        .link(QStringLiteral("TaskDatafile"), 90000, 6, true, false);
    // The journal is made after all builder calls above, because journal() builds the database.
    const QString studentDir = journal();
    // Made one by one, or with all of their skill's tasks.
    for (const bool withTheirSkill : {false, true}) {
        // Both passes must give identical links: tasks made singly by GetObject, and tasks made in
        // bulk by GetChildren on their skill.
        SCOPED_TRACE(withTheirSkill);
        Course course;
        ASSERT_TRUE(course.Init(studentDir, {}));
        // Debug mode is switched on only after Init. So the report about platform 9 is expected
        // while tasks and their links are made, not while the course loads.
        Globals().debugMode = true;
        screen.expectMessage(QStringLiteral("Unknown platform ID 9"), MsgBox::Ok, QStringLiteral("Debug Message"));
        if (withTheirSkill) {
            // Skill 12 is included so that the tasks 120 and 90000, far apart by ID, are read
            // together in one batch.
            for (const qint32 skillId : {10, 11, 12}) {
                TreeObject* skill = course.GetObject(OBJ_SKILL, skillId);
                ASSERT_TRUE(skill);
                course.GetChildren(skill);
                EXPECT_TRUE(skill->pbChildrenLoaded);
            }
        }
        auto task = [&](qint32 id) { return static_cast<Task*>(course.GetObject(OBJ_TASK, id)); };
        ASSERT_TRUE(task(100) && task(101) && task(103) && task(105) && task(90000));
        // Only platform 1 remains in task 100's lab platforms. The link to the unknown platform 9
        // is reported and dropped.
        EXPECT_EQ(task(100)->Platforms, QList<Platform*>({course.Platforms.value(1)}));
        EXPECT_EQ(task(100)->AnswerPlatforms, QList<Platform*>({course.Platforms.value(2)}));
        EXPECT_EQ(task(100)->Datafiles, QList<Datafile*>({course.Datafiles.value(5)}));
        EXPECT_EQ(task(100)->AnswerDatafiles, QList<Datafile*>({course.Datafiles.value(5)}));
        EXPECT_EQ(task(101)->Platforms, QList<Platform*>({course.Platforms.value(2)}));
        EXPECT_EQ(task(101)->AnswerDatafiles, QList<Datafile*>({course.Datafiles.value(6)}));
        EXPECT_EQ(task(103)->Platforms, QList<Platform*>({course.Platforms.value(2)}));
        // Task 105 was added without links, so it must not pick up the links of neighbouring IDs
        // 100 or 101.
        EXPECT_TRUE(task(105)->Platforms.isEmpty() && task(105)->Datafiles.isEmpty());
        EXPECT_EQ(task(90000)->Datafiles, QList<Datafile*>({course.Datafiles.value(6)}));
        Globals().debugMode = false;
    }
}

// A bad Datafile row and a bad Platform row are handled differently. The datafile row with ID 'x'
// is reported and skipped, while a platform row with ID 'y' fails the whole load.
TEST_F(CourseLoadFileTest, ABadPlatformRowFailsTheLoadButABadDatafileIsSkipped)
{
    builder->sql(QStringLiteral("INSERT INTO Datafile (ID, PlatformID, File, Name, LocateBy, Special) VALUES ('x', 1, 'a', 'b', 0, '')"));
    {
        const QString studentDir = journal();
        screen.expectMessage(QStringLiteral("Error 13: Type mismatch\r\nUnable to get value from field ID"));
        Course course;
        // The load still succeeds, with datafiles 5 and 6 only; the type-mismatch report was the
        // one scripted message.
        ASSERT_TRUE(course.Init(studentDir, {}));
        EXPECT_EQ(course.Datafiles.size(), 2);
        screen.verify();
    }
    // A second course in its own directory, with its own ID and name, so its failure message names
    // "Broken".
    CourseBuilder broken(dir.file(QStringLiteral("broken")), QStringLiteral("BROKEN"), QStringLiteral("Broken"));
    broken.platform(1, QStringLiteral("Sheet"), QStringLiteral("sheet"))
        .sql(QStringLiteral("INSERT INTO Platform (ID, Name, File) VALUES ('y', 'Odd', 'odd')"))
        .build();
    const QString brokenDir = broken.journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("broken-ab")));
    // The course directory is pointed at the broken course, so Init looks in the place where that
    // course was built.
    Globals().courseDir = broken.courseDir();
    screen.expectMessage(QStringLiteral("Error 13: Type mismatch\r\nUnable to get value from field ID"))
        .expectMessage(QStringLiteral("Unable to open student journal: ") + brokenDir + QStringLiteral("/Journal.mdb"));
    Course course;
    EXPECT_FALSE(course.Init(brokenDir, {}));
    // The final prompt is the "Unable to open" message. The one before it is the progress dialog
    // closing with the failure text.
    const Prompt& closing = screen.shown()[screen.shown().size() - 2];
    EXPECT_EQ(closing.text, QStringLiteral("Failed to open course Broken"));
    EXPECT_EQ(closing.inputs.value(QStringLiteral("action")).toString(), QStringLiteral("close"));
}

// Each case spoils a fresh journal in its own directory named after the case, then expects Init to
// fail with the same report.
TEST_F(CourseLoadFileTest, FailuresOfTheJournalItself)
{
    struct Case {
        const char* name;
        std::function<void(const QString& studentDir)> spoil;
        QString failureText;
    };
    const Case cases[] = {
        {"no journal", [](const QString& d) { QFile::remove(d + QStringLiteral("/Journal.mdb")); },
         QStringLiteral("Failed to open course ")},
        {"not a database",
         [](const QString& d) {
             QFile f(d + QStringLiteral("/Journal.mdb"));
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write("this is no database");
         },
         QStringLiteral("Failed to open course ")},
        {"no Cleanup table",
         [](const QString& d) {
             EngineError e;
             Database::open(d + QStringLiteral("/Journal.mdb"), false, e)->execute(QStringLiteral("DROP TABLE Cleanup"), e);
         },
         QStringLiteral("Failed to open course Spreadsheets")},
        {"no Task table",
         [](const QString& d) {
             EngineError e;
             Database::open(d + QStringLiteral("/Journal.mdb"), false, e)->execute(QStringLiteral("DROP TABLE Task"), e);
         },
         QStringLiteral("Failed to open course Spreadsheets")},
    };
    builder->build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The builder's own journalFor keeps the journal as a file, which the spoil step needs to
        // open or remove.
        const QString studentDir = builder->journalFor(QStringLiteral("ab"), dir.file(QString::fromLatin1(c.name)));
        c.spoil(studentDir);
        screen.expectMessage(QStringLiteral("Unable to open student journal: ") + studentDir + QStringLiteral("/Journal.mdb"));
        Course course;
        EXPECT_FALSE(course.Init(studentDir, {}));
        screen.verify();
        // The last prompt is the scripted report; the one before it is the closing progress text
        // checked here.
        EXPECT_EQ(screen.shown()[screen.shown().size() - 2].text, c.failureText);
    }
}

// A student check that returns false ends Init with false. The load stops at the student stage
// (80), so the cleanup stage (90) is never shown.
TEST_P(CourseLoadTest, AStudentCheckThatFailsStopsTheLoad)
{
    const QString studentDir = journal();
    Course course;
    course.loadStudentSettings = [](const QByteArray&) { return false; };
    EXPECT_FALSE(course.Init(studentDir, {}));
    EXPECT_FALSE(progressTexts(screen).contains(QStringLiteral("Loading Cleanup Info... 90")));
}

TEST_P(CourseLoadTest, ADeletedRegistryEntryIsMadeAgainWithDefaults)
{
    // The course entry is added with other paths and then deleted. The test checks that Init
    // writes a new entry from the journal rather than restoring the old one.
    const QString studentDir = journal();
    {
        Registry registry;
        ASSERT_TRUE(registry.AddCourse(QStringLiteral("SHEETS"), QStringLiteral("Old name"), QStringLiteral("/elsewhere"),
                                       QStringLiteral("/elsewhere/L"), QStringLiteral("/elsewhere/A")));
        ASSERT_TRUE(registry.DelCourse(QStringLiteral("SHEETS")));
    }
    Course course;
    ASSERT_TRUE(course.Init(studentDir, {}));
    Registry registry;
    ASSERT_TRUE(registry.SetCourseID(QStringLiteral("SHEETS")));
    EXPECT_EQ(registry.CourseName(), QStringLiteral("Spreadsheets"));
    // The recreated entry uses defaults under the current course directory, LabFiles and Answers,
    // not the deleted "/elsewhere" paths.
    EXPECT_EQ(registry.LabsPath(), Globals().courseDir + QStringLiteral("/LabFiles"));
    EXPECT_EQ(registry.AnswersPath(), Globals().courseDir + QStringLiteral("/Answers"));
}

// After FreeCourse, nothing of the old tree can be reached from the Course, and a second Course
// can load another journal made from the same built course.
TEST_P(CourseLoadTest, FreeingLeavesNothingReachableAndAnotherLoadWorks)
{
    const QString first = journal();
    // A second student, "cd", gets a journal from the same build, which journal() made above.
    const QString second = journalFor(QStringLiteral("cd"), dir.file(QStringLiteral("cd")));
    Course course;
    ASSERT_TRUE(course.Init(first, {}));
    TreeObject* task = course.GetObject(OBJ_TASK, 100);
    ASSERT_TRUE(task);
    // Loads the goals, so FreeCourse has a partly built tree to release: a cached task plus
    // top-level children.
    course.Children();
    course.FreeCourse();
    EXPECT_TRUE(course.pcChildren.isEmpty());
    EXPECT_EQ(course.CachedTask(100), nullptr);
    EXPECT_EQ(course.DB(), nullptr);
    EXPECT_TRUE(course.Platforms.isEmpty());
    EXPECT_TRUE(course.CleanupFiles.isEmpty());

    Course other;
    ASSERT_TRUE(other.Init(second, {}));
    EXPECT_EQ(other.FileName, second + QStringLiteral("/Journal.mdb"));
    // Task 100 of the new load is three levels below the new Course (task, skill, goal), not below
    // the freed one.
    EXPECT_EQ(other.GetObject(OBJ_TASK, 100)->Parent()->Parent()->Parent(), &other);
}

// A course database written from the table descriptions alone, by another tool, with
// its own column types and no indexes, opens as a course.
TEST_F(CourseLoadFileTest, ACourseDatabaseMadeByAnotherToolOpens)
{
    // The sqlite3 tool writes the journal from a script alone. The Skill table is copied from
    // Goal's columns with no rows (WHERE 0), the tasks are inserted out of Number order, and task
    // 7001's Done is -1.
    const QString studentDir = dir.file(QStringLiteral("foreign"));
    QDir().mkpath(studentDir);
    const QString script = QStringLiteral(R"(
CREATE TABLE Course (ID LONG, Name VARCHAR(80), Version VARCHAR(10), CourseID VARCHAR(16), ContextID LONG, Workbooks BIT,
  NumChildren LONG, NumTasks LONG, Questions LONG, Done BIT, DoneDate DATETIME, TasksDone LONG, Score LONG,
  Answered LONG, Correct LONG, Sure LONG, Skipped LONG, PreAnswered LONG, PreCorrect LONG, PreSure LONG, PreSkipped LONG);
CREATE TABLE Goal (ID LONG, ParentID LONG, Name VARCHAR(80), Number LONG, ContextID LONG, Workbooks BIT, NumChildren LONG,
  NumTasks LONG, Questions LONG, Done BIT, DoneDate DATETIME, TasksDone LONG, Score LONG, Answered LONG, Correct LONG,
  Sure LONG, Skipped LONG, PreAnswered LONG, PreCorrect LONG, PreSure LONG, PreSkipped LONG);
CREATE TABLE Skill AS SELECT * FROM Goal WHERE 0;
CREATE TABLE Task (ID LONG, ParentID LONG, Name VARCHAR(80), Number LONG, TaskFile VARCHAR(120), Questions LONG, Done BIT,
  DoneDate DATETIME, TaskSkipped BIT, Score LONG, Answered LONG, Correct LONG, Sure LONG, Skipped LONG, PreAnswered LONG,
  PreCorrect LONG, PreSure LONG, PreSkipped LONG);
CREATE TABLE Workbook (ID LONG, ParentType LONG, ParentID LONG, Name VARCHAR(50), File VARCHAR(120));
CREATE TABLE Platform (ID LONG, Name VARCHAR(50), File VARCHAR(120), OpenKeys VARCHAR(120), CloseKeys VARCHAR(120),
  SaveKeys VARCHAR(120), QuitKeys VARCHAR(120), ClassMain VARCHAR(50), AppTitle VARCHAR(50), IsMDI BIT, DefPath VARCHAR(120),
  Special VARCHAR(50));
CREATE TABLE Datafile (ID LONG, PlatformID LONG, File VARCHAR(120), Name VARCHAR(50), LocateBy LONG, Special VARCHAR(50));
CREATE TABLE TaskPlatform (TaskID LONG, PlatformID LONG, ForLab BIT, ForAnswer BIT);
CREATE TABLE TaskDatafile (TaskID LONG, DatafileID LONG, ForLab BIT, ForAnswer BIT);
CREATE TABLE Cleanup (FileSpec VARCHAR(50));
CREATE TABLE Student (StudentID VARCHAR(10), Name VARCHAR(50), FirstName VARCHAR(20), Password VARCHAR(10), Inited BIT,
  PreTest BIT, Labs BIT, PostTest BIT, Results BIT, AutoSave BIT, CleanupLabs BIT, AutoLaunch BIT, VerboseMsgs BIT,
  UseBackdrop BIT, ShowAnswer BIT, PassingScore LONG, SyllabusID LONG, OfferedHelp VARCHAR(20), AppBar VARCHAR(40));
CREATE TABLE Syllabus (ID INTEGER PRIMARY KEY, Name VARCHAR(50));
CREATE TABLE ToDo (SyllabusID LONG, ObjType LONG, ObjID LONG, Number LONG);
INSERT INTO Course (ID, Name, Version, CourseID, NumChildren, NumTasks, Done, Workbooks) VALUES (7, 'Letters', '2', 'LETTERS', 1, 2, 0, 0);
INSERT INTO Goal (ID, ParentID, Name, Number, NumChildren, NumTasks, Done, Workbooks) VALUES (70, 7, 'Write', 1, 1, 2, 0, 0);
INSERT INTO Skill (ID, ParentID, Name, Number, NumChildren, NumTasks, Done, Workbooks) VALUES (700, 70, 'Open', 1, 2, 2, 0, 0);
INSERT INTO Task (ID, ParentID, Name, Number, Done, TaskSkipped) VALUES (7002, 700, 'Later', 2, 0, 0), (7001, 700, 'Sooner', 1, -1, 0);
INSERT INTO Platform VALUES (1, 'Writer', 'writer', '', '', '^s', '', '', '', 0, '/usr/bin', '');
INSERT INTO Student (StudentID, Name, FirstName, Password, Inited, PassingScore, SyllabusID, OfferedHelp, AppBar)
  VALUES ('zoe', 'Zoe Q', 'Zoe', '', -1, 70, 0, '0,0,0,0', '');
)");
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {studentDir + QStringLiteral("/Journal.mdb"), script});
    // The run may take up to ten seconds. A non-zero exit shows sqlite3's error output.
    ASSERT_TRUE(sqlite.waitForFinished(10000));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();

    Course course;
    ASSERT_TRUE(course.Init(studentDir, {}));
    EXPECT_EQ(course.CourseID, QStringLiteral("LETTERS"));
    TreeObject* skill = course.GetObject(OBJ_SKILL, 700);
    ASSERT_TRUE(skill);
    QList<qint32> ids;
    for (TreeObject* task : skill->Children())
        ids.append(task->ID);
    // Children are ordered by Number, not by insertion order or ID, so "Sooner" (Number 1) comes
    // first.
    EXPECT_EQ(ids, QList<qint32>({7001, 7002}));
    // Done stored as -1 by the script is read back as true.
    EXPECT_TRUE(skill->Children().find(7001)->Done());
}

// The journal's disk fails in the middle of loading (a share that drops): wherever it
// fails, the load stops at the failure with a report instead of reading the same row
// again and again, and whatever did load is complete.
TEST_F(CourseLoadFileTest, AJournalThatFailsMidReadStopsTheLoad)
{
    // The failure point moves one read later on each try, until a load finishes with no failed
    // read at all (reachedTheEnd) or 200 tries have run.
    const QString studentDir = journal();
    screen.allow(kMessageBox);
    // Reports are shown in debug mode, so each one becomes a prompt and can be counted.
    Globals().debugMode = true; // each report shows, so that they can be counted
    FailingDisk disk(QStringLiteral("/Journal.mdb"));
    bool reachedTheEnd = false;
    for (int goodReads = 0; goodReads < 200 && !reachedTheEnd; ++goodReads) {
        SCOPED_TRACE(goodReads);
        const qsizetype shownBefore = screen.shown().size();
        // Resets the count, so reports from earlier tries do not count towards the quit question
        // in this one.
        UtilsResetErrorCount();
        disk.failAfter(goodReads, 50);
        Course course;
        const bool loaded = course.Init(studentDir, {});
        reachedTheEnd = disk.failedReads() == 0;
        // Fewer than five failed reads means the load gave up after the failure instead of
        // retrying the same row.
        EXPECT_LT(disk.failedReads(), 5); // not the same row again and again
        qsizetype reports = 0;
        for (qsizetype i = shownBefore; i < screen.shown().size(); ++i)
            reports += screen.shown().at(i).kind == kMessageBox;
        EXPECT_LE(reports, 3);
        // A load that reports success must have read every platform, datafile and cleanup pattern.
        // A failed load must have shown at least one report.
        if (loaded) {
            EXPECT_EQ(course.Platforms.size(), 2);
            EXPECT_EQ(course.Datafiles.size(), 2);
            EXPECT_EQ(course.CleanupFiles, QStringList({QStringLiteral("*.bak"), QStringLiteral("~*.*")}));
        } else {
            EXPECT_GE(reports, 1);
        }
    }
    EXPECT_TRUE(reachedTheEnd);

    // Reading a goal's children: a failed read ends it, and the next read, on a working
    // disk, finds them all. The children are read in one batch that reads the journal
    // once and then finds its pages cached, so the first read is the one that fails.
    disk.failAfter(1000000, 0);
    Course course;
    ASSERT_TRUE(course.Init(studentDir, {}));
    TreeObject* goal = course.GetObject(OBJ_GOAL, 1);
    ASSERT_TRUE(goal);
    // Every read now fails from the first one on, so the goal's one batch read fails at once.
    disk.failAfter(0, 50);
    course.GetChildren(goal);
    EXPECT_GT(disk.failedReads(), 0);
    EXPECT_LT(disk.failedReads(), 5);
    // The goal is not marked loaded after a failed read, so the next GetChildren reads it again
    // and finds both skills.
    EXPECT_FALSE(goal->pbChildrenLoaded);
    disk.failAfter(1000000, 0);
    EXPECT_EQ(course.GetChildren(goal).size(), 2);
    EXPECT_TRUE(goal->pbChildrenLoaded);

    // Reading a skill's tasks, wherever it fails (the tasks' rows or their links): no
    // task stays in the tree without its links, and the next read finds them all.
    for (int goodReads = 0; goodReads < 8; ++goodReads) {
        SCOPED_TRACE(goodReads);
        disk.failAfter(1000000, 0);
        Course fresh;
        ASSERT_TRUE(fresh.Init(studentDir, {}));
        TreeObject* skill = fresh.GetObject(OBJ_SKILL, 10);
        ASSERT_TRUE(skill);
        disk.failPagesAfter(goodReads, 50);
        fresh.GetChildren(skill);
        disk.failAfter(1000000, 0);
        // If task 100 was made before the failure, it must already carry its platform link.
        if (const TreeObject* numbers = skill->pcChildren.find(100)) {
            EXPECT_EQ(static_cast<const Task*>(numbers)->Platforms, QList<Platform*>({fresh.Platforms.value(1)}));
        }
        // On a working disk the same skill then gives all three of its tasks, and task 100 still
        // has its link.
        EXPECT_EQ(fresh.GetChildren(skill).size(), 3);
        EXPECT_TRUE(skill->pbChildrenLoaded);
        EXPECT_EQ(static_cast<Task*>(fresh.GetObject(OBJ_TASK, 100))->Platforms, QList<Platform*>({fresh.Platforms.value(1)}));
    }
}

} // namespace

