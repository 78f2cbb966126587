/*
 * Turns cell references such as "B7", "$B$7" or "'My sheet'.B7" into zero-based row and column
 * numbers, and turns a cell back into its letters-and-digits name. Parse splits off an optional
 * sheet at the last dot, then parsePlain reads the column letters and row digits. LabCheckRange
 * parses two such cells joined by a colon into a rectangle with ordered bounds on the first cell's
 * sheet.
 */
#include "labs/LabCheckCell.h"

#include <QStringList>

namespace {

// "B7" without a sheet: column letters, then a row number from 1, each optionally
// marked absolute with "$".
std::optional<LabCheckCell> parsePlain(QString text)
{
    text = text.trimmed().toUpper();
    int i = 0;
    if (i < text.size() && text[i] == QLatin1Char('$'))
        ++i;
    qint64 column = 0;
    const int lettersFrom = i;
    while (i < text.size() && text[i] >= QLatin1Char('A') && text[i] <= QLatin1Char('Z')) {
        // Letters form a base-26 number with no zero digit, so "AB" gives 1*26+2 = 28. Testing
        // against the limit after every letter stops a long run of letters from overflowing.
        column = column * 26 + (text[i].unicode() - 'A' + 1);
        if (column > LabCheckCell::kMaxColumns)
            return std::nullopt;
        ++i;
    }
    if (i == lettersFrom)
        return std::nullopt;
    if (i < text.size() && text[i] == QLatin1Char('$'))
        ++i;
    const QString digits = text.mid(i);
    // A leading zero is rejected, so "B07" and "B0" fail.
    if (digits.isEmpty() || digits.startsWith(QLatin1Char('0')))
        return std::nullopt;
    for (QChar c : digits) {
        // isDigit also accepts digits from other scripts; the '9' bound keeps only ASCII digits.
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 row = digits.toLongLong(&ok);
    if (!ok || row > LabCheckCell::kMaxRows)
        return std::nullopt;
    LabCheckCell cell;
    // A 1-based "B7" becomes row 6, column 1.
    cell.row = int(row - 1);
    cell.column = int(column - 1);
    return cell;
}

// Splits "Sheet.B7" at its last dot; a sheet name may be quoted ('My sheet'.B7).
bool splitSheet(const QString& text, QString& sheet, QString& rest)
{
    // The last dot splits, so "a.b.B7" names sheet "a.b".
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        sheet.clear();
        rest = text;
        return true;
    }
    sheet = text.left(dot).trimmed();
    rest = text.mid(dot + 1);
    if (sheet.startsWith(QLatin1Char('$')))
        sheet.remove(0, 1);
    if (sheet.size() >= 2 && sheet.startsWith(QLatin1Char('\'')) && sheet.endsWith(QLatin1Char('\'')))
        sheet = sheet.mid(1, sheet.size() - 2);
    // A dot with nothing before it, as in ".B7" or "''.B7", is rejected rather than read as the
    // first sheet.
    return !sheet.isEmpty();
}

} // namespace

std::optional<LabCheckCell> LabCheckCell::Parse(const QString& text)
{
    QString sheet, rest;
    if (!splitSheet(text.trimmed(), sheet, rest))
        return std::nullopt;
    std::optional<LabCheckCell> cell = parsePlain(rest);
    if (cell)
        cell->sheet = sheet;
    return cell;
}

QString LabCheckCell::Name() const
{
    QString letters;
    // This inverts the base-26 numbering. Column 27 gives c=28: (27)%26 → 'B', then c=27/26=1 →
    // 'A', so "AB". The sheet is not included in the name.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(QLatin1Char('A').unicode() + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

std::optional<LabCheckRange> LabCheckRange::Parse(const QString& text)
{
    // Exactly one colon is allowed; "B2" alone or "B2:C3:D4" fails.
    const QStringList ends = text.trimmed().split(QLatin1Char(':'));
    if (ends.size() != 2)
        return std::nullopt;
    const std::optional<LabCheckCell> from = LabCheckCell::Parse(ends[0]);
    // The second end names no sheet of its own ("Budget.B2:C6").
    const std::optional<LabCheckCell> to = ends[1].contains(QLatin1Char('.')) ? std::nullopt : LabCheckCell::Parse(ends[1]);
    if (!from || !to)
        return std::nullopt;
    LabCheckRange range;
    range.sheet = from->sheet;
    // The ends may come in any order: "C6:B2" gives the same rectangle as "B2:C6".
    range.firstRow = qMin(from->row, to->row);
    range.lastRow = qMax(from->row, to->row);
    range.firstColumn = qMin(from->column, to->column);
    range.lastColumn = qMax(from->column, to->column);
    return range;
}
