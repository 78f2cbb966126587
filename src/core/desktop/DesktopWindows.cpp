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

QList<WindowHandle> UtilsFindWindows(const QString& windowClass, const QString& title)
{
    DesktopWindows& desktop = UtilsDesktop();
    QList<WindowHandle> found;
    for (WindowHandle window : desktop.topLevelWindows()) {
        if (!windowClass.isEmpty()) {
            const QStringList parts = desktop.windowClass(window);
            if (!parts.contains(windowClass, Qt::CaseInsensitive))
                continue;
        }
        if (!title.isEmpty() && desktop.windowTitle(window).compare(title, Qt::CaseInsensitive) != 0)
            continue;
        found.append(window);
    }
    return found;
}
