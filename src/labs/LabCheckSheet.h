#pragma once

#include "labs/LabCheckCell.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// A Flat ODF spreadsheet (.fods) read for checking: for each sheet the cells that hold
// something, kept as runs the way the file repeats them, so that a row repeated a
// million times costs one entry.
class LabCheckSheet {
public:
    struct Cell {
        QString valueType; // "float", "percentage", "currency", "string", "date", "time", "boolean"; "" empty
        double number = 0; // float, percentage and currency
        QString value;     // the stored value of a date, time or boolean
        QString text;      // what the cell shows, its paragraphs joined by line feeds
        QString formula;   // as the file holds it ("of:=SUM([.B2:.B6])")
        bool isNumber() const;
        bool isEmpty() const { return valueType.isEmpty() && text.isEmpty() && formula.isEmpty(); }
    };

    // False with `why` when the data is not a spreadsheet in the flat format.
    bool Read(const QByteArray& data, QString& why);

    QStringList SheetNames() const;
    // The cell, or an empty one (also for an unknown sheet: see HasSheet).
    Cell At(const LabCheckCell& cell) const;
    bool HasSheet(const QString& name) const;
    // The numbers of the range added up; text, dates and empty cells count nothing.
    double Sum(const LabCheckRange& range) const;

private:
    struct CellRun {
        int first = 0;
        int count = 1;
        Cell cell;
    };
    struct RowRun {
        int first = 0;
        int count = 1;
        std::vector<CellRun> cells;
    };
    struct Sheet {
        QString name;
        std::vector<RowRun> rows;
    };
    const Sheet* sheetOf(const QString& name) const;

    std::vector<Sheet> m_sheets;
};
