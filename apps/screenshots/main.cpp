#include "Scene.h"

#include "core/Globals.h"
#include "core/Screen.h"
#include "shell/QtScreen.h"
#include "shell/ScreenGlobals.h"
#include "shell/dialogs/GeneralDialogs.h"
#include "shell/students/StudentDialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTimer>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdio>

std::vector<Scene>& AllScenes()
{
    static std::vector<Scene> scenes;
    return scenes;
}

SceneRegistration::SceneRegistration(const QString& name, std::function<QWidget*()> make)
{
    AllScenes().push_back({name, std::move(make)});
}

static QString g_workDir;

QString SceneWorkDir()
{
    return g_workDir;
}

namespace {

// On a Wayland desktop the X server's root window holds no picture (each window is the
// compositor's to draw), so the compositor photographs its output and the area is cut
// from that. A null pixmap when it cannot.
QPixmap compositorPicture(const QRect& area)
{
    const QString shooter = QStandardPaths::findExecutable(QStringLiteral("weston-screenshooter"));
    QTemporaryDir dir;
    if (shooter.isEmpty() || !dir.isValid())
        return {};
    QProcess shoot;
    shoot.setWorkingDirectory(dir.path());
    shoot.start(shooter, {});
    if (!shoot.waitForFinished(10000) || shoot.exitCode() != 0) {
        std::fprintf(stderr, "weston-screenshooter: %s\n", shoot.readAllStandardError().constData());
        return {};
    }
    const QStringList taken = QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    const QPixmap output = taken.isEmpty() ? QPixmap() : QPixmap(QDir(dir.path()).filePath(taken.first()));
    return output.isNull() ? QPixmap() : output.copy(area);
}

} // namespace

// Photographs every registered scene (or those whose name holds one of the FILTERs) into
// OUTDIR. Runs on a real X display with a window manager, so the pictures show the frames
// a student sees; on a Wayland desktop, on its XWayland display, photographed by the
// compositor.  Usage: cvscreenshots OUTDIR [FILTER...]
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [FILTER...]\n", argv[0]);
        return 2;
    }
    // As the workshop itself does: its windows are X11 windows on a Wayland desktop.
    const bool wayland = !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
    if (wayland && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    g_workDir = work.path();
    // The run never touches the user's settings, journals or trash.
    qputenv("CORVANTIS_REGISTRY", QDir(g_workDir).filePath(QStringLiteral("registry.db")).toUtf8());
    qputenv("XDG_STATE_HOME", QDir(g_workDir).filePath(QStringLiteral("state")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(g_workDir).filePath(QStringLiteral("data")).toUtf8());

    QApplication app(argc, argv);
    QtScreen screen;
    UtilsSetScreen(&screen);
    if (!UtilsInitGlobals() || !ShellInitScreenGlobals())
        return 1;
    // The dialogs the scenes' set-up asks for (a course loading shows its progress).
    ShellRegisterGeneralDialogs(screen);
    ShellRegisterStudentDialogs(screen);

    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QStringList filters;
    for (int i = 2; i < argc; ++i)
        filters.append(QString::fromLocal8Bit(argv[i]));
    const auto wanted = [&filters](const QString& name) {
        return filters.isEmpty() || std::any_of(filters.begin(), filters.end(), [&name](const QString& filter) {
                   return name.contains(filter);
               });
    };
    QDir().mkpath(outDir);

    int taken = 0;
    int failed = 0;
    // A scene whose set-up waits on a question nobody answers would hang the run: after
    // a while it is named, with what it is asking, and the run fails.
    QString current;
    QElapsedTimer sceneTime;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (current.isEmpty() || sceneTime.elapsed() < 30000)
            return;
        std::fprintf(stderr, "%s: still setting up after 30 s\n", qPrintable(current));
        if (QWidget* asking = QApplication::activeModalWidget()) {
            std::fprintf(stderr, "  waiting on \"%s\"\n", qPrintable(asking->windowTitle()));
            for (const QLabel* label : asking->findChildren<QLabel*>())
                std::fprintf(stderr, "  %s\n", qPrintable(label->text()));
        }
        // What the scenes reported on the way, since a pile of reports ends in the quit question.
        QFile log(Globals().errorLogPath);
        if (log.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "error log:\n%s\n", log.readAll().constData());
        std::exit(1);
    });
    watchdog.start(1000);
    for (const Scene& scene : AllScenes()) {
        if (!wanted(scene.name))
            continue;
        current = scene.name;
        sceneTime.start();
        QWidget* window = scene.make();
        current.clear();
        if (!window) {
            std::fprintf(stderr, "%s: could not be set up\n", qPrintable(scene.name));
            ++failed;
            continue;
        }
        window->show();
        if (!QTest::qWaitForWindowExposed(window, 5000)) {
            std::fprintf(stderr, "%s: the window was never shown\n", qPrintable(scene.name));
            ++failed;
            delete window;
            continue;
        }
        // The window manager frames and places the window after it maps: until it has,
        // the frame is the bare window and a picture would miss the title bar.
        const bool framed = !(window->windowFlags() & Qt::FramelessWindowHint);
        QTest::qWait(400);
        if (framed && !QTest::qWaitFor([window] { return window->frameGeometry() != window->geometry(); }, 3000))
            std::fprintf(stderr, "%s: the window manager gave it no frame\n", qPrintable(scene.name));
        // A window placed partly off the screen would be photographed in part: it is
        // moved, frame and all, onto the screen.
        const QRect screenArea = window->screen()->geometry();
        QRect frame = window->frameGeometry();
        if (!screenArea.contains(frame)) {
            const QPoint onScreen(std::clamp(frame.x(), screenArea.left(), std::max(screenArea.left(), screenArea.right() + 1 - frame.width())),
                                  std::clamp(frame.y(), screenArea.top(), std::max(screenArea.top(), screenArea.bottom() + 1 - frame.height())));
            window->move(onScreen);
            if (!QTest::qWaitFor([window, onScreen] { return window->frameGeometry().topLeft() == onScreen; }, 3000))
                std::fprintf(stderr, "%s: could not be moved onto the screen\n", qPrintable(scene.name));
            QTest::qWait(200);
            frame = window->frameGeometry();
        }
        // A scene may open pop-up menus of its window: the picture holds them too.
        for (QWidget* popup : QApplication::topLevelWidgets()) {
            if (popup->windowType() == Qt::Popup && popup->isVisible())
                frame = frame.united(popup->frameGeometry());
        }
        const QPixmap picture = wayland ? compositorPicture(frame)
                                        : window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        const QString file = QDir(outDir).filePath(scene.name + QStringLiteral(".png"));
        if (picture.isNull() || !picture.save(file)) {
            std::fprintf(stderr, "%s: could not write %s\n", qPrintable(scene.name), qPrintable(file));
            ++failed;
        } else {
            std::printf("%s\n", qPrintable(file));
            ++taken;
        }
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        delete window;
    }
    std::printf("%d screenshots written, %d failed\n", taken, failed);
    return failed == 0 ? 0 : 1;
}
