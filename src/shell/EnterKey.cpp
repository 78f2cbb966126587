#include "shell/EnterKey.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

bool EnterKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    // Buttons that hold a choice (check boxes, a question's answers) leave Enter to the
    // default button, as dialogs expect: the answer chosen, Enter is Sure.
    if (!button || button->isCheckable() || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)))
        return false;
    if (auto* push = qobject_cast<QPushButton*>(button); push && (push->autoDefault() || push->isDefault()))
        return false;
    if (!button->hasFocus() || !button->isEnabled() || key->isAutoRepeat())
        return false;
    button->click();
    return true;
}
