#include "core/desktop/OtherPrograms.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Screen.h"
#include "core/desktop/ProcessLauncher.h"
#include "core/desktop/Waits.h"

namespace {

constexpr int kLaunchWaitMs = 10000;
constexpr int kPollMs = 220;
constexpr int kPiecePauseMs = 220;
constexpr int kFocusGraceMs = 500;
constexpr int kFocusPollMs = 20;

std::function<WindowHandle()>& appBarWindowHook()
{
    static std::function<WindowHandle()> hook;
    return hook;
}

QString busyQuestion(const QString& programName)
{
    return programName
        + QStringLiteral(" is currently unable to respond to commands.  Please close any dialog boxes that are up.");
}

// The leading whole number of `text` (blanks before it allowed), 0 when there is none.
int leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    qint64 value = 0;
    while (i < text.size() && text[i].isDigit() && value <= 32767) {
        value = value * 10 + text[i].digitValue();
        ++i;
    }
    return int(value);
}

// A window of the process (or of a process it started) to bring forward: the caller's
// window when it is one of them, else the first.
WindowHandle windowOfProcess(qint64 processId, WindowHandle window)
{
    DesktopWindows& desktop = UtilsDesktop();
    const QList<qint64> family = UtilsLauncher().processFamily(processId);
    if (window != 0 && desktop.exists(window)) {
        // A program that does not say which process it is cannot be checked; the
        // caller's word for its window stands.
        const qint64 owner = desktop.processId(window);
        if (processId == 0 || owner == 0 || family.contains(owner))
            return window;
    }
    if (processId == 0)
        return 0;
    // A main window before the program's splash screens and dialogs.
    WindowHandle auxiliary = 0;
    for (WindowHandle candidate : desktop.topLevelWindows()) {
        if (!family.contains(desktop.processId(candidate)))
            continue;
        if (!desktop.isAuxiliary(candidate))
            return candidate;
        if (auxiliary == 0)
            auxiliary = candidate;
    }
    return auxiliary;
}

// Whether the window (or a dialog of its own) has the keyboard focus, or gets it back
// within a moment.
bool keptFocus(WindowHandle window)
{
    DesktopWindows& desktop = UtilsDesktop();
    Clock& clock = UtilsClock();
    const std::int64_t deadline = clock.tickCount() + kFocusGraceMs;
    for (;;) {
        if (desktop.hasFocus(window))
            return true;
        if (clock.tickCount() >= deadline)
            return false;
        clock.sleep(kFocusPollMs);
    }
}

} // namespace

void UtilsSetAppBarWindow(std::function<WindowHandle()> appBarWindow)
{
    appBarWindowHook() = std::move(appBarWindow);
}

bool UtilsCloseWindow(const QString& programName, WindowHandle window)
{
    DesktopWindows& desktop = UtilsDesktop();
    if (window == 0 || !desktop.exists(window))
        return true;
    for (;;) {
        if (desktop.acceptsInput(window)) {
            if (!desktop.requestClose(window))
                UtilsDebugMessage(QStringLiteral("Unable to ask %1 to close.").arg(programName));
            return true;
        }
        if (UtilsAsk(busyQuestion(programName), MsgBox::RetryCancel) != MsgBox::Retry)
            return false;
        // The user may have closed the whole program rather than its dialog.
        if (!desktop.exists(window))
            return true;
    }
}

WindowHandle UtilsFindMainWindow(qint64 processId, const std::function<bool(WindowHandle)>& matches,
                                 const QList<WindowHandle>& windows)
{
    if (processId == 0)
        return 0;
    DesktopWindows& desktop = UtilsDesktop();
    const QList<qint64> family = UtilsLauncher().processFamily(processId);
    for (WindowHandle window : windows) {
        if (family.contains(desktop.processId(window)) && matches(window) && !desktop.isAuxiliary(window))
            return window;
    }
    return 0;
}

bool UtilsLaunch(const QString& program, const QStringList& arguments, int windowStyle, const QString& windowClass,
                 const QString& windowTitle, qint64& processId, WindowHandle& mainWindow,
                 const QString& workingDirectory)
{
    Q_UNUSED(windowStyle);
    processId = 0;
    mainWindow = 0;
    const LaunchResult started = UtilsLauncher().start(program, arguments, workingDirectory);
    if (started.processId == 0) {
        UtilsReportError(started.error ? started.error : Err::FileNotFound, program);
        return false;
    }
    processId = started.processId;

    std::int64_t deadline = 0;
    UtilsStartTimeout(deadline, kLaunchWaitMs);
    const auto ofClassAndTitle = [&](WindowHandle window) { return UtilsWindowMatches(window, windowClass, windowTitle); };
    for (;;) {
        mainWindow = UtilsFindMainWindow(processId, ofClassAndTitle, UtilsDesktop().topLevelWindows());
        if (mainWindow != 0)
            return true;
        if (UtilsTimedOut(deadline, kLaunchWaitMs, QStringLiteral("Timed out launching ") + program))
            return true;
        UtilsClock().sleep(kPollMs);
    }
}

