// Runs under Xvfb with a window manager (run-under-xvfb.sh) against cvtestwindow, our
// own small editor: launching, finding, typing, saving, busy dialogs and closing.
#include "support/Eventually.h"
#include "HostWindow.h"
#include "CapsLock.h"

#include "core/desktop/OtherPrograms.h"
#include "core/desktop/ProcessLauncher.h"

#include "core/Clock.h"
#include "support/ScriptedScreen.h"
#include "support/StartedPrograms.h"
#include "support/TempDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>


namespace {

// The message shown through the scripted screen when a window will not take input; its start is
// the name passed to the close and send-keys helpers.
const QString kBusy = QStringLiteral(
    "Test Window is currently unable to respond to commands.  Please close any dialog boxes that are up.");

// Each test needs the environment variable checked in SetUp to name an executable, and DISPLAY to
// be set. Every process a test starts is recorded in started, so TearDown ends it even when an
// assertion stops the test early.
class DesktopX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = qEnvironmentVariable("CORVANTIS_TESTWINDOW");
        ASSERT_TRUE(QFileInfo(program).isExecutable()) << "CORVANTIS_TESTWINDOW: " << program.toStdString();
        ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty());
    }

    void TearDown() override
    {
        endStartedPrograms(started);
    }

    // Starts the test window on `file` in the temporary directory; its main window.
    WindowHandle launch(const QString& file, qint64& pid, const QStringList& options = {})
    {
        WindowHandle main = 0;
        // The title looked for is "cvtestwindow - " plus the file name, matched together with the
        // class.
        EXPECT_TRUE(UtilsLaunch(program, options + QStringList{file}, 4, QStringLiteral("cvtestwindow"),
                                QStringLiteral("cvtestwindow - ") + file, pid, main, dir.path()));
        started.append(pid);
        return main;
    }

    QByteArray savedText(const QString& file, const QByteArray& expected)
    {
        // Saving happens in the other program after ^s, so the file is polled until it matches,
        // then read once more so a mismatch shows what was really written.
        eventually([&] { return readFile(dir.file(file)) == expected; });
        return readFile(dir.file(file));
    }

    QString program;
    TempDir dir;
    ScriptedScreen screen;
    QList<qint64> started;
};

TEST_F(DesktopX11, LaunchFindsTheWindowByClassTitleAndProcess)
{
    qint64 pid = 0;
    const WindowHandle main = launch(QStringLiteral("notes.txt"), pid);
    ASSERT_NE(main, 0u);
    ASSERT_GT(pid, 0);
    DesktopWindows& desktop = UtilsDesktop();
    EXPECT_EQ(desktop.processId(main), pid);
    // Class names match whatever their letter case. A title alone matches only the whole title,
    // also ignoring case. When class and title are both given, both must fit, so another file's
    // title finds nothing.
    EXPECT_TRUE(UtilsFindWindows(QStringLiteral("CVTESTWINDOW"), QString()).contains(main));
    EXPECT_TRUE(UtilsFindWindows(QStringLiteral("Cvtestwindow"), QString()).contains(main));
    EXPECT_EQ(UtilsFindWindows(QString(), QStringLiteral("CVTESTWINDOW - NOTES.TXT")), QList<WindowHandle>{main});
    EXPECT_TRUE(UtilsFindWindows(QStringLiteral("cvtestwindow"), QStringLiteral("cvtestwindow - other.txt")).isEmpty());
    EXPECT_TRUE(desktop.acceptsInput(main));
}

TEST_F(DesktopX11, AProgramStartedThroughAWrapperIsFoundUnderItsChildProcess)
{
    qint64 pid = 0;
    WindowHandle main = 0;
    // The shell runs the test window in the background as $0 and waits, so the launched pid is the
    // shell and the window belongs to its child; the empty class lets the title alone decide.
    ASSERT_TRUE(UtilsLaunch(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("\"$0\" wrapped.txt & wait"), program},
                            4, QString(), QStringLiteral("cvtestwindow - wrapped.txt"), pid, main, dir.path()));
    started.append(pid);
    ASSERT_NE(main, 0u);
    EXPECT_NE(UtilsDesktop().processId(main), pid);
    EXPECT_TRUE(UtilsLauncher().processFamily(pid).contains(UtilsDesktop().processId(main)));
}

