#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Registry.h"
#include "shell/QtScreen.h"
#include "shell/ScreenGlobals.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QtScreen screen;
    UtilsSetScreen(&screen);
    if (!UtilsInitGlobals() || !ShellInitScreenGlobals())
        return 1;
    QApplication::setApplicationDisplayName(Globals().appTitle);
    {
        Registry registry;
        Globals().debugMode = registry.DebugMode();
        Globals().scramblerKey = registry.ScramblerKey();
    }
    UtilsSetQuitHandlers([] { QApplication::closeAllWindows(); }, [] { std::exit(0); });

    QLabel window(Globals().appTitle);
    window.setWindowTitle(Globals().appTitle);
    window.setAlignment(Qt::AlignCenter);
    window.resize(320, 80);
    window.show();
    return app.exec();
}
