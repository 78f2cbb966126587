/*
 * Paints the roadmap's tool-button icons at run time. draw() gives a painting callback a
 * transparent, antialiased 32-by-32 pixmap and wraps the result as an icon.
 */
#include "shell/roadmap/ToolPictures.h"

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

QIcon ToolPictures::Asterisk()
{
    return draw([](QPainter& p) {
        p.setPen(QPen(QColor(0x20, 0x20, 0x90), 4, Qt::SolidLine, Qt::RoundCap));
        const QPointF centre(kSize / 2.0, kSize / 2.0);
        for (int i = 0; i < 3; ++i) {
            // There are three strokes 60 degrees apart, the first vertical, which make six arms.
            // Each stroke reaches 11 pixels either side of the centre, so it spans 22 of the 32
            // pixels.
            const qreal angle = qDegreesToRadians(90.0 + i * 60.0);
            const QPointF offset(11 * qCos(angle), 11 * qSin(angle));
            p.drawLine(centre - offset, centre + offset);
        }
    });
}

QIcon ToolPictures::Information()
{
    return draw([](QPainter& p) {
        const QColor blue(0x10, 0x50, 0xb0);
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        // A dot sits over a stem from 13 to 28 down. A short serif sits at the stem's top left and
        // a wider foot at its base.
        p.drawEllipse(QPointF(kSize / 2.0, 7), 3.5, 3.5);
        p.drawRoundedRect(QRectF(kSize / 2.0 - 3, 13, 6, 15), 1.5, 1.5);
        p.drawRect(QRectF(kSize / 2.0 - 7, 13, 5, 3));
        p.drawRect(QRectF(kSize / 2.0 - 7, 25, 14, 3));
    });
}
