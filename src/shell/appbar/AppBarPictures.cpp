/*
 * Draws the Control Center's tool-button pictures at run time with QPainter. Each public function
 * hands a drawing lambda to drawn(), which paints it antialiased on a transparent 48-pixel square
 * and wraps the result in an icon. Menu alone takes the buttons' colour, and draws its lines in a
 * shade chosen against it; the others use fixed colours.
 */
#include "shell/appbar/AppBarPictures.h"

#include "shell/ThemeColours.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

// Every drawing below uses this 48-unit grid; for example, the menu lines run from x 10 to 38.
constexpr int kSize = 48; // drawn large, scaled down by the button

QIcon drawn(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    QIcon icon;
    // The same picture whatever the state: a button's state shows in its frame, and
    // "Mark As Done" swaps its picture itself.
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

// Round caps and joins soften line ends and corners; the default width of 6 is an eighth of the
// picture.
QPen thick(const QColor& color, qreal width = 6)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

namespace AppBarPictures {

QIcon Menu(const QColor& ground)
{
    const QColor lines = ThemeColours::ReadableOn(QColor(0x2b, 0x4a, 0x6f), ground);
    return drawn([lines](QPainter& p) {
        p.setPen(thick(lines));
        for (int y : {14, 24, 34})
            p.drawLine(10, y, 38, y);
    });
}

QIcon StartTutor()
{
    return drawn([](QPainter& p) {
        QPainterPath play;
        // The triangle's tip sits at y 24, the vertical middle of the 48-unit square.
        play.moveTo(14, 8);
        play.lineTo(40, 24);
        play.lineTo(14, 40);
        play.closeSubpath();
        p.setPen(thick(QColor(0x1d, 0x6b, 0x2c), 3));
        p.setBrush(QColor(0x3c, 0xa0, 0x4c));
        p.drawPath(play);
    });
}

QIcon MarkDone(bool enabled)
{
    return drawn([enabled](QPainter& p) {
        p.setPen(Qt::NoPen);
        // The disabled picture greys both the circle and the tick, because drawn() gives the icon
        // no separate disabled look.
        p.setBrush(enabled ? QColor(0x3c, 0xa0, 0x4c) : QColor(0xc8, 0xc8, 0xc8));
        p.drawEllipse(QRectF(5, 5, 38, 38));
        p.setPen(thick(enabled ? Qt::white : QColor(0x9a, 0x9a, 0x9a), 6));
        p.drawPolyline(QPolygonF({QPointF(14, 25), QPointF(21, 32), QPointF(34, 16)}));
    });
}

QIcon MarkSkipped()
{
    return drawn([](QPainter& p) {
        p.setPen(thick(QColor(0x2b, 0x4a, 0x6f), 3));
        p.setBrush(QColor(0x4a, 0x7d, 0xb5));
        // The second arrow starts at x 22, where the first one's tip ends, and the bar at x 42
        // closes the sign.
        for (int x : {6, 22}) {
            QPainterPath arrow;
            arrow.moveTo(x, 10);
            arrow.lineTo(x + 16, 24);
            arrow.lineTo(x, 38);
            arrow.closeSubpath();
            p.drawPath(arrow);
        }
        p.setPen(thick(QColor(0x2b, 0x4a, 0x6f), 5));
        p.drawLine(42, 10, 42, 38);
    });
}

QIcon StopTutor()
{
    return drawn([](QPainter& p) {
        p.setPen(thick(QColor(0x8c, 0x22, 0x1c), 3));
        p.setBrush(QColor(0xc8, 0x3a, 0x2f));
        p.drawRoundedRect(QRectF(10, 10, 28, 28), 3, 3);
    });
}

} // namespace AppBarPictures
