#pragma once

#include "core/desktop/DesktopWindows.h"

#include <QString>
#include <QStringList>

#include <functional>

// Driving other programs: starting them, finding their windows, typing into them,
// closing and embedding them. Failures are reported here; callers get false.

// Where keys go back to after another program was typed into: the app bar's window,
// 0 while there is none. The shell installs it.
void UtilsSetAppBarWindow(std::function<WindowHandle()> appBarWindow);

// True when the window was asked to close or is already gone; while it has a dialog
// open the user is asked to close it (Retry) or give up (Cancel: false).
bool UtilsCloseWindow(const QString& programName, WindowHandle window);

// The main window of the process or of a process it started (a program started
// through a wrapper shows its windows under a descendant): the first of `windows` (the
// desktop's top-level windows, listed by the caller) that `matches` and is not a splash
// screen, dialog or other window standing beside a main one; 0 when there is none (yet).
WindowHandle UtilsFindMainWindow(qint64 processId, const std::function<bool(WindowHandle)>& matches,
                                 const QList<WindowHandle>& windows);

// Starts `program` with `arguments` in `workingDirectory` (empty: the current one) and
// waits for its main window (UtilsFindMainWindow) of the class and title, each when not
// empty. False when the start failed; otherwise true, with `mainWindow` 0 when the user
// stopped waiting for it.
// The window style is the caller's wish that the program's window shows without
// taking the focus; the window system cannot be told so for another program.
bool UtilsLaunch(const QString& program, const QStringList& arguments, int windowStyle, const QString& windowClass,
                 const QString& windowTitle, qint64& processId, WindowHandle& mainWindow,
                 const QString& workingDirectory = {});

// Types `keys` into the program: pieces separated by ",", each sent on its own with a
// pause of 220 ms after it; a piece "{Vn}" types value n of `values` as it stands.
// Unless `stay`, the app bar is activated afterwards. True when every piece was sent.
bool UtilsSendKeys(qint64 processId, WindowHandle window, const QString& programName, const QString& keys, bool stay,
                   const QStringList& values);

// Places `child` inside `parent` and sizes it so that its client area covers the parent.
bool UtilsSetParent(WindowHandle child, WindowHandle parent);
// Sizes `child` so that its client area covers `parent`, its own caption, menu and
// frame lying outside the parent's visible area.
bool UtilsSizeToParent(WindowHandle child, WindowHandle parent);
