#include "TestWindow.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTextStream>
#include <QTimer>

#include <xcb/xcb.h>

#include <unistd.h>

namespace {

// Takes `_NET_WM_PID` off the window, which Qt puts on it as it creates it: some
// programs never set it.
void withoutProcessId(QWidget& window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t* connection = x11->connection();
    const char name[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return;
    xcb_delete_property(connection, xcb_window_t(window.winId()), atom->atom);
    xcb_flush(connection);
    free(atom);
}

// Where the first copy with --single listens on this display for the files of later ones.
QString singleServerName()
{
    QString display = qEnvironmentVariable("DISPLAY");
    display.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("cvtestwindow-%1-%2").arg(::getuid()).arg(display);
}

// A later copy hands the file to the first and ends; true when one was there to take it.
bool handOver(const QString& fileName)
{
    QLocalSocket socket;
    socket.connectToServer(singleServerName());
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(QDir::current().absoluteFilePath(fileName).toUtf8() + '\n');
    socket.waitForBytesWritten(1000);
    socket.waitForReadyRead(2000); // the first copy says when it has the file
    return true;
}

} // namespace

// cvtestwindow [--no-pid] [--splash] [--single] FILE: edits FILE (relative to the
// working directory), showing its text when it exists.
//   --no-pid  the window does not say which process it belongs to;
//   --splash  a splash screen shows for a second before the window;
//   --single  with a copy running (that was started with --single), the file is handed
//             to it and this one ends; the running copy shows the file in its window.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("cvtestwindow"));
    QStringList arguments = QApplication::arguments().mid(1);
    const auto option = [&](const QString& name) { return arguments.removeAll(name) > 0; };
    const bool noPid = option(QStringLiteral("--no-pid"));
    const bool splash = option(QStringLiteral("--splash"));
    const bool single = option(QStringLiteral("--single"));
    if (arguments.size() != 1 || arguments[0].startsWith(QLatin1String("--"))) {
        QTextStream(stderr) << "usage: cvtestwindow [--no-pid] [--splash] [--single] FILE\n";
        return 2;
    }
    if (single && handOver(arguments[0]))
        return 0;

    TestWindow window(arguments[0]);
    QLocalServer server;
    if (single) {
        QLocalServer::removeServer(singleServerName());
        server.listen(singleServerName());
        QObject::connect(&server, &QLocalServer::newConnection, &window, [&] {
            QLocalSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, &window, [&window, socket] {
                if (!socket->canReadLine())
                    return;
                window.load(QString::fromUtf8(socket->readLine().trimmed()));
                socket->write("ok\n");
            });
        });
    }
    if (noPid)
        withoutProcessId(window);

    QLabel splashScreen(QStringLiteral("cvtestwindow is starting"), nullptr, Qt::SplashScreen);
    if (splash) {
        splashScreen.resize(240, 80);
        splashScreen.show();
        QTimer::singleShot(1000, &window, [&] {
            window.show();
            QTimer::singleShot(300, &splashScreen, &QWidget::close);
        });
    } else {
        window.show();
    }
    return app.exec();
}
