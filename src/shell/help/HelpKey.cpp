#include "shell/help/HelpKey.h"

#include "shell/help/HelpLaunch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

HelpKey::HelpKey(Opener opener)
    : m_opener(opener ? std::move(opener) : Opener([](int topic) { HelpOpenWindow(HelpUserGuide(), topic); }))
{
}

int HelpKey::TopicOf(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        const QVariant topic = at->property("helpContext");
        // A window without a topic of its own goes on to its owner's.
        if (topic.isValid() && topic.toInt() > 0)
            return topic.toInt();
    }
    return 0;
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || key->isAutoRepeat())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // Starting the viewer waits for its window; a second F1 meanwhile is the same request.
    if (!m_opening) {
        m_opening = true;
        m_opener(TopicOf(widget));
        m_opening = false;
    }
    return true;
}
