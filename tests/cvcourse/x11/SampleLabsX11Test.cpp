// Runs under Xvfb with a window manager (run-under-xvfb.sh): the sample course's labs in
// the real applications, started, typed into, saved and closed with the keys the course
// gives them, as the tutor does it.
#include "SampleCourseFixture.h"
#include "support/Eventually.h"

#include "core/desktop/DesktopWindows.h"
#include "core/desktop/OtherPrograms.h"
#include "core/desktop/ProcessLauncher.h"
#include "labs/LabFiles.h"

#include <QStandardPaths>

#include <csignal>

namespace {

class SampleLabsX11 : public SampleCourse {
protected:
    void SetUp() override
    {
        SampleCourse::SetUp();
        ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty());
        clock.reset();
        UtilsSetClock(nullptr);
    }
    void TearDown() override
    {
        for (qint64 pid : started) {
            for (qint64 member : UtilsLauncher().processFamily(pid))
                ::kill(pid_t(member), SIGKILL);
        }
        SampleCourse::TearDown();
    }

    Task* task(qint32 id) { return static_cast<Task*>(course().GetObject(OBJ_TASK, id)); }

    // Copies the task's lab files and starts its platform as the tutor does; the platform.
    Platform* startLab(qint32 taskId)
    {
        // The course knows a task's directory once the task is made.
        Task* lab = task(taskId);
        EXPECT_TRUE(StartupCopyLabFiles(taskId));
        EXPECT_TRUE(lab->ShowLab());
        Platform* platform = lab->Platforms.value(0);
        if (platform && platform->mainProcess != 0)
            started.append(platform->mainProcess);
        return platform;
    }

    void type(Platform* platform, const QString& keys)
    {
        EXPECT_TRUE(UtilsSendKeys(platform->mainProcess, platform->hMain, platform->Name, keys, true, {}));
    }

    // Ends the lab as Mark As Done does with auto-save on; true once the window is gone.
    bool endLab(Platform* platform)
    {
        const WindowHandle main = platform->hMain;
        platform->Save();
        platform->ShutDown();
        return eventually([&] { return !UtilsDesktop().exists(main); }, 30000);
    }

    bool fileHolds(const QString& path, const QByteArray& text, int ms)
    {
        return eventually([&] { return readFile(path).contains(text); }, ms);
    }

    QList<qint64> started;
};

TEST_F(SampleLabsX11, MousepadIsFoundTypedIntoSavedAndClosed)
{
    if (QStandardPaths::findExecutable(QStringLiteral("mousepad")).isEmpty())
        GTEST_SKIP() << "mousepad is not installed";
    const QString labDir = studentDir() + QStringLiteral("/Task001");
    Platform* mousepad = startLab(100);
    ASSERT_TRUE(mousepad);
    ASSERT_NE(mousepad->hMain, 0u) << "no Mousepad window";
    EXPECT_FALSE(mousepad->mainByHand);

    type(mousepad, QStringLiteral("^{END}The key is under the blue flowerpot.~"));
    mousepad->Save();
    EXPECT_TRUE(fileHolds(labDir + QStringLiteral("/note.txt"), "Saturday morning?\nThe key is under the blue flowerpot.\n", 5000))
        << readFile(labDir + QStringLiteral("/note.txt")).constData();

    // The open keys bring another file of the lab directory into the editor.
    dir.write(QStringLiteral("students/ann/Task001/extra.txt"), "extra\n");
    ASSERT_TRUE(mousepad->OpenFile(labDir + QStringLiteral("/extra.txt"), 0));
    EXPECT_TRUE(eventually([&] { return UtilsDesktop().windowTitle(mousepad->hMain).contains(QStringLiteral("extra.txt")); }))
        << UtilsDesktop().windowTitle(mousepad->hMain).toStdString();

    ASSERT_TRUE(endLab(mousepad));
    EXPECT_EQ(readFile(courseDir() + QStringLiteral("/LabFiles/Task001/note.txt")).contains("flowerpot"), false);
}

TEST_F(SampleLabsX11, CalcAndWriterRunOnTheLabProfileWithoutFirstStartWindows)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    Platform* calc = startLab(300);
    ASSERT_TRUE(calc);
    ASSERT_NE(calc->hMain, 0u) << "no Calc window";
    EXPECT_TRUE(UtilsDesktop().windowTitle(calc->hMain).startsWith(QStringLiteral("budget.fods")));
    type(calc, QStringLiteral("^{HOME}{DOWN 4}Phone{TAB}20~"));
    ASSERT_TRUE(endLab(calc));
    EXPECT_TRUE(fileHolds(studentDir() + QStringLiteral("/Task009/budget.fods"), "<text:p>Phone</text:p>", 5000));
    // The profile lives beside the journal, not in the student's own LibreOffice profile.
    EXPECT_TRUE(QFileInfo(studentDir() + QStringLiteral("/.office-lab-profile/user/registrymodifications.xcu")).isFile());
    EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + QStringLiteral("/.config/libreoffice")));

    // A second start on the same profile: still nothing stands between the keys and the document.
    Platform* writer = startLab(200);
    ASSERT_TRUE(writer);
    ASSERT_NE(writer->hMain, 0u) << "no Writer window";
    type(writer, QStringLiteral("^{HOME}+{END}^b"));
    ASSERT_TRUE(endLab(writer));
    EXPECT_TRUE(fileHolds(studentDir() + QStringLiteral("/Task005/memo.fodt"), "fo:font-weight=\"bold\"", 5000));
}

} // namespace