// A launcher that waits for the program it started, as an office suite's does, ends
// with it: the workshop collects it then, though it starts nothing more, so that no
// dead process stays behind until the workshop exits.
TEST_F(DesktopX11, AProgramThatEndsIsCollectedAtOnce)
{
    qint64 pid = 0;
    WindowHandle main = 0;
    ASSERT_TRUE(UtilsLaunch(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("\"$0\" ended.txt & wait"), program},
                            4, QString(), QStringLiteral("cvtestwindow - ended.txt"), pid, main, dir.path()));
    started.append(pid);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(UtilsDesktop().requestClose(main));
    // Closing the window ends the program and then the waiting shell. The shell's /proc entry
    // lasts until it is collected, so its disappearance within 8000 ms shows the collection.
    const QString entry = QStringLiteral("/proc/%1").arg(pid);
    EXPECT_TRUE(eventually([&] { return !QFileInfo::exists(entry); }, 8000))
        << "still in the process table, in state " << readFile(entry + QStringLiteral("/stat")).constData();
}

TEST_F(DesktopX11, TypedKeysWithShiftedCharactersEnterAndTabAreSavedExactly)
{
    qint64 pid = 0;
    const WindowHandle main = launch(QStringLiteral("typed.txt"), pid);
    ASSERT_NE(main, 0u);
    // Traced: +w gives W, {!} and the other braced symbols type themselves, ~ is Enter and {TAB} a
    // tab; commas add no text. {LEFT 2} puts the cursor before "*:", {BS} deletes the &, and {END}
    // returns, so the & is missing from the result. {V1} types the first value as written, its ~,
    // + and braces not read as keys, and ^s saves.
    const QString keys = QStringLiteral(
        "Hello +world{!}~Tab:{TAB}x,"
        "Q{(}1{+}2{)}={%}{^}{~}{{}{}}{[}{]}<>?_|\"@#$&*:,"
        "{LEFT 2}{BS}{END}~é€,"
        "{V1},^s");
    EXPECT_TRUE(UtilsSendKeys(pid, main, QStringLiteral("Test Window"), keys, true, {QStringLiteral("~(a+b){c}")}));
    const QByteArray expected = QStringLiteral(
        "Hello World!\nTab:\txQ(1+2)=%^~{}[]<>?_|\"@#$*:\né€~(a+b){c}").toUtf8();
    // The file is compared as UTF-8, so é and € must arrive as those characters.
    EXPECT_EQ(savedText(QStringLiteral("typed.txt"), expected).toStdString(), expected.toStdString());
}

// With Caps Lock on, letters still arrive as written and ^s is Ctrl+S (which saves),
// not Ctrl+Shift+S; doubled letters arrive doubled.
TEST_F(DesktopX11, CapsLockChangesNeitherTextNorCommandKeys)
{
    ASSERT_TRUE(SetCapsLock(true));
    qint64 pid = 0;
    const WindowHandle main = launch(QStringLiteral("caps.txt"), pid);
    // EXPECT rather than ASSERT on the window lets SetCapsLock(false) run on failure, so Caps Lock
    // is not left on for later tests.
    EXPECT_NE(main, 0u);
    if (main != 0) {
        EXPECT_TRUE(UtilsSendKeys(pid, main, QStringLiteral("Test Window"), QStringLiteral("Hello Anna 1100,^s"), true, {}));
    }
    SetCapsLock(false);
    const QByteArray expected = "Hello Anna 1100";
    EXPECT_EQ(savedText(QStringLiteral("caps.txt"), expected).toStdString(), expected.toStdString());
}

