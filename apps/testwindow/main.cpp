#include "TestWindow.h"

#include <QApplication>
#include <QTextStream>

// cvtestwindow FILE: edits FILE (relative to the working directory), showing its text
// when it exists.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("cvtestwindow"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: cvtestwindow FILE\n";
        return 2;
    }
    TestWindow window(arguments[1]);
    window.show();
    return app.exec();
}
