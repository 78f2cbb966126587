#pragma once

#include <QString>

// Spreadsheet formulas in a form that two ways of writing the same formula share: the
// file's "of:=SUM([.B2:.B6])" and the author's "=sum(B2:B6)" both become "=SUM(B2:B6)".
// Letter case, blanks, absolute marks ($) and the file's reference brackets do not count;
// "," and ";" both separate arguments. Text in double quotes is kept as written.
class LabCheckFormula {
public:
    static QString Normal(const QString& formula);
    // A formula an author may write: "=" and something after it, parentheses that pair
    // up, quotes that close. `why` says what is wrong.
    static bool IsValid(const QString& formula, QString& why);
};
