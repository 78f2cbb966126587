#include "shell/roadmap/ToolPictures.h"

#include "shell/ThemeColours.h"

#include <QPainter>
#include <QtMath>

#include <functional>

namespace {

constexpr int kSize = 32;

QIcon draw(const std::function<void(QPainter&)>& paint)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return QIcon(pixmap);
}

} // namespace

QIcon ToolPictures::Asterisk(const QColor& ground)
{
    return draw([&ground](QPainter& p) {
        p.setPen(QPen(ThemeColours::VisibleOn(QColor(0x20, 0x20, 0x90), ground), 4, Qt::SolidLine, Qt::RoundCap));
        const QPointF centre(kSize / 2.0, kSize / 2.0);
        for (int i = 0; i < 3; ++i) {
            const qreal angle = qDegreesToRadians(90.0 + i * 60.0);
            const QPointF offset(11 * qCos(angle), 11 * qSin(angle));
            p.drawLine(centre - offset, centre + offset);
        }
    });
}

QIcon ToolPictures::Information(const QColor& ground)
{
    return draw([&ground](QPainter& p) {
        const QColor blue = ThemeColours::VisibleOn(QColor(0x10, 0x50, 0xb0), ground);
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawEllipse(QPointF(kSize / 2.0, 7), 3.5, 3.5);
        p.drawRoundedRect(QRectF(kSize / 2.0 - 3, 13, 6, 15), 1.5, 1.5);
        p.drawRect(QRectF(kSize / 2.0 - 7, 13, 5, 3));
        p.drawRect(QRectF(kSize / 2.0 - 7, 25, 14, 3));
    });
}
