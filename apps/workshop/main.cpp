#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "shell/QtScreen.h"
#include "shell/ScreenGlobals.h"
#include "shell/appbar/AppBar.h"
#include "shell/dialogs/GeneralDialogs.h"
#include "shell/help/HelpKey.h"
#include "shell/students/StudentDialogs.h"
#include "students/Startup.h"
#include "students/Workshop.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Other programs' windows are found and typed into through X11: on a Wayland desktop
    // the workshop, like the lab's programs, runs on its X server (XWayland). Where the
    // desktop has none, it runs on Wayland itself and the labs are done by hand.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    QApplication app(argc, argv);
    QtScreen screen;
    UtilsSetScreen(&screen);
    if (!UtilsInitGlobals() || !ShellInitScreenGlobals())
        return 1;
    ShellRegisterGeneralDialogs(screen);
    ShellRegisterStudentDialogs(screen);
    HelpKey helpKey;
    app.installEventFilter(&helpKey);

    AppBar bar;
    Workshop().appBar = &bar;
    bar.SetCloseRoutine(StartupClose);
    UtilsSetQuitHandlers([&bar] { bar.close(); }, [] { std::exit(0); });

    const QStringList arguments = QApplication::arguments();
    if (!StartupRun(arguments.size() > 1 ? arguments.at(1) : QString())) {
        // A failed start closes the bar, which ends the program.
        bar.close();
        Workshop().appBar = nullptr;
        return 1;
    }
    bar.show();
    const int result = app.exec();
    Workshop().appBar = nullptr;
    return result;
}
