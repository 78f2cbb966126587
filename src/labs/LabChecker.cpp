/*
 * Runs a task's checks against the student's files and waits for applications to save them. Run
 * reads each named file once through load, which decides from the file's kind whether it is kept
 * as text, a LabCheckSheet or a LabCheckDocument, and then asks holds whether each check is met.
 * States and WaitForSaves work as a pair. States records a modification time and a SHA-1 digest
 * for each file, and WaitForSaves compares the current files against two such snapshots.
 */
#include "labs/LabChecker.h"

#include "core/Clock.h"
#include "core/Paths.h"
#include "core/desktop/Waits.h"
#include "labs/LabCheckCell.h"
#include "labs/LabCheckDocument.h"
#include "labs/LabCheckFormula.h"
#include "labs/LabCheckSheet.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

using Kind = LabCheck::Kind;

// A lab file is small; anything far larger is not the student's work.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
// The pause between looks at the files while waiting, and the extra pause after all of them have
// been written.
constexpr int kSavePollMs = 100;

// One file of the lab read as the kind its checks need, or why it could not be.
struct LoadedFile {
    // When this is not empty, it alone decides every check on the file.
    QString problem;
    QString text;
    std::unique_ptr<LabCheckSheet> sheet;
    std::unique_ptr<LabCheckDocument> document;
};

QString decodeText(const QByteArray& data)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(data);
    // Any invalid UTF-8 sequence makes the whole file be read as Latin-1 instead, which maps every
    // byte to a character.
    return utf8.hasError() ? QString::fromLatin1(data) : text;
}

std::unique_ptr<LoadedFile> load(const QString& labDir, const QString& name)
{
    auto loaded = std::make_unique<LoadedFile>();
    // Failures are tested in this order: existence, opening, size, then the read itself. Each
    // message names the first step that went wrong.
    const QString path = UtilsFindFile(labDir, name);
    const QFileInfo info(path);
    if (!info.exists()) {
        loaded->problem = QStringLiteral("%1 is not in your lab folder. Save your work there under that name.").arg(name);
        return loaded;
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        loaded->problem = QStringLiteral("%1 could not be opened: it may be locked, or you may not be allowed to read it.")
                              .arg(name);
        return loaded;
    }
    if (file.size() > kMaxFileBytes) {
        loaded->problem = QStringLiteral("%1 is too large to be your work on this lab.").arg(name);
        return loaded;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFile::NoError) {
        loaded->problem = QStringLiteral("%1 could not be read: %2").arg(name, file.errorString());
        return loaded;
    }
    const QString kind = LabCheck::FileKindOfName(name);
    QString why;
    if (kind == QLatin1String("spreadsheet")) {
        loaded->sheet = std::make_unique<LabCheckSheet>();
        if (!loaded->sheet->Read(data, why))
            loaded->problem = QStringLiteral("%1 could not be read as a spreadsheet: %2. Save it again with File > Save, "
                                             "keeping its name and format.")
                                  .arg(name, why);
    } else if (kind == QLatin1String("document")) {
        loaded->document = std::make_unique<LabCheckDocument>();
        if (!loaded->document->Read(data, why))
            loaded->problem = QStringLiteral("%1 could not be read as a text document: %2. Save it again with File > Save, "
                                             "keeping its name and format.")
                                  .arg(name, why);
    } else if (data.contains('\0')) {
        loaded->problem = QStringLiteral("%1 is not a plain text file. Save it again as plain text.").arg(name);
    } else {
        loaded->text = decodeText(data);
    }
    return loaded;
}

bool sameNumber(double a, double b)
{
    // The allowed difference scales with the expected value, with a floor of 1. Against 1e6 the
    // numbers may differ by 1e-3; against 0.5, by 1e-9.
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}

