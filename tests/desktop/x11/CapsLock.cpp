/*
 * Opens its own X connection for a single XKB lock request, syncing before closing so the server
 * has applied it.
 */
#include "CapsLock.h"

#include <X11/XKBlib.h>

bool SetCapsLock(bool on)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const bool done = XkbLockModifiers(display, XkbUseCoreKbd, LockMask, on ? LockMask : 0);
    XSync(display, False);
    XCloseDisplay(display);
    return done;
}
