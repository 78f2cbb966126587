/*
 * Sets the keyboard-focus-change attribute on each shown top-level window other than popups and
 * tooltips; every event still passes on.
 */
#include "shell/FocusShown.h"

#include <QEvent>
#include <QWidget>

bool FocusShown::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip)
            widget->setAttribute(Qt::WA_KeyboardFocusChange);
    }
    return false;
}
