/*
 * Maps check kinds to their stored names and back, and ties each kind to the file type it reads
 * (text, spreadsheet or document). Validate checks a check in two stages. First come the rules
 * every check shares: a known kind, a bare file name whose extension fits the kind, and a message.
 * Then comes a per-kind test of the locator and expected value, which uses the cell, range and
 * formula parsers. Both stages stop at the first problem, so `why` holds exactly one reason.
 */
#include "labs/LabCheck.h"

#include "labs/LabCheckCell.h"
#include "labs/LabCheckFormula.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace {

using Kind = LabCheck::Kind;

// KindName and KindFromName both scan this one table, so a kind left out of it has no name and
// cannot be read back. Invalid is absent on purpose: it names as "" and any unknown name reads as
// Invalid.
const std::array<std::pair<Kind, const char*>, 12> kNames = {{
    {Kind::Contains, "contains"},
    {Kind::Matches, "matches"},
    {Kind::LineEquals, "line"},
    {Kind::CellValue, "cell-value"},
    {Kind::CellFormula, "cell-formula"},
    {Kind::RangeSum, "range-sum"},
    {Kind::ParagraphText, "paragraph-text"},
    {Kind::ParagraphBold, "paragraph-bold"},
    {Kind::ParagraphHeading, "paragraph-heading"},
    {Kind::ParagraphAlign, "paragraph-align"},
    {Kind::ParagraphList, "paragraph-list"},
    {Kind::ParagraphPageBreak, "paragraph-page-break"},
}};

// Only the exact lowercase words count, so "True" or "yes" fails validation.
bool isFlag(const QString& text)
{
    return text == QLatin1String("true") || text == QLatin1String("false");
}

} // namespace

QString LabCheck::KindName(Kind kind)
{
    for (const auto& [k, name] : kNames) {
        if (k == kind)
            return QString::fromLatin1(name);
    }
    return {};
}

// Matching ignores case, so "Cell-Value" reads as CellValue, while KindName always writes the
// lowercase form.
LabCheck::Kind LabCheck::KindFromName(const QString& name)
{
    for (const auto& [k, n] : kNames) {
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return k;
    }
    return Kind::Invalid;
}

QString LabCheck::FileKindOf(Kind kind)
{
    switch (kind) {
    case Kind::Contains:
    case Kind::Matches:
    case Kind::LineEquals:
        return QStringLiteral("text");
    case Kind::CellValue:
    case Kind::CellFormula:
    case Kind::RangeSum:
        return QStringLiteral("spreadsheet");
    case Kind::Invalid:
        return {};
    // Every Paragraph kind falls here, so a new kind that is not text or spreadsheet is taken to
    // be a document.
    default:
        return QStringLiteral("document");
    }
}

QString LabCheck::FileKindOfName(const QString& fileName)
{
    // The extension test ignores case: "Budget.FODS" is a spreadsheet, but "Budget.ods" is plain
    // text because only the flat formats count.
    if (fileName.endsWith(QLatin1String(".fods"), Qt::CaseInsensitive))
        return QStringLiteral("spreadsheet");
    if (fileName.endsWith(QLatin1String(".fodt"), Qt::CaseInsensitive))
        return QStringLiteral("document");
    return QStringLiteral("text");
}

