#include "core/desktop/X11Desktop.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <vector>

// Xlib last: its macros (None, Bool, Status, ...) would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// How long an action may take the window manager before we call it failed.
constexpr int kSettleMs = 2000;
constexpr int kPollStepMs = 10;
// How long a window manager that restores a window on its mapping takes to do so.
constexpr int kMapAnswerMs = 500;
// How long a program gets to read a borrowed key mapping before it is given back.
constexpr int kGiveBackMs = 150;

int lastXError = 0;

int recordXError(Display*, XErrorEvent* event)
{
    lastXError = event->error_code;
    return 0;
}

// Xlib ends the program on an X error by default; a window of another program can vanish
// between any two requests, so every request runs under a trap that records errors.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display)
        : m_display(display)
    {
        if (m_display)
            XSync(m_display, False);
        lastXError = 0;
        m_previous = XSetErrorHandler(recordXError);
    }
    ~ErrorTrap()
    {
        if (m_display)
            XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    bool failed()
    {
        if (m_display)
            XSync(m_display, False);
        return lastXError != 0;
    }

private:
    Display* m_display;
    int (*m_previous)(Display*, XErrorEvent*) = nullptr;
};

template <typename Condition>
bool waitFor(Condition condition, int ms = kSettleMs)
{
    Clock& clock = UtilsClock();
    const std::int64_t deadline = clock.tickCount() + ms;
    for (;;) {
        if (condition())
            return true;
        if (clock.tickCount() >= deadline)
            return false;
        clock.sleep(kPollStepMs);
    }
}

KeySym keysymForCharacter(char32_t c)
{
    switch (c) {
    case U'\n':
    case U'\r':
        return XK_Return;
    case U'\t':
        return XK_Tab;
    case U'\b':
        return XK_BackSpace;
    case 0x1b:
        return XK_Escape;
    default:
        break;
    }
    // Latin-1 keysyms are the characters' own codes; the rest of Unicode has its own range.
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff))
        return KeySym(c);
    return KeySym(0x01000000 | c);
}

KeySym keysymForKey(NamedKey key)
{
    switch (key) {
    case NamedKey::Enter: return XK_Return;
    case NamedKey::Tab: return XK_Tab;
    case NamedKey::Escape: return XK_Escape;
    case NamedKey::Backspace: return XK_BackSpace;
    case NamedKey::Delete: return XK_Delete;
    case NamedKey::Insert: return XK_Insert;
    case NamedKey::Home: return XK_Home;
    case NamedKey::End: return XK_End;
    case NamedKey::PageUp: return XK_Prior;
    case NamedKey::PageDown: return XK_Next;
    case NamedKey::Up: return XK_Up;
    case NamedKey::Down: return XK_Down;
    case NamedKey::Left: return XK_Left;
    case NamedKey::Right: return XK_Right;
    case NamedKey::CapsLock: return XK_Caps_Lock;
    case NamedKey::NumLock: return XK_Num_Lock;
    case NamedKey::ScrollLock: return XK_Scroll_Lock;
    case NamedKey::Break: return XK_Break;
    case NamedKey::PrintScreen: return XK_Print;
    case NamedKey::Help: return XK_Help;
    case NamedKey::KeypadAdd: return XK_KP_Add;
    case NamedKey::KeypadSubtract: return XK_KP_Subtract;
    case NamedKey::KeypadMultiply: return XK_KP_Multiply;
    case NamedKey::KeypadDivide: return XK_KP_Divide;
    default:
        break;
    }
    if (key >= NamedKey::F1 && key <= NamedKey::F16)
        return XK_F1 + (int(key) - int(NamedKey::F1));
    return NoSymbol;
}

} // namespace

struct X11Desktop::Impl {
    Display* display = nullptr;
    bool triedToOpen = false;
    Window root = 0;

