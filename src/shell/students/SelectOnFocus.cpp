/*
 * Installs a per-field event filter that selects a line edit's whole text when it gains the focus
 * for any reason but a mouse click.
 */
#include "shell/students/SelectOnFocus.h"

#include <QFocusEvent>
#include <QLineEdit>

void SelectOnFocus::install(QLineEdit* field)
{
    // The filter is parented to the field, so Qt deletes it along with the field.
    field->installEventFilter(new SelectOnFocus(field));
}

bool SelectOnFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
        if (auto* field = qobject_cast<QLineEdit*>(watched))
            field->selectAll();
    }
    return QObject::eventFilter(watched, event);
}
