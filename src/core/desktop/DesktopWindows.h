#pragma once

#include "core/desktop/KeySequence.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// Other programs' windows are known by 32-bit handles; 0 is no window.
using WindowHandle = quint32;

// Decorations a window draws itself, in pixels: what must lie outside a host's visible
// area when the window is embedded.
struct FrameMetrics {
    int caption = 0;
    int frameX = 0;
    int frameY = 0;
    int borderX = 0;
    int borderY = 0;
    int menu = 0;
};

// What driving a lab's programs needs from the student's desktop session, all of it:
// labs, the tutor and the start ask here and nowhere else. Today X11 answers (an X
// server, or XWayland under a Wayland compositor, typing through XTest); an input back
// end for Wayland's own remote-input interface would answer here too (README.md).
struct DesktopSession {
    // Other programs' top-level windows can be listed, with their class, title and
    // process, brought to the front, minimised and asked to close.
    bool findsWindows = false;
    // Keys can be typed into the window that has the keyboard focus.
    bool typesKeys = false;
    // Programs may show windows the workshop cannot see or reach: native windows on a
    // Wayland desktop, where a program already open takes the files of a copy started later.
    bool hidesNativeWindows = false;

    // Whether a lab's programs are started, found and typed into by the workshop;
    // otherwise the student starts them and does the lab by hand.
    bool drivesPrograms() const { return findsWindows && typesKeys; }
};

// The desktop's top-level windows, as far as the program needs to drive other
// programs. The program installs the real window system; tests install a fake.
class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;

    virtual DesktopSession session() = 0;

    // Top-level application windows in the window system's order.
    virtual QList<WindowHandle> topLevelWindows() = 0;
    // Both parts of the window's class (instance and class name).
    virtual QStringList windowClass(WindowHandle window) = 0;
    virtual QString windowTitle(WindowHandle window) = 0;
    // The process that owns the window; 0 when unknown.
    virtual qint64 processId(WindowHandle window) = 0;
    virtual bool exists(WindowHandle window) = 0;
    // Splash screens, dialogs and other windows that stand beside a main window (typed
    // so, or transient for another window): never a program's main window.
    virtual bool isAuxiliary(WindowHandle window) = 0;
    // False while the window has a modal dialog of its own open, or a dialog of its own
    // (modal or not) has the keyboard focus: keys meant for the window would go there.
    virtual bool acceptsInput(WindowHandle window) = 0;
    // True while the keyboard focus is in the window or in a dialog of its own (one it
    // opened in answer to the keys it was sent, say).
    virtual bool hasFocus(WindowHandle window) = 0;

    // Brings the window to the front with the keyboard focus; true once it has it.
    virtual bool activate(WindowHandle window) = 0;
    virtual WindowHandle activeWindow() = 0;
    // Minimising and restoring leave the keyboard focus where it was.
    virtual bool minimize(WindowHandle window) = 0;
    virtual bool restore(WindowHandle window) = 0;
    virtual bool isMinimized(WindowHandle window) = 0;
    virtual bool setTopmost(WindowHandle window, bool topmost) = 0;
    virtual bool isTopmost(WindowHandle window) = 0;
    // Asks the window to close, as its close control would; the program may still ask
    // its user first.
    virtual bool requestClose(WindowHandle window) = 0;

    virtual bool reparent(WindowHandle child, WindowHandle parent) = 0;
    // The window's rectangle in its parent's coordinates.
    virtual std::optional<QRect> windowRect(WindowHandle window) = 0;
    virtual FrameMetrics frameMetrics(WindowHandle window) = 0;
    // Moves and sizes the window within its parent without changing its stacking order.
    virtual bool moveResize(WindowHandle window, const QRect& rect) = 0;

    // Types the keys into the window that has the keyboard focus.
    virtual bool sendKeys(const QList<KeyStroke>& keys) = 0;
};

DesktopWindows& UtilsDesktop();
// Installs `desktop` for the whole program (nullptr: the window system of the session).
// The caller keeps ownership.
void UtilsSetDesktop(DesktopWindows* desktop);

// Whether the window's class (either part) and title equal the given ones without
// regard to case; an empty class or title matches any.
bool UtilsWindowMatches(WindowHandle window, const QString& windowClass, const QString& title);
// The top-level windows that match the class and title (UtilsWindowMatches).
QList<WindowHandle> UtilsFindWindows(const QString& windowClass, const QString& title);
