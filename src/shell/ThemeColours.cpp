/*
 * Measures contrast as the ratio of relative luminances and makes a colour readable on a
 * background. It mixes the colour toward white or black in 20 even steps, choosing whichever of
 * the two contrasts more with the background. Muted, right and wrong text colours all pass through
 * this.
 */
#include "shell/ThemeColours.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace ThemeColours {

namespace {

double channel(double value)
{
    // Linearises one sRGB channel in 0 to 1. For example, 0.5 gives ((0.5 + 0.055) / 1.055)^2.4 ≈
    // 0.214.
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

QColor mix(const QColor& a, const QColor& b, double towardsB)
{
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    return QColor::fromRgbF(float(x.redF() + (y.redF() - x.redF()) * towardsB), float(x.greenF() + (y.greenF() - x.greenF()) * towardsB),
                            float(x.blueF() + (y.blueF() - x.blueF()) * towardsB));
}

} // namespace

double Contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the ratio finite for black: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& preferred, const QColor& background)
{
    // A little over the line, so that rounding to 8-bit channels never drops below it.
    const double wanted = kTextContrast + 0.1;
    if (Contrast(preferred, background) >= wanted)
        return preferred;
    // Away from the background: towards white on a dark ground, towards black on a light one.
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    const QColor end = Contrast(white, background) > Contrast(black, background) ? white : black;
    // Stops at the first step that reaches the wanted contrast, so the returned shade stays as
    // close to the preferred colour as the 5% steps allow.
    for (int step = 1; step <= 20; ++step) {
        const QColor shade = mix(preferred, end, step / 20.0);
        if (Contrast(shade, background) >= wanted)
            return shade;
    }
    // Step 20 already is the end colour, so this is reached only when even white or black falls
    // short.
    return end;
}

QColor MutedText(const QPalette& palette)
{
    const QColor background = palette.color(QPalette::Window);
    // Starts 35% of the way from the window text toward the background, then moves back toward the
    // stronger end until readable.
    return ReadableOn(mix(palette.color(QPalette::WindowText), background, 0.35), background);
}

QColor Right(const QPalette& palette)
{
    return ReadableOn(QColor(0, 128, 0), palette.color(QPalette::Window));
}

QColor Wrong(const QPalette& palette)
{
    return ReadableOn(QColor(128, 0, 0), palette.color(QPalette::Window));
}

} // namespace ThemeColours
