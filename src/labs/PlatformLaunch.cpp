#include "labs/Platform.h"

#include "core/Clock.h"
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "core/Screen.h"
#include "core/desktop/DesktopWindows.h"
#include "core/desktop/OtherPrograms.h"
#include "core/desktop/ProcessLauncher.h"
#include "core/desktop/Waits.h"
#include "labs/Datafile.h"
#include "labs/LabFiles.h"
#include "students/Student.h"
#include "students/Workshop.h"

#include <QFileInfo>

#include <optional>

namespace {

constexpr int kWindowWaitMs = 45000;
constexpr int kPollMs = 220;
constexpr int kLocateHelpContext = 1100;
// Only the start of a title is compared: programs put long document paths after it.
constexpr int kTitleChars = 100;
// How long after the started copy ended a window of the platform may still appear (a
// program that carries on in a process of its own).
constexpr int kHandOverGraceMs = 5000;

// The workshop starts the lab's programs when the student wants it to and the desktop
// lets it find and type into them; otherwise the student does the lab by hand.
bool studentLaunches()
{
    const Student* student = Workshop().CurrentStudent.get();
    return student && student->AutoLaunch && UtilsDesktop().session().drivesPrograms();
}

QString unreachableCopyQuestion(const QString& name)
{
    return QStringLiteral("Close ") + name
        + QStringLiteral(", then choose Retry: the workshop cannot reach a window it did not start on this desktop.");
}

// "open A, B and C in DIR." or, without files, where to save new ones.
QString instructionTail(const QStringList& files, const QString& labPath)
{
    if (files.isEmpty())
        return QStringLiteral("save any files you create in ") + labPath + QLatin1Char('.');
    QString list = files.last();
    if (files.size() > 1)
        list = QStringList(files.mid(0, files.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") + list;
    return QStringLiteral("open ") + list + QStringLiteral(" in ") + labPath + QLatin1Char('.');
}

// What a launch knows besides the started process: the windows that were there before
// it, and the files the program was started on.
struct LaunchSighting {
    QList<WindowHandle> before;
    QStringList files;
};

// A window of the platform: of class `ClassMain`, else one whose title starts with a
// text that holds `AppTitle`.
bool isPlatformWindow(const Platform& platform, WindowHandle window)
{
    DesktopWindows& desktop = UtilsDesktop();
    return !platform.ClassMain.isEmpty()
        ? desktop.windowClass(window).contains(platform.ClassMain, Qt::CaseInsensitive)
        : desktop.windowTitle(window).left(kTitleChars).contains(platform.AppTitle, Qt::CaseInsensitive);
}

// A window the platform's main window may be: never a splash screen or dialog.
bool qualifies(const Platform& platform, WindowHandle window)
{
    return isPlatformWindow(platform, window) && !UtilsDesktop().isAuxiliary(window);
}

bool titleHoldsOneOf(const QString& title, const QStringList& files)
{
    for (const QString& file : files) {
        if (!file.isEmpty() && title.contains(file, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// One look over the desktop for the main window of the started process (or of one it
// started) of the platform. After a launch, when it has none, programs that do not say
// which process they are, or that hand their work to a copy already running, are found
// all the same: a qualifying window that appeared since the start, else, once the
// started process has ended, one whose title holds a file it was started on (a copy the
// student had open took the file).
WindowHandle lookForMainWindow(const Platform& platform, qint64 processId, const LaunchSighting* launch)
{
    if (processId == 0 || (platform.ClassMain.isEmpty() && platform.AppTitle.isEmpty()))
        return 0;
    DesktopWindows& desktop = UtilsDesktop();
    const QList<WindowHandle> windows = desktop.topLevelWindows();
    const auto ofPlatform = [&platform](WindowHandle window) { return isPlatformWindow(platform, window); };
    if (const WindowHandle own = UtilsFindMainWindow(processId, ofPlatform, windows))
        return own;
    if (!launch)
        return 0;
    std::optional<bool> handedOver;
    WindowHandle appeared = 0;
    WindowHandle showsFile = 0;
    for (WindowHandle window : windows) {
        if (!qualifies(platform, window))
            continue;
        if (appeared == 0 && !launch->before.contains(window))
            appeared = window;
        if (showsFile == 0 && titleHoldsOneOf(desktop.windowTitle(window), launch->files)) {
            if (!handedOver)
                handedOver = !UtilsLauncher().isRunning(processId);
            if (*handedOver)
                showsFile = window;
        }
    }
    return appeared != 0 ? appeared : showsFile;
}

// The main window of the started program; 0 when the student stops waiting, or when
// `unreachable`: the started copy ended without a window the workshop can see, having
// handed its files to a copy open where the workshop cannot reach it (a native window
// on a Wayland desktop).
WindowHandle findMainWindow(const Platform& platform, qint64 processId, const LaunchSighting& launch, bool& unreachable)
{
    unreachable = false;
    const bool hiddenCopies = UtilsDesktop().session().hidesNativeWindows;
    Clock& clock = UtilsClock();
    std::optional<std::int64_t> endedAt;
    std::int64_t deadline = 0;
    UtilsStartTimeout(deadline, kWindowWaitMs);
    for (;;) {
        if (const WindowHandle window = lookForMainWindow(platform, processId, &launch))
            return window;
        if (hiddenCopies && !endedAt && !UtilsLauncher().isRunning(processId))
            endedAt = clock.tickCount();
        if (endedAt && clock.tickCount() - *endedAt >= kHandOverGraceMs) {
            unreachable = true;
            return 0;
        }
        if (UtilsTimedOut(deadline, kWindowWaitMs, QStringLiteral("Timed out launching ") + platform.Name))
            return 0;
        clock.sleep(kPollMs);
    }
}

// What is on the desktop of an instance whose main window cannot be found: nothing (the
// student closed it), only its dialogs and splash screens, or other windows of it.
enum class Remains { Nothing, DialogsOnly, Windows };

Remains remainsOf(qint64 processId)
{
    DesktopWindows& desktop = UtilsDesktop();
    const QList<qint64> family = UtilsLauncher().processFamily(processId);
    Remains remains = Remains::Nothing;
    for (WindowHandle window : desktop.topLevelWindows()) {
        if (!family.contains(desktop.processId(window)))
            continue;
        if (!desktop.isAuxiliary(window))
            return Remains::Windows;
        remains = Remains::DialogsOnly;
    }
    return remains;
}

// A file the platform is started on, named as it is on disk in `dir`: the student's copy
// (or the solution's file) may carry another letter case than the course row, and the
// program, started in `dir`, must open that one. Never more than a name in `dir`.
QString nameOnDisk(const QString& dir, const QString& file)
{
    return QFileInfo(UtilsFindFile(dir, file)).fileName();
}

// A file name as an argument: one that begins with "-" would read as an option.
QString fileArgument(const QString& name)
{
    return name.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + name : name;
}

} // namespace

bool Platform::Launch(const QList<Datafile*>& cDatafiles, qint32 lTaskID, const QString& sLabPath, bool bTask)
{
    QString labPath = sLabPath;
    if (!UtilsMakePath(labPath))
        return false;
    QString programDir = programInTaskDir ? labPath : directory;

    // The files this instance opens; in a lab each is copied first, and a copy that
    // failed has been reported once and is left out.
    std::optional<QStringList> files;
    const auto ownFiles = [&]() -> const QStringList& {
        if (!files) {
            files.emplace();
            for (Datafile* datafile : cDatafiles) {
                if (datafile && datafile->PlatformID == ID && (!bTask || datafile->GetFile(lTaskID))) {
                    // A solution's files were copied under names that say so.
                    const QString name
                        = nameOnDisk(labPath, bTask ? datafile->File : SolutionFileName(datafile->File));
                    if (!name.isEmpty())
                        files->append(name);
                }
            }
        }
        return *files;
    };

    qint64 processId = 0;
    WindowHandle mainWindow = 0;
    if (studentLaunches()) {
        LaunchSighting sighting{{}, ownFiles()};
        QStringList arguments;
        for (const QString& name : sighting.files)
            arguments.append(fileArgument(name));
        bool located = false;
        for (;;) {
            // A platform without a directory is a program on the search path.
            const QString program = programDir.isEmpty() ? File : UtilsJoinPath(programDir, File);
            sighting.before = UtilsDesktop().topLevelWindows();
            // Each file name is an argument of its own, whatever blanks or quotes it holds.
            const LaunchResult started = UtilsLauncher().start(program, arguments, labPath);
            if (started.processId != 0) {
                processId = started.processId;
                break;
            }
            if (started.error != Err::FileNotFound && started.error != Err::PathNotFound) {
                UtilsReportError(started.error != 0 ? started.error : Err::PathFileAccess, program);
                return false;
            }
            if (programInTaskDir) {
                UtilsDebugMessage(QStringLiteral("File ") + File + QStringLiteral(" was not found in task directory: ")
                                  + programDir);
                return false;
            }
            if (!DialogsLocate(programDir, File, Name, kLocateHelpContext))
                break;
            located = true;
        }
        if (processId != 0) {
            directory = programDir;
            if (located)
                Registry().SetPath(Name, programDir);
            const QString program = programDir.isEmpty() ? File : UtilsJoinPath(programDir, File);
            bool unreachable = false;
            mainWindow = findMainWindow(*this, processId, sighting, unreachable);
            // Typing into a window that is not there would lose the student's lab: she
            // closes her own copy, and the one started then is the workshop's.
            while (unreachable && UtilsAsk(unreachableCopyQuestion(Name), MsgBox::RetryCancel) == MsgBox::Retry) {
                sighting.before = UtilsDesktop().topLevelWindows();
                const LaunchResult again = UtilsLauncher().start(program, arguments, labPath);
                if (again.processId == 0) {
                    UtilsReportError(again.error != 0 ? again.error : Err::PathFileAccess, program);
                    return false;
                }
                processId = again.processId;
                mainWindow = findMainWindow(*this, processId, sighting, unreachable);
            }
            // A window of a copy that was already running: that copy is the instance
            // the keys go to from now on.
            const qint64 owner = mainWindow != 0 ? UtilsDesktop().processId(mainWindow) : 0;
            if (owner != 0 && !UtilsLauncher().processFamily(processId).contains(owner))
                processId = owner;
        }
    }

    const bool byHand = mainWindow == 0;
    if (byHand) {
        const QString program = programInTaskDir ? UtilsJoinPath(programDir, File) : File;
        DialogsMessage(QStringLiteral("Launch ") + program + QStringLiteral(" and ") + instructionTail(ownFiles(), labPath));
    }

    InUse = true;
    if (bTask) {
        mainProcess = processId;
        hMain = mainWindow;
        mainByHand = byHand;
    } else {
        answerProcess = processId;
        hAnswerMain = mainWindow;
        answerByHand = byHand;
    }

    // Started only to register itself: closed again before the lab goes on.
    if (registerOnly) {
        std::int64_t deadline = 0;
        UtilsStartTimeout(deadline, kWindowWaitMs);
        if (byHand) {
            ShutDown();
        } else {
            DesktopWindows& desktop = UtilsDesktop();
            while (desktop.exists(mainWindow)) {
                ShutDown();
                if (UtilsTimedOut(deadline, kWindowWaitMs, QStringLiteral("Timed out shutting down ") + Name))
                    break;
                if (desktop.exists(mainWindow))
                    UtilsClock().sleep(kPollMs);
            }
        }
    }
    return true;
}

WindowHandle Platform::currentWindow(qint64 process, WindowHandle& window)
{
    if (window == 0 || !UtilsDesktop().exists(window)) {
        if (const WindowHandle found = lookForMainWindow(*this, process, nullptr))
            window = found;
    }
    return UtilsDesktop().exists(window) ? window : 0;
}

bool Platform::saveInstance(qint64 process, WindowHandle& window)
{
    const WindowHandle target = currentWindow(process, window);
    // Closed by the student already: whatever was saved is on disk, nothing is left open.
    // With only a dialog of its own up, the keys would land in the dialog: not saved.
    if (const Remains remains = target == 0 ? remainsOf(process) : Remains::Windows; remains != Remains::Windows)
        return remains == Remains::Nothing;
    return UtilsSendKeys(process, target, Name, SaveKeys, false, {});
}

bool Platform::Save()
{
    // The solution's instance is never saved: what the student tries there is not work.
    return mainProcess == 0 || saveInstance(mainProcess, hMain);
}

bool Platform::shutDownInstance(qint64 process, WindowHandle& window)
{
    const WindowHandle target = currentWindow(process, window);
    // Closed by the student already: nothing is left to ask. With only a dialog of its
    // own up, the quit keys would close that dialog, not the program.
    if (const Remains remains = target == 0 ? remainsOf(process) : Remains::Windows; remains != Remains::Windows)
        return remains == Remains::Nothing;
    if (!QuitKeys.isEmpty())
        return UtilsSendKeys(process, target, Name, QuitKeys, false, {});
    return UtilsCloseWindow(Name, target);
}

void Platform::ShutDown()
{
    if (InUse) {
        if (mainByHand) {
            DialogsMessage(QStringLiteral("You may now shut down any instances of ") + Name);
        } else {
            const bool mainEnded = mainProcess == 0 || shutDownInstance(mainProcess, hMain);
            const bool answerEnded = answerProcess == 0 || shutDownInstance(answerProcess, hAnswerMain);
            if (!mainEnded || !answerEnded) {
                if (mainEnded)
                    mainProcess = 0;
                if (answerEnded)
                    answerProcess = 0;
                return;
            }
        }
    }
    InUse = false;
    mainProcess = 0;
    answerProcess = 0;
}

void Platform::EndInstance(bool bTask)
{
    if (!InUse)
        return;
    qint64& process = bTask ? mainProcess : answerProcess;
    WindowHandle& window = bTask ? hMain : hAnswerMain;
    if (bTask ? mainByHand : answerByHand)
        DialogsMessage(QStringLiteral("You may now shut down any instances of ") + Name);
    else if (process != 0 && !shutDownInstance(process, window))
        return;
    process = 0;
    InUse = (bTask ? answerProcess : mainProcess) != 0;
}

bool Platform::OpenFile(const QString& sFile, qint32 hDoc)
{
    Q_UNUSED(hDoc);
    if (mainProcess == 0) {
        UtilsDebugMessage(QStringLiteral("Datafile specified for a platform that has not been launched."));
        return false;
    }
    if (!studentLaunches()) {
        DialogsMessage(QStringLiteral("Open file ") + sFile + QStringLiteral(" in ") + Name + QLatin1Char('.'));
        return true;
    }
    return UtilsSendKeys(mainProcess, currentWindow(mainProcess, hMain), Name, OpenKeys, false, {sFile});
}

void Platform::Minimize()
{
    DesktopWindows& desktop = UtilsDesktop();
    for (WindowHandle window : {currentWindow(mainProcess, hMain), currentWindow(answerProcess, hAnswerMain)}) {
        if (window != 0)
            desktop.minimize(window);
    }
}

void Platform::Unminimize()
{
    DesktopWindows& desktop = UtilsDesktop();
    for (WindowHandle window : {currentWindow(mainProcess, hMain), currentWindow(answerProcess, hAnswerMain)}) {
        if (window != 0 && desktop.isMinimized(window))
            desktop.restore(window);
    }
}
