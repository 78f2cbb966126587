#pragma once

#include <QColor>

class QPalette;

// Text colours that stay readable in whatever theme the desktop has: a colour the
// program prefers is moved lighter or darker, keeping its hue, until it stands out from
// its background by the contrast that the accessibility guidelines ask of body text.
namespace ThemeColours {

inline constexpr double kTextContrast = 4.5;

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double Contrast(const QColor& a, const QColor& b);

// `preferred`, or the nearest shade of it that reaches kTextContrast on `background`.
QColor ReadableOn(const QColor& preferred, const QColor& background);

// A quieter text colour for captions: halfway to the background, still readable on it.
QColor MutedText(const QPalette& palette);

// The colours of a test result, readable on the palette's window colour.
QColor Right(const QPalette& palette);
QColor Wrong(const QPalette& palette);

} // namespace ThemeColours
