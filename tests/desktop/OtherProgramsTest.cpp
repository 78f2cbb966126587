/*
 * Drives the functions that work on other programs' windows (sending keys, closing, launching,
 * reparenting and finding). The fakes stand in for the desktop, the process launcher, the clock
 * and message boxes. Each test arranges windows and callbacks on FakeDesktop, scripts the answers
 * the user gives to message boxes, and then checks what was recorded. It checks which keys were
 * typed into which window, which windows were activated, and how far the fake clock advanced. The
 * callbacks let a program react in the middle of a call: a window appearing on a given listing, a
 * dialog taking the focus, or the user clicking elsewhere.
 */
#include "core/desktop/OtherPrograms.h"

#include "FakeDesktop.h"
#include "FakeLauncher.h"

#include "core/ErrorTexts.h"
#include "core/Globals.h"
#include "support/FakeClock.h"
#include "support/ScriptedScreen.h"

#include <gtest/gtest.h>

namespace {

// The exact text of the message shown while the target does not accept input. Both the key-sending
// and the close tests expect it.
const QString kBusy = QStringLiteral(
    "Editor is currently unable to respond to commands.  Please close any dialog boxes that are up.");
const QString kDebug = QStringLiteral("Debug Message");

// Renders only the Control modifier (as "^") and shows named keys in braces, which is enough to
// tell the pieces in these tests apart.
std::string typedText(const QList<KeyStroke>& keys)
{
    QString text;
    for (const KeyStroke& key : keys) {
        if (key.modifiers.control)
            text += QStringLiteral("^");
        text += key.character ? QString::fromUcs4(&key.character, 1)
                              : QLatin1Char('{') + NamedKeyName(key.key) + QLatin1Char('}');
    }
    return text.toStdString();
}

// Debug messages show as boxes (debug mode) so that the script sees each of them.
class OtherPrograms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Debug mode must be on, or the scripted screen would not see the debug messages these
        // tests expect.
        Globals().debugMode = true;
        // Process ID 4242 is also the one FakeLauncher returns by default, so a launch or a lookup
        // by that process finds this window.
        editor = desktop.addProgram(QStringLiteral("editor"), QStringLiteral("Editor"),
                                    QStringLiteral("notes.txt - Editor"), 4242);
        appBar = desktop.addProgram(QStringLiteral("corvantis"), QStringLiteral("Corvantis"),
                                    QStringLiteral("Control Center"), 1);
        // The key-sending code brings this window back to the front when it finishes, unless asked
        // to stay with the program.
        UtilsSetAppBarWindow([this] { return appBar; });
    }
    void TearDown() override
    {
        UtilsSetAppBarWindow(nullptr);
        Globals().debugMode = false;
    }

    // Members are built in this order, and the desktop and launcher register themselves as they
    // are built. Everything is torn down in reverse order after TearDown has reset the globals.
    FakeClock clock;
    ScriptedScreen screen;
    FakeDesktop desktop;
    FakeLauncher launcher;
    WindowHandle editor = 0;
    WindowHandle appBar = 0;
};

TEST_F(OtherPrograms, SendKeysTypesEachPieceIntoTheProgramThenPausesAndGoesBackToTheAppBar)
{
    const std::int64_t start = clock.tickCount();
    // Pieces are split at commas, and "{V1}" is replaced by the first value, which is typed
    // literally, so its "+" and parentheses stay characters. Each piece is followed by a 220 ms
    // pause: three pieces give 660 ms.
    EXPECT_TRUE(UtilsSendKeys(4242, editor, QStringLiteral("Editor"), QStringLiteral("ab~,{V1},^s"), false,
                              {QStringLiteral("f+(1).txt")}));
    ASSERT_EQ(desktop.typed.size(), 3);
    EXPECT_EQ(typedText(desktop.typed[0].keys), "ab{ENTER}");
    EXPECT_EQ(typedText(desktop.typed[1].keys), "f+(1).txt"); // a value is typed as it stands
    EXPECT_EQ(typedText(desktop.typed[2].keys), "^s");
    for (const FakeDesktop::Typed& typed : desktop.typed)
        EXPECT_EQ(typed.activeWindow, editor);
    EXPECT_EQ(clock.tickCount() - start, 3 * 220);
    EXPECT_EQ(desktop.activations, (QList<WindowHandle>{editor, appBar}));
}

