#pragma once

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
    // The text of a cell as the window, the CSV and the PDF show it.
    static QString cellText(const QVariant& value);
};
