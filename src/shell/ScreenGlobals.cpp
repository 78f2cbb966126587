/*
 * Copies measurements from the primary screen into the program globals: twips per pixel from the
 * logical DPI and the double-click interval. It also gives the thickness of a scroll area's
 * visible scroll bars.
 */
#include "shell/ScreenGlobals.h"

#include "core/ErrorLog.h"
#include "core/Globals.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>

#include <cmath>

namespace {

int barExtent(const QWidget* window, Qt::Orientation orientation)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(window);
    if (!area)
        return 0;
    const QScrollBar* bar = orientation == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    // A window that is no scroll area, or a bar hidden relative to its area, measures 0.
    if (!bar || !bar->isVisibleTo(area))
        return 0;
    return area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
}

} // namespace

bool ShellInitScreenGlobals()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->logicalDotsPerInchX() <= 0 || screen->logicalDotsPerInchY() <= 0) {
        UtilsDebugMessage(QStringLiteral("No screen to measure."));
        return false;
    }
    ProgramGlobals& g = Globals();
    // 1440 twips per inch divided by the DPI and rounded: 96 DPI gives 15 and 144 DPI gives 10.
    // Above 2880 DPI the rounding would reach 0, so it is held at 1.
    g.twipsPerPixelX = std::max(1, int(std::lround(1440.0 / screen->logicalDotsPerInchX())));
    g.twipsPerPixelY = std::max(1, int(std::lround(1440.0 / screen->logicalDotsPerInchY())));
    g.doubleClickTime = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    return true;
}

int UtilsHScrollHeight(const QWidget* window)
{
    return barExtent(window, Qt::Horizontal);
}

int UtilsVScrollWidth(const QWidget* window)
{
    return barExtent(window, Qt::Vertical);
}
