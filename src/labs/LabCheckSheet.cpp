/*
 * Reads a flat spreadsheet with a streaming XML reader into sheets of row runs and cell runs, and
 * answers lookups and sums over them. Read keeps pointers to the sheet, row run and cell run being
 * filled, each taken from the back of its vector right after its push_back. It also keeps the next
 * row and column index, which repeated rows and cells advance by their count. Elements are ignored
 * until office:spreadsheet opens. At, Sum and HasSheet each resolve a sheet through sheetOf and
 * then test every run's span of first to first+count-1.
 */
#include "labs/LabCheckSheet.h"

#include <QXmlStreamReader>

namespace {

const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// The count is read as a 64-bit number, so a huge value is clamped to `limit` instead of failing
// to parse. A missing, unparsable, zero, negative or 1 value gives 1.
int repeatOf(const QXmlStreamAttributes& attributes, const QString& name, int limit)
{
    bool ok = false;
    const qint64 n = attributes.value(kTable, name).toLongLong(&ok);
    return ok && n > 1 ? int(qMin<qint64>(n, limit)) : 1;
}

// The text of a cell's paragraph, with the spaces and tabs its elements stand for.
QString paragraphText(QXmlStreamReader& xml)
{
    QString text;
    // Consumes tokens up to the paragraph's own end tag, so the caller's loop never sees that end.
    // A text:s adds its c count of spaces, at least 1 and at most 1000. A text:tab adds a tab and
    // a text:line-break a line feed; other elements add only their character data.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Characters) {
            text += xml.text();
        } else if (token == QXmlStreamReader::StartElement && xml.namespaceUri() == kText) {
            if (xml.name() == QLatin1String("s")) {
                bool ok = false;
                const int count = xml.attributes().value(kText, QStringLiteral("c")).toInt(&ok);
                text += QString(ok && count > 1 ? qMin(count, 1000) : 1, QLatin1Char(' '));
            } else if (xml.name() == QLatin1String("tab")) {
                text += QLatin1Char('\t');
            } else if (xml.name() == QLatin1String("line-break")) {
                text += QLatin1Char('\n');
            }
        } else if (token == QXmlStreamReader::EndElement && xml.namespaceUri() == kText
                   && xml.name() == QLatin1String("p")) {
            break;
        }
    }
    return text;
}

} // namespace

bool LabCheckSheet::Cell::isNumber() const
{
    return valueType == QLatin1String("float") || valueType == QLatin1String("percentage")
        || valueType == QLatin1String("currency");
}