bool LabCheck::Validate(QString& why) const
{
    // Cleared first so a check that passes leaves `why` empty.
    why.clear();
    if (kind == Kind::Invalid)
        why = QStringLiteral("unknown kind of check");
    else if (file.isEmpty() || file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) || file == QLatin1String("..")
             || file == QLatin1String("."))
        why = QStringLiteral("the file is a name inside the lab directory, without folders");
    else if (FileKindOfName(file) != FileKindOf(kind))
        why = QStringLiteral("%1 is a %2 file; this check is for a %3 file (.fods a spreadsheet, .fodt a document, "
                             "anything else plain text)")
                  .arg(file, FileKindOfName(file), FileKindOf(kind));
    else if (message.trimmed().isEmpty())
        why = QStringLiteral("a check needs a message for the student");
    // A failed shared rule ends validation here, so the per-kind tests below may assume a known
    // kind and a fitting file.
    if (!why.isEmpty())
        return false;

    switch (kind) {
    case Kind::Contains:
        if (expected.isEmpty())
            why = QStringLiteral("\"contains\" needs a text");
        break;
    case Kind::Matches: {
        // An empty pattern compiles as a valid expression, so emptiness is tested on its own
        // before validity.
        const QRegularExpression expression(expected);
        if (expected.isEmpty())
            why = QStringLiteral("\"matches\" needs a regular expression");
        else if (!expression.isValid())
            why = QStringLiteral("bad regular expression \"%1\": %2 at offset %3")
                      .arg(expected, expression.errorString())
                      .arg(expression.patternErrorOffset());
        break;
    }
    case Kind::LineEquals: {
        bool ok = false;
        // A failed conversion gives 0 with ok false. "3" passes, while "0", "-1" and "x" are all
        // rejected.
        if (locator.toInt(&ok) < 1 || !ok)
            why = QStringLiteral("bad line number \"%1\": lines count from 1").arg(locator);
        break;
    }
    case Kind::CellValue:
    case Kind::CellFormula:
        // IsValid writes its own reason into `why`, and that reason is then wrapped with the
        // formula text.
        if (!LabCheckCell::Parse(locator))
            why = QStringLiteral("bad cell reference \"%1\" (a cell is written like B7 or Sheet1.B7)").arg(locator);
        else if (kind == Kind::CellFormula && !LabCheckFormula::IsValid(expected, why))
            why = QStringLiteral("bad formula \"%1\": %2").arg(expected, why);
        break;
    case Kind::RangeSum: {
        bool ok = false;
        // The range is tested first, so a bad range is reported even when the sum is bad too.
        // "224" and "7.5" convert; "7,5" does not.
        expected.toDouble(&ok);
        if (!LabCheckRange::Parse(locator))
            why = QStringLiteral("bad range \"%1\" (a range is written like B2:B6)").arg(locator);
        else if (!ok)
            why = QStringLiteral("bad sum \"%1\": a sum is a number such as 224 or 7.5").arg(expected);
        break;
    }
    case Kind::ParagraphText:
    case Kind::ParagraphBold:
    case Kind::ParagraphHeading:
    case Kind::ParagraphAlign:
    case Kind::ParagraphList:
    case Kind::ParagraphPageBreak: {
        bool isNumber = false;
        // A number is a position, and one below 1 is rejected. Any other non-empty text is taken
        // as text to search for, so "Summary" passes but "0" fails.
        const int position = locator.trimmed().toInt(&isNumber);
        if (locator.trimmed().isEmpty() || (isNumber && position < 1))
            why = QStringLiteral("bad paragraph \"%1\": a position from 1 or a text the paragraph holds").arg(locator);
        else if ((kind == Kind::ParagraphBold || kind == Kind::ParagraphList || kind == Kind::ParagraphPageBreak)
                 && !isFlag(expected))
            why = QStringLiteral("\"%1\" must be true or false").arg(expected);
        else if (kind == Kind::ParagraphHeading) {
            bool ok = false;
            const int level = expected.toInt(&ok);
            // Level 0 stands for a paragraph that is not a heading. "11" and "-1" are rejected.
            if (!ok || level < 0 || level > 10)
                why = QStringLiteral("bad heading level \"%1\": 1 to 10, or 0 for no heading").arg(expected);
        } else if (kind == Kind::ParagraphAlign
                   && !QStringList({QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right"),
                                    QStringLiteral("justify")})
                           .contains(expected))
            why = QStringLiteral("bad alignment \"%1\": left, center, right or justify").arg(expected);
        break;
    }
    // Invalid was already rejected above; the case only keeps the switch complete.
    case Kind::Invalid:
        break;
    }
    return why.isEmpty();
}