    Atom netSupported = 0;
    Atom netClientList = 0;
    Atom netActiveWindow = 0;
    Atom netSupportingWmCheck = 0;
    Atom netWmName = 0;
    Atom netWmPid = 0;
    Atom netWmState = 0;
    Atom netWmWindowType = 0;
    Atom netWmWindowTypeNormal = 0;
    // Every other window type (splash, dialog, utility, ...) is a helper of a main window.
    std::vector<Atom> auxiliaryTypes;
    Atom netWmStateModal = 0;
    Atom netWmStateAbove = 0;
    Atom netWmStateHidden = 0;
    Atom netCloseWindow = 0;
    Atom wmState = 0;
    Atom wmProtocols = 0;
    Atom wmDeleteWindow = 0;
    Atom utf8String = 0;
    Atom gtkFrameExtents = 0;
    // The window manager let an activation request pass unanswered (the X window
    // manager of some Wayland compositors, which only the compositor's own input
    // moves), so the focus is set and read on the X server itself from then on.
    bool directFocus = false;

    ~Impl()
    {
        if (display)
            XCloseDisplay(display);
    }

    Display* open()
    {
        if (!triedToOpen) {
            triedToOpen = true;
            display = XOpenDisplay(nullptr);
            if (!display) {
                UtilsDebugMessage(QStringLiteral("Unable to open the X display; other programs' windows cannot be reached."));
                return nullptr;
            }
            root = DefaultRootWindow(display);
            auto atom = [this](const char* name) { return XInternAtom(display, name, False); };
            netSupported = atom("_NET_SUPPORTED");
            netClientList = atom("_NET_CLIENT_LIST");
            netActiveWindow = atom("_NET_ACTIVE_WINDOW");
            netSupportingWmCheck = atom("_NET_SUPPORTING_WM_CHECK");
            netWmName = atom("_NET_WM_NAME");
            netWmPid = atom("_NET_WM_PID");
            netWmState = atom("_NET_WM_STATE");
            netWmWindowType = atom("_NET_WM_WINDOW_TYPE");
            netWmWindowTypeNormal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
            for (const char* type : {"_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_WINDOW_TYPE_DIALOG",
                                     "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_TOOLBAR",
                                     "_NET_WM_WINDOW_TYPE_MENU", "_NET_WM_WINDOW_TYPE_DOCK",
                                     "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_NOTIFICATION"})
                auxiliaryTypes.push_back(atom(type));
            netWmStateModal = atom("_NET_WM_STATE_MODAL");
            netWmStateAbove = atom("_NET_WM_STATE_ABOVE");
            netWmStateHidden = atom("_NET_WM_STATE_HIDDEN");
            netCloseWindow = atom("_NET_CLOSE_WINDOW");
            wmState = atom("WM_STATE");
            wmProtocols = atom("WM_PROTOCOLS");
            wmDeleteWindow = atom("WM_DELETE_WINDOW");
            utf8String = atom("UTF8_STRING");
            gtkFrameExtents = atom("_GTK_FRAME_EXTENTS");
        }
        return display;
    }

