/*
 * Draws a 480×280 splash with a vertical blue gradient, a 12-pixel amber strip along the bottom, a
 * small title line, the course name in bold 36-pixel wrapped text, and a version line near the
 * bottom. It then saves the image as a BMP file.
 */
#include "SplashImage.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

bool SplashImageWrite(const QString& courseName, const QString& version, const QString& path)
{
    const QSize size(480, 280);
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient background(0, 0, 0, size.height());
    background.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    background.setColorAt(1, QColor(0x0b, 0x25, 0x3d));
    painter.fillRect(image.rect(), background);
    painter.fillRect(QRect(0, size.height() - 12, size.width(), 12), QColor(0xf2, 0xa9, 0x00));

    painter.setPen(QColor(0xd6, 0xe4, 0xf0));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(16);
    painter.setFont(small);
    painter.drawText(QRect(32, 32, size.width() - 64, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Corvantis Workshop"));

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(36);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    // The name gets a 120-pixel-tall box starting at y 80, with word wrap, so a long name takes
    // several lines.
    painter.drawText(QRect(32, 80, size.width() - 64, 120), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, courseName);

    painter.setFont(small);
    painter.setPen(QColor(0xd6, 0xe4, 0xf0));
    // The box starts at 280 − 64 = 216 and ends at 240, which keeps it clear of the strip that
    // starts at 268.
    painter.drawText(QRect(32, size.height() - 64, size.width() - 64, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Version ") + version);
    // The painter is ended before saving, so the image is no longer being painted on.
    painter.end();
    // The result is QImage::save's, which is false when the file cannot be written.
    return image.save(path, "BMP");
}
