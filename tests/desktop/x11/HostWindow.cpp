/*
 * Owns a private X connection and a mapped plain window of the given size, and destroys both when
 * it goes; parentOf reads a window's parent from the server's window tree, so a test can see
 * whether another window was put inside this one.
 */
#include "HostWindow.h"

#include <X11/Xlib.h>

struct HostWindow::Connection {
    Display* display = nullptr;
};

HostWindow::HostWindow(int width, int height)
    : m_connection(std::make_unique<Connection>())
{
    Display* display = XOpenDisplay(nullptr);
    m_connection->display = display;
    // Without a display the handle stays 0, and the destructor and parentOf do nothing.
    if (!display)
        return;
    m_window = WindowHandle(XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, unsigned(width),
                                                unsigned(height), 0, 0, 0));
    XMapWindow(display, m_window);
    // Waits until the server has handled the map, so the window exists for other clients once the
    // constructor returns.
    XSync(display, False);
}

HostWindow::~HostWindow()
{
    if (!m_connection->display)
        return;
    XDestroyWindow(m_connection->display, m_window);
    XCloseDisplay(m_connection->display);
}

WindowHandle HostWindow::parentOf(WindowHandle window) const
{
    if (!m_connection->display)
        return 0;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_connection->display, window, &root, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return WindowHandle(parent);
}
