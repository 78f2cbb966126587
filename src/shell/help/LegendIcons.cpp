/*
 * Paints the legend's state icons with QPainter onto transparent pixmaps, working in 13-unit cells
 * that the painter scales by `scale`. Each public function sizes a canvas and then composes the
 * helpers: drawBox for the check-box cell, drawMark for the progress mark and drawLetter for the
 * type letter. Save and restore around the cells keep pens, brushes and translations from leaking
 * from one cell into the next.
 */
#include "shell/help/LegendIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

struct TypeLook {
    QChar letter;
    QColor colour;
};

// Any type other than 1 to 5 falls to the default and is drawn as W.
TypeLook lookOf(int objType)
{
    switch (objType) {
    case 1: return {QLatin1Char('C'), QColor(0x00, 0x00, 0x8b)};
    case 2: return {QLatin1Char('G'), QColor(0x00, 0x80, 0x80)};
    case 3: return {QLatin1Char('S'), QColor(0x1e, 0x5a, 0xd2)};
    case 4: return {QLatin1Char('T'), QColor(0xb0, 0x00, 0xb0)};
    case 5: return {QLatin1Char('L'), QColor(0x8b, 0x00, 0x00)};
    default: return {QLatin1Char('W'), QColor(0x60, 0x20, 0x90)};
    }
}

// Draws within a 13 x 13 cell at the painter's origin.
void drawMark(QPainter& p, int done)
{
    p.setRenderHint(QPainter::Antialiasing);
    // A done value of 0, or any value not listed here, leaves the mark cell empty.
    switch (done) {
    case 1: { // a graduate's cap
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        QPolygonF board({QPointF(1, 5), QPointF(6.5, 2.5), QPointF(12, 5), QPointF(6.5, 7.5)});
        p.drawPolygon(board);
        p.drawRect(QRectF(4, 6.5, 5, 3));
        p.setPen(QPen(QColor(0xd4, 0xa0, 0x17), 1));
        p.drawLine(QPointF(11, 5), QPointF(11, 10));
        break;
    }
    case 2: // a check mark
        p.setPen(QPen(QColor(0x00, 0x70, 0x00), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2, 7), QPointF(5, 10), QPointF(11, 3)}));
        break;
    case 3: { // a curved arrow
        p.setPen(QPen(QColor(0xa0, 0x50, 0x00), 1.5, Qt::SolidLine, Qt::RoundCap));
        QPainterPath arc;
        arc.moveTo(2, 10);
        arc.cubicTo(2, 3, 8, 2, 10, 6);
        p.drawPath(arc);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xa0, 0x50, 0x00));
        p.drawPolygon(QPolygonF({QPointF(7.5, 6.5), QPointF(12, 4), QPointF(11.5, 9)}));
        break;
    }
    default:
        break;
    }
}

void drawLetter(QPainter& p, int objType)
{
    const TypeLook look = lookOf(objType);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(look.colour);
    p.drawText(QRectF(0, 0, 13, 13), Qt::AlignCenter, QString(look.letter));
}

void drawBox(QPainter& p, int toDo)
{
    // Antialiasing is off for the square so that its one-unit outline stays crisp; it is turned
    // back on only for the diagonal cross.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.setBrush(toDo == 2 ? QColor(0xc0, 0xc0, 0xc0) : QColor(Qt::white));
    p.drawRect(QRect(1, 1, 10, 10));
    if (toDo == 1) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.5));
        p.drawLine(QPointF(3, 3), QPointF(10, 10));
        p.drawLine(QPointF(10, 3), QPointF(3, 10));
    } else if (toDo == 2) {
        p.setPen(QColor(0x70, 0x70, 0x70));
        // The hatch lines of a partly checked box run from (2, i) to (i, 2) for i = 2, 5 and 8.
        for (int i = 2; i < 11; i += 3)
            p.drawLine(QPoint(2, i), QPoint(i, 2));
    }
}

QPixmap canvas(int width, int scale)
{
    // Width and height are in cell units: at the default scale of 2, an edit icon's canvas is 39 ×
    // 2 by 13 × 2, that is 78 by 26 pixels.
    QPixmap pixmap(width * scale, 13 * scale);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void drawView(QPainter& p, int objType, int done)
{
    p.fillRect(QRect(0, 0, 26, 13), QColor(0xc0, 0xc0, 0xc0));
    p.save();
    // Only types up to 4 show a progress mark; lab files and workbooks keep the mark cell empty
    // whatever `done` says.
    drawMark(p, objType <= 4 ? done : 0);
    p.restore();
    p.save();
    p.translate(13, 0);
    drawLetter(p, objType);
    p.restore();
}

} // namespace

QPixmap LegendViewIcon(int objType, int done, int scale)
{
    QPixmap pixmap = canvas(26, scale);
    QPainter p(&pixmap);
    p.scale(scale, scale);
    drawView(p, objType, done);
    return pixmap;
}

QPixmap LegendEditIcon(int objType, int done, int toDo, int scale)
{
    QPixmap pixmap = canvas(39, scale);
    QPainter p(&pixmap);
    p.scale(scale, scale);
    // Workbooks are never checked, so their icon keeps the box's place empty.
    if (objType != 6)
        drawBox(p, toDo);
    p.translate(13, 0);
    // A lab file gets the grey ground and its letter in the right cell but no progress mark; after
    // both shifts the letter lands at x = 26.
    if (objType == 5) {
        p.fillRect(QRect(0, 0, 26, 13), QColor(0xc0, 0xc0, 0xc0));
        p.translate(13, 0);
        drawLetter(p, objType);
    } else {
        drawView(p, objType, done);
    }
    return pixmap;
}

QPixmap LegendCheckBox(int toDo, int scale)
{
    QPixmap pixmap = canvas(13, scale);
    QPainter p(&pixmap);
    p.scale(scale, scale);
    drawBox(p, toDo);
    return pixmap;
}
