#pragma once

#include "core/desktop/DesktopWindows.h"

#include <QString>

// The backdrop program: a plain full-screen window behind every other, which hides the
// rest of the desktop while the student works. Its file in the program directory and
// the class of its window:
inline constexpr char kBackdropProgram[] = "CVBkgnd";
inline constexpr char kBackdropClass[] = "CVBackDrop";

// Starts the backdrop program `sProgram` (found by the caller) without taking the focus
// and waits for its window, as other programs are waited for. The window, or 0 when the
// program did not start or the student gave up waiting.
WindowHandle BackdropStart(const QString& sProgram);

// Asks the backdrop window to close, which ends the program, and forgets it.
void BackdropStop(WindowHandle& hWindow);
