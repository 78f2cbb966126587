#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// One view of the class as rows of typed values, the form every view is shown, sorted
// and exported in. A value is an int or a double (a number), a QDate or QDateTime (a
// date), a QString (text) or invalid (an empty cell: nothing to say, not zero).
struct ClassTable {
    QString title;
    QStringList headers;
    QList<QVariantList> rows;
    // Rows after the students' (class mean, spread): shown below the others and never
    // sorted in among them.
    int footerRows = 0;
    // How the view counts (a skip, a test-out), said below it wherever it is shown.
    QString note;
    // A heat map's cells (the matrix's): per row and column the score the cell stands
    // for, 0 to 100 (invalid: none, or not a cell of the map), by which it is coloured
    // and sorted; and per row the score below which a cell is marked. Empty elsewhere.
    QList<QVariantList> heat;
    QList<int> passing;
    bool belowPassing(int row, int column) const;
    // A cell's text as shown and printed: marked when below the passing score.
    QString shownText(int row, int column) const;
    // The heat map's colour of a score, 0 to 100: a scale from dark blue to yellow that
    // reads the same to the colour-blind and in grey; and the text colour that reads on it.
    static QColor heatColour(double score);
    static QColor heatTextColour(double score);
    // The text of a cell as the window, the CSV and the PDF show it.
    static QString cellText(const QVariant& value);
};
