/*
 * Builds the splash or About dialog: a picture from the course directory when one loads, otherwise
 * a picture drawn in code, with an OK button placed in its lower right corner. The dialog takes
 * the picture's size exactly, and the button's size and margins are given in twips and turned into
 * pixels with the global twips-per-pixel value. Clicking OK stores 1 in the global dialog result
 * before accepting.
 */
#include "shell/appbar/Splash.h"

#include "core/Globals.h"
#include "core/Paths.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

int pixelsX(int twips)
{
    // A non-positive global value falls back to 15, so the division never divides by zero; with
    // 15, 1215 twips are 81 pixels.
    return twips / (Globals().twipsPerPixelX > 0 ? Globals().twipsPerPixelX : 15);
}

} // namespace

Splash::Splash(const QString& courseDir, bool withOk, QWidget* parent)
    : QDialog(parent, (withOk ? Qt::Dialog : Qt::SplashScreen) | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Splash"));
    setWindowTitle(Globals().appTitle);
    setAccessibleName(Globals().appTitle);

    QPixmap picture;
    if (!courseDir.isEmpty()) {
        const QString file = UtilsFindFile(courseDir, QStringLiteral("splash.bmp"));
        // A file that exists but fails to load leaves the pixmap null, so the drawn picture is
        // used instead and m_coursePicture stays false.
        if (UtilsFileExists(file) && picture.load(file))
            m_coursePicture = true;
    }
    if (picture.isNull())
        picture = WorkshopPicture();

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("SplashImage"));
    m_image->setAccessibleName(Globals().appTitle);
    m_image->setPixmap(picture);
    m_image->setGeometry(0, 0, picture.width(), picture.height());
    // The dialog never resizes, so the picture is never scaled or cropped.
    setFixedSize(picture.size());

    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    const QSize okSize(pixelsX(1215), m_ok->sizeHint().height());
    // With 15 twips a pixel the button is 81 pixels wide, its left edge 93 pixels in from the
    // right, leaving a 12 pixel gap to the right edge, and its bottom 12 pixels above the lower
    // edge.
    m_ok->setGeometry(width() - pixelsX(1395), height() - okSize.height() - pixelsX(180), okSize.width(), okSize.height());
    // The button is always built and placed, but is shown only for the About box.
    m_ok->setVisible(withOk);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        Globals().dialogResult = 1;
        accept();
    });
}

QPixmap Splash::WorkshopPicture()
{
    const QSize size(480, 300);
    QPixmap picture(size);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x1f, 0x3b, 0x5c));
    sky.setColorAt(1, QColor(0x3d, 0x6e, 0x8f));
    p.fillRect(picture.rect(), sky);

    // Three rising steps: a course walked task by task.
    const QColor steps[] = {QColor(0xe8, 0xb0, 0x4b), QColor(0xd9, 0x7d, 0x3a), QColor(0xbf, 0x4e, 0x30)};
    for (int i = 0; i < 3; ++i) {
        // Steps start at x 300, 350 and 400 with heights 100, 140 and 180 from y 200, 160 and 120,
        // so all three end on the picture's bottom edge at y 300.
        const QRectF step(300 + i * 50, 200 - i * 40, 46, 60 + i * 40);
        p.setPen(Qt::NoPen);
        p.setBrush(steps[i]);
        p.drawRoundedRect(step, 4, 4);
    }
    // A flag on the top step.
    p.setPen(QPen(Qt::white, 3));
    // The pole stands at x 423, the middle of the top step (400 to 446), rising from that step's
    // top at y 120.
    p.drawLine(QPointF(423, 120), QPointF(423, 72));
    QPainterPath flag;
    flag.moveTo(424, 72);
    flag.lineTo(452, 82);
    flag.lineTo(424, 92);
    flag.closeSubpath();
    p.fillPath(flag, Qt::white);

    p.setPen(Qt::white);
    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(32, 50, 400, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Corvantis"));
    title.setPixelSize(26);
    title.setBold(false);
    p.setFont(title);
    p.drawText(QRect(32, 92, 400, 36), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Workshop"));

    QFont small(QStringLiteral("Sans Serif"));
    small.setPixelSize(13);
    p.setFont(small);
    p.setPen(QColor(0xdd, 0xe6, 0xee));
    p.drawText(QRect(32, 140, 260, 60), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Learn by doing: task by task, in the applications you use every day."));
    // The painter is ended before the pixmap is returned, so nothing is still drawing on it.
    p.end();
    return picture;
}