TEST_F(OtherPrograms, SendKeysWithNoKeysOnlyActivatesAndStayLeavesTheProgramInFront)
{
    const std::int64_t start = clock.tickCount();
    // With no keys at all there is no pause. The program is still activated and the app bar
    // brought back.
    EXPECT_TRUE(UtilsSendKeys(4242, editor, QStringLiteral("Editor"), QString(), false, {}));
    EXPECT_TRUE(desktop.typed.isEmpty());
    EXPECT_EQ(clock.tickCount(), start);
    EXPECT_EQ(desktop.activations, (QList<WindowHandle>{editor, appBar}));

    desktop.activations.clear();
    // With stay set, the app bar is not activated again. The empty middle piece types nothing but
    // still pauses, so three pauses are counted for two typed pieces.
    EXPECT_TRUE(UtilsSendKeys(4242, editor, QStringLiteral("Editor"), QStringLiteral("a,,b"), true, {}));
    EXPECT_EQ(desktop.activations, QList<WindowHandle>{editor});
    EXPECT_EQ(desktop.typed.size(), 2); // the empty piece types nothing but still pauses
    EXPECT_EQ(clock.tickCount() - start, 3 * 220);
}

TEST_F(OtherPrograms, SendKeysStopsAtAValueThatWasNotGiven)
{
    // A value number past the given values (V2 with one value), zero, and a non-number are all
    // unknown. Each one stops the call after "a" and before "b".
    for (const QString& piece : {QStringLiteral("{V2}"), QStringLiteral("{V0}"), QStringLiteral("{Vx}")}) {
        desktop.typed.clear();
        screen.expectMessage(QStringLiteral("Unknown send keys variable: ") + piece, MsgBox::Ok, kDebug);
        EXPECT_FALSE(UtilsSendKeys(4242, editor, QStringLiteral("Editor"), QStringLiteral("a,") + piece + QStringLiteral(",b"),
                                   false, {QStringLiteral("one")}));
        ASSERT_EQ(desktop.typed.size(), 1) << piece.toStdString();
        EXPECT_EQ(typedText(desktop.typed[0].keys), "a");
    }
}

TEST_F(OtherPrograms, SendKeysStopsAtAMalformedPiece)
{
    // The message shows the piece, the program name and the parser's own error with its position
    // inside the piece.
    screen.expectMessage(QStringLiteral("Malformed key sequence \"{FOO}\" for Editor: unknown key name {FOO} at position 1"),
                         MsgBox::Ok, kDebug);
    EXPECT_FALSE(UtilsSendKeys(4242, editor, QStringLiteral("Editor"), QStringLiteral("a,{FOO},b"), false, {}));
    ASSERT_EQ(desktop.typed.size(), 1);
}

TEST_F(OtherPrograms, SendKeysToABusyProgramAsksUntilItIsFreeOrTheUserGivesUp)
{
    // Two busy answers need two Retry clicks before the key goes through. The box offers Retry and
    // Cancel.
    desktop.window(editor).busyChecks = 2;
    screen.expectMessage(kBusy, MsgBox::Retry).expectMessage(kBusy, MsgBox::Retry);
    EXPECT_TRUE(UtilsSendKeys(4242, editor, QStringLiteral("Editor"), QStringLiteral("x"), false, {}));
    screen.verify();
    EXPECT_EQ(screen.shown().first().buttons, MsgBox::RetryCancel);
    EXPECT_EQ(desktop.typed.size(), 1);

    desktop.typed.clear();
    desktop.activations.clear();
    desktop.window(editor).busyChecks = -1;
    screen.expectMessage(kBusy, MsgBox::Retry).expectMessage(kBusy, MsgBox::Cancel);
    // Cancel makes the call fail. The test expects nothing typed and no activation at all, not
    // even the return to the app bar.
    EXPECT_FALSE(UtilsSendKeys(4242, editor, QStringLiteral("Editor"), QStringLiteral("x"), false, {}));
    EXPECT_TRUE(desktop.typed.isEmpty());
    EXPECT_TRUE(desktop.activations.isEmpty());
}

