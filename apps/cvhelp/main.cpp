#include "shell/help/HelpWindow.h"
#include "shell/help/HelpLaunch.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextStream>

// CVHelp FILE [TOPIC]: shows a help document in a window of its own, at the topic when
// one is given. The workshop finds the window by its class.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The window class comes from the application's name; it must be set before the
    // first window exists.
    QApplication::setApplicationName(QString::fromLatin1(kHelpDocumentClass));
    QApplication::setApplicationDisplayName(QStringLiteral("Help"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 3) {
        QTextStream(stderr) << "usage: CVHelp FILE [TOPIC]\n";
        return 2;
    }
    const int topic = arguments.size() == 3 ? arguments[2].toInt() : 0;
    HelpWindow window;
    if (!window.open(arguments[1], topic)) {
        QMessageBox::warning(nullptr, QStringLiteral("Help"),
                             QStringLiteral("Cannot open the help file %1.").arg(arguments[1]));
        return 1;
    }
    window.show();
    return app.exec();
}