TEST_F(DesktopX11, AWindowWithItsDialogOpenIsBusyAndClosingAsksItPolitely)
{
    qint64 pid = 0;
    const WindowHandle main = launch(QStringLiteral("unsaved.txt"), pid);
    ASSERT_NE(main, 0u);
    DesktopWindows& desktop = UtilsDesktop();
    ASSERT_TRUE(UtilsSendKeys(pid, main, QStringLiteral("Test Window"), QStringLiteral("draft"), true, {}));

    // The window is asked, and asks its user in turn: it is still there, and busy.
    EXPECT_TRUE(UtilsCloseWindow(QStringLiteral("Test Window"), main));
    ASSERT_TRUE(eventually([&] { return !desktop.acceptsInput(main); }));
    EXPECT_TRUE(desktop.exists(main));

    // Retry checks the window again and shows the same message, and Cancel then makes the close
    // fail. Sending keys to the busy window asks the same way and fails on Cancel.
    screen.expectMessage(kBusy, MsgBox::Retry).expectMessage(kBusy, MsgBox::Cancel);
    EXPECT_FALSE(UtilsCloseWindow(QStringLiteral("Test Window"), main));
    screen.expectMessage(kBusy, MsgBox::Cancel);
    EXPECT_FALSE(UtilsSendKeys(pid, main, QStringLiteral("Test Window"), QStringLiteral("more"), true, {}));
    screen.verify();

    // The dialog is the program's other window; Escape cancels the close.
    WindowHandle dialog = 0;
    // The dialog is any other top-level window of the same pid; if there were several, the last
    // one listed would win.
    for (WindowHandle window : desktop.topLevelWindows()) {
        if (window != main && desktop.processId(window) == pid)
            dialog = window;
    }
    ASSERT_NE(dialog, 0u);
    EXPECT_TRUE(desktop.acceptsInput(dialog));
    ASSERT_TRUE(UtilsSendKeys(pid, dialog, QStringLiteral("Test Window"), QStringLiteral("{ESC}"), true, {}));
    ASSERT_TRUE(eventually([&] { return desktop.acceptsInput(main); }));
    EXPECT_TRUE(desktop.exists(main));
    // No file yet: Escape cancelled without saving.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("unsaved.txt"))));

    // Asked again, and this time the dialog's default answer (Yes) saves before closing.
    EXPECT_TRUE(UtilsCloseWindow(QStringLiteral("Test Window"), main));
    ASSERT_TRUE(eventually([&] { return !desktop.acceptsInput(main); }));
    // ~ is Enter, which answers the dialog with its default.
    ASSERT_TRUE(UtilsSendKeys(pid, 0, QStringLiteral("Test Window"), QStringLiteral("~"), true, {}));
    EXPECT_TRUE(eventually([&] { return !desktop.exists(main); }));
    // Exactly the typed draft was saved, with no newline added.
    EXPECT_EQ(readFile(dir.file(QStringLiteral("unsaved.txt"))), QByteArray("draft"));
}

// Some programs' dialogs are not modal, yet take the keys while they have the focus.
TEST_F(DesktopX11, ADialogThatIsNotModalMakesTheWindowBusyWhileItHasTheFocus)
{
    qint64 pid = 0;
    const WindowHandle main = launch(QStringLiteral("find.txt"), pid);
    ASSERT_NE(main, 0u);
    DesktopWindows& desktop = UtilsDesktop();
    ASSERT_TRUE(UtilsSendKeys(pid, main, QStringLiteral("Test Window"), QStringLiteral("^f"), true, {}));
    WindowHandle find = 0;
    // Waits until the Find window exists and is the active one, since it opens only after ^f is
    // handled.
    ASSERT_TRUE(eventually([&] {
        find = UtilsFindWindows(QStringLiteral("cvtestwindow"), QStringLiteral("Find")).value(0);
        return find != 0 && desktop.activeWindow() == find;
    }));
    // The Find window counts as auxiliary while the main window does not, and the main window
    // refuses input while Find has the focus.
    EXPECT_TRUE(desktop.isAuxiliary(find));
    EXPECT_FALSE(desktop.isAuxiliary(main));
    EXPECT_FALSE(desktop.acceptsInput(main));
    EXPECT_TRUE(desktop.hasFocus(main)); // its own dialog has it

    screen.expectMessage(kBusy, MsgBox::Cancel);
    EXPECT_FALSE(UtilsSendKeys(pid, main, QStringLiteral("Test Window"), QStringLiteral("lost"), true, {}));
    screen.verify();

    // Escape closes Find; the main window then takes input again and keeps the text sent
    // afterwards.
    ASSERT_TRUE(UtilsSendKeys(pid, find, QStringLiteral("Test Window"), QStringLiteral("{ESC}"), true, {}));
    ASSERT_TRUE(eventually([&] { return desktop.acceptsInput(main); }));
    ASSERT_TRUE(UtilsSendKeys(pid, main, QStringLiteral("Test Window"), QStringLiteral("kept,^s"), true, {}));
    EXPECT_EQ(savedText(QStringLiteral("find.txt"), "kept").toStdString(), "kept");
}