// A dialog that is not modal may take the focus only once its window is brought
// forward: the keys would go into it, so the student is asked to close it.
TEST_F(OtherPrograms, ADialogThatTakesTheFocusOnActivationMakesTheProgramBusy)
{
    FakeDesktop::Window find;
    find.title = QStringLiteral("Find");
    find.processId = 4242;
    find.owner = editor;
    const WindowHandle dialog = desktop.add(find);
    int activations = 0;
    // On the first activation the dialog takes the focus, so acceptsInput() sees the editor's
    // dialog active and answers false, and the busy box appears. The activation after Retry
    // removes the dialog, so the key goes to the editor.
    desktop.onActivate = [&](WindowHandle window) {
        if (window == editor && ++activations == 1)
            desktop.focus(dialog);
        else
            desktop.remove(dialog); // the student closed it while asked
    };
    screen.expectMessage(kBusy, MsgBox::Retry);
    EXPECT_TRUE(UtilsSendKeys(4242, editor, QStringLiteral("Editor"), QStringLiteral("x"), true, {}));
    screen.verify();
    ASSERT_EQ(desktop.typed.size(), 1);
    EXPECT_EQ(desktop.typed[0].activeWindow, editor);
}

// Keys follow the program into a dialog it opens (after "^o", say), wait a moment for
// the focus to settle there, and stop once it has gone to another program.
TEST_F(OtherPrograms, KeysAreSentOnlyWhileTheProgramOrItsOwnDialogHasTheFocus)
{
    FakeDesktop::Window open;
    open.title = QStringLiteral("Open");
    open.processId = 4242;
    open.owner = editor;
    const WindowHandle dialog = desktop.add(open);
    int pieces = 0;
    // Runs after each piece is recorded. After the first piece nothing has the focus; after the
    // third the app bar has it.
    desktop.onKeys = [&](const QList<KeyStroke>&) {
        ++pieces;
        if (pieces == 1)
            desktop.focus(0); // between the window and its dialog for a moment
        else if (pieces == 3)
            desktop.focus(appBar); // the student clicks elsewhere
    };
    // During the pause after the first piece the focus settles on the program's own dialog. The
    // second piece then goes there, since hasFocus() accepts a window owned by the program.
    clock.onSleep = [&](int) {
        if (pieces == 1)
            desktop.focus(dialog);
    };
    screen.expectMessage(QStringLiteral("Unable to send the keys \"^s\" to Editor: it no longer has the keyboard focus."),
                         MsgBox::Ok, kDebug);
    const std::int64_t start = clock.tickCount();
    // The fourth piece is refused after waiting 500 ms in all for the focus to return, and the
    // call fails. Only three pieces are recorded.
    EXPECT_FALSE(UtilsSendKeys(4242, editor, QStringLiteral("Editor"), QStringLiteral("^o,{V1},~,^s"), true,
                               {QStringLiteral("a.txt")}));
    screen.verify();
    ASSERT_EQ(desktop.typed.size(), 3);
    EXPECT_EQ(desktop.typed[0].activeWindow, editor);
    EXPECT_EQ(desktop.typed[1].activeWindow, dialog);
    EXPECT_EQ(typedText(desktop.typed[1].keys), "a.txt");
    EXPECT_EQ(desktop.typed[2].activeWindow, dialog);
    // Three pauses, and half a second for a focus that did not come back.
    EXPECT_EQ(clock.tickCount() - start, 3 * 220 + 500);
}