bool UtilsSendKeys(qint64 processId, WindowHandle window, const QString& programName, const QString& keys, bool stay,
                   const QStringList& values)
{
    DesktopWindows& desktop = UtilsDesktop();
    if (window != 0 && desktop.exists(window)) {
        while (desktop.exists(window) && !desktop.acceptsInput(window)) {
            if (UtilsAsk(busyQuestion(programName), MsgBox::RetryCancel) != MsgBox::Retry)
                return false;
        }
    }

    const WindowHandle target = windowOfProcess(processId, window);
    if (target == 0 || !desktop.activate(target)) {
        UtilsReportError(Err::InvalidCall, QStringLiteral("Unable to activate %1 (process %2)").arg(programName).arg(processId));
        return false;
    }
    // A dialog of the program that is not marked modal may take the focus only once
    // the window is brought forward; the keys would go into it.
    if (window != 0) {
        while (!desktop.acceptsInput(target)) {
            if (UtilsAsk(busyQuestion(programName), MsgBox::RetryCancel) != MsgBox::Retry)
                return false;
            if (!desktop.activate(target)) {
                UtilsReportError(Err::InvalidCall,
                                 QStringLiteral("Unable to activate %1 (process %2)").arg(programName).arg(processId));
                return false;
            }
        }
    }

    // An empty text holds no pieces at all, not one empty piece.
    const QStringList pieces = keys.isEmpty() ? QStringList() : keys.split(QLatin1Char(','));
    for (const QString& piece : pieces) {
        // Keys go nowhere but to the program: once the focus has left it (and the
        // dialogs it opened) the rest of the keys would land in another window. The
        // focus passes from a window to its new dialog in a moment; that is waited for.
        if (!keptFocus(target)) {
            UtilsDebugMessage(QStringLiteral("Unable to send the keys \"%1\" to %2: it no longer has the keyboard focus.")
                                  .arg(piece, programName));
            return false;
        }
        QList<KeyStroke> strokes;
        if (piece.startsWith(QStringLiteral("{V"))) {
            const int n = leadingNumber(piece.mid(2));
            if (n < 1 || n > values.size()) {
                UtilsDebugMessage(QStringLiteral("Unknown send keys variable: ") + piece);
                return false;
            }
            // A value is data (a file name, say): typed as it stands, so that a "+" or
            // "(" in it is not taken for a modifier.
            strokes = ParseKeySequence(KeySequenceLiteral(values[n - 1])).value_or(QList<KeyStroke>());
        } else {
            QString error;
            const std::optional<QList<KeyStroke>> parsed = ParseKeySequence(piece, &error);
            if (!parsed) {
                UtilsDebugMessage(QStringLiteral("Malformed key sequence \"%1\" for %2: %3").arg(piece, programName, error));
                return false;
            }
            strokes = *parsed;
        }
        if (!strokes.isEmpty() && !desktop.sendKeys(strokes)) {
            UtilsDebugMessage(QStringLiteral("Unable to send the keys \"%1\" to %2.").arg(piece, programName));
            return false;
        }
        UtilsClock().sleep(kPiecePauseMs);
    }

    if (!stay && appBarWindowHook()) {
        const WindowHandle appBar = appBarWindowHook()();
        if (appBar != 0)
            desktop.activate(appBar);
    }
    return true;
}

bool UtilsSizeToParent(WindowHandle child, WindowHandle parent)
{
    if (child == 0 || parent == 0) {
        UtilsDebugMessage(QStringLiteral("Received a null hWnd."));
        return false;
    }
    DesktopWindows& desktop = UtilsDesktop();
    const std::optional<QRect> parentRect = desktop.windowRect(parent);
    if (!parentRect) {
        UtilsDebugMessage(QStringLiteral("Unable to get parent's window rect."));
        return false;
    }
    const FrameMetrics m = desktop.frameMetrics(child);
    const QRect placed(m.borderX - m.frameX - 1, m.borderY - m.frameY - m.caption - m.menu - 1,
                       parentRect->width() + 2 * (m.frameX - m.borderX) + 2,
                       parentRect->height() + m.caption + m.menu + 2 * (m.frameY - m.borderY) + 2);
    if (!desktop.moveResize(child, placed)) {
        UtilsDebugMessage(QStringLiteral("Unable to set window's size."));
        return false;
    }
    return true;
}

bool UtilsSetParent(WindowHandle child, WindowHandle parent)
{
    if (child == 0 || parent == 0) {
        UtilsDebugMessage(QStringLiteral("Received a null hWnd."));
        return false;
    }
    if (!UtilsDesktop().reparent(child, parent)) {
        UtilsDebugMessage(QStringLiteral("Unable to set parent."));
        return false;
    }
    UtilsSizeToParent(child, parent);
    return true;
}
