/*
 * Checks process bookkeeping and launching. UtilsProcessFamily and UtilsProcessRunning read a
 * directory laid out like /proc, so tests write <pid>/stat lines into a TempDir to fix parents and
 * states exactly. UtilsLauncher().start runs a real program and gives either a process id with
 * error 0 or process id 0 with an error number. processFamily and isRunning then follow that
 * process. UtilsLaunchEnvironment maps one environment list to another.
 */
#include "core/desktop/ProcessLauncher.h"

#include "core/ErrorTexts.h"
#include "support/TempDir.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Polls every 10 ms for up to 5000 ms until the file ends in a newline, which each writer here
// puts last, so a half-written file is not taken.
QByteArray waitForFile(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        const QByteArray content = readFile(path);
        if (content.endsWith('\n'))
            return content;
        QThread::msleep(10);
    }
    return readFile(path);
}

TEST(ProcessFamily, FollowsChildrenDownFromTheProcessTable)
{
    TempDir proc;
    // Each stat line reads pid, name in parentheses, state, then parent pid, so 10 is the child of
    // 1, 11 of 10 and 12 of 11.
    proc.write(QStringLiteral("1/stat"), "1 (init) S 0 1 1");
    proc.write(QStringLiteral("10/stat"), "10 (sh) S 1 10 10");
    // A program name may hold blanks and parentheses of its own.
    proc.write(QStringLiteral("11/stat"), "11 (my (odd) prog) S 10 10 10");
    proc.write(QStringLiteral("12/stat"), "12 (child) R 11 10 10");
    proc.write(QStringLiteral("20/stat"), "20 (other) S 1 20 20");
    proc.write(QStringLiteral("self/stat"), "20 (other) S 1 20 20");
    // Parent links give 10, 11, 12, with the starting pid first; 1 and 20 are not descendants.
    EXPECT_EQ(UtilsProcessFamily(10, proc.path()), (QList<qint64>{10, 11, 12}));
    EXPECT_EQ(UtilsProcessFamily(12, proc.path()), QList<qint64>{12});
    EXPECT_TRUE(UtilsProcessFamily(0, proc.path()).isEmpty());
}

TEST(ProcessFamily, AProcessThatEndedIsNotRunningThoughItsParentHasNotCollectedIt)
{
    TempDir proc;
    proc.write(QStringLiteral("10/stat"), "10 (sh) S 1 10 10");
    // The name holds " Z", yet the state after the closing parenthesis is R, so the state must be
    // read after the last parenthesis.
    proc.write(QStringLiteral("11/stat"), "11 (my (Z) prog) R 10 10 10");
    proc.write(QStringLiteral("12/stat"), "12 (handed over) Z 10 10 10");
    const QList<QPair<qint64, bool>> cases = {{10, true}, {11, true}, {12, false}, {13, false}, {0, false}};
    for (const auto& [pid, running] : cases)
        EXPECT_EQ(UtilsProcessRunning(pid, proc.path()), running) << pid;
}

TEST(ProcessLauncher, StartsWithTheArgumentsAsTheyStandInTheWorkingDirectory)
{
    TempDir dir;
    // The shell here is the program under test's stand-in; the launcher itself never
    // hands the arguments to one, so "$HOME" and "a b" arrive as written.
    const LaunchResult started = UtilsLauncher().start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("sleep 30 & echo $! > child.txt; printf '%s|%s\\n' \"$0\" \"$1\" > args.txt; wait"),
         QStringLiteral("a b"), QStringLiteral("$HOME")},
        dir.path());
    ASSERT_GT(started.processId, 0);
    EXPECT_EQ(started.error, 0);
    // sh -c gives the first argument after the script to $0 and the next to $1, so "a b" stays one
    // word and $HOME is not expanded.
    EXPECT_EQ(waitForFile(dir.file(QStringLiteral("args.txt"))), QByteArray("a b|$HOME\n"));

    const qint64 child = waitForFile(dir.file(QStringLiteral("child.txt"))).trimmed().toLongLong();
    ASSERT_GT(child, 0);
    const QList<qint64> family = UtilsLauncher().processFamily(started.processId);
    // The started shell comes first, and the backgrounded sleep, whose pid the script wrote, is
    // among its descendants.
    EXPECT_EQ(family.first(), started.processId);
    EXPECT_TRUE(family.contains(child));
    EXPECT_TRUE(UtilsLauncher().isRunning(started.processId));

    ::kill(pid_t(child), SIGKILL);
    ::kill(pid_t(started.processId), SIGKILL);
    QElapsedTimer timer;
    timer.start();
    // The kill does not end the process instantly, so isRunning is polled for up to 5000 ms before
    // the final check.
    while (UtilsLauncher().isRunning(started.processId) && timer.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_FALSE(UtilsLauncher().isRunning(started.processId));
}

TEST(ProcessLauncher, AMissingProgramOrDirectoryIsReportedByItsErrorNumber)
{
    TempDir dir;
    struct Case {
        QString program;
        QString directory;
        int error;
    };
    // A missing file gives FileNotFound but a missing directory on its path gives PathNotFound. A
    // missing working directory fails even an existing program. A bare name that resolves nowhere
    // is FileNotFound. A file without execute permission, whose path dir.write returns, gives
    // PermissionDenied.
    const Case cases[] = {
        {dir.file(QStringLiteral("missing")), dir.path(), Err::FileNotFound},
        {dir.file(QStringLiteral("nodir/missing")), dir.path(), Err::PathNotFound},
        {QStringLiteral("/bin/true"), dir.file(QStringLiteral("nodir")), Err::PathNotFound},
        {QStringLiteral("no-such-program-anywhere"), QString(), Err::FileNotFound},
        {dir.write(QStringLiteral("plain.txt"), "not a program"), dir.path(), Err::PermissionDenied},
    };
    for (const Case& c : cases) {
        const LaunchResult result = UtilsLauncher().start(c.program, {}, c.directory);
        EXPECT_EQ(result.processId, 0) << c.program.toStdString();
        EXPECT_EQ(result.error, c.error) << c.program.toStdString();
    }
}

} // namespace

namespace {

// On a Wayland desktop the lab's programs are put on X11, where the workshop can find
// and drive their windows; elsewhere their environment is the workshop's own.
TEST(LaunchEnvironment, OnWaylandEveryToolkitIsPutOnX11)
{
    const QList<QByteArray> plain = {"PATH=/usr/bin", "DISPLAY=:0", "WAYLAND_DISPLAY="};
    // An empty WAYLAND_DISPLAY counts as no Wayland session, and the list comes back unchanged.
    EXPECT_EQ(UtilsLaunchEnvironment(plain), plain);

    const QList<QByteArray> wayland = {"PATH=/usr/bin", "DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", "GDK_BACKEND=wayland",
                                       "QT_QPA_PLATFORM=wayland;xcb", "SAL_USE_VCLPLUGIN=gtk3"};
    const QList<QByteArray> launched = UtilsLaunchEnvironment(wayland);
    // WAYLAND_DISPLAY is dropped and unrelated entries keep their place. The toolkit variables
    // follow in a fixed order, including those absent from the input (SDL_VIDEODRIVER,
    // MOZ_ENABLE_WAYLAND), with SAL_USE_VCLPLUGIN moved after them.
    EXPECT_EQ(launched, QList<QByteArray>({"PATH=/usr/bin", "DISPLAY=:0", "GDK_BACKEND=x11", "QT_QPA_PLATFORM=xcb",
                                           "SDL_VIDEODRIVER=x11", "MOZ_ENABLE_WAYLAND=0", "SAL_USE_VCLPLUGIN=gen"}));
}

} // namespace