TEST_F(OtherPrograms, SendKeysFindsTheProgramByItsProcessWhenNoWindowIsKnown)
{
    // The program runs under a wrapper: its window belongs to a child of the process started.
    const WindowHandle child = desktop.addProgram(QStringLiteral("real"), QStringLiteral("Real"), QStringLiteral("Real"), 5151);
    // The launcher reports 5151 as part of 5150's process family, so a call with 5150 and no
    // handle finds the window of 5151.
    launcher.families.insert(5150, {5150, 5151});
    EXPECT_TRUE(UtilsSendKeys(5150, 0, QStringLiteral("Real"), QStringLiteral("x"), true, {}));
    EXPECT_EQ(desktop.activations, QList<WindowHandle>{child});

    // Its main window before its splash screen or dialog, whatever their order.
    FakeDesktop::Window splash;
    splash.processId = 5161;
    splash.auxiliary = true;
    desktop.add(splash);
    const WindowHandle later = desktop.addProgram(QStringLiteral("real"), QStringLiteral("Real"), QStringLiteral("Real"), 5161);
    desktop.activations.clear();
    // The auxiliary splash was added before the main window, yet only the main window is
    // activated.
    EXPECT_TRUE(UtilsSendKeys(5161, 0, QStringLiteral("Real"), QString(), true, {}));
    EXPECT_EQ(desktop.activations, QList<WindowHandle>{later});

    // A window that does not name its process is taken at the caller's word.
    const WindowHandle anonymous = desktop.addProgram(QStringLiteral("anon"), QStringLiteral("Anon"), QStringLiteral("Anon"), 0);
    desktop.activations.clear();
    // The anonymous window has process ID 0, so the caller's handle is used even though 5150 is
    // given as the process.
    EXPECT_TRUE(UtilsSendKeys(5150, anonymous, QStringLiteral("Anon"), QString(), true, {}));
    EXPECT_EQ(desktop.activations, QList<WindowHandle>{anonymous});

    screen.expectMessage(QStringLiteral("Error 5: ") + UtilsErrorDescription(Err::InvalidCall) + QStringLiteral("\r\n")
                             + QStringLiteral("Unable to activate Gone (process 7777)"),
                         MsgBox::Ok, QStringLiteral("Debug Error"));
    // 7777 has no family entry, so the launcher answers with 7777 alone. No window has that
    // process, and the call fails with error 5 before typing. The typed list still holds only the
    // key from the first call of this test.
    EXPECT_FALSE(UtilsSendKeys(7777, 0, QStringLiteral("Gone"), QStringLiteral("x"), false, {}));
    EXPECT_EQ(desktop.typed.size(), 1); // only the first program's key
}

TEST_F(OtherPrograms, CloseWindowAsksTheWindowOrTheUserWhileItIsBusy)
{
    // Closing nothing (handle 0) or a handle that no longer exists succeeds without sending any
    // close request.
    EXPECT_TRUE(UtilsCloseWindow(QStringLiteral("Editor"), 0));
    EXPECT_TRUE(UtilsCloseWindow(QStringLiteral("Editor"), 0xdead));
    EXPECT_TRUE(desktop.closeRequests.isEmpty());

    desktop.window(editor).busyChecks = -1;
    screen.expectMessage(kBusy, MsgBox::Retry).expectMessage(kBusy, MsgBox::Cancel);
    EXPECT_FALSE(UtilsCloseWindow(QStringLiteral("Editor"), editor));
    EXPECT_TRUE(desktop.closeRequests.isEmpty());

    // One busy answer and one Retry, then exactly one close request is recorded.
    desktop.window(editor).busyChecks = 1;
    screen.expectMessage(kBusy, MsgBox::Retry);
    EXPECT_TRUE(UtilsCloseWindow(QStringLiteral("Editor"), editor));
    EXPECT_EQ(desktop.closeRequests, QList<WindowHandle>{editor});
}

