#include "core/TextFields.h"

#include <cmath>
#include <limits>

namespace {

// Where field n (1-based) starts, or -1 when the text has fewer separators before it.
qsizetype fieldStart(const QString& text, const QString& separator, int n)
{
    qsizetype start = 0;
    for (int field = 1; field < n; ++field) {
        if (separator.isEmpty())
            return -1;
        const qsizetype found = text.indexOf(separator, start, Qt::CaseInsensitive);
        if (found < 0)
            return -1;
        start = found + separator.size();
    }
    return start;
}

// The number a text begins with, read as far as it forms one: blanks, a sign, digits,
// a decimal part and an exponent. 0 when it does not begin with a number.
double leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const qsizetype begin = i;
    auto digitAt = [&](qsizetype at) { return at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9'); };
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    bool anyDigit = false;
    while (digitAt(i)) {
        ++i;
        anyDigit = true;
    }
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (digitAt(i)) {
            ++i;
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return 0.0;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype exponent = i + 1;
        if (exponent < text.size() && (text[exponent] == QLatin1Char('+') || text[exponent] == QLatin1Char('-')))
            ++exponent;
        if (digitAt(exponent)) {
            i = exponent;
            while (digitAt(i))
                ++i;
        }
    }
    bool ok = false;
    const double value = text.mid(begin, i - begin).toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

int UtilsCountFields(const QString& text, const QString& separator)
{
    if (text.isEmpty())
        return 0;
    if (separator.isEmpty())
        return 1;
    int separators = 0;
    qsizetype end = 0;
    for (qsizetype found = text.indexOf(separator, 0, Qt::CaseInsensitive); found >= 0;
         found = text.indexOf(separator, end, Qt::CaseInsensitive)) {
        ++separators;
        end = found + separator.size();
    }
    // A separator that closes the text does not open another field.
    const bool closing = separators > 0 && end == text.size();
    return separators + (closing ? 0 : 1);
}

QString UtilsGetField(const QString& text, const QString& separator, int n, bool rest)
{
    if (text.isEmpty() || n <= 0)
        return {};
    const qsizetype start = fieldStart(text, separator, n);
    if (start < 0)
        return {};
    if (rest)
        return text.mid(start);
    const qsizetype end = separator.isEmpty() ? -1 : text.indexOf(separator, start, Qt::CaseInsensitive);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

int UtilsGetFieldNum(const QString& text, const QString& separator, int n)
{
    const double value = std::floor(leadingNumber(UtilsGetField(text, separator, n)));
    // Clamp what no whole number can hold instead of overflowing.
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

QString UtilsTrimNull(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}