    // 32-bit items of a property (Xlib hands them over as longs).
    std::vector<unsigned long> longs(Window window, Atom property, Atom type = AnyPropertyType)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format, &count, &after,
                               &data)
                == Success
            && data && format == 32) {
            const long* items = reinterpret_cast<const long*>(data);
            values.assign(items, items + count);
        }
        if (data)
            XFree(data);
        return values;
    }

    QByteArray bytes(Window window, Atom property, Atom type)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        QByteArray value;
        if (XGetWindowProperty(display, window, property, 0, 65536, False, type, &actualType, &format, &count, &after,
                               &data)
                == Success
            && data && format == 8)
            value = QByteArray(reinterpret_cast<const char*>(data), int(count));
        if (data)
            XFree(data);
        return value;
    }

    bool alive(Window window)
    {
        if (window == 0)
            return false;
        XWindowAttributes attributes;
        ErrorTrap trap(display);
        const bool ok = XGetWindowAttributes(display, window, &attributes) != 0;
        return ok && !trap.failed();
    }

    // A window manager that follows EWMH announces itself on the root window.
    bool managed()
    {
        const std::vector<unsigned long> check = longs(root, netSupportingWmCheck, XA_WINDOW);
        return !check.empty() && check.front() != 0 && alive(Window(check.front()));
    }

    // Whether the window manager says it keeps the hint or follows the request.
    bool supports(Atom hint)
    {
        const std::vector<unsigned long> list = longs(root, netSupported, XA_ATOM);
        return std::find(list.begin(), list.end(), hint) != list.end();
    }

    // Whether the window manager answers for the focus; otherwise the X server's own
    // focus tells which window has the keyboard.
    bool managesFocus() { return !directFocus && managed(); }

    bool hasState(Window window, Atom state)
    {
        for (unsigned long item : longs(window, netWmState, XA_ATOM)) {
            if (item == state)
                return true;
        }
        return false;
    }

    bool hasWmState(Window window) { return !longs(window, wmState, wmState).empty(); }

    // Without a window manager keeping a list: the root's children, or the client
    // window inside each frame.
    void collectClients(Window window, int depth, QList<WindowHandle>& out)
    {
        if (hasWmState(window)) {
            out.append(WindowHandle(window));
            return;
        }
        Window rootReturn = 0;
        Window parentReturn = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parentReturn, &children, &count))
            return;
        const QList<WindowHandle>::size_type before = out.size();
        if (depth < 3) {
            for (unsigned int i = 0; i < count; ++i)
                collectClients(children[i], depth + 1, out);
        }
        if (children)
            XFree(children);
        if (depth == 1 && out.size() == before) {
            XWindowAttributes attributes;
            XClassHint hint{nullptr, nullptr};
            if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable
                && !attributes.override_redirect && XGetClassHint(display, window, &hint)) {
                out.append(WindowHandle(window));
            }
            if (hint.res_name)
                XFree(hint.res_name);
            if (hint.res_class)
                XFree(hint.res_class);
        }
    }

    QList<WindowHandle> clients()
    {
        // Some window managers (those of Wayland compositors among them) keep no list:
        // their frames are searched as if there were no manager.
        if (managed() && supports(netClientList)) {
            QList<WindowHandle> list;
            for (unsigned long window : longs(root, netClientList, XA_WINDOW))
                list.append(WindowHandle(window));
            return list;
        }
        QList<WindowHandle> list;
        Window rootReturn = 0;
        Window parentReturn = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, root, &rootReturn, &parentReturn, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i)
                collectClients(children[i], 1, list);
            if (children)
                XFree(children);
        }
        return list;
    }

    Window group(Window window)
    {
        Window leader = 0;
        if (XWMHints* hints = XGetWMHints(display, window)) {
            if (hints->flags & WindowGroupHint)
                leader = hints->window_group;
            XFree(hints);
        }
        return leader;
    }

    // Is `dialog` a modal window that blocks `window`: transient for it (directly or
    // through other dialogs), or for its whole group?
    bool blocks(Window dialog, Window window, Window windowGroup)
    {
        if (!hasState(dialog, netWmStateModal))
            return false;
        Window current = dialog;
        for (int depth = 0; depth < 8; ++depth) {
            Window owner = 0;
            if (!XGetTransientForHint(display, current, &owner))
                return false;
            if (owner == window)
                return true;
            if (owner == 0 || owner == root)
                return windowGroup != 0 && group(dialog) == windowGroup;
            if (windowGroup != 0 && owner == windowGroup)
                return true;
            current = owner;
        }
        return false;
    }

    Window parentOf(Window window)
    {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        return parent;
    }

    // Is `dialog` transient for `window`, directly or through other dialogs?
    bool ownedBy(Window dialog, Window window)
    {
        Window current = dialog;
        for (int depth = 0; current != 0 && depth < 8; ++depth) {
            Window owner = 0;
            if (!XGetTransientForHint(display, current, &owner))
                return false;
            if (owner == window)
                return true;
            current = owner;
        }
        return false;
    }

    // Is `dialog` a dialog of `window`'s: transient for it (directly or through other
    // dialogs), or transient for the whole group the window belongs to?
    bool dialogOf(Window dialog, Window window)
    {
        if (dialog == 0 || dialog == window)
            return false;
        if (ownedBy(dialog, window))
            return true;
        Window owner = 0;
        if (!XGetTransientForHint(display, dialog, &owner))
            return false;
        const Window windowGroup = group(window);
        return windowGroup != 0 && group(dialog) == windowGroup && (owner == 0 || owner == root || owner == windowGroup);
    }

    // The top-level window that holds the keyboard focus: the active window a window
    // manager names, else the client window the focus lies in.
    Window focusedTopLevel()
    {
        if (managesFocus()) {
            const Window window = active();
            return window != 0 && focusWithin(window) ? window : 0;
        }
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        for (int depth = 0; focus != 0 && focus != PointerRoot && focus != root && depth < 32; ++depth) {
            if (hasWmState(focus) || parentOf(focus) == root)
                return focus;
            focus = parentOf(focus);
        }
        return 0;
    }

    // The window itself, or the modal dialog in front of it that takes its input
    // (the innermost one when dialogs open from dialogs).
    Window frontDialog(Window window)
    {
        const Window windowGroup = group(window);
        std::vector<Window> dialogs;
        for (WindowHandle other : clients()) {
            if (other != window && blocks(other, window, windowGroup))
                dialogs.push_back(other);
        }
        for (Window dialog : dialogs) {
            const Window dialogGroup = group(dialog);
            bool blocked = false;
            for (Window other : dialogs)
                blocked = blocked || (other != dialog && blocks(other, dialog, dialogGroup));
            if (!blocked)
                return dialog;
        }
        return window;
    }

    Window active()
    {
        if (managesFocus()) {
            const std::vector<unsigned long> list = longs(root, netActiveWindow, XA_WINDOW);
            return list.empty() ? 0 : Window(list.front());
        }
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return focus;
    }

    bool focusWithin(Window window)
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        for (int depth = 0; focus != 0 && focus != PointerRoot && depth < 32; ++depth) {
            if (focus == window)
                return true;
            Window rootReturn = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, focus, &rootReturn, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            focus = parent;
        }
        return false;
    }

    bool iconic(Window window)
    {
        const std::vector<unsigned long> state = longs(window, wmState, wmState);
        if (!state.empty() && state.front() == IconicState)
            return true;
        return hasState(window, netWmStateHidden);
    }

    void sendToRoot(Window window, Atom type, long l0, long l1 = 0, long l2 = 0, long l3 = 0)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = l0;
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display);
    }
};

