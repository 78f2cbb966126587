#pragma once

#include "core/desktop/DesktopWindows.h"

#include <QHash>
#include <functional>

// Other programs' windows for tests: a table the test fills, with every action recorded.
class FakeDesktop final : public DesktopWindows {
public:
    struct Window {
        QString instance;
        QString windowClass;
        QString title;
        qint64 processId = 0;
        // acceptsInput() answers false this many times, then true; -1: always busy.
        int busyChecks = 0;
        bool minimized = false;
        bool topmost = false;
        QRect rect;
        WindowHandle parent = 0;
        FrameMetrics metrics;
        bool noRect = false;
        bool failMove = false;
        bool failReparent = false;
        // A splash screen or dialog; `owner` the window it is transient for.
        bool auxiliary = false;
        WindowHandle owner = 0;
    };

    struct Typed {
        WindowHandle activeWindow;
        QList<KeyStroke> keys;
    };

    FakeDesktop();
    ~FakeDesktop() override;

    WindowHandle add(const Window& window);
    WindowHandle addProgram(const QString& instance, const QString& windowClass, const QString& title, qint64 processId);
    Window& window(WindowHandle handle) { return m_windows[handle]; }
    void remove(WindowHandle handle);
    // Runs before each listing of the top-level windows: a program "starts up".
    std::function<void(int listing)> onListing;
    // Runs after a close request has been recorded: the program may obey it.
    std::function<void(WindowHandle)> onCloseRequest;
    // Runs after an activation has been recorded: a dialog of the window may take the focus.
    std::function<void(WindowHandle)> onActivate;
    // Runs after keys have been recorded: the program may open a dialog, the focus move.
    std::function<void(const QList<KeyStroke>&)> onKeys;
    // The focus moves without an activation (a program's own dialog takes it, the user
    // clicks elsewhere).
    void focus(WindowHandle window) { m_active = window; }

    // What the session offers: by default all a lab needs, on a desktop without hidden windows.
    DesktopSession offered{true, true, false};

    QList<WindowHandle> activations;
    QList<WindowHandle> closeRequests;
    QList<Typed> typed;

    DesktopSession session() override { return offered; }
    QList<WindowHandle> topLevelWindows() override;
    QStringList windowClass(WindowHandle window) override;
    QString windowTitle(WindowHandle window) override;
    qint64 processId(WindowHandle window) override;
    bool exists(WindowHandle window) override;
    bool isAuxiliary(WindowHandle window) override;
    bool acceptsInput(WindowHandle window) override;
    bool hasFocus(WindowHandle window) override;
    bool activate(WindowHandle window) override;
    WindowHandle activeWindow() override { return m_active; }
    bool minimize(WindowHandle window) override;
    bool restore(WindowHandle window) override;
    bool isMinimized(WindowHandle window) override;
    bool setTopmost(WindowHandle window, bool topmost) override;
    bool isTopmost(WindowHandle window) override;
    bool requestClose(WindowHandle window) override;
    bool reparent(WindowHandle child, WindowHandle parent) override;
    std::optional<QRect> windowRect(WindowHandle window) override;
    FrameMetrics frameMetrics(WindowHandle window) override;
    bool moveResize(WindowHandle window, const QRect& rect) override;
    bool sendKeys(const QList<KeyStroke>& keys) override;

private:
    QHash<WindowHandle, Window> m_windows;
    QList<WindowHandle> m_order;
    WindowHandle m_next = 0x1000;
    WindowHandle m_active = 0;
    int m_listings = 0;
};