bool cellValueIs(const LabCheckSheet::Cell& cell, const QString& expected)
{
    bool isNumber = false;
    // An expected value that parses as a number is compared numerically with a numeric cell, so
    // "3.0" matches a cell holding 3. Against a text cell it falls through to the text comparison.
    const double number = expected.trimmed().toDouble(&isNumber);
    if (isNumber && cell.isNumber())
        return sameNumber(cell.number, number);
    if (cell.valueType == QLatin1String("boolean") && (expected == QLatin1String("true") || expected == QLatin1String("false")))
        return cell.value == expected;
    // What the cell shows, or (dates and times) what it stores.
    return cell.text.trimmed() == expected.trimmed() || (!cell.value.isEmpty() && cell.value == expected.trimmed());
}

// Whether the check holds on a file read without problems.
bool holds(const LabCheck& check, const LoadedFile& file)
{
    // Text kinds read file.text, cell and range kinds dereference file.sheet, and paragraph kinds
    // dereference file.document. So this assumes the file was loaded as the kind the check reads.
    switch (check.kind) {
    case Kind::Contains:
        return file.text.contains(check.expected);
    case Kind::Matches:
        // MultilineOption lets ^ and $ match at the start and end of each line.
        return QRegularExpression(check.expected, QRegularExpression::MultilineOption).match(file.text).hasMatch();
    case Kind::LineEquals: {
        QStringList lines = file.text.split(QLatin1Char('\n'));
        // A final line break ends the last line; it starts none after it.
        if (lines.size() > 1 && lines.last().isEmpty())
            lines.removeLast();
        // The locator is a line number from 1, and a non-number gives 0 and fails. For "a\nb\n",
        // the empty third entry is dropped, so 2 names "b" and 3 names no line.
        const int n = check.locator.toInt();
        return n >= 1 && n <= lines.size() && lines[n - 1].trimmed() == check.expected.trimmed();
    }
    case Kind::CellValue:
    case Kind::CellFormula: {
        const std::optional<LabCheckCell> ref = LabCheckCell::Parse(check.locator);
        // A reference that does not parse, or names no sheet in the file, fails. An empty cell in
        // a known sheet is still compared.
        if (!ref || !file.sheet->HasSheet(ref->sheet))
            return false;
        const LabCheckSheet::Cell cell = file.sheet->At(*ref);
        if (check.kind == Kind::CellValue)
            return cellValueIs(cell, check.expected);
        // A cell without a formula fails even if the expected formula would normalize to empty
        // text.
        return !cell.formula.isEmpty() && LabCheckFormula::Normal(cell.formula) == LabCheckFormula::Normal(check.expected);
    }
    case Kind::RangeSum: {
        const std::optional<LabCheckRange> range = LabCheckRange::Parse(check.locator);
        bool ok = false;
        const double expected = check.expected.toDouble(&ok);
        return range && ok && file.sheet->HasSheet(range->sheet) && sameNumber(file.sheet->Sum(*range), expected);
    }
    default:
        break;
    }
    // Every kind left reads a paragraph found by position or by text.
    const LabCheckDocument::Paragraph* paragraph = file.document->Find(check.locator);
    if (!paragraph)
        return false;
    // A flag is true only for the exact text "true"; any other expected text means false.
    const bool yes = check.expected == QLatin1String("true");
    switch (check.kind) {
    case Kind::ParagraphText:
        return paragraph->text.trimmed() == check.expected.trimmed();
    case Kind::ParagraphBold:
        return paragraph->bold == yes;
    case Kind::ParagraphHeading:
        return paragraph->headingLevel == check.expected.toInt();
    case Kind::ParagraphAlign: {
        // "left" and "right" are mapped to the stored "start" and "end"; other values are compared
        // as written.
        const QString want = check.expected == QLatin1String("left")    ? QStringLiteral("start")
                           : check.expected == QLatin1String("right") ? QStringLiteral("end")
                                                                        : check.expected;
        return paragraph->align == want;
    }
    case Kind::ParagraphList:
        return paragraph->inList == yes;
    case Kind::ParagraphPageBreak:
        return paragraph->pageBreakBefore == yes;
    default:
        return false;
    }
}

} // namespace

LabChecker::LabChecker(QString labDir)
    : m_labDir(std::move(labDir))
{
}

