#pragma once

class QWidget;

// The program-wide values that come from the screen: twips per pixel (1440 / the
// screen's logical DPI, whole numbers) and the double-click time. Called at start-up
// after UtilsInitGlobals; false after a report when there is no screen.
bool ShellInitScreenGlobals();

// The height of a horizontal (width of a vertical) scroll bar, in pixels, when the
// window shows one; else 0.
int UtilsHScrollHeight(const QWidget* window);
int UtilsVScrollWidth(const QWidget* window);
