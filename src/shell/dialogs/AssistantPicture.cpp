/*
 * Paints a small tutor figure in code: body, collar, head, hair, glasses, eyes and a smile, built
 * from paths and ellipses. The shapes use a fixed 72 by 88 grid, scaled to the widget's actual
 * size when painting.
 */
#include "shell/dialogs/AssistantPicture.h"

#include <QPainter>
#include <QPainterPath>

AssistantPicture::AssistantPicture(QWidget* parent)
    : QWidget(parent)
{
    // The widget is fixed at its size hint, which equals the drawing grid, so the scale factors
    // below are normally 1.
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Tutor"));
}

QSize AssistantPicture::sizeHint() const
{
    return {72, 88};
}

void AssistantPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 72 x 88 grid and scaled with the widget.
    p.scale(width() / 72.0, height() / 88.0);

    // Shoulders and collar.
    QPainterPath body;
    body.moveTo(8, 88);
    // Both curves meet at (36, 58), the neck under the head's lower edge, and the path closes
    // along the bottom edge.
    body.cubicTo(8, 64, 22, 58, 36, 58);
    body.cubicTo(50, 58, 64, 64, 64, 88);
    body.closeSubpath();
    p.setPen(QPen(QColor(30, 60, 110), 1.5));
    p.setBrush(QColor(52, 96, 168));
    p.drawPath(body);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(29, 59), QPointF(36, 70), QPointF(43, 59)}));

    // Head.
    p.setPen(QPen(QColor(150, 100, 70), 1.5));
    p.setBrush(QColor(246, 214, 180));
    p.drawEllipse(QRectF(17, 14, 38, 44));

    // Hair.
    QPainterPath hair;
    hair.moveTo(16, 34);
    hair.cubicTo(14, 10, 58, 6, 56, 34);
    // The second curve runs back to the start below the first, leaving a crescent over the
    // forehead.
    hair.cubicTo(50, 22, 28, 20, 16, 34);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 62, 38));
    p.drawPath(hair);

    // Glasses, eyes and a smile.
    p.setPen(QPen(QColor(40, 40, 40), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(22, 32, 12, 10));
    p.drawEllipse(QRectF(38, 32, 12, 10));
    p.drawLine(QPointF(34, 36), QPointF(38, 36));
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QRectF(26.5, 35.5, 3, 3));
    p.drawEllipse(QRectF(42.5, 35.5, 3, 3));
    p.setBrush(Qt::NoBrush);
    // Qt angles are in sixteenths of a degree: the arc starts at 200 degrees and sweeps 140,
    // covering the lower part of the ellipse, from 200 to 340 degrees.
    p.drawArc(QRectF(28, 40, 16, 10), 200 * 16, 140 * 16);
}