namespace {

// Where a key symbol sits on the keyboard: its key code and shift level (0 plain, 1
// Shift, 2 AltGr, 3 AltGr+Shift) in the layout group in use.
constexpr unsigned long kPressDelayMs = 1;

struct KeyPlace {
    KeyCode code = 0;
    int level = 0;
};

class KeyTyper {
public:
    explicit KeyTyper(Display* display)
        : m_display(display)
    {
        XkbStateRec state;
        if (XkbGetState(m_display, XkbUseCoreKbd, &state) == Success) {
            m_group = state.group;
            m_capsLocked = (state.locked_mods & LockMask) != 0;
        }
        XDisplayKeycodes(m_display, &m_minCode, &m_maxCode);
        m_shift = XKeysymToKeycode(m_display, XK_Shift_L);
        m_control = XKeysymToKeycode(m_display, XK_Control_L);
        m_alt = XKeysymToKeycode(m_display, XK_Alt_L);
        m_level3 = XKeysymToKeycode(m_display, XK_ISO_Level3_Shift);
    }

    ~KeyTyper() { restoreScratch(); }

    bool type(const KeyStroke& stroke)
    {
        const KeySym symbol = stroke.character ? keysymForCharacter(stroke.character) : keysymForKey(stroke.key);
        if (symbol == NoSymbol)
            return false;
        std::optional<KeyPlace> place = find(symbol);
        if (place && place->level >= 2 && m_level3 == 0)
            place.reset();
        if (!place)
            place = borrowScratch(symbol);
        if (!place)
            return false;

        bool shift = stroke.modifiers.shift;
        // A character must come out as itself: Shift where its level needs it, and
        // Caps Lock on a letter key undone. Under Ctrl or Alt the letter is a command
        // key, which Caps Lock does not change: a Shift there would make ^s Ctrl+Shift+S.
        if (stroke.character && !stroke.modifiers.shift) {
            const bool command = stroke.modifiers.control || stroke.modifiers.alt;
            shift = ((place->level & 1) != 0) != (m_capsLocked && !command && isLetterKey(place->code));
        }
        std::vector<KeyCode> held;
        if (stroke.modifiers.control && m_control)
            held.push_back(m_control);
        if (stroke.modifiers.alt && m_alt)
            held.push_back(m_alt);
        if (shift && m_shift)
            held.push_back(m_shift);
        if (place->level >= 2)
            held.push_back(m_level3);
        // Each press waits a millisecond: a release and the next press of the same key
        // with one time stamp read as auto-repeat, and some programs drop the second.
        for (KeyCode code : held)
            XTestFakeKeyEvent(m_display, code, True, kPressDelayMs);
        XTestFakeKeyEvent(m_display, place->code, True, kPressDelayMs);
        XTestFakeKeyEvent(m_display, place->code, False, CurrentTime);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
        XFlush(m_display);
        return true;
    }

private:
    std::optional<KeyPlace> find(KeySym symbol)
    {
        for (size_t i = 0; i < m_borrowed.size(); ++i) {
            if (m_borrowedSymbols[i] == symbol)
                return KeyPlace{KeyCode(m_borrowed[i]), 0};
        }
        for (int level = 0; level < 4; ++level) {
            for (int code = m_minCode; code <= m_maxCode; ++code) {
                if (std::find(m_borrowed.begin(), m_borrowed.end(), code) != m_borrowed.end())
                    continue;
                if (XkbKeycodeToKeysym(m_display, KeyCode(code), int(m_group), level) == symbol)
                    return KeyPlace{KeyCode(code), level};
            }
        }
        return std::nullopt;
    }

