#include "shell/ShowForm.h"

#include "core/Globals.h"
#include "core/Screen.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

struct AppBarHooks {
    std::function<void(bool)> setTopMost;
    std::function<void()> repaint;
    // The app bar's top-most state is lifted for the outermost dialog only; dialogs
    // opened from inside it leave the state alone.
    bool suspended = false;
};

AppBarHooks& appBar()
{
    static AppBarHooks hooks;
    return hooks;
}

// Ends a local event loop when the watched window hides or goes away.
class HideWatcher final : public QObject {
public:
    explicit HideWatcher(QEventLoop& loop)
        : m_loop(loop)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& m_loop;
};

void runModal(QWidget* form)
{
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        dialog->exec();
        return;
    }
    QPointer<QWidget> guard(form);
    QEventLoop loop;
    HideWatcher watcher(loop);
    form->installEventFilter(&watcher);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    loop.exec();
    if (guard)
        guard->removeEventFilter(&watcher);
}

int pixels(int twips, int twipsPerPixel)
{
    return twips / (twipsPerPixel > 0 ? twipsPerPixel : 15);
}

} // namespace

void ShellSetAppBarHooks(std::function<void(bool topMost)> setTopMost, std::function<void()> repaint)
{
    appBar().setTopMost = std::move(setTopMost);
    appBar().repaint = std::move(repaint);
}

int UtilsShowForm(QWidget* form, bool modal, std::optional<int> left, std::optional<int> top,
                  std::optional<int> width, std::optional<int> height)
{
    ProgramGlobals& g = Globals();
    const int remembered = g.dialogResult;
    g.dialogResult = 2;
    // A form that is gone before it shows (it closed itself while being made) gives
    // "cancelled" without a word.
    QPointer<QWidget> guard(form);
    if (!guard) {
        g.dialogResult = remembered;
        return 2;
    }

    // Size a form that was never sized the way showing it would, so that it centres
    // at the size it will have.
    if (!form->isVisible() && !form->testAttribute(Qt::WA_Resized))
        form->adjustSize();
    const int tppX = g.twipsPerPixelX > 0 ? g.twipsPerPixelX : 15;
    const int tppY = g.twipsPerPixelY > 0 ? g.twipsPerPixelY : 15;
    const QRect frame = form->frameGeometry();
    const int widthTwips = width.value_or(frame.width() * tppX);
    const int heightTwips = height.value_or(frame.height() * tppY);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    const int leftTwips = left.value_or(screenRect.width() * tppX / 2 - widthTwips / 2);
    const int topTwips = top.value_or(screenRect.height() * tppY / 2 - heightTwips / 2);
    if (width || height) {
        // Twips give the outer size, frame included; Qt sizes the inside.
        const int frameWidth = frame.width() - form->width();
        const int frameHeight = frame.height() - form->height();
        form->resize(std::max(1, pixels(widthTwips, tppX) - frameWidth), std::max(1, pixels(heightTwips, tppY) - frameHeight));
    }
    form->move(screenRect.x() + pixels(leftTwips, tppX), screenRect.y() + pixels(topTwips, tppY));
    UtilsScreen().resetPointer();

    AppBarHooks& bar = appBar();
    bool suspendedHere = false;
    if (g.labRunning && !bar.suspended) {
        if (bar.setTopMost)
            bar.setTopMost(false);
        bar.suspended = true;
        suspendedHere = true;
    }

    if (!form->isVisible()) {
        if (modal) {
            const bool wasShowingModal = g.showingModal;
            g.showingModal = true;
            runModal(form);
            g.showingModal = wasShowingModal;
        } else {
            form->show();
        }
    }

    if (suspendedHere) {
        // A lab that ended while the dialog showed no longer keeps the app bar on top.
        if (g.labRunning && bar.setTopMost)
            bar.setTopMost(true);
        bar.suspended = false;
    }
    if (modal && bar.repaint)
        bar.repaint();

    const int result = g.dialogResult;
    g.dialogResult = remembered;
    return result;
}