TEST_F(OtherPrograms, LaunchWaitsForTheStartedProcesssWindowOfTheClass)
{
    // Another program's window of the same class is there already; ours shows on the
    // third look, under a child process.
    desktop.addProgram(QStringLiteral("viewer"), QStringLiteral("Viewer"), QStringLiteral("Other"), 99);
    WindowHandle ours = 0;
    desktop.onListing = [&](int listing) {
        if (listing == 3)
            ours = desktop.addProgram(QStringLiteral("viewer"), QStringLiteral("Viewer"), QStringLiteral("Help"), 4243);
    };
    launcher.families.insert(4242, {4242, 4243});
    qint64 pid = 0;
    WindowHandle main = 0;
    const std::int64_t start = clock.tickCount();
    // The class is given in capitals and still matches "viewer", so class matching ignores case.
    // The argument with a space stays one argument, and the working directory is passed through
    // unchanged.
    EXPECT_TRUE(UtilsLaunch(QStringLiteral("/opt/viewer"), {QStringLiteral("a b.txt")}, 4, QStringLiteral("VIEWER"),
                            QString(), pid, main, QStringLiteral("/tmp/lab")));
    EXPECT_EQ(pid, 4242);
    EXPECT_EQ(main, ours);
    // Three listings with a 220 ms pause between each pair: two pauses.
    EXPECT_EQ(clock.tickCount() - start, 2 * 220);
    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts[0].program, QStringLiteral("/opt/viewer"));
    EXPECT_EQ(launcher.starts[0].arguments, QStringList{QStringLiteral("a b.txt")});
    EXPECT_EQ(launcher.starts[0].workingDirectory, QStringLiteral("/tmp/lab"));
}

// What the started program shows before its main window, a splash screen or a dialog
// of its own, is never taken for it, though class, title and process all match.
TEST_F(OtherPrograms, LaunchPassesOverTheProgramsSplashScreenAndDialogs)
{
    FakeDesktop::Window splash;
    splash.instance = QStringLiteral("viewer");
    splash.windowClass = QStringLiteral("Viewer");
    splash.title = QStringLiteral("Help");
    splash.processId = 4242;
    splash.auxiliary = true;
    const WindowHandle first = desktop.add(splash);
    WindowHandle ours = 0;
    desktop.onListing = [&](int listing) {
        if (listing == 2) {
            // A copy of the splash that is not itself marked auxiliary, but is owned by the
            // splash. The owner alone makes isAuxiliary() true, so it is passed over too.
            FakeDesktop::Window dialog = splash;
            dialog.owner = first;
            desktop.add(dialog);
        }
        if (listing == 3)
            ours = desktop.addProgram(QStringLiteral("viewer"), QStringLiteral("Viewer"), QStringLiteral("Help"), 4242);
    };
    qint64 pid = 0;
    WindowHandle main = 0;
    // Class and title given in lower case match "Viewer" and "Help".
    EXPECT_TRUE(UtilsLaunch(QStringLiteral("/opt/viewer"), {}, 4, QStringLiteral("viewer"), QStringLiteral("help"), pid, main));
    EXPECT_NE(ours, 0u);
    EXPECT_EQ(main, ours);
}

TEST_F(OtherPrograms, LaunchAsksEveryTenSecondsAndGivesUpWithoutAWindow)
{
    const QString question = QStringLiteral("Timed out launching /opt/viewer.  Continue waiting?");
    // After the first 10 s wait the user answers Yes and waits again. After the second the user
    // answers No, and the launch still succeeds but without a window.
    screen.expectMessage(question, MsgBox::Yes).expectMessage(question, MsgBox::No);
    qint64 pid = 0;
    WindowHandle main = 1;
    const std::int64_t start = clock.tickCount();
    EXPECT_TRUE(UtilsLaunch(QStringLiteral("/opt/viewer"), {}, 4, QStringLiteral("viewer"), QString(), pid, main));
    EXPECT_EQ(pid, 4242);
    // The window handle is set to 0 even though the caller passed in 1, so a handle left over from
    // before cannot be read as this launch's window.
    EXPECT_EQ(main, 0u);
    // Two waits of 10 s, each in whole polls of 220 ms.
    EXPECT_EQ(clock.tickCount() - start, 2 * (10000 / 220 + 1) * 220);
}

