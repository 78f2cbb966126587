#pragma once

#include <QtGlobal>

class QWidget;

// Handles for the program's own windows that the logic waits on (the question windows,
// the progress report opened by the tutor). The logic holds only the number; a window
// that has been destroyed is no longer found by it.

// The handle of `window`, given out once per window and never reused.
quint32 ShellWindowHandle(QWidget* window);
// The window with `handle`, or nullptr when it is gone (or never was).
QWidget* ShellWindowFor(quint32 handle);