    bool isLetterKey(KeyCode code)
    {
        const KeySym plain = XkbKeycodeToKeysym(m_display, code, int(m_group), 0);
        KeySym lower = 0;
        KeySym upper = 0;
        XConvertCase(plain, &lower, &upper);
        return lower != upper;
    }

    // A symbol the layout lacks (a character of another language, say) is typed on a
    // spare key code mapped to it for the moment. Programs read the new mapping from
    // the server when they get to its notification, so each such symbol gets a key
    // code of its own, and the mapping is given back only after a pause.
    std::optional<KeyPlace> borrowScratch(KeySym symbol)
    {
        if (m_spare.empty() && !m_spareListed) {
            m_spareListed = true;
            int perCode = 0;
            KeySym* map = XGetKeyboardMapping(m_display, KeyCode(m_minCode), m_maxCode - m_minCode + 1, &perCode);
            if (!map)
                return std::nullopt;
            for (int code = m_maxCode; code >= m_minCode; --code) {
                bool empty = true;
                for (int i = 0; i < perCode; ++i)
                    empty = empty && map[(code - m_minCode) * perCode + i] == NoSymbol;
                if (empty)
                    m_spare.push_back(code);
            }
            XFree(map);
        }
        if (m_spare.empty()) {
            // Every spare code is in use: give them back and start over.
            restoreScratch();
            m_spare.swap(m_borrowed);
            m_borrowedSymbols.clear();
            if (m_spare.empty())
                return std::nullopt;
        }
        const int code = m_spare.back();
        m_spare.pop_back();
        KeySym symbols[2] = {symbol, symbol};
        XChangeKeyboardMapping(m_display, code, 2, symbols, 1);
        XSync(m_display, False);
        m_borrowed.push_back(code);
        m_borrowedSymbols.push_back(symbol);
        return KeyPlace{KeyCode(code), 0};
    }

    void restoreScratch()
    {
        if (m_borrowed.empty())
            return;
        UtilsClock().sleep(kGiveBackMs);
        KeySym empty[2] = {NoSymbol, NoSymbol};
        for (int code : m_borrowed)
            XChangeKeyboardMapping(m_display, code, 2, empty, 1);
        XSync(m_display, False);
    }

    Display* m_display;
    unsigned int m_group = 0;
    bool m_capsLocked = false;
    int m_minCode = 8;
    int m_maxCode = 255;
    KeyCode m_shift = 0;
    KeyCode m_control = 0;
    KeyCode m_alt = 0;
    KeyCode m_level3 = 0;
    std::vector<int> m_spare;
    bool m_spareListed = false;
    std::vector<int> m_borrowed;
    std::vector<KeySym> m_borrowedSymbols;
};

} // namespace

