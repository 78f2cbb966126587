#pragma once

#include <QString>

#include <optional>

// A cell of a spreadsheet as a check names it: "B7", "$B$7" or "Budget.B7" (the sheet
// by name, else the first sheet). Rows and columns count from 0 here.
struct LabCheckCell {
    static constexpr int kMaxColumns = 16384;  // XFD
    static constexpr int kMaxRows = 1048576;

    QString sheet; // empty: the first sheet
    int row = 0;
    int column = 0;

    static std::optional<LabCheckCell> Parse(const QString& text);
    QString Name() const; // "B7"
};

// A rectangle of cells on one sheet: "B2:B6" or "Budget.B2:C6".
struct LabCheckRange {
    QString sheet;
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;

    static std::optional<LabCheckRange> Parse(const QString& text);
    bool Contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
};
