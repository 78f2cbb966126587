#include "shell/appbar/AppBarPictures.h"

#include "shell/ThemeColours.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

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

QIcon StartTutor(const QColor& ground)
{
    return drawn([&ground](QPainter& p) {
        QPainterPath play;
        play.moveTo(14, 8);
        play.lineTo(40, 24);
        play.lineTo(14, 40);
        play.closeSubpath();
        p.setPen(thick(ThemeColours::VisibleOn(QColor(0x1d, 0x6b, 0x2c), ground), 3));
        p.setBrush(ThemeColours::VisibleOn(QColor(0x3c, 0xa0, 0x4c), ground));
        p.drawPath(play);
    });
}

QIcon MarkDone(bool enabled, const QColor& ground)
{
    // A disabled button's picture is greyed as the theme greys its text.
    return drawn([enabled, &ground](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(enabled ? ThemeColours::VisibleOn(QColor(0x3c, 0xa0, 0x4c), ground) : QColor(0xc8, 0xc8, 0xc8));
        p.drawEllipse(QRectF(5, 5, 38, 38));
        p.setPen(thick(enabled ? Qt::white : QColor(0x9a, 0x9a, 0x9a), 6));
        p.drawPolyline(QPolygonF({QPointF(14, 25), QPointF(21, 32), QPointF(34, 16)}));
    });
}

QIcon MarkSkipped(const QColor& ground)
{
    const QColor edge = ThemeColours::VisibleOn(QColor(0x2b, 0x4a, 0x6f), ground);
    return drawn([&ground, edge](QPainter& p) {
        p.setPen(thick(edge, 3));
        p.setBrush(ThemeColours::VisibleOn(QColor(0x4a, 0x7d, 0xb5), ground));
        for (int x : {6, 22}) {
            QPainterPath arrow;
            arrow.moveTo(x, 10);
            arrow.lineTo(x + 16, 24);
            arrow.lineTo(x, 38);
            arrow.closeSubpath();
            p.drawPath(arrow);
        }
        p.setPen(thick(edge, 5));
        p.drawLine(42, 10, 42, 38);
    });
}

QIcon StopTutor(const QColor& ground)
{
    return drawn([&ground](QPainter& p) {
        p.setPen(thick(ThemeColours::VisibleOn(QColor(0x8c, 0x22, 0x1c), ground), 3));
        p.setBrush(ThemeColours::VisibleOn(QColor(0xc8, 0x3a, 0x2f), ground));
        p.drawRoundedRect(QRectF(10, 10, 28, 28), 3, 3);
    });
}

} // namespace AppBarPictures
