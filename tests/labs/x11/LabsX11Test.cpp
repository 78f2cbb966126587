// Runs under Xvfb with a window manager (run-under-xvfb.sh): a task's lab with our own
// editor, cvtestwindow, as its platform, started in the student's lab directory on the
// copied datafiles and driven with its open, save and quit keys.
#include "support/Eventually.h"
#include "support/StartedPrograms.h"
#include "course/CourseFixture.h"

#include "core/desktop/DesktopWindows.h"
#include "core/desktop/OtherPrograms.h"
#include "core/desktop/ProcessLauncher.h"
#include "course/Task.h"
#include "labs/Datafile.h"
#include "labs/LabFiles.h"
#include "labs/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <functional>

namespace {

class LabX11 : public CourseFixture {
protected:
    void SetUp() override
    {
        CourseFixture::SetUp();
        const QFileInfo program(qEnvironmentVariable("CORVANTIS_TESTWINDOW"));
        ASSERT_TRUE(program.isExecutable()) << "CORVANTIS_TESTWINDOW: " << program.filePath().toStdString();
        ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty());

        standardCourse();
        builder->platform(1, QStringLiteral("Test Window"), program.fileName())
            .datafile(11, 1, QStringLiteral("notes.txt"))
            .datafile(12, 1, QStringLiteral("other.txt"))
            .datafile(13, 1, oddName)
            .link(QStringLiteral("TaskPlatform"), 110, 1, true, false)
            .link(QStringLiteral("TaskDatafile"), 110, 11, true, false)
            .link(QStringLiteral("TaskPlatform"), 101, 1, true, false)
            .link(QStringLiteral("TaskDatafile"), 101, 13, true, false)
            .build();
        dir.write(QStringLiteral("course/LabFiles/Task007/notes.txt"), "master notes");
        dir.write(QStringLiteral("course/LabFiles/Task007/other.txt"), "master other");
        dir.write(QStringLiteral("course/LabFiles/Task007/Data/extra.txt"), "extra");
        dir.write(QStringLiteral("course/LabFiles/Task002/") + oddName, "master odd");
        studentDir = builder->journalFor(QStringLiteral("ab"), dir.file(QStringLiteral("ab")));

        screen.allow(kProgressDialog);
        Workshop().CurrentCourse = std::make_unique<Course>();
        ASSERT_TRUE(Workshop().CurrentCourse->Init(studentDir, {}));
        // The programs need real time between the keys they are sent.
        UtilsSetClock(nullptr);
        Student::SetPath(studentDir);
        Workshop().CurrentStudent = std::make_unique<Student>();
        Workshop().CurrentStudent->AutoLaunch = true;

        platform = course().Platforms.value(1);
        platform->directory = program.path();
        platform->ClassMain = QStringLiteral("cvtestwindow");
        platform->OpenKeys = QStringLiteral("^o,{V1},~");
        platform->SaveKeys = QStringLiteral("^s");
        platform->QuitKeys = QStringLiteral("^q");
    }

    void TearDown() override
    {
        endStartedPrograms(started);
        CourseFixture::TearDown();
    }

    Course& course() { return *Workshop().CurrentCourse; }
    Task* task(qint32 id) { return static_cast<Task*>(course().GetObject(OBJ_TASK, id)); }

    // Shows the task's lab; the main window of the program it started.
    WindowHandle showLab(qint32 taskId)
    {
        EXPECT_TRUE(task(taskId)->ShowLab());
        if (platform->mainProcess != 0)
            started.append(platform->mainProcess);
        return platform->hMain;
    }

    // The platform runs the test window with `options` through a script, as courses
    // start their programs.
    void startWith(const QString& options)
    {
        const QString script = dir.write(QStringLiteral("bin/testwindow"),
                                         "#!/bin/sh\nexec \"$CORVANTIS_TESTWINDOW\" " + options.toUtf8() + " \"$@\"\n");
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
        platform->directory = QFileInfo(script).path();
        platform->File = QFileInfo(script).fileName();
    }

    void type(const QString& keys)
    {
        EXPECT_TRUE(UtilsSendKeys(platform->mainProcess, platform->hMain, platform->Name, keys, true, {}));
    }

    bool holds(const QString& path, const QByteArray& expected)
    {
        return eventually([&] { return readFile(path) == expected; });
    }

    const QString oddName = QStringLiteral("it's \"odd\" $(touch pwned) & b;*.txt");
    ScriptedScreen screen;
    QString studentDir;
    Platform* platform = nullptr;
    QList<qint64> started;
};

