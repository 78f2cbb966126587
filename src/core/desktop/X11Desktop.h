#pragma once

#include "core/desktop/DesktopWindows.h"

#include <memory>

// Other programs' windows on an X11 display, through the window manager's EWMH/ICCCM
// conventions; keys are typed with the XTest extension. Opens its own connection to
// the display of $DISPLAY the first time it is needed; without a display it finds no
// windows and every action fails.
class X11Desktop final : public DesktopWindows {
public:
    X11Desktop();
    ~X11Desktop() override;

    DesktopSession session() override;
    QList<WindowHandle> topLevelWindows() override;
    QStringList windowClass(WindowHandle window) override;
    QString windowTitle(WindowHandle window) override;
    qint64 processId(WindowHandle window) override;
    bool exists(WindowHandle window) override;
    bool isAuxiliary(WindowHandle window) override;
    bool acceptsInput(WindowHandle window) override;
    bool hasFocus(WindowHandle window) override;
    bool activate(WindowHandle window) override;
    WindowHandle activeWindow() override;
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
    struct Impl;
    std::unique_ptr<Impl> d;
};