TEST_F(DesktopX11, ASplashScreenIsNoMainWindowAndAWindowMayNotNameItsProcess)
{
    DesktopWindows& desktop = UtilsDesktop();
    // The first window of the process, for a second, is its splash screen.
    const qint64 pid = UtilsLauncher().start(program, {QStringLiteral("--splash"), QStringLiteral("splash.txt")}, dir.path()).processId;
    ASSERT_GT(pid, 0);
    started.append(pid);
    WindowHandle splash = 0;
    ASSERT_TRUE(eventually([&] {
        for (WindowHandle window : desktop.topLevelWindows())
            splash = desktop.processId(window) == pid ? window : splash;
        return splash != 0;
    }));
    EXPECT_TRUE(desktop.isAuxiliary(splash));
    WindowHandle main = 0;
    ASSERT_TRUE(eventually([&] {
        main = UtilsFindWindows(QStringLiteral("cvtestwindow"), QStringLiteral("cvtestwindow - splash.txt")).value(0);
        return main != 0;
    }));
    EXPECT_NE(main, splash);
    EXPECT_FALSE(desktop.isAuxiliary(main));
    EXPECT_EQ(desktop.processId(main), pid);

    // With --no-pid the window names no process, so it is found by title alone and processId gives
    // 0; it is still not an auxiliary window.
    const qint64 anonymousPid =
        UtilsLauncher().start(program, {QStringLiteral("--no-pid"), QStringLiteral("anonymous.txt")}, dir.path()).processId;
    ASSERT_GT(anonymousPid, 0);
    started.append(anonymousPid);
    WindowHandle anonymous = 0;
    ASSERT_TRUE(eventually([&] {
        anonymous = UtilsFindWindows(QString(), QStringLiteral("cvtestwindow - anonymous.txt")).value(0);
        return anonymous != 0;
    }));
    EXPECT_EQ(desktop.processId(anonymous), 0);
    EXPECT_FALSE(desktop.isAuxiliary(anonymous));
}

// Asked for by its class alone, the program's splash screen matches too: the launch
// waits past it for the main window.
TEST_F(DesktopX11, LaunchByClassAloneWaitsPastTheSplashScreen)
{
    qint64 pid = 0;
    WindowHandle main = 0;
    // Only the class is given, so the splash matches too; the title check below shows the main
    // window was returned.
    ASSERT_TRUE(UtilsLaunch(program, {QStringLiteral("--splash"), QStringLiteral("late.txt")}, 4, QStringLiteral("cvtestwindow"),
                            QString(), pid, main, dir.path()));
    started.append(pid);
    ASSERT_NE(main, 0u);
    EXPECT_FALSE(UtilsDesktop().isAuxiliary(main));
    EXPECT_EQ(UtilsDesktop().windowTitle(main), QStringLiteral("cvtestwindow - late.txt"));
}

TEST_F(DesktopX11, MinimiseRestoreAndTopMostLeaveTheFocusWhereItWas)
{
    qint64 firstPid = 0;
    qint64 secondPid = 0;
    const WindowHandle first = launch(QStringLiteral("first.txt"), firstPid);
    const WindowHandle second = launch(QStringLiteral("second.txt"), secondPid);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    DesktopWindows& desktop = UtilsDesktop();
    // Second is made active first, so the check after restore shows that minimising and restoring
    // first did not take the focus.
    ASSERT_TRUE(desktop.activate(second));

    EXPECT_TRUE(desktop.minimize(first));
    EXPECT_TRUE(desktop.isMinimized(first));
    EXPECT_TRUE(desktop.restore(first));
    EXPECT_FALSE(desktop.isMinimized(first));
    EXPECT_EQ(desktop.activeWindow(), second);

    EXPECT_TRUE(desktop.setTopmost(first, true));
    EXPECT_TRUE(desktop.isTopmost(first));
    EXPECT_TRUE(desktop.setTopmost(first, false));
    EXPECT_FALSE(desktop.isTopmost(first));
}

TEST_F(DesktopX11, SetParentEmbedsTheWindowSizedOverItsHost)
{
    qint64 pid = 0;
    const WindowHandle main = launch(QStringLiteral("embedded.txt"), pid);
    ASSERT_NE(main, 0u);

    HostWindow host(300, 200);
    ASSERT_NE(host.handle(), 0u);
    EXPECT_TRUE(UtilsSetParent(main, host.handle()));
    EXPECT_EQ(host.parentOf(main), host.handle());
    // The embedded window's rectangle reaches one pixel past each edge of the 300 by 200 host:
    // origin -1, -1, size 302 by 202.
    EXPECT_EQ(UtilsDesktop().windowRect(main), QRect(-1, -1, 302, 202));
    // The host goes first; the program loses its window and is ended by the fixture.
}

} // namespace
