/*
 * Draws the course-tree pictures in code instead of loading image files. Each set is a list of
 * recipes, and each recipe is a design width plus a drawing function in a 13-pixel-tall design
 * space. Picture scales a recipe to the requested height and pixel ratio and caches the result
 * under a key built from all four inputs. Icon gathers several ratios into one QIcon. A view
 * picture is a mark and a type letter; an edit picture puts a check box before the same picture.
 */
#include "shell/map/MapImages.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

constexpr int kHeight = MapImages::DesignHeight;
constexpr int kBox = 13;
constexpr int kViewWidth = 26;
// An edit picture is the 13-pixel box followed by a whole view picture, 39 design pixels wide.
constexpr int kEditWidth = kBox + kViewWidth;

enum class Mark { None, Passed, Done, Skipped };
enum class Box { Empty, Crossed, Partly };

struct Letter {
    QChar text;
    QColor colour;
};

// The type letters and their colours, shared by the recipes of both sets.
const Letter kCourse{u'C', QColor(0x00, 0x00, 0x80)};
const Letter kGoal{u'G', QColor(0x00, 0x80, 0x80)};
const Letter kSkill{u'S', QColor(0x00, 0x40, 0xe0)};
const Letter kTask{u'T', QColor(0xc0, 0x00, 0xc0)};
const Letter kWorkbook{u'W', QColor(0x70, 0x20, 0xa0)};
const Letter kLabfile{u'L', QColor(0x90, 0x00, 0x00)};

// A mortarboard: the board seen from the front, the cap below it and a tassel.
void drawCap(QPainter& p, const QRectF& r)
{
    // Coordinates are offsets from r in design pixels; r is the 13-pixel-wide left half of a view
    // picture.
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
    // The mark fills the left half and the letter is centred in the right half; x shifts the whole
    // picture, which leaves room for the box in edit pictures.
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
    // Inset by half a pixel so the 1-pixel outline falls on whole design pixels.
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
        // Lines of slope one, 3 apart; starting at -kBox lets the first lines still cross the
        // lower left corner, and the clip keeps every line inside the outline.
        for (int d = -kBox; d < kBox; d += 3)
            p.drawLine(QPointF(d, kHeight), QPointF(d + kHeight, 0));
        // Cleared so the view picture drawn next to the box is not clipped to it.
        p.setClipping(false);
    }
}

// A picture as drawn at its design size, in design pixels.
struct Recipe {
    int width = 0;
    std::function<void(QPainter&)> draw;
};

Recipe viewIcon(Mark mark, const Letter& letter)
{
    return {kViewWidth, [mark, letter](QPainter& p) { drawViewIcon(p, 0, mark, letter); }};
}

Recipe editIcon(std::optional<Box> box, Mark mark, const Letter& letter)
{
    // The width stays kEditWidth even without a box, so a workbook lines up with the boxed
    // pictures and its left part stays empty.
    return {kEditWidth, [box, mark, letter](QPainter& p) {
                if (box)
                    drawBox(p, *box);
                drawViewIcon(p, kBox, mark, letter);
            }};
}

const Mark kMarks[] = {Mark::None, Mark::Passed, Mark::Done, Mark::Skipped};

// Index 0 is the empty picture.
QList<Recipe> makeViewSet()
{
    // Indices: course 1-3, goal 4-6 and skill 7-9, each as None, Passed and Done; task 10-13,
    // which adds Skipped; workbook 14.
    QList<Recipe> set{Recipe{}};
    for (const Letter& letter : {kCourse, kGoal, kSkill})
        for (int d = 0; d < 3; ++d)
            set.append(viewIcon(kMarks[d], letter));
    for (int d = 0; d < 4; ++d)
        set.append(viewIcon(kMarks[d], kTask));
    set.append(viewIcon(Mark::None, kWorkbook));
    return set;
}

QList<Recipe> makeEditSet()
{
    // Box varies outer and mark inner: course 1-9 (1 Empty None, 2 Empty Passed, 4 Crossed None),
    // goal 10-18, skill 19-27; task Empty 28-31 and Crossed 32-35; workbook 36 without a box;
    // labfile 37 Empty, 38 Crossed.
    QList<Recipe> set{Recipe{}};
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

const QList<Recipe>& recipes(int set)
{
    // Both sets are built on first use and shared by every later call; any set but EditSet gets
    // the view set.
    static const QList<Recipe> view = makeViewSet();
    static const QList<Recipe> edit = makeEditSet();
    return set == MapImages::EditSet ? edit : view;
}

// The pixel ratios an icon carries besides the screen's own: plain and double-density
// screens, so that a window moved to another screen stays sharp.
constexpr qreal kCommonRatios[] = {1.0, 2.0};

} // namespace

QPixmap MapImages::Picture(int set, int index, int height, qreal pixelRatio)
{
    const QList<Recipe>& all = recipes(set);
    // Index 0, the empty picture, gives a null pixmap, as does any index out of range.
    if (index <= 0 || index >= all.size() || height <= 0)
        return {};
    const Recipe& recipe = all.at(index);
    // A ratio of zero or less is drawn and cached as 1.0.
    pixelRatio = pixelRatio > 0 ? pixelRatio : 1.0;
    const QString key = QStringLiteral("MapImages/%1/%2/%3/%4").arg(set).arg(index).arg(height).arg(pixelRatio);
    // Never emptied: one entry stays for each distinct set, index, height and ratio drawn.
    static QHash<QString, QPixmap> drawn;
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    // Drawn stroke by stroke at the size the screen shows, never a small picture blown up.
    const qreal scale = qreal(height) / kHeight;
    // For an edit picture at height 13 and ratio 1.5, scale is 1, the width is ceil(58.5) = 59 and
    // the height ceil(19.5) = 20 device pixels.
    QPixmap pixmap(qCeil(recipe.width * scale * pixelRatio), qCeil(height * pixelRatio));
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale * pixelRatio, scale * pixelRatio);
        recipe.draw(p);
    }
    // Makes the logical size about 39 by 13 again in the example above, so the pixmap lays out at
    // the requested height.
    pixmap.setDevicePixelRatio(pixelRatio);
    drawn.insert(key, pixmap);
    return pixmap;
}

QIcon MapImages::Icon(int set, int index, int height, qreal pixelRatio)
{
    QIcon icon;
    for (qreal ratio : kCommonRatios)
        icon.addPixmap(Picture(set, index, height, ratio));
    // An exact comparison: a ratio of 1.25 adds a third pixmap, while 2.0 adds none.
    if (!std::count(std::begin(kCommonRatios), std::end(kCommonRatios), pixelRatio))
        icon.addPixmap(Picture(set, index, height, pixelRatio));
    return icon;
}

// Text 20 pixels high gives 20 * 13 / 15 = 17 by integer division; text 15 pixels high or less
// keeps the design 13.
int MapImages::HeightFor(const QFont& font)
{
    // As tall as the text beside it, never smaller than designed.
    return std::max(kHeight, QFontMetrics(font).height() * kHeight / 15);
}

QSize MapImages::IconSize(int set, int height)
{
    const int width = set == EditSet ? kEditWidth : kViewWidth;
    // At height 17 an edit picture is 39 * 17 / 13 = 51 wide and a view picture 34.
    return QSize(qRound(qreal(width) * height / kHeight), height);
}

int MapImages::Count(int set)
{
    // One less than the list length because index 0 is the empty picture: 14 view and 38 edit
    // pictures.
    return int(recipes(set).size()) - 1;
}
