/*
 * Writes ClassTable contents as CSV, as a flat OpenDocument spreadsheet holding one sheet per
 * table, or as a landscape A4 PDF. CSV and spreadsheet are built whole in memory, and writeAll
 * saves them through QSaveFile. A cell's QVariant type decides its kind: the listed integer and
 * double types are numbers, QDate and QDateTime are dates, and everything else is text from
 * ClassTable::cellText. The PDF path measures every cell, narrows columns until the table fits the
 * page width, splits rows into pages, and then paints each page.
 */
#include "classview/ClassExport.h"

#include <QDate>
#include <QFile>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <numeric>

namespace {

// Only these six types count as numbers; any other type, including digits held as a string, is
// exported as text.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

QString csvCell(const QVariant& value)
{
    // Text beginning with =, +, -, @, tab or CR gets a leading apostrophe so a spreadsheet reads
    // it as text, not a formula. Real numbers are exempt, so -3 stays numeric.
    QString text = ClassTable::cellText(value);
    if (!isNumber(value) && !text.isEmpty()
        && QStringLiteral("=+-@\t\r").contains(text.front()))
        text.prepend(QLatin1Char('\''));
    // Quoting comes after the apostrophe. Example: He said "hi", x becomes "He said ""hi"", x".
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

bool writeAll(const QString& path, const QByteArray& data, QString& reason)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed or short
    // write leaves any earlier file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        reason = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Characters a spreadsheet refuses in a sheet's name.
QString sheetName(const QString& title, int index)
{
    // Each forbidden character becomes a space, runs of spaces collapse, and the result is cut to
    // 31 characters. An empty result becomes "Sheet" plus the 1-based index, e.g. index 0 gives
    // "Sheet1".
    QString name = title;
    for (const QChar c : QStringLiteral("[]*?:/\\"))
        name.replace(c, QLatin1Char(' '));
    name = name.simplified().left(31);
    return name.isEmpty() ? QStringLiteral("Sheet%1").arg(index + 1) : name;
}

} // namespace

QByteArray ClassCsvText(const ClassTable& table)
{
    QStringList lines;
    QStringList head;
    for (const QString& header : table.headers)
        head.append(csvCell(header));
    lines.append(head.join(QLatin1Char(',')));
    for (const QVariantList& row : table.rows) {
        QStringList cells;
        for (const QVariant& value : row)
            cells.append(csvCell(value));
        lines.append(cells.join(QLatin1Char(',')));
    }
    // Every line ends in CRLF, the last one too, and the text is UTF-8 with no byte-order mark; a
    // row with fewer cells than headers is written short.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

bool ClassExportCsv(const ClassTable& table, const QString& path, QString& reason)
{
    return writeAll(path, ClassCsvText(table), reason);
}

bool ClassExportSpreadsheet(const QList<ClassTable>& tables, const QString& path, QString& reason)
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    const QString office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
    const QString tableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
    const QString textNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
    const QString style = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
    const QString number = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
    xml.writeNamespace(office, QStringLiteral("office"));
    xml.writeNamespace(tableNs, QStringLiteral("table"));
    xml.writeNamespace(textNs, QStringLiteral("text"));
    xml.writeNamespace(style, QStringLiteral("style"));
    xml.writeNamespace(number, QStringLiteral("number"));
    // A single flat XML document: the mimetype attribute marks it as a spreadsheet, and the
    // automatic styles come before the body that uses them.
    xml.writeStartElement(office, QStringLiteral("document"));
    xml.writeAttribute(office, QStringLiteral("version"), QStringLiteral("1.2"));
    xml.writeAttribute(office, QStringLiteral("mimetype"), QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"));

    // Dates show as 2026-03-02 and 2026-03-02 09:00, whatever the reader's locale.
    xml.writeStartElement(office, QStringLiteral("automatic-styles"));
    // Writes a date-style called name and a table-cell style called name + "cell" that points to
    // it; the cells below refer to "Daycell" and "Timecell", so the two names must stay in step.
    const auto dateStyle = [&](const QString& name, bool withTime) {
        xml.writeStartElement(number, QStringLiteral("date-style"));
        xml.writeAttribute(style, QStringLiteral("name"), name);
        const auto part = [&](const char* element) {
            xml.writeEmptyElement(number, QString::fromLatin1(element));
            xml.writeAttribute(number, QStringLiteral("style"), QStringLiteral("long"));
        };
        const auto literal = [&](const char* text) { xml.writeTextElement(number, QStringLiteral("text"), QString::fromLatin1(text)); };
        part("year");
        literal("-");
        part("month");
        literal("-");
        part("day");
        if (withTime) {
            literal(" ");
            part("hours");
            literal(":");
            part("minutes");
        }
        xml.writeEndElement();
        xml.writeStartElement(style, QStringLiteral("style"));
        xml.writeAttribute(style, QStringLiteral("name"), name + QStringLiteral("cell"));
        xml.writeAttribute(style, QStringLiteral("family"), QStringLiteral("table-cell"));
        xml.writeAttribute(style, QStringLiteral("data-style-name"), name);
        xml.writeEndElement();
    };
    dateStyle(QStringLiteral("Day"), false);
    dateStyle(QStringLiteral("Time"), true);
    // Each column as wide as its longest text, within reason, so that a sheet opens
    // readable rather than in the reader's narrow default.
    const auto columnStyle = [](int t, int c) { return QStringLiteral("T%1C%2").arg(t).arg(c); };
    for (int t = 0; t < tables.size(); ++t) {
        const ClassTable& table = tables[t];
        for (int c = 0; c < table.headers.size(); ++c) {
            qsizetype longest = table.headers[c].size();
            for (const QVariantList& row : table.rows)
                longest = std::max(longest, ClassTable::cellText(row.value(c)).size());
            // Width is 0.22 cm per character of the longest text plus 0.4, clamped to 1.5–12 cm.
            // Ten characters give 2.6 cm, three give 1.06 and so 1.5, and sixty give 13.6 and so
            // 12.
            const double width = std::clamp(0.22 * double(longest) + 0.4, 1.5, 12.0);
            xml.writeStartElement(style, QStringLiteral("style"));
            xml.writeAttribute(style, QStringLiteral("name"), columnStyle(t, c));
            xml.writeAttribute(style, QStringLiteral("family"), QStringLiteral("table-column"));
            xml.writeEmptyElement(style, QStringLiteral("table-column-properties"));
            xml.writeAttribute(style, QStringLiteral("column-width"), QString::number(width, 'f', 2) + QStringLiteral("cm"));
            xml.writeEndElement();
        }
    }
    xml.writeEndElement();

    xml.writeStartElement(office, QStringLiteral("body"));
    xml.writeStartElement(office, QStringLiteral("spreadsheet"));
    for (int t = 0; t < tables.size(); ++t) {
        const ClassTable& table = tables[t];
        xml.writeStartElement(tableNs, QStringLiteral("table"));
        xml.writeAttribute(tableNs, QStringLiteral("name"), sheetName(table.title, t));
        // Column elements must come before the rows, one per header, each naming its width style.
        for (int c = 0; c < table.headers.size(); ++c) {
            xml.writeEmptyElement(tableNs, QStringLiteral("table-column"));
            xml.writeAttribute(tableNs, QStringLiteral("style-name"), columnStyle(t, c));
        }
        const auto cell = [&](const QVariant& value) {
            xml.writeStartElement(tableNs, QStringLiteral("table-cell"));
            const QString text = ClassTable::cellText(value);
            // An invalid QVariant gives an empty cell with no value type and no text.
            if (!value.isValid()) {
                xml.writeEndElement();
                return;
            }
            if (isNumber(value)) {
                xml.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("float"));
                // Doubles go out with 15 significant digits, so 0.1 is written "0.1" and not its
                // binary tail; integer types use their plain decimal text.
                xml.writeAttribute(office, QStringLiteral("value"),
                                   value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15)
                                                                        : value.toString());
            } else if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
                const bool withTime = value.typeId() == QMetaType::QDateTime;
                xml.writeAttribute(tableNs, QStringLiteral("style-name"), withTime ? QStringLiteral("Timecell") : QStringLiteral("Daycell"));
                xml.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("date"));
                // A date takes ISO yyyy-MM-dd; a date-time adds the time to the second, with no
                // time zone.
                xml.writeAttribute(office, QStringLiteral("date-value"),
                                   withTime ? value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                            : value.toDate().toString(Qt::ISODate));
            } else {
                xml.writeAttribute(office, QStringLiteral("value-type"), QStringLiteral("string"));
            }
            // The shown text is written for every kind, so a reader that ignores the typed value
            // still displays the cell.
            xml.writeTextElement(textNs, QStringLiteral("p"), text);
            xml.writeEndElement();
        };
        xml.writeStartElement(tableNs, QStringLiteral("table-row"));
        for (const QString& header : table.headers)
            cell(header);
        xml.writeEndElement();
        for (const QVariantList& row : table.rows) {
            xml.writeStartElement(tableNs, QStringLiteral("table-row"));
            for (const QVariant& value : row)
                cell(value);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return writeAll(path, data, reason);
}

