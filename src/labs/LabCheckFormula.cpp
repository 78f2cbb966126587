/*
 * Brings two spellings of a spreadsheet formula to one comparable string, and checks that a
 * formula an author writes is well formed. Normal and IsValid both first drop a grammar prefix
 * with withoutNamespace. Each then scans the text one character at a time and treats anything
 * between double quotes as opaque.
 */
#include "labs/LabCheckFormula.h"

namespace {

// The file names its formula grammar before the "=" ("of:", "oooc:", "msoxl:").
QString withoutNamespace(const QString& formula)
{
    // Only a run of letters before a colon that is directly followed by "=" counts as a prefix. So
    // "of:=1" becomes "=1", while "=A1:B2" (its "=" comes first) and "x1:=2" (a digit before the
    // colon) stay whole.
    const QString text = formula.trimmed();
    const int colon = text.indexOf(QLatin1Char(':'));
    const int equals = text.indexOf(QLatin1Char('='));
    if (colon > 0 && equals == colon + 1) {
        bool letters = true;
        for (int i = 0; i < colon; ++i)
            letters = letters && text[i].isLetter();
        if (letters)
            return text.mid(colon + 1);
    }
    return text;
}

} // namespace

QString LabCheckFormula::Normal(const QString& formula)
{
    const QString text = withoutNamespace(formula);
    QString out;
    out.reserve(text.size());
    bool inString = false;
    // Traced on "of:=SUM([.B2:.B6])": the prefix goes, both brackets are skipped, and each dot
    // follows "(" or ":" and is dropped. Everything else is upper-cased, which gives
    // "=SUM(B2:B6)".
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            out.append(c);
            if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = true;
            out.append(c);
        } else if (c.isSpace() || c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('$')) {
            continue;
        } else if (c == QLatin1Char('.')) {
            // A dot that opens a reference ("[.B2", ":.B6") goes; one inside a number or
            // after a sheet name stays.
            const QChar before = out.isEmpty() ? QChar() : out.back();
            if (before.isLetterOrNumber() || before == QLatin1Char('\'') || before == QLatin1Char('_'))
                out.append(c);
        } else if (c == QLatin1Char(',')) {
            out.append(QLatin1Char(';'));
        } else {
            out.append(c.toUpper());
        }
    }
    // A missing "=" is added, so "sum(b2:b6)" and "=SUM(B2:B6)" compare equal.
    if (!out.startsWith(QLatin1Char('=')))
        out.prepend(QLatin1Char('='));
    return out;
}

bool LabCheckFormula::IsValid(const QString& formula, QString& why)
{
    const QString text = withoutNamespace(formula);
    if (!text.startsWith(QLatin1Char('=')) || text.mid(1).trimmed().isEmpty()) {
        why = QStringLiteral("a formula starts with \"=\" and has something after it");
        return false;
    }
    int depth = 0;
    bool inString = false;
    // A ")" that takes the depth below zero stops the scan at -1, so ")(" is reported as unpaired
    // rather than counted as balanced.
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            inString = !inString;
        else if (!inString && c == QLatin1Char('('))
            ++depth;
        else if (!inString && c == QLatin1Char(')') && --depth < 0)
            break;
    }
    if (inString)
        why = QStringLiteral("a quoted text in the formula does not end");
    else if (depth != 0)
        why = QStringLiteral("the formula's parentheses do not pair up");
    return !inString && depth == 0;
}
