#include "shell/appbar/LabFocus.h"

#include "shell/appbar/NoticeWindow.h"
#include "students/Workshop.h"
#include "tutor/Tutor.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Windows that come and go beside the bar without the student turning to them.
bool passing(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop ||
           qobject_cast<const NoticeWindow*>(window);
}

class LabFocusKeeper final : public QObject {
public:
    explicit LabFocusKeeper(QWidget* bar)
        : QObject(bar)
        , m_bar(bar)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            // Asked once the window has gone: the window manager first settles where its
            // focus goes, and the step that showed the window may still be finishing.
            if (window->isWindow() && window != m_bar && !passing(window) && Workshop().CurrentTutor)
                QTimer::singleShot(0, this, &LabFocusKeeper::returnFocus);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void returnFocus()
    {
        Tutor* tutor = Workshop().CurrentTutor.get();
        if (!tutor || !m_bar || QApplication::activePopupWidget())
            return;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != m_bar && window->isVisible() && !passing(window))
                return; // the student is still busy with the workshop
        }
        tutor->FocusLab();
    }

    QPointer<QWidget> m_bar;
};

} // namespace

void ShellReturnFocusToLab(QWidget* bar)
{
    new LabFocusKeeper(bar);
}
