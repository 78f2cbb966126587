#include "AccessWalk.h"
#include "Scene.h"

#include "core/Globals.h"
#include "core/Screen.h"
#include "shell/QtScreen.h"
#include "shell/ScreenGlobals.h"
#include "shell/dialogs/GeneralDialogs.h"
#include "shell/students/StudentDialogs.h"
#include "support/Themes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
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
#include <cstdlib>
#include <functional>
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
// compositor's to draw), and the compositor may show an X window elsewhere than the X
// server has it (Weston does): the compositor photographs its whole output with the
// window shown and once more with it hidden, and the picture is the part where the two
// differ, the window with its frame and pop-ups. A null image when it cannot photograph.
QImage compositorOutput()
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
    return taken.isEmpty() ? QImage() : QImage(QDir(dir.path()).filePath(taken.first())).convertToFormat(QImage::Format_RGB32);
}

// The output once nothing changes on it any more, and (when given) once it is no longer
// `was`: a window just shown or hidden may still be on its way.
QImage restingOutput(const QImage& was = {})
{
    QImage last = compositorOutput();
    for (int i = 0; i < 50 && !last.isNull() && !was.isNull() && last == was; ++i) {
        QTest::qWait(100);
        last = compositorOutput();
    }
    for (int i = 0; i < 20 && !last.isNull(); ++i) {
        QTest::qWait(100);
        const QImage next = compositorOutput();
        if (next == last)
            return next;
        last = next;
    }
    return last;
}

