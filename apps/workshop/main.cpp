#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Registry.h"
#include "shell/QtScreen.h"
#include "shell/ScreenGlobals.h"
#include "shell/appbar/AppBar.h"
#include "students/StartupTutor.h"
#include "students/Workshop.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QtScreen screen;
    UtilsSetScreen(&screen);
    if (!UtilsInitGlobals() || !ShellInitScreenGlobals())
        return 1;
    {
        Registry registry;
        Globals().debugMode = registry.DebugMode();
        Globals().scramblerKey = registry.ScramblerKey();
    }

    AppBar bar;
    Workshop().appBar = &bar;
    bar.SetCloseRoutine([&bar] {
        StartupStopTutor();
        bar.CloseOtherWindows();
    });
    UtilsSetQuitHandlers([&bar] { bar.close(); }, [] { std::exit(0); });

    bar.SetSize(bar.ScreenWidth() - bar.Width(), bar.UsableHeight() - bar.Height(), bar.Width(), 5250);
    bar.ShowStatus();
    bar.show();
    const int result = app.exec();
    Workshop().appBar = nullptr;
    return result;
}