X11Desktop::X11Desktop()
    : d(std::make_unique<Impl>())
{
}

X11Desktop::~X11Desktop() = default;

DesktopSession X11Desktop::session()
{
    DesktopSession session;
    // On a Wayland desktop a program that is not told to use X11 (or one the student
    // opened before the workshop) shows its windows to the compositor alone.
    session.hidesNativeWindows = !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty()
        || qEnvironmentVariable("XDG_SESSION_TYPE").compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0;
    if (!d->open())
        return session;
    session.findsWindows = true;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    session.typesKeys = XTestQueryExtension(d->display, &eventBase, &errorBase, &major, &minor);
    return session;
}

QList<WindowHandle> X11Desktop::topLevelWindows()
{
    if (!d->open())
        return {};
    ErrorTrap trap(d->display);
    return d->clients();
}

QStringList X11Desktop::windowClass(WindowHandle window)
{
    if (!d->open() || window == 0)
        return {};
    ErrorTrap trap(d->display);
    XClassHint hint{nullptr, nullptr};
    QStringList parts;
    if (XGetClassHint(d->display, window, &hint)) {
        parts << QString::fromLocal8Bit(hint.res_name ? hint.res_name : "")
              << QString::fromLocal8Bit(hint.res_class ? hint.res_class : "");
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
    }
    return parts;
}

QString X11Desktop::windowTitle(WindowHandle window)
{
    if (!d->open() || window == 0)
        return {};
    ErrorTrap trap(d->display);
    const QByteArray utf8 = d->bytes(window, d->netWmName, d->utf8String);
    if (!utf8.isEmpty())
        return QString::fromUtf8(utf8);
    XTextProperty text{};
    QString title;
    if (XGetWMName(d->display, window, &text) && text.value) {
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(d->display, &text, &list, &count) >= Success && list && count > 0)
            title = QString::fromUtf8(list[0]);
        else
            title = QString::fromLatin1(reinterpret_cast<const char*>(text.value), int(text.nitems));
        if (list)
            XFreeStringList(list);
        XFree(text.value);
    }
    return title;
}

qint64 X11Desktop::processId(WindowHandle window)
{
    if (!d->open() || window == 0)
        return 0;
    ErrorTrap trap(d->display);
    const std::vector<unsigned long> pid = d->longs(window, d->netWmPid, XA_CARDINAL);
    return pid.empty() ? 0 : qint64(pid.front());
}

bool X11Desktop::exists(WindowHandle window)
{
    return d->open() && d->alive(window);
}

bool X11Desktop::isAuxiliary(WindowHandle window)
{
    if (!d->open() || window == 0)
        return false;
    ErrorTrap trap(d->display);
    Window owner = 0;
    if (XGetTransientForHint(d->display, window, &owner))
        return true;
    // The first type the window names that we know decides (a list is in order of
    // preference, and toolkits put types of their own in front).
    for (unsigned long type : d->longs(window, d->netWmWindowType, XA_ATOM)) {
        if (type == d->netWmWindowTypeNormal)
            return false;
        if (std::find(d->auxiliaryTypes.begin(), d->auxiliaryTypes.end(), Atom(type)) != d->auxiliaryTypes.end())
            return true;
    }
    return false;
}

bool X11Desktop::acceptsInput(WindowHandle window)
{
    if (!d->open() || !d->alive(window))
        return false;
    ErrorTrap trap(d->display);
    const Window windowGroup = d->group(window);
    for (WindowHandle other : d->clients()) {
        if (other != window && d->blocks(other, window, windowGroup))
            return false;
    }
    // Some programs do not mark their dialogs modal, yet while one has the focus the
    // program takes keys for the dialog, not for the window.
    return !d->dialogOf(d->focusedTopLevel(), window);
}

bool X11Desktop::hasFocus(WindowHandle window)
{
    if (!d->open() || !d->alive(window))
        return false;
    ErrorTrap trap(d->display);
    const Window focused = d->focusedTopLevel();
    return focused != 0 && (focused == Window(window) || d->dialogOf(focused, window));
}

