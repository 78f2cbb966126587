#pragma once

#include "core/desktop/DesktopWindows.h"

#include <memory>

// A plain X window of the test's own to embed other windows in. Kept apart from the
// tests so that Xlib's names (Screen, None, ...) do not meet the program's.
class HostWindow {
public:
    HostWindow(int width, int height);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    WindowHandle handle() const { return m_window; }
    // The window's parent in the window tree, 0 when it cannot be read.
    WindowHandle parentOf(WindowHandle window) const;

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
    WindowHandle m_window = 0;
};
