#include "labs/Platform.h"

#include "core/Clock.h"
#include "core/Dialogs.h"
#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "core/desktop/DesktopWindows.h"
#include "core/desktop/OtherPrograms.h"
#include "core/desktop/ProcessLauncher.h"
#include "core/desktop/Waits.h"
#include "labs/Datafile.h"
#include "students/Student.h"
#include "students/Workshop.h"

#include <optional>

namespace {

constexpr int kWindowWaitMs = 45000;
constexpr int kPollMs = 220;
constexpr int kLocateHelpContext = 1100;
// Only the start of a title is compared: programs put long document paths after it.
constexpr int kTitleChars = 100;

bool studentLaunches()
{
    const Student* student = Workshop().CurrentStudent.get();
    return student && student->AutoLaunch;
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

// The main window of the started process, or of a process it started (a program
// started through a wrapper script shows its windows under a descendant): the first of
// class `ClassMain`, else the first whose title starts with a text that holds
// `AppTitle`. 0 when the student stops waiting.
WindowHandle findMainWindow(const Platform& platform, qint64 processId)
{
    std::int64_t deadline = 0;
    UtilsStartTimeout(deadline, kWindowWaitMs);
    for (;;) {
        if (!platform.ClassMain.isEmpty() || !platform.AppTitle.isEmpty()) {
            DesktopWindows& desktop = UtilsDesktop();
            const QList<qint64> family = UtilsLauncher().processFamily(processId);
            for (WindowHandle window : desktop.topLevelWindows()) {
                if (!family.contains(desktop.processId(window)))
                    continue;
                const bool qualifies = !platform.ClassMain.isEmpty()
                    ? desktop.windowClass(window).contains(platform.ClassMain, Qt::CaseInsensitive)
                    : desktop.windowTitle(window).left(kTitleChars).contains(platform.AppTitle, Qt::CaseInsensitive);
                if (qualifies)
                    return window;
            }
        }
        if (UtilsTimedOut(deadline, kWindowWaitMs, QStringLiteral("Timed out launching ") + platform.Name))
            return 0;
        UtilsClock().sleep(kPollMs);
    }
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
                if (datafile && datafile->PlatformID == ID && (!bTask || datafile->GetFile(lTaskID)))
                    files->append(datafile->File);
            }
        }
        return *files;
    };

    qint64 processId = 0;
    WindowHandle mainWindow = 0;
    if (studentLaunches()) {
        const QStringList arguments = ownFiles();
        bool located = false;
        for (;;) {
            // A platform without a directory is a program on the search path.
            const QString program = programDir.isEmpty() ? File : UtilsJoinPath(programDir, File);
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
            mainWindow = findMainWindow(*this, processId);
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

void Platform::Save()
{
    if (mainProcess != 0)
        UtilsSendKeys(mainProcess, hMain, Name, SaveKeys, false, {});
    if (answerProcess != 0)
        UtilsSendKeys(answerProcess, hAnswerMain, Name, SaveKeys, false, {});
}

void Platform::ShutDown()
{
    if (InUse) {
        if (mainByHand) {
            DialogsMessage(QStringLiteral("You may now shut down any instances of ") + Name);
        } else if (!QuitKeys.isEmpty()) {
            if (mainProcess != 0)
                UtilsSendKeys(mainProcess, hMain, Name, QuitKeys, false, {});
            if (answerProcess != 0)
                UtilsSendKeys(answerProcess, hAnswerMain, Name, QuitKeys, false, {});
        } else {
            if (mainProcess != 0)
                UtilsCloseWindow(Name, hMain);
            if (answerProcess != 0)
                UtilsCloseWindow(Name, hAnswerMain);
        }
    }
    InUse = false;
    mainProcess = 0;
    answerProcess = 0;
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
    return UtilsSendKeys(mainProcess, hMain, Name, OpenKeys, false, {sFile});
}

void Platform::Minimize()
{
    DesktopWindows& desktop = UtilsDesktop();
    for (WindowHandle window : {hMain, hAnswerMain}) {
        if (window != 0 && desktop.exists(window))
            desktop.minimize(window);
    }
}

void Platform::Unminimize()
{
    DesktopWindows& desktop = UtilsDesktop();
    for (WindowHandle window : {hMain, hAnswerMain}) {
        if (window != 0 && desktop.exists(window) && desktop.isMinimized(window))
            desktop.restore(window);
    }
}
