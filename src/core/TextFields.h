#pragma once

#include <QString>

// Separated lists kept in single text columns ("0,1,0,0"); separators are found
// without regard to case.

int UtilsCountFields(const QString& text, const QString& separator);
// Field n (1-based); with `rest`, the text from the start of field n to the end.
QString UtilsGetField(const QString& text, const QString& separator, int n, bool rest = false);
// The numeric value of field n rounded down; 0 when it does not begin with a number.
int UtilsGetFieldNum(const QString& text, const QString& separator, int n);
// The text up to its first NUL character.
QString UtilsTrimNull(const QString& text);
