/*
 * Formats and colours the cells of a class table for display. cellText turns typed values into
 * short text. shownText prefixes a marker when a cell's heat score is below that row's passing
 * score. heatColour maps a 0–100 score onto a five-stop colour scale, and heatTextColour picks
 * black or white text to contrast with it.
 */
#include "classview/ClassTable.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

QString ClassTable::cellText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Double: {
        // Two places at most, and none that say nothing: 12.5, 0.33, -1.
        QString text = QString::number(value.toDouble(), 'f', 2);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    default:
        return value.toString();
    }
}

bool ClassTable::belowPassing(int row, int column) const
{
    // Rows without heat or passing entries, and empty heat cells, never count as below passing.
    if (row >= heat.size() || row >= passing.size() || column >= heat[row].size() || !heat[row][column].isValid())
        return false;
    return heat[row][column].toDouble() < passing[row];
}

QString ClassTable::shownText(int row, int column) const
{
    return (belowPassing(row, column) ? QStringLiteral("\u25bc ") : QString()) + cellText(rows.value(row).value(column));
}

QColor ClassTable::heatColour(double score)
{
    // Five stops of a perceptually even blue-to-yellow scale.
    static const QColor stops[] = {QColor(0x00, 0x22, 0x4e), QColor(0x41, 0x4d, 0x6b), QColor(0x7c, 0x7b, 0x78),
                                   QColor(0xbc, 0xaf, 0x6f), QColor(0xfe, 0xe8, 0x38)};
    // Score 60 gives at 2.4, so from is 2 and t is 0.4: 40% of the way from the third stop to the
    // fourth. Score 100 gives at 4, from min(3, 4) = 3 and t = 1, landing exactly on the last
    // stop.
    const double at = std::clamp(score, 0.0, 100.0) / 25.0;
    const int from = std::min(3, int(at));
    const double t = at - from;
    const QColor& a = stops[from];
    const QColor& b = stops[from + 1];
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QColor ClassTable::heatTextColour(double score)
{
    // Black text goes on the lighter, yellow end of the scale and white on the darker, blue end.
    return heatColour(score).lightnessF() > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}