TEST_F(LabX11, ALabRunsOnTheStudentsCopiesAndRunningItAgainKeepsTheirWork)
{
    const QString labDir = studentDir + QStringLiteral("/Task007");
    ASSERT_NE(task(110), nullptr); // the course knows a task's directory once the task is made
    ASSERT_TRUE(StartupCopyLabFiles(110));
    EXPECT_EQ(readFile(labDir + QStringLiteral("/Data/extra.txt")), QByteArray("extra"));

    const WindowHandle main = showLab(110);
    ASSERT_NE(main, 0u);
    DesktopWindows& desktop = UtilsDesktop();
    EXPECT_EQ(desktop.windowTitle(main), QStringLiteral("cvtestwindow - notes.txt"));
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(platform->mainProcess)).symLinkTarget(), labDir);
    EXPECT_FALSE(platform->mainByHand);

    type(QStringLiteral(" typed"));
    platform->Save();
    EXPECT_TRUE(holds(labDir + QStringLiteral("/notes.txt"), "master notes typed"));
    EXPECT_EQ(readFile(dir.file(QStringLiteral("course/LabFiles/Task007/notes.txt"))), QByteArray("master notes"));

    // Another datafile of the platform, opened with its open keys.
    ASSERT_TRUE(course().Datafiles.value(12)->Launch(110));
    const QString other = labDir + QStringLiteral("/other.txt");
    EXPECT_TRUE(eventually([&] { return desktop.windowTitle(main) == QStringLiteral("cvtestwindow - ") + other; }));
    type(QStringLiteral(" more"));
    platform->Save();
    EXPECT_TRUE(holds(other, "master other more"));

    platform->ShutDown();
    EXPECT_TRUE(eventually([&] { return !desktop.exists(main); }));
    EXPECT_FALSE(platform->InUse);

    // Again: the copy and the program both find the student's changed file.
    ASSERT_TRUE(StartupCopyLabFiles(110));
    const WindowHandle again = showLab(110);
    ASSERT_NE(again, 0u);
    type(QStringLiteral(" again"));
    platform->Save();
    EXPECT_TRUE(holds(labDir + QStringLiteral("/notes.txt"), "master notes typed again"));
    platform->ShutDown();
    EXPECT_TRUE(eventually([&] { return !desktop.exists(again); }));
}

TEST_F(LabX11, ANameWithBlanksQuotesAndShellCharactersReachesTheProgramAsOneArgument)
{
    const QString labDir = studentDir + QStringLiteral("/Task002");
    const WindowHandle main = showLab(101);
    ASSERT_NE(main, 0u);
    EXPECT_EQ(UtilsDesktop().windowTitle(main), QStringLiteral("cvtestwindow - ") + oddName);
    type(QStringLiteral("!"));
    platform->Save();
    EXPECT_TRUE(holds(labDir + QLatin1Char('/') + oddName, "master odd!"));
    EXPECT_EQ(QDir(labDir).entryList(QDir::Files), QStringList{oddName});
    platform->ShutDown();
    EXPECT_TRUE(eventually([&] { return !UtilsDesktop().exists(main); }));
}

// A splash screen first, or a window that does not say which process it belongs to:
// the lab finds the program's window all the same, types into it and ends it.
TEST_F(LabX11, AProgramWithASplashScreenOrAWindowWithoutItsProcessIsFoundAndEnded)
{
    const QString labFile = studentDir + QStringLiteral("/Task007/notes.txt");
    for (const QString& options : {QStringLiteral("--splash"), QStringLiteral("--no-pid")}) {
        SCOPED_TRACE(options.toStdString());
        startWith(options);
        const WindowHandle main = showLab(110);
        ASSERT_NE(main, 0u);
        EXPECT_EQ(UtilsDesktop().windowTitle(main), QStringLiteral("cvtestwindow - notes.txt"));
        EXPECT_FALSE(UtilsDesktop().isAuxiliary(main));
        type(options);
        EXPECT_TRUE(platform->Save());
        EXPECT_TRUE(holds(labFile, "master notes" + options.toUtf8()));
        platform->ShutDown();
        EXPECT_FALSE(platform->InUse);
        EXPECT_TRUE(everyStartedProgramEnds());
        QFile::remove(labFile); // the next round starts on the master copy again
    }
}

// The student has the program open already; the started copy hands the lab's file to it
// and ends. The file shows in her window, which the lab uses, and ends.
TEST_F(LabX11, AProgramAlreadyOpenTakesTheLabsFileAndTheLabUsesIt)
{
    startWith(QStringLiteral("--single"));
    const qint64 own = UtilsLauncher().start(platform->directory + QLatin1Char('/') + platform->File,
                                             {QStringLiteral("mine.txt")}, dir.path()).processId;
    ASSERT_GT(own, 0);
    started.append(own);
    WindowHandle open = 0;
    ASSERT_TRUE(eventually([&] {
        open = UtilsFindWindows(QString(), QStringLiteral("cvtestwindow - mine.txt")).value(0);
        return open != 0;
    }));

    const QString labFile = studentDir + QStringLiteral("/Task007/notes.txt");
    const WindowHandle main = showLab(110);
    EXPECT_EQ(main, open);
    EXPECT_EQ(UtilsDesktop().windowTitle(open), QStringLiteral("cvtestwindow - ") + labFile);
    EXPECT_EQ(platform->mainProcess, own);
    EXPECT_FALSE(platform->mainByHand);
    type(QStringLiteral(" handed over"));
    EXPECT_TRUE(platform->Save());
    EXPECT_TRUE(holds(labFile, "master notes handed over"));
    platform->ShutDown();
    EXPECT_TRUE(everyStartedProgramEnds());
}

TEST_F(LabX11, AStudentWhoLaunchesByHandIsToldWhatToStartAndNothingStarts)
{
    Workshop().CurrentStudent->AutoLaunch = false;
    const QString labDir = studentDir + QStringLiteral("/Task007");
    screen.expect(kRequestDialog, QStringLiteral("Launch cvtestwindow and open notes.txt in ") + labDir + QLatin1Char('.'),
                  Reply{MsgBox::Ok, {}});
    EXPECT_EQ(showLab(110), 0u);
    EXPECT_EQ(platform->mainProcess, 0);
    EXPECT_TRUE(UtilsFindWindows(QStringLiteral("cvtestwindow"), QString()).isEmpty());
    EXPECT_EQ(readFile(labDir + QStringLiteral("/notes.txt")), QByteArray("master notes"));
    screen.expect(kRequestDialog, QStringLiteral("You may now shut down any instances of Test Window"), Reply{MsgBox::Ok, {}});
    platform->ShutDown();
}

} // namespace