QList<LabCheckResult> LabChecker::Run(const QList<LabCheck>& checks) const
{
    // Keyed by lower-cased file name, so checks naming "Report.fodt" and "report.fodt" share one
    // read.
    QHash<QString, std::shared_ptr<LoadedFile>> files;
    QList<LabCheckResult> results;
    for (const LabCheck& check : checks) {
        LabCheckResult result;
        result.check = check;
        QString why;
        if (!check.Validate(why)) {
            // A course database written by hand can hold a check that makes no sense:
            // it fails rather than passing unseen.
            result.problem = check.message.isEmpty() ? why : check.message;
            results.append(result);
            continue;
        }
        const QString key = check.file.toLower();
        if (!files.contains(key))
            files.insert(key, std::shared_ptr<LoadedFile>(load(m_labDir, check.file)));
        const LoadedFile& file = *files.value(key);
        // A file that could not be read fails the check with the file's problem, not the check's
        // message.
        if (!file.problem.isEmpty())
            result.problem = file.problem;
        else if (holds(check, file))
            result.passed = true;
        else
            result.problem = check.message;
        results.append(result);
    }
    return results;
}

QStringList LabChecker::Problems(const QList<LabCheckResult>& results)
{
    QStringList problems;
    for (const LabCheckResult& result : results) {
        if (!result.passed && !problems.contains(result.problem))
            problems.append(result.problem);
    }
    return problems;
}

bool LabChecker::AllPassed(const QList<LabCheckResult>& results)
{
    // An empty list counts as all passed.
    return std::all_of(results.begin(), results.end(), [](const LabCheckResult& r) { return r.passed; });
}

namespace {

LabChecker::FileState stateOf(const QString& path)
{
    const QFileInfo info(path);
    LabChecker::FileState state;
    if (!info.exists())
        return state;
    state.written = info.lastModified();
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // A file that is too large, cannot be opened or cannot be read keeps its time but gets an
    // empty digest.
    if (info.size() <= kMaxFileBytes && file.open(QIODevice::ReadOnly) && hash.addData(&file))
        state.digest = hash.result();
    return state;
}

} // namespace

LabChecker::FileStates LabChecker::States(const QList<LabCheck>& checks) const
{
    FileStates states;
    for (const LabCheck& check : checks) {
        // Keyed by the name as the check writes it, and each name is looked at only once.
        if (!states.contains(check.file))
            states.insert(check.file, stateOf(UtilsFindFile(m_labDir, check.file)));
    }
    return states;
}

void LabChecker::WaitForSaves(const FileStates& beforeKeys, const FileStates& settled, int ms, int settleMs) const
{
    // Compared once: files saved by the student before the keys.
    QSet<QString> savedAlready;
    // A file counts only when it has a time in beforeKeys and an entry in settled with another
    // digest. A file missing from settled is never counted.
    for (auto it = beforeKeys.cbegin(); it != beforeKeys.cend(); ++it) {
        const auto was = settled.constFind(it.key());
        if (!it->written.isNull() && was != settled.cend() && was->digest != it->digest)
            savedAlready.insert(it.key());
    }
    std::int64_t deadline = 0;
    UtilsStartTimeout(deadline, ms);
    const std::int64_t started = UtilsClock().tickCount();
    for (;;) {
        // With ms 5000 and settleMs 1000, a file saved already and not written again counts after
        // 1000 ms. A file that did not exist before the keys counts as soon as it appears, since
        // its recorded time is null.
        const bool settledEnough = UtilsClock().tickCount() - started >= settleMs;
        bool allWritten = true;
        for (auto it = beforeKeys.cbegin(); it != beforeKeys.cend() && allWritten; ++it) {
            const QFileInfo info(UtilsFindFile(m_labDir, it.key()));
            const bool rewritten = info.exists() && info.lastModified() != it->written;
            allWritten = rewritten || (settledEnough && savedAlready.contains(it.key()));
        }
        if (allWritten) {
            // A moment more for a program that writes the file in several goes.
            UtilsClock().sleep(kSavePollMs);
            return;
        }
        // Once the deadline set from `ms` has passed, the function returns without telling the
        // caller whether every file was written.
        if (UtilsTimedOut(deadline, 0))
            return;
        UtilsClock().sleep(kSavePollMs);
    }
}
