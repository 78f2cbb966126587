#include "shell/map/MapImages.h"

#include <QPainter>
#include <QPainterPath>

#include <optional>

namespace {

constexpr int kHeight = 13;
constexpr int kBox = 13;
constexpr int kViewWidth = 26;
constexpr int kEditWidth = kBox + kViewWidth;

enum class Mark { None, Passed, Done, Skipped };
enum class Box { Empty, Crossed, Partly };

struct Letter {
    QChar text;
    QColor colour;
};

const Letter kCourse{u'C', QColor(0x00, 0x00, 0x80)};
const Letter kGoal{u'G', QColor(0x00, 0x80, 0x80)};
const Letter kSkill{u'S', QColor(0x00, 0x40, 0xe0)};
const Letter kTask{u'T', QColor(0xc0, 0x00, 0xc0)};
const Letter kWorkbook{u'W', QColor(0x70, 0x20, 0xa0)};
const Letter kLabfile{u'L', QColor(0x90, 0x00, 0x00)};

// A mortarboard: the board seen from the front, the cap below it and a tassel.
void drawCap(QPainter& p, const QRectF& r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    QPainterPath board;
    const qreal cx = r.center().x();
    board.moveTo(cx, r.top() + 2);
    board.lineTo(r.right() - 0.5, r.top() + 4.5);
    board.lineTo(cx, r.top() + 7);
    board.lineTo(r.left() + 0.5, r.top() + 4.5);
    board.closeSubpath();
    p.drawPath(board);
    p.drawRect(QRectF(cx - 3, r.top() + 6, 6, 3.5));
    p.setPen(QPen(QColor(0xd0, 0xa0, 0x00), 1));
    p.drawLine(QPointF(r.right() - 1.5, r.top() + 4.5), QPointF(r.right() - 1.5, r.top() + 10));
}

void drawCheck(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(0x00, 0x80, 0x00), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(r.left() + 2.5, r.top() + 6.5);
    tick.lineTo(r.left() + 5.5, r.top() + 9.5);
    tick.lineTo(r.right() - 2, r.top() + 3);
    p.drawPath(tick);
}

// A curved arrow that jumps over the task: skipped.
void drawSkipArrow(QPainter& p, const QRectF& r)
{
    const QColor colour(0xa0, 0x50, 0x00);
    p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    arc.moveTo(r.left() + 2, r.bottom() - 2);
    arc.cubicTo(r.left() + 2, r.top() + 2, r.right() - 3, r.top() + 2, r.right() - 3, r.top() + 7);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPolygonF head;
    head << QPointF(r.right() - 6, r.top() + 6.5) << QPointF(r.right() - 0.5, r.top() + 6.5)
         << QPointF(r.right() - 3, r.bottom() - 1);
    p.drawPolygon(head);
}

void drawViewIcon(QPainter& p, int x, Mark mark, const Letter& letter)
{
    const QRectF ground(x, 0, kViewWidth, kHeight);
    p.fillRect(ground, QColor(0xc8, 0xc8, 0xc8));
    const QRectF left(x, 0, kViewWidth / 2.0, kHeight);
    switch (mark) {
    case Mark::Passed:
        drawCap(p, left);
        break;
    case Mark::Done:
        drawCheck(p, left);
        break;
    case Mark::Skipped:
        drawSkipArrow(p, left);
        break;
    case Mark::None:
        break;
    }
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(letter.colour);
    p.drawText(QRectF(x + kViewWidth / 2.0, 0, kViewWidth / 2.0, kHeight), Qt::AlignCenter, QString(letter.text));
}

void drawBox(QPainter& p, Box box)
{
    const QRectF r(0.5, 0.5, kBox - 1, kHeight - 1);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(box == Box::Partly ? QColor(0xd8, 0xd8, 0xd8) : QColor(Qt::white));
    p.drawRect(r);
    if (box == Box::Crossed) {
        p.setPen(QPen(Qt::black, 1.5));
        p.drawLine(QPointF(3, 3), QPointF(kBox - 3, kHeight - 3));
        p.drawLine(QPointF(kBox - 3, 3), QPointF(3, kHeight - 3));
    } else if (box == Box::Partly) {
        p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
        p.setClipRect(r.adjusted(1, 1, -1, -1));
        for (int d = -kBox; d < kBox; d += 3)
            p.drawLine(QPointF(d, kHeight), QPointF(d + kHeight, 0));
        p.setClipping(false);
    }
}

QPixmap viewIcon(Mark mark, const Letter& letter)
{
    QPixmap pixmap(kViewWidth, kHeight);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawViewIcon(p, 0, mark, letter);
    return pixmap;
}

QPixmap editIcon(std::optional<Box> box, Mark mark, const Letter& letter)
{
    QPixmap pixmap(kEditWidth, kHeight);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (box)
        drawBox(p, *box);
    drawViewIcon(p, kBox, mark, letter);
    return pixmap;
}

const Mark kMarks[] = {Mark::None, Mark::Passed, Mark::Done, Mark::Skipped};

QList<QPixmap> makeViewSet()
{
    QList<QPixmap> set{QPixmap()};
    for (const Letter& letter : {kCourse, kGoal, kSkill})
        for (int d = 0; d < 3; ++d)
            set.append(viewIcon(kMarks[d], letter));
    for (int d = 0; d < 4; ++d)
        set.append(viewIcon(kMarks[d], kTask));
    set.append(viewIcon(Mark::None, kWorkbook));
    return set;
}

QList<QPixmap> makeEditSet()
{
    QList<QPixmap> set{QPixmap()};
    const Box boxes[] = {Box::Empty, Box::Crossed, Box::Partly};
    for (const Letter& letter : {kCourse, kGoal, kSkill})
        for (Box box : boxes)
            for (int d = 0; d < 3; ++d)
                set.append(editIcon(box, kMarks[d], letter));
    for (Box box : {Box::Empty, Box::Crossed})
        for (int d = 0; d < 4; ++d)
            set.append(editIcon(box, kMarks[d], kTask));
    set.append(editIcon(std::nullopt, Mark::None, kWorkbook));
    set.append(editIcon(Box::Empty, Mark::None, kLabfile));
    set.append(editIcon(Box::Crossed, Mark::None, kLabfile));
    return set;
}

} // namespace

const QList<QPixmap>& MapImages::Set(int set)
{
    static const QList<QPixmap> view = makeViewSet();
    static const QList<QPixmap> edit = makeEditSet();
    return set == EditSet ? edit : view;
}

QSize MapImages::IconSize(int set)
{
    return set == EditSet ? QSize(kEditWidth, kHeight) : QSize(kViewWidth, kHeight);
}
