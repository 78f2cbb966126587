/*
 * Stands in for the desktop's window system in tests. Windows live in a table keyed by handles
 * handed out from 0x1000 upwards, and a separate list keeps the order in which they were added.
 * Queries read the table and answer empty, zero or false for a handle that is not in it.
 * Activations, close requests and typed keys are first recorded in public lists and then passed to
 * the test's callback, so a callback already sees the change. Construction registers the object as
 * the desktop the Utils functions use, and destruction clears that registration.
 */
#include "FakeDesktop.h"

FakeDesktop::FakeDesktop()
{
    UtilsSetDesktop(this);
}

FakeDesktop::~FakeDesktop()
{
    UtilsSetDesktop(nullptr);
}

WindowHandle FakeDesktop::add(const Window& window)
{
    // Post-increment: the first window gets 0x1000 and the next 0x1001. Handles are never reused,
    // even after remove().
    const WindowHandle handle = m_next++;
    m_windows.insert(handle, window);
    m_order.append(handle);
    return handle;
}

WindowHandle FakeDesktop::addProgram(const QString& instance, const QString& windowClass, const QString& title,
                                     qint64 processId)
{
    Window window;
    window.instance = instance;
    window.windowClass = windowClass;
    window.title = title;
    window.processId = processId;
    return add(window);
}

void FakeDesktop::remove(WindowHandle handle)
{
    m_windows.remove(handle);
    // The order list must shrink along with the table, because topLevelWindows() looks up every
    // handle it holds.
    m_order.removeAll(handle);
}

QList<WindowHandle> FakeDesktop::topLevelWindows()
{
    // The count goes up before the listing is built, so the first call passes 1. Windows the
    // callback adds already show in this same listing.
    if (onListing)
        onListing(++m_listings);
    QList<WindowHandle> list;
    for (WindowHandle handle : m_order) {
        // A window stays in the list only while its parent is 0. After reparent() it drops out of
        // the list but still exists.
        if (m_windows[handle].parent == 0)
            list.append(handle);
    }
    return list;
}

QStringList FakeDesktop::windowClass(WindowHandle window)
{
    if (!exists(window))
        return {};
    // Two parts, instance first: a lookup by class can match either of them.
    return {m_windows[window].instance, m_windows[window].windowClass};
}

QString FakeDesktop::windowTitle(WindowHandle window)
{
    return exists(window) ? m_windows[window].title : QString();
}

qint64 FakeDesktop::processId(WindowHandle window)
{
    return exists(window) ? m_windows[window].processId : 0;
}

bool FakeDesktop::exists(WindowHandle window)
{
    return m_windows.contains(window);
}

bool FakeDesktop::isAuxiliary(WindowHandle window)
{
    return exists(window) && (m_windows[window].auxiliary || m_windows[window].owner != 0);
}

bool FakeDesktop::acceptsInput(WindowHandle window)
{
    if (!exists(window))
        return false;
    // A window owned by the active one (its dialog) has the focus, so keys would go into the
    // dialog and the owner counts as unable to take input.
    if (m_active != window && exists(m_active) && m_windows[m_active].owner == window)
        return false;
    // A reference, so the countdown is stored. With busyChecks 2 the calls answer false, false,
    // then true from then on; -1 never counts down.
    int& busy = m_windows[window].busyChecks;
    if (busy < 0)
        return false;
    if (busy > 0) {
        --busy;
        return false;
    }
    return true;
}

bool FakeDesktop::hasFocus(WindowHandle window)
{
    // The focus counts as the window's when the window itself is active or when the active window
    // is its dialog.
    return exists(window) && exists(m_active) && (m_active == window || m_windows[m_active].owner == window);
}

bool FakeDesktop::activate(WindowHandle window)
{
    if (!exists(window))
        return false;
    activations.append(window);
    // m_active is set before the callback runs, so a callback calling focus() overrides this
    // activation.
    m_active = window;
    if (onActivate)
        onActivate(window);
    return true;
}

bool FakeDesktop::minimize(WindowHandle window)
{
    if (!exists(window))
        return false;
    m_windows[window].minimized = true;
    return true;
}

bool FakeDesktop::restore(WindowHandle window)
{
    if (!exists(window))
        return false;
    m_windows[window].minimized = false;
    return true;
}

bool FakeDesktop::isMinimized(WindowHandle window)
{
    return exists(window) && m_windows[window].minimized;
}

bool FakeDesktop::setTopmost(WindowHandle window, bool topmost)
{
    if (!exists(window))
        return false;
    m_windows[window].topmost = topmost;
    return true;
}

bool FakeDesktop::isTopmost(WindowHandle window)
{
    return exists(window) && m_windows[window].topmost;
}

bool FakeDesktop::requestClose(WindowHandle window)
{
    if (!exists(window))
        return false;
    closeRequests.append(window);
    if (onCloseRequest)
        onCloseRequest(window);
    return true;
}

bool FakeDesktop::reparent(WindowHandle child, WindowHandle parent)
{
    if (!exists(child) || !exists(parent) || m_windows[child].failReparent)
        return false;
    m_windows[child].parent = parent;
    return true;
}

std::optional<QRect> FakeDesktop::windowRect(WindowHandle window)
{
    if (!exists(window) || m_windows[window].noRect)
        return std::nullopt;
    return m_windows[window].rect;
}

FrameMetrics FakeDesktop::frameMetrics(WindowHandle window)
{
    return exists(window) ? m_windows[window].metrics : FrameMetrics{};
}

bool FakeDesktop::moveResize(WindowHandle window, const QRect& rect)
{
    if (!exists(window) || m_windows[window].failMove)
        return false;
    m_windows[window].rect = rect;
    return true;
}

bool FakeDesktop::sendKeys(const QList<KeyStroke>& keys)
{
    // Keys are recorded with the window active at the time, even when that is 0 or a removed
    // window, and the call always succeeds. Focus changes made by onKeys therefore apply to the
    // next piece.
    typed.append({m_active, keys});
    if (onKeys)
        onKeys(keys);
    return true;
}
