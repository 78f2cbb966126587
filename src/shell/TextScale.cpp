#include "shell/TextScale.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace TextScale {

double Of(const QWidget* window)
{
    // The size the font resolved to: a font set in pixels has no point size of its own.
    const double points = QFontInfo(window->font()).pointSizeF();
    return std::max(1.0, points / kDesignPointSize);
}

QSize Grown(const QWidget* window, const QSize& designed)
{
    const double scale = Of(window);
    QSize grown(qRound(designed.width() * scale), qRound(designed.height() * scale));
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        grown = grown.boundedTo(screen->availableGeometry().size());
    return grown;
}

} // namespace TextScale
