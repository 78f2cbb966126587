/*
 * Gives windows handles counted up from 1. The handle is kept on the window as a property, so
 * asking again returns the same number. A static table maps each handle back to a guarded pointer,
 * which reads null once the window is gone.
 */
#include "shell/ShellWindows.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace {

struct Handles {
    QHash<quint32, QPointer<QWidget>> windows;
    quint32 last = 0;
};

Handles& handles()
{
    static Handles h;
    return h;
}

const char* const kHandleProperty = "corvantisWindowHandle";

} // namespace

quint32 ShellWindowHandle(QWidget* window)
{
    if (!window)
        return 0;
    const QVariant given = window->property(kHandleProperty);
    if (given.isValid())
        return given.toUInt();
    Handles& h = handles();
    // The counter only goes up, and 0 is left for a null window.
    const quint32 handle = ++h.last;
    h.windows.insert(handle, window);
    window->setProperty(kHandleProperty, handle);
    // Forget the entry with the window, so the table does not grow over a long session.
    QObject::connect(window, &QObject::destroyed, [handle] { handles().windows.remove(handle); });
    return handle;
}

QWidget* ShellWindowFor(quint32 handle)
{
    return handles().windows.value(handle);
}