// The part where the output `with` a window differs from the output `without` it; an
// empty rectangle when nothing does. The faint edge of a frame's shadow is left out.
QRect changedArea(const QImage& without, const QImage& with)
{
    if (without.isNull() || with.isNull() || without.size() != with.size())
        return {};
    constexpr int kFaint = 24;
    int left = with.width(), top = with.height(), right = -1, bottom = -1;
    for (int y = 0; y < with.height(); ++y) {
        const auto* was = reinterpret_cast<const QRgb*>(without.constScanLine(y));
        const auto* is = reinterpret_cast<const QRgb*>(with.constScanLine(y));
        for (int x = 0; x < with.width(); ++x) {
            const int difference = std::abs(qRed(was[x]) - qRed(is[x])) + std::abs(qGreen(was[x]) - qGreen(is[x])) +
                                   std::abs(qBlue(was[x]) - qBlue(is[x]));
            if (difference <= kFaint)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

// Photographs every registered scene (or those whose name holds one of the FILTERs) into
// OUTDIR. Runs on a real X display with a window manager, so the pictures show the frames
// a student sees; on a Wayland desktop, on its XWayland display, photographed by the
// compositor. With --walk it photographs nothing and instead walks each window as
// assistive technology does, failing on what a keyboard or screen-reader user would
// meet.  Usage: cvscreenshots OUTDIR [FILTER...] | cvscreenshots --walk [FILTER...]
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [FILTER...] | %s --walk [FILTER...]\n", argv[0], argv[0]);
        return 2;
    }
    const bool walking = qstrcmp(argv[1], "--walk") == 0;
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
    if (!walking)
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
    // Photographs a made window under `name`; false when it could not.
    const auto photograph = [&outDir, wayland](const QString& name, QWidget* window) {
        // The compositor's frame is not told, so the window is shown where any frame fits
        // around it on the output, whatever its place in the scene.
        if (wayland)
            window->move(window->screen()->geometry().center() - window->rect().center());
        window->show();
        if (!QTest::qWaitForWindowExposed(window, 5000)) {
            std::fprintf(stderr, "%s: the window was never shown\n", qPrintable(name));
            return false;
        }
        // The window manager frames and places the window after it maps: until it has,
        // the frame is the bare window and a picture would miss the title bar. A compositor
        // does not tell its frame to the X server, so there is nothing to wait for there.
        const bool framed = !wayland && !(window->windowFlags() & Qt::FramelessWindowHint);
        QTest::qWait(400);
        if (framed && !QTest::qWaitFor([window] { return window->frameGeometry() != window->geometry(); }, 10000))
            std::fprintf(stderr, "%s: the window manager gave it no frame\n", qPrintable(name));
        // A window placed partly off the screen would be photographed in part: it is
        // moved, frame and all, onto the screen.
        const QRect screenArea = window->screen()->geometry();
        QRect frame = window->frameGeometry();
        if (!screenArea.contains(frame)) {
            const QPoint onScreen(std::clamp(frame.x(), screenArea.left(), std::max(screenArea.left(), screenArea.right() + 1 - frame.width())),
                                  std::clamp(frame.y(), screenArea.top(), std::max(screenArea.top(), screenArea.bottom() + 1 - frame.height())));
            window->move(onScreen);
            if (!QTest::qWaitFor([window, onScreen] { return window->frameGeometry().topLeft() == onScreen; }, 3000))
                std::fprintf(stderr, "%s: could not be moved onto the screen\n", qPrintable(name));
            QTest::qWait(200);
            frame = window->frameGeometry();
        }
        // A scene may open pop-up menus or notices of its window: the picture holds them too.
        QList<QWidget*> shown = {window};
        for (QWidget* popup : QApplication::topLevelWidgets()) {
            if ((popup->windowType() == Qt::Popup || popup->windowType() == Qt::ToolTip) && popup->isVisible()) {
                frame = frame.united(popup->frameGeometry());
                shown.append(popup);
            }
        }
        QPixmap picture;
        if (wayland) {
            // A window of the scene's set-up (a course loading shows its progress) may linger
            // on the output, though the output holds still, until the compositor next redraws
            // around it: the window is shown and hidden until the output with it shown is the
            // same twice running, so that what changes between shown and hidden is this
            // window alone.
            QImage output;
            QRect changed;
            bool settled = false;
            for (int attempt = 0; attempt < 5 && !settled; ++attempt) {
                if (attempt > 0) {
                    for (QWidget* each : shown)
                        each->show();
                    QTest::qWaitForWindowExposed(window, 5000);
                }
                const QImage previous = output;
                output = restingOutput();
                for (QWidget* each : shown)
                    each->hide();
                changed = changedArea(restingOutput(output), output);
                settled = output == previous;
            }
            if (!settled || changed.width() < window->width() || changed.height() < window->height()) {
                std::fprintf(stderr, "%s: not found on the compositor's output (%s, changed by %dx%d)\n", qPrintable(name),
                             settled ? "settled" : "never settled", changed.width(), changed.height());
                return false;
            }
            picture = QPixmap::fromImage(output.copy(changed));
        } else {
            // On a busy machine the window manager may still be placing or sizing the
            // window: a picture smaller than the window is taken again once it has settled.
            picture = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
            for (int attempt = 0; attempt < 5 && (picture.width() < window->width() || picture.height() < window->height()); ++attempt) {
                std::fprintf(stderr, "%s: photographed %dx%d of a window of %dx%d; photographed again\n", qPrintable(name),
                             picture.width(), picture.height(), window->width(), window->height());
                QTest::qWait(500);
                frame = window->frameGeometry();
                for (const QWidget* popup : shown)
                    frame = frame.united(popup->frameGeometry());
                picture = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
            }
            if (picture.width() < window->width() || picture.height() < window->height()) {
                std::fprintf(stderr, "%s: the window could not be photographed whole\n", qPrintable(name));
                return false;
            }
        }
        const QString file = QDir(outDir).filePath(name + QStringLiteral(".png"));
        if (picture.isNull() || !picture.save(file)) {
            std::fprintf(stderr, "%s: could not write %s\n", qPrintable(name), qPrintable(file));
            return false;
        }
        std::printf("%s\n", qPrintable(file));
        return true;
    };
    // Walks a made window as a keyboard or screen-reader user meets it; false on a fault.
    const auto walk = [](const QString& name, QWidget* window) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window, 5000)) {
            std::fprintf(stderr, "%s: the window was never shown\n", qPrintable(name));
            return false;
        }
        QString expected;
        const bool known = ExpectedFirstFocus(name, expected);
        QStringList faults = AccessFaults(window, expected);
        if (!known)
            faults.append(QStringLiteral("has no expected first focus in the table"));
        for (const QString& fault : faults)
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(fault));
        return faults.isEmpty();
    };
    const auto closePopups = [] {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    };

    const auto run = [&](const QString& name, const Scene& scene) {
        current = name;
        sceneTime.start();
        QWidget* window = scene.make();
        current.clear();
        if (!window) {
            std::fprintf(stderr, "%s: could not be set up\n", qPrintable(name));
            ++failed;
            return;
        }
        if (walking ? walk(name, window) : photograph(name, window))
            ++taken;
        else
            ++failed;
        closePopups();
        delete window;
    };
    for (const Scene& scene : AllScenes()) {
        if (!wanted(scene.name))
            continue;
        run(scene.name, scene);
    }
    // The windows a student meets most, once more in a dark theme and with large text.
    const QStringList shaped = {QStringLiteral("appbar-compact"), QStringLiteral("appbar-tutor-tree"),
                                QStringLiteral("question-true-false-after"), QStringLiteral("roadmap-browse"),
                                QStringLiteral("report-course")};
    struct Shape {
        QString suffix;
        std::function<void()> apply;
    };
    const QPalette plainPalette = QApplication::palette();
    const QFont plainFont = QApplication::font();
    const Shape shapes[] = {{QStringLiteral("-dark"), [] { QApplication::setPalette(DarkPalette()); }},
                            {QStringLiteral("-font150"), [plainFont] {
                                 QFont large = plainFont;
                                 large.setPointSizeF(plainFont.pointSizeF() * 1.5);
                                 QApplication::setFont(large);
                             }}};
    for (const Shape& shape : shapes) {
        for (const Scene& scene : AllScenes()) {
            const QString name = scene.name + shape.suffix;
            if (!shaped.contains(scene.name) || !wanted(name))
                continue;
            shape.apply();
            run(name, scene);
            QApplication::setPalette(plainPalette);
            QApplication::setFont(plainFont);
        }
    }
    std::printf(walking ? "%d windows walked without fault, %d with\n" : "%d screenshots written, %d failed\n", taken, failed);
    return failed == 0 ? 0 : 1;
}
