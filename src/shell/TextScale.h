#pragma once

#include <QSize>

class QWidget;

// Windows whose sizes are given in twips were laid out for the desktop's usual text of 9
// points. Larger text (a desktop setting for readers who need it) grows such a window in
// proportion, so that its names and labels keep the room they had.
namespace TextScale {

inline constexpr double kDesignPointSize = 9.0;

// How much larger than 9 points `window`'s text is; never below 1.
double Of(const QWidget* window);

// `designed` grown by Of(window), kept within the available area of the window's screen.
QSize Grown(const QWidget* window, const QSize& designed);

} // namespace TextScale
