#include "core/desktop/DesktopWindows.h"

#include "core/desktop/X11Desktop.h"

namespace {

DesktopWindows* installedDesktop = nullptr;

} // namespace

DesktopWindows& UtilsDesktop()
{
    static X11Desktop sessionDesktop;
    return installedDesktop ? *installedDesktop : sessionDesktop;
}

void UtilsSetDesktop(DesktopWindows* desktop)
{
    installedDesktop = desktop;
}

bool UtilsWindowMatches(WindowHandle window, const QString& windowClass, const QString& title)
{
    DesktopWindows& desktop = UtilsDesktop();
    if (!windowClass.isEmpty() && !desktop.windowClass(window).contains(windowClass, Qt::CaseInsensitive))
        return false;
    return title.isEmpty() || desktop.windowTitle(window).compare(title, Qt::CaseInsensitive) == 0;
}

QList<WindowHandle> UtilsFindWindows(const QString& windowClass, const QString& title)
{
    QList<WindowHandle> found;
    for (WindowHandle window : UtilsDesktop().topLevelWindows()) {
        if (UtilsWindowMatches(window, windowClass, title))
            found.append(window);
    }
    return found;
}