TEST_F(OtherPrograms, LaunchByTitleAloneAndAFailedStart)
{
    const WindowHandle byTitle = desktop.addProgram(QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("Backdrop"), 4242);
    qint64 pid = 0;
    WindowHandle main = 0;
    // With the class empty, the title alone must match, whole and without regard to case.
    EXPECT_TRUE(UtilsLaunch(QStringLiteral("/opt/bkgnd"), {}, 4, QString(), QStringLiteral("BACKDROP"), pid, main));
    EXPECT_EQ(main, byTitle);

    launcher.result = {0, Err::FileNotFound};
    screen.expectMessage(QStringLiteral("Error 53: ") + UtilsErrorDescription(Err::FileNotFound) + QStringLiteral("\r\n/opt/none"),
                         MsgBox::Ok, QStringLiteral("Debug Error"));
    // The failed start shows error 53 with the program path and sets the process ID back to 0,
    // though the first launch had left 4242 in it.
    EXPECT_FALSE(UtilsLaunch(QStringLiteral("/opt/none"), {}, 4, QString(), QStringLiteral("x"), pid, main));
    EXPECT_EQ(pid, 0);
}

TEST_F(OtherPrograms, SetParentPutsTheChildsCaptionMenuAndFrameOutsideTheParent)
{
    FakeDesktop::Window host;
    host.rect = QRect(50, 60, 300, 200);
    const WindowHandle panel = desktop.add(host);
    // The caption, menu and frame sizes come from these metrics. The child's rectangle is worked
    // out from them and from the parent's size only.
    desktop.window(editor).metrics = FrameMetrics{20, 4, 4, 1, 1, 18};
    EXPECT_TRUE(UtilsSetParent(editor, panel));
    EXPECT_EQ(desktop.window(editor).parent, panel);
    // x = bx - fx - 1, y = by - fy - c - m - 1; sizes grow by the same amounts on both sides.
    EXPECT_EQ(desktop.window(editor).rect, QRect(-4, -42, 308, 246));
}

TEST_F(OtherPrograms, SetParentAndSizeToParentReportWhatWentWrong)
{
    FakeDesktop::Window host;
    host.rect = QRect(0, 0, 100, 100);
    const WindowHandle panel = desktop.add(host);
    // A null child for SetParent and a null parent for SizeToParent both give the same message.
    screen.expectMessage(QStringLiteral("Received a null hWnd."), MsgBox::Ok, kDebug)
        .expectMessage(QStringLiteral("Received a null hWnd."), MsgBox::Ok, kDebug);
    EXPECT_FALSE(UtilsSetParent(0, panel));
    EXPECT_FALSE(UtilsSizeToParent(editor, 0));

    desktop.window(editor).failReparent = true;
    screen.expectMessage(QStringLiteral("Unable to set parent."), MsgBox::Ok, kDebug);
    EXPECT_FALSE(UtilsSetParent(editor, panel));

    // Only the parent's rectangle is missing here; the child's reparent failure from above still
    // stands, but SizeToParent does not reparent.
    desktop.window(panel).noRect = true;
    screen.expectMessage(QStringLiteral("Unable to get parent's window rect."), MsgBox::Ok, kDebug);
    EXPECT_FALSE(UtilsSizeToParent(editor, panel));

    desktop.window(panel).noRect = false;
    desktop.window(editor).failMove = true;
    screen.expectMessage(QStringLiteral("Unable to set window's size."), MsgBox::Ok, kDebug);
    EXPECT_FALSE(UtilsSizeToParent(editor, panel));
}

TEST_F(OtherPrograms, FindWindowsMatchesEitherClassPartAndTheWholeTitleWithoutCase)
{
    // A class matches either part of the window class (instance or class) exactly and without
    // regard to case, so "edit" matches nothing. A title must match whole, so "notes.txt" alone
    // fails.
    EXPECT_EQ(UtilsFindWindows(QStringLiteral("EDITOR"), QString()), QList<WindowHandle>{editor});
    EXPECT_EQ(UtilsFindWindows(QStringLiteral("corvantis"), QStringLiteral("control center")), QList<WindowHandle>{appBar});
    EXPECT_TRUE(UtilsFindWindows(QStringLiteral("edit"), QString()).isEmpty());
    EXPECT_TRUE(UtilsFindWindows(QString(), QStringLiteral("notes.txt")).isEmpty());
    // Empty class and title match every top-level window: the editor and the app bar.
    EXPECT_EQ(UtilsFindWindows(QString(), QString()).size(), 2);
}

} // namespace
