/*
 * Paints the login and new-student picture in code: a vertical gradient fill, a head and shoulders
 * in one colour centred on the pixmap, and a desk band from the shoulders' base down.
 */
#include "shell/students/StudentPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QPixmap StudentPicture(int width, int height)
{
    QPixmap picture(width, height);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0x3a, 0x6e, 0xa5));
    sky.setColorAt(1, QColor(0x9c, 0xc3, 0xe6));
    painter.fillRect(picture.rect(), sky);

    // A figure in the middle of the strip, sized by the shorter side.
    const qreal unit = std::min(width, height) / 10.0;
    const QPointF centre(width / 2.0, height / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf4, 0xf1, 0xe8));
    // The head sits 1.6 units above the middle with radius 1.5 units; at 80 by 120 pixels a unit
    // is 8, so the radius is 12 pixels.
    painter.drawEllipse(QPointF(centre.x(), centre.y() - 1.6 * unit), 1.5 * unit, 1.5 * unit);
    QPainterPath shoulders;
    shoulders.moveTo(centre.x() - 3.2 * unit, centre.y() + 3.2 * unit);
    // The shoulders rise from 3.2 units below the middle, their curve pulled up toward 0.2 units
    // below it.
    shoulders.cubicTo(centre.x() - 3.0 * unit, centre.y() + 0.2 * unit, centre.x() + 3.0 * unit, centre.y() + 0.2 * unit,
                      centre.x() + 3.2 * unit, centre.y() + 3.2 * unit);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    // The desk under the figure.
    painter.setBrush(QColor(0x6b, 0x4f, 0x35));
    // The desk's top meets the shoulders' base; its height runs past the pixmap's bottom, and
    // painting clips it there.
    painter.drawRect(QRectF(0, centre.y() + 3.2 * unit, width, height));
    return picture;
}