bool ClassExportPdf(const ClassTable& table, const PdfHeading& heading, const QString& path, QString& reason, int* pages)
{
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Corvantis Workshop"));
    writer.setTitle(heading.courseName + QStringLiteral(" - ") + table.title);
    // Margins are 12 mm on each side; with the resolution at 150, every measure below is in device
    // pixels at that resolution.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                     QPageLayout::Millimeter));
    writer.setResolution(150);
    QPainter painter;
    if (!painter.begin(&writer)) {
        reason = QStringLiteral("%1 cannot be written.").arg(path);
        return false;
    }
    const QRect page = painter.viewport();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    painter.setFont(font);
    // Metrics are built for the writer, so widths and heights come in the page's own pixels, not
    // the screen's.
    const QFontMetrics metrics(font, &writer);
    QFont boldFont = font;
    boldFont.setBold(true);
    const QFontMetrics boldMetrics(boldFont, &writer);
    // One line is the font height plus a third of it; pad is one average character width.
    const int line = metrics.height() + metrics.height() / 3;
    const int pad = metrics.averageCharWidth();

    // The cells' texts as printed: a heat map's low scores marked as the window marks them.
    const int columns = int(table.headers.size());
    QList<QStringList> texts;
    for (int r = 0; r < table.rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells.append(table.shownText(r, c));
        texts.append(cells);
    }
    // The last footerRows rows are footers and print bold; with 10 rows and footerRows 2, rows 8
    // and 9.
    const auto isFooter = [&](int r) { return r >= table.rows.size() - table.footerRows; };

    // Columns as wide as their widest text; when the page is too narrow the widest give
    // way first and their texts wrap: nothing is cut.
    QVector<int> widths(columns, 0);
    const auto measure = [&](int c, const QString& text, const QFontMetrics& m) {
        // Each column gets its widest text plus three pads: the cell is drawn inset by one pad on
        // each side, which leaves one pad spare.
        widths[c] = std::max(widths[c], m.horizontalAdvance(text) + 3 * pad);
    };
    for (int c = 0; c < columns; ++c)
        measure(c, table.headers[c], boldMetrics);
    for (int r = 0; r < texts.size(); ++r) {
        for (int c = 0; c < columns; ++c)
            measure(c, texts[r][c], isFooter(r) ? boldMetrics : metrics);
    }
    const auto total = [&] { return std::accumulate(widths.begin(), widths.end(), 0); };
    const int narrowest = 6 * pad;
    // Each pass trims the widest column toward the second widest, by at most the excess and by at
    // least one pixel. Example: widths 900, 500, 300 with pad 10 on a 1400-pixel page give excess
    // 300 and a cut of min(300, 400) = 300, so 600, 500, 300 fits.
    while (total() > page.width()) {
        int widest = int(std::max_element(widths.begin(), widths.end()) - widths.begin());
        const int excess = total() - page.width();
        int second = 0;
        for (int c = 0; c < columns; ++c) {
            if (c != widest)
                second = std::max(second, widths[c]);
        }
        const int cut = std::max(1, std::min(excess, widths[widest] - std::max(second, narrowest)));
        // No column is narrowed below six pads; once the widest would go under that floor,
        // narrowing stops.
        if (widths[widest] - cut < narrowest)
            break;
        widths[widest] -= cut;
    }
    const int flags = Qt::TextWordWrap;
    // Each cell's text is wrapped to its column width minus both pads, and the tallest cell sets
    // the row's height plus line-spacing; the minimum is one line. The 100-line box is only a
    // bound for measuring.
    const auto rowHeight = [&](const QStringList& cells, bool bold) {
        const QFontMetrics& m = bold ? boldMetrics : metrics;
        int height = line;
        for (int c = 0; c < columns; ++c) {
            const QRect needed = m.boundingRect(QRect(0, 0, widths[c] - 2 * pad, 100 * line), flags, cells.value(c));
            height = std::max(height, needed.height() + line - m.height());
        }
        return height;
    };
    // r is -1 for the header row, which then has no heat fill and no right alignment; numbers are
    // right-aligned by the row's value type, not by the shown text.
    const auto drawRow = [&](int y, const QStringList& cells, int height, bool bold, int r) {
        painter.setFont(bold ? boldFont : font);
        int x = 0;
        for (int c = 0; c < columns; ++c) {
            const QVariant heat = r >= 0 && r < table.heat.size() ? table.heat[r].value(c) : QVariant();
            painter.setPen(Qt::black);
            if (heat.isValid()) {
                painter.fillRect(QRect(x, y, widths[c], height), ClassTable::heatColour(heat.toDouble()));
                painter.setPen(ClassTable::heatTextColour(heat.toDouble()));
            }
            const bool number = r >= 0 && isNumber(table.rows[r].value(c));
            painter.drawText(QRect(x + pad, y, widths[c] - 2 * pad, height),
                             flags | Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft), cells.value(c));
            x += widths[c];
        }
        painter.setPen(Qt::black);
        painter.setFont(font);
    };

    // Pages by the rows' heights, the header row on each; the note after the last row.
    const int top = 3 * line;
    const int bottom = page.height() - 2 * line;
    const int headerHeight = rowHeight(table.headers, true);
    QList<int> heights;
    for (int r = 0; r < texts.size(); ++r)
        heights.append(rowHeight(texts[r], isFooter(r)));
    QList<int> firstOfPage = {0};
    int y = top + headerHeight;
    for (int r = 0; r < texts.size(); ++r) {
        // A row that overflows starts a new page unless it is already first on its page, so a row
        // taller than a page still gets placed instead of starting pages without end.
        if (y + heights[r] > bottom && r > firstOfPage.last()) {
            firstOfPage.append(r);
            y = top + headerHeight;
        }
        y += heights[r];
    }
    const QRect noteBox = metrics.boundingRect(QRect(0, 0, page.width(), 20 * line), Qt::TextWordWrap, table.note);
    // A note that does not fit below the last row has a page of its own.
    const bool notePage = !table.note.isEmpty() && y + line / 2 + noteBox.height() > bottom;
    // The note's page gets a first row equal to the row count, so its row loop draws nothing.
    if (notePage)
        firstOfPage.append(int(texts.size()));
    const int pageCount = int(firstOfPage.size());
    for (int p = 0; p < pageCount; ++p) {
        if (p > 0)
            writer.newPage();
        QFont titleFont = font;
        titleFont.setPointSizeF(11);
        titleFont.setBold(true);
        painter.setFont(titleFont);
        painter.drawText(QRect(0, 0, page.width(), 2 * line), Qt::AlignLeft | Qt::AlignVCenter,
                         heading.courseName + QStringLiteral(" \u2014 ") + table.title);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, page.width(), 2 * line), Qt::AlignRight | Qt::AlignVCenter,
                         heading.printed.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        int at = top;
        // The note's own page has no header row, and the note starts at the top.
        if (!(notePage && p + 1 == pageCount)) {
            drawRow(top, table.headers, headerHeight, true, -1);
            painter.drawLine(0, top + headerHeight, page.width(), top + headerHeight);
            at = top + headerHeight;
            const int last = p + 1 < pageCount ? firstOfPage[p + 1] : int(texts.size());
            for (int r = firstOfPage[p]; r < last; ++r) {
                drawRow(at, texts[r], heights[r], isFooter(r), r);
                at += heights[r];
            }
        }
        if (p + 1 == pageCount && !table.note.isEmpty())
            painter.drawText(QRect(0, at + line / 2, page.width(), noteBox.height()), Qt::TextWordWrap, table.note);
        painter.drawText(QRect(0, page.height() - line, page.width(), line), Qt::AlignCenter,
                         QStringLiteral("Page %1 of %2").arg(p + 1).arg(pageCount));
    }
    painter.end();
    if (pages)
        *pages = pageCount;
    // The written file decides success: it must exist and be non-empty once the painter has ended.
    if (!QFile::exists(path) || QFile(path).size() == 0) {
        reason = QStringLiteral("%1 cannot be written.").arg(path);
        return false;
    }
    return true;
}