bool X11Desktop::activate(WindowHandle window)
{
    if (!d->open() || !d->alive(window))
        return false;
    // A window with a modal dialog open hands the focus on to the dialog, as the user
    // would see it; that counts as activated.
    Window target = window;
    {
        ErrorTrap trap(d->display);
        target = d->frontDialog(window);
        if (d->managesFocus()) {
            // Source 2: a pager acting for the user, which window managers obey.
            d->sendToRoot(target, d->netActiveWindow, 2, CurrentTime, 0);
        }
        if (trap.failed())
            return false;
    }
    if (d->managesFocus()) {
        const bool answered = waitFor([&] {
            ErrorTrap trap(d->display);
            const Window active = d->active();
            return (active == window || d->ownedBy(active, window)) && d->focusWithin(active);
        });
        if (answered)
            return true;
    }
    {
        ErrorTrap trap(d->display);
        XMapRaised(d->display, target);
        XSetInputFocus(d->display, target, RevertToParent, CurrentTime);
        if (trap.failed())
            return false;
    }
    const bool focused = waitFor([&] {
        ErrorTrap trap(d->display);
        return d->focusWithin(target);
    });
    if (focused && !d->directFocus && d->managed()) {
        d->directFocus = true;
        UtilsDebugMessage(QStringLiteral("The window manager does not answer activation requests; "
                                         "the workshop sets the keyboard focus itself."));
    }
    return focused;
}

WindowHandle X11Desktop::activeWindow()
{
    if (!d->open())
        return 0;
    ErrorTrap trap(d->display);
    return WindowHandle(d->active());
}

bool X11Desktop::minimize(WindowHandle window)
{
    if (!d->open() || !d->alive(window))
        return false;
    {
        ErrorTrap trap(d->display);
        XIconifyWindow(d->display, window, DefaultScreen(d->display));
        XFlush(d->display);
    }
    return waitFor([&] { return isMinimized(window); });
}

bool X11Desktop::restore(WindowHandle window)
{
    if (!d->open() || !d->alive(window))
        return false;
    if (!isMinimized(window))
        return true;
    const WindowHandle previous = activeWindow();
    {
        ErrorTrap trap(d->display);
        // Mapping an iconic window asks for its normal state (ICCCM 4.1.4).
        XMapWindow(d->display, window);
        XFlush(d->display);
    }
    bool restored = waitFor([&] { return !isMinimized(window); }, kMapAnswerMs);
    if (!restored && d->managesFocus()) {
        // Some window managers (GNOME's) keep a minimised window mapped, so mapping it
        // asks for nothing: it is brought back as a pager would, and the focus given
        // back below.
        {
            ErrorTrap trap(d->display);
            d->sendToRoot(window, d->netActiveWindow, 2, CurrentTime, 0);
        }
        restored = waitFor([&] { return !isMinimized(window); });
    }
    // Window managers give the focus to a window that comes back; the user was
    // working elsewhere, so the focus goes back there.
    if (previous != 0 && previous != window && exists(previous) && activeWindow() != previous)
        activate(previous);
    return restored;
}

bool X11Desktop::isMinimized(WindowHandle window)
{
    if (!d->open() || window == 0)
        return false;
    ErrorTrap trap(d->display);
    return d->iconic(window);
}

