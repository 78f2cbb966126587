/*
 * Starts and stops the backdrop program through the desktop utilities, keeping track of it only by
 * its window handle.
 */
#include "students/Backdrop.h"

#include "core/desktop/OtherPrograms.h"

namespace {
constexpr int kShowNoActivate = 4;
} // namespace

WindowHandle BackdropStart(const QString& sProgram)
{
    qint64 processId = 0;
    WindowHandle window = 0;
    // Launched with no arguments, waiting for a window of class kBackdropClass; any failure gives
    // 0, and the process ID is not kept.
    if (!UtilsLaunch(sProgram, {}, kShowNoActivate, QString::fromLatin1(kBackdropClass), QString(), processId, window))
        return 0;
    return window;
}

void BackdropStop(WindowHandle& hWindow)
{
    if (hWindow != 0 && UtilsDesktop().exists(hWindow))
        UtilsDesktop().requestClose(hWindow);
    // The handle is zeroed even when the window had already gone, so a second stop does nothing.
    hWindow = 0;
}
