#pragma once

#include "classview/ClassTable.h"

#include <QDateTime>

// Writing views of the class to files: CSV and an ODF spreadsheet for other programs,
// PDF for print. Each returns false with a reason the window shows.

// UTF-8 with a header row, comma-separated, quoted where a cell needs it. A text cell
// that a spreadsheet would take for a formula (it begins with = + - @) is written with a
// leading apostrophe, so a name typed into the workshop never runs in a spreadsheet.
bool ClassExportCsv(const ClassTable& table, const QString& path, QString& reason);
QByteArray ClassCsvText(const ClassTable& table);

// A flat ODF spreadsheet (.fods), one sheet per table, numbers as numbers and dates as dates.
bool ClassExportSpreadsheet(const QList<ClassTable>& tables, const QString& path, QString& reason);

// A4 landscape, paginated: every page heads with the course's name, the view and the
// date, and ends with "Page n of m"; the header row repeats on each page. Texts too wide
// for their column wrap rather than being cut; a heat map keeps its colours and marks;
// the table's note follows the last row.
struct PdfHeading {
    QString courseName;
    QDateTime printed;
};
bool ClassExportPdf(const ClassTable& table, const PdfHeading& heading, const QString& path, QString& reason,
                    int* pages = nullptr);