bool LabCheckSheet::Read(const QByteArray& data, QString& why)
{
    m_sheets.clear();
    QXmlStreamReader xml(data);
    bool spreadsheet = false;
    Sheet* sheet = nullptr;
    RowRun* row = nullptr;
    int nextRow = 0;
    int nextColumn = 0;
    CellRun* cell = nullptr;
    // A table inside a cell (a nested table) is not a sheet of its own: skipped.
    int tableDepth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = xml.name();
            const QString uri = xml.namespaceUri().toString();
            if (uri == kOffice && name == QLatin1String("spreadsheet")) {
                spreadsheet = true;
            } else if (!spreadsheet) {
                continue;
            } else if (uri == kTable && name == QLatin1String("table") && ++tableDepth > 1) {
                continue;
            } else if (tableDepth > 1) {
                continue;
            } else if (uri == kTable && name == QLatin1String("table")) {
                // Each top-level table becomes a sheet named from table:name, and row numbering
                // starts again from 0.
                m_sheets.push_back({xml.attributes().value(kTable, QStringLiteral("name")).toString(), {}});
                sheet = &m_sheets.back();
                nextRow = 0;
            } else if (sheet && uri == kTable && name == QLatin1String("table-row")) {
                RowRun run;
                run.first = nextRow;
                run.count = repeatOf(xml.attributes(), QStringLiteral("number-rows-repeated"), LabCheckCell::kMaxRows);
                nextRow += run.count;
                sheet->rows.push_back(std::move(run));
                row = &sheet->rows.back();
                nextColumn = 0;
            } else if (row && uri == kTable
                       && (name == QLatin1String("table-cell") || name == QLatin1String("covered-table-cell"))) {
                const QXmlStreamAttributes a = xml.attributes();
                CellRun run;
                run.first = nextColumn;
                run.count = repeatOf(a, QStringLiteral("number-columns-repeated"), LabCheckCell::kMaxColumns);
                nextColumn += run.count;
                run.cell.valueType = a.value(kOffice, QStringLiteral("value-type")).toString();
                run.cell.formula = a.value(kTable, QStringLiteral("formula")).toString();
                // Only the office attribute that fits the value type is kept: the number for
                // float, percentage and currency, or the date, time, boolean or string value. Any
                // other type keeps an empty value.
                if (run.cell.isNumber())
                    run.cell.number = a.value(kOffice, QStringLiteral("value")).toDouble();
                else if (run.cell.valueType == QLatin1String("date"))
                    run.cell.value = a.value(kOffice, QStringLiteral("date-value")).toString();
                else if (run.cell.valueType == QLatin1String("time"))
                    run.cell.value = a.value(kOffice, QStringLiteral("time-value")).toString();
                else if (run.cell.valueType == QLatin1String("boolean"))
                    run.cell.value = a.value(kOffice, QStringLiteral("boolean-value")).toString();
                else if (run.cell.valueType == QLatin1String("string"))
                    run.cell.value = a.value(kOffice, QStringLiteral("string-value")).toString();
                row->cells.push_back(std::move(run));
                cell = &row->cells.back();
            } else if (cell && uri == kText && name == QLatin1String("p")) {
                if (!cell->cell.text.isEmpty())
                    cell->cell.text += QLatin1Char('\n');
                cell->cell.text += paragraphText(xml);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const auto name = xml.name();
            if (xml.namespaceUri() != kTable)
                continue;
            // The end of a nested table lowers the depth and is skipped. Only the top-level
            // table's end takes the depth to 0 and falls through.
            if (name == QLatin1String("table") && --tableDepth > 0)
                continue;
            if (tableDepth > 1)
                continue;
            if (name == QLatin1String("table-cell") || name == QLatin1String("covered-table-cell")) {
                // Empty cells only take their place.
                if (cell && cell->cell.isEmpty())
                    row->cells.pop_back();
                cell = nullptr;
            } else if (name == QLatin1String("table-row")) {
                // A row left with no cells is dropped the same way, while nextRow keeps its
                // advance.
                if (row && row->cells.empty())
                    sheet->rows.pop_back();
                row = nullptr;
            } else if (name == QLatin1String("table")) {
                sheet = nullptr;
            }
        }
    }
    // %1 takes the error text and %2 the line number.
    if (xml.hasError()) {
        why = QStringLiteral("it is not a spreadsheet saved in the flat format (line %2: %1)")
                  .arg(xml.errorString())
                  .arg(xml.lineNumber());
        return false;
    }
    // Well-formed XML with no office:spreadsheet element, or with no top-level table in it, is
    // refused as well.
    if (!spreadsheet || m_sheets.empty()) {
        why = QStringLiteral("it is not a spreadsheet saved in the flat format");
        return false;
    }
    return true;
}

QStringList LabCheckSheet::SheetNames() const
{
    QStringList names;
    for (const Sheet& sheet : m_sheets)
        names.append(sheet.name);
    return names;
}

// An empty name means the first sheet. Otherwise names compare without letter case, and the first
// match wins.
const LabCheckSheet::Sheet* LabCheckSheet::sheetOf(const QString& name) const
{
    if (name.isEmpty())
        return m_sheets.empty() ? nullptr : &m_sheets.front();
    for (const Sheet& sheet : m_sheets) {
        if (sheet.name.compare(name, Qt::CaseInsensitive) == 0)
            return &sheet;
    }
    return nullptr;
}

bool LabCheckSheet::HasSheet(const QString& name) const
{
    return sheetOf(name) != nullptr;
}

LabCheckSheet::Cell LabCheckSheet::At(const LabCheckCell& ref) const
{
    const Sheet* sheet = sheetOf(ref.sheet);
    if (!sheet)
        return {};
    // Row runs are in file order and never overlap, so the first run that spans the row decides. A
    // column outside its cells gives an empty cell.
    for (const RowRun& row : sheet->rows) {
        if (ref.row < row.first || ref.row >= row.first + row.count)
            continue;
        for (const CellRun& cell : row.cells) {
            if (ref.column >= cell.first && ref.column < cell.first + cell.count)
                return cell.cell;
        }
        return {};
    }
    return {};
}

double LabCheckSheet::Sum(const LabCheckRange& range) const
{
    const Sheet* sheet = sheetOf(range.sheet);
    if (!sheet)
        return 0;
    double sum = 0;
    for (const RowRun& row : sheet->rows) {
        // Rows shared by the run and the range, counted inclusively. A run from row 3 repeated
        // 1000 times against rows 5 to 9 gives min(1002, 9) - max(3, 5) + 1 = 5.
        const int rows = qMin(row.first + row.count - 1, range.lastRow) - qMax(row.first, range.firstRow) + 1;
        if (rows <= 0)
            continue;
        for (const CellRun& cell : row.cells) {
            if (!cell.cell.isNumber())
                continue;
            const int columns = qMin(cell.first + cell.count - 1, range.lastColumn) - qMax(cell.first, range.firstColumn) + 1;
            // A repeated number counts once for each row and column it covers, so 2 repeated over
            // 3 columns in 5 overlapping rows adds 30.
            if (columns > 0)
                sum += cell.cell.number * rows * columns;
        }
    }
    return sum;
}
