#include "RoadmapLegendService.h"

#include "shell/help/LegendClient.h"
#include "shell/help/LegendWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTextStream>

// CVLegend: serves the roadmap's symbol legend on the session bus. One legend program
// serves the session; a second one started meanwhile leaves at once. The argument, when
// given, is the unique bus name of the program that started it: the legend ends with it
// even if it never called.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CVLegend"));
    // Closing the legend hides it; the program stays for the next Show.
    QApplication::setQuitOnLastWindowClosed(false);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QTextStream(stderr) << "CVLegend: no session bus: " << bus.lastError().message() << '\n';
        return 1;
    }
    LegendWindow window;
    RoadmapLegendService service(&window);
    // The object first, so that whoever sees the name finds the object behind it.
    if (!bus.registerObject(QString::fromLatin1(kLegendPath), &service,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
        QTextStream(stderr) << "CVLegend: cannot serve " << kLegendPath << '\n';
        return 1;
    }
    if (!bus.registerService(QString::fromLatin1(kLegendService)))
        return 0;
    if (argc > 1)
        service.holdCaller(QString::fromLocal8Bit(argv[1]));
    return app.exec();
}