bool X11Desktop::setTopmost(WindowHandle window, bool topmost)
{
    if (!d->open() || !d->alive(window))
        return false;
    {
        ErrorTrap trap(d->display);
        if (d->managed() && d->hasWmState(window)) {
            d->sendToRoot(window, d->netWmState, topmost ? 1 : 0, long(d->netWmStateAbove), 0, 2);
        } else {
            // A window that is not mapped keeps the state for when it is (EWMH).
            std::vector<unsigned long> states;
            for (unsigned long state : d->longs(window, d->netWmState, XA_ATOM)) {
                if (state != d->netWmStateAbove)
                    states.push_back(state);
            }
            if (topmost)
                states.push_back(d->netWmStateAbove);
            std::vector<long> items(states.begin(), states.end());
            XChangeProperty(d->display, window, d->netWmState, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
        }
        if (trap.failed())
            return false;
    }
    return waitFor([&] { return isTopmost(window) == topmost; });
}

bool X11Desktop::isTopmost(WindowHandle window)
{
    if (!d->open() || window == 0)
        return false;
    ErrorTrap trap(d->display);
    return d->hasState(window, d->netWmStateAbove);
}

bool X11Desktop::requestClose(WindowHandle window)
{
    if (!d->open() || !d->alive(window))
        return false;
    ErrorTrap trap(d->display);
    Atom* protocols = nullptr;
    int count = 0;
    bool polite = false;
    if (XGetWMProtocols(d->display, window, &protocols, &count)) {
        for (int i = 0; i < count; ++i)
            polite = polite || protocols[i] == d->wmDeleteWindow;
        XFree(protocols);
    }
    if (polite) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = d->wmProtocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(d->wmDeleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(d->display, window, False, NoEventMask, &event);
        XFlush(d->display);
    } else if (d->managed()) {
        // The window does not take part in the protocol: its window manager knows what
        // closing it means.
        d->sendToRoot(window, d->netCloseWindow, CurrentTime, 2);
    } else {
        return false;
    }
    return !trap.failed();
}

bool X11Desktop::reparent(WindowHandle child, WindowHandle parent)
{
    if (!d->open() || !d->alive(child) || !d->alive(parent))
        return false;
    // A window the window manager holds is withdrawn first (ICCCM 4.1.4) and taken
    // only once the manager has let go of it; taken sooner, the manager would put it
    // back into its frame or onto the desktop.
    if (d->parentOf(child) != d->root || d->hasWmState(child)) {
        {
            ErrorTrap trap(d->display);
            XWithdrawWindow(d->display, child, DefaultScreen(d->display));
            XFlush(d->display);
        }
        const bool released = waitFor([&] {
            ErrorTrap trap(d->display);
            return d->parentOf(child) == d->root && !d->clients().contains(child);
        });
        if (!released)
            return false;
    }
    {
        ErrorTrap trap(d->display);
        XReparentWindow(d->display, child, parent, 0, 0);
        XMapWindow(d->display, child);
        if (trap.failed())
            return false;
    }
    ErrorTrap trap(d->display);
    return d->parentOf(child) == parent;
}

std::optional<QRect> X11Desktop::windowRect(WindowHandle window)
{
    if (!d->open() || window == 0)
        return std::nullopt;
    ErrorTrap trap(d->display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d->display, window, &attributes) || trap.failed())
        return std::nullopt;
    return QRect(attributes.x, attributes.y, attributes.width, attributes.height);
}

FrameMetrics X11Desktop::frameMetrics(WindowHandle window)
{
    FrameMetrics metrics;
    if (!d->open() || window == 0)
        return metrics;
    // Decorations are the window manager's, outside the window, except for programs
    // that draw their own frame with a shadow around it and say how wide it is.
    ErrorTrap trap(d->display);
    const std::vector<unsigned long> extents = d->longs(window, d->gtkFrameExtents, XA_CARDINAL);
    if (extents.size() == 4) {
        metrics.frameX = int(extents[0]);
        metrics.frameY = int(extents[2]);
    }
    return metrics;
}

bool X11Desktop::moveResize(WindowHandle window, const QRect& rect)
{
    if (!d->open() || window == 0 || rect.width() <= 0 || rect.height() <= 0)
        return false;
    ErrorTrap trap(d->display);
    XMoveResizeWindow(d->display, window, rect.x(), rect.y(), unsigned(rect.width()), unsigned(rect.height()));
    return !trap.failed();
}

bool X11Desktop::sendKeys(const QList<KeyStroke>& keys)
{
    if (!d->open())
        return false;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(d->display, &eventBase, &errorBase, &major, &minor)) {
        UtilsDebugMessage(QStringLiteral("The X server cannot type keys (no XTEST extension)."));
        return false;
    }
    ErrorTrap trap(d->display);
    bool all = true;
    {
        KeyTyper typer(d->display);
        for (const KeyStroke& stroke : keys)
            all = typer.type(stroke) && all;
    }
    return all && !trap.failed();
}
