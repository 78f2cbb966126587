/*
 * Tests the lab checker, which reads a student's saved files from one folder and runs
 * author-written checks on them: cell formulas, values and range sums in flat spreadsheets,
 * paragraph text and formatting in flat text documents, and text matches in plain files.
 * LabChecker::Run returns one result per check, in order, with an empty problem on a pass and the
 * check's message on a failure; AllPassed and Problems summarise a run. LabCheckSheet reads cells,
 * LabCheckFormula brings formulas to a comparable form, and LabCheck::Validate refuses a badly
 * written check and says why.
 */
#include "labs/LabCheck.h"
#include "labs/LabCheckCell.h"
#include "labs/LabCheckFormula.h"
#include "labs/LabCheckSheet.h"
#include "labs/LabChecker.h"
#include "support/ScriptedScreen.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using Kind = LabCheck::Kind;

// Files saved by LibreOffice itself, beside this test.
const QString kSaved = QStringLiteral(LABCHECK_FILES_DIR);

// Builds one check whose message reads kind name, locator, then expected text, e.g. "<kind name>
// B6 224". That message is the problem text a failing check reports, and Validate refuses a check
// that has none.
LabCheck check(const QString& file, Kind kind, const QString& locator, const QString& expected)
{
    LabCheck c;
    c.file = file;
    c.kind = kind;
    c.locator = locator;
    c.expected = expected;
    c.message = QStringLiteral("%1 %2 %3").arg(LabCheck::KindName(kind), locator, expected);
    return c;
}

// One table row: the file in the checker's folder, what to check, where to look, the expected
// text, and whether the check must pass.
struct Case {
    const char* file;
    Kind kind;
    const char* locator;
    const char* expected;
    bool passes;
};

// What the checks see in real saved files: the right formula and a typed number that
// shows the same total, a heading made bold and one left plain, headings, centring and
// a list.
TEST(LabCheckTest, ChecksOnFilesSavedByTheOfficeSuite)
{
    // Formulas match regardless of case, spaces and $ signs, but a sheet prefix must name the
    // right sheet. Numbers match within a small tolerance, while text matches with its case. A1:B6
    // sums to 448 because the total in B6 (224) counts alongside B2:B5 (224). A paragraph is found
    // by its 1-based number or by text matched regardless of case, and one that does not exist
    // fails even when "false" is expected.
    const Case cases[] = {
        {"sum-formula.fods", Kind::CellFormula, "B6", "=SUM(B2:B5)", true},
        {"sum-formula.fods", Kind::CellFormula, "b6", "=sum( b2 : b5 )", true},
        {"sum-formula.fods", Kind::CellFormula, "Trip.B6", "=SUM($B$2:$B$5)", true},
        {"sum-formula.fods", Kind::CellFormula, "B6", "=SUM(B2:B6)", false},
        {"sum-formula.fods", Kind::CellFormula, "Other.B6", "=SUM(B2:B5)", false},
        {"sum-formula.fods", Kind::CellValue, "B6", "224", true},
        {"sum-formula.fods", Kind::CellValue, "B6", "224.0000000001", true},
        {"sum-formula.fods", Kind::CellValue, "B6", "225", false},
        {"sum-formula.fods", Kind::CellValue, "A6", "Total", true},
        {"sum-formula.fods", Kind::CellValue, "A6", "total", false},
        {"sum-formula.fods", Kind::CellValue, "C9", "", true},
        {"sum-formula.fods", Kind::RangeSum, "B2:B5", "224", true},
        {"sum-formula.fods", Kind::RangeSum, "A1:B6", "448", true},
        {"sum-formula.fods", Kind::RangeSum, "B2:B4", "224", false},
        {"sum-typed.fods", Kind::CellFormula, "B6", "=SUM(B2:B5)", false},
        {"sum-typed.fods", Kind::CellValue, "B6", "224", true},
        {"memo-bold-heading.fodt", Kind::ParagraphBold, "1", "true", true},
        {"memo-bold-heading.fodt", Kind::ParagraphBold, "staff MEETING", "true", true},
        {"memo-bold-heading.fodt", Kind::ParagraphBold, "2", "false", true},
        {"memo-bold-heading.fodt", Kind::ParagraphText, "1", "Staff meeting", true},
        {"memo-plain.fodt", Kind::ParagraphBold, "1", "true", false},
        {"memo-plain.fodt", Kind::ParagraphBold, "9", "false", false},
        {"report-styles.fodt", Kind::ParagraphHeading, "Club report", "1", true},
        {"report-styles.fodt", Kind::ParagraphHeading, "Next season", "2", true},
        {"report-styles.fodt", Kind::ParagraphHeading, "We met", "0", true},
        {"report-styles.fodt", Kind::ParagraphHeading, "Next season", "1", false},
        {"report-styles.fodt", Kind::ParagraphBold, "Club report", "true", true},
        {"report-styles.fodt", Kind::ParagraphAlign, "seed swap", "center", true},
        {"report-styles.fodt", Kind::ParagraphAlign, "We met", "left", true},
        {"report-styles.fodt", Kind::ParagraphAlign, "We met", "center", false},
        {"report-styles.fodt", Kind::ParagraphList, "Seeds", "true", true},
        {"report-styles.fodt", Kind::ParagraphList, "We met", "true", false},
    };
    // The checker is rooted at the folder of saved files, so each case names a bare file.
    const LabChecker checker(kSaved);
    for (const Case& c : cases) {
        const LabCheck one = check(QString::fromLatin1(c.file), c.kind, QString::fromUtf8(c.locator), QString::fromUtf8(c.expected));
        SCOPED_TRACE(one.message.toStdString() + " in " + c.file);
        // Running each check on its own ties every result to its case and shows that a pass
        // carries no problem text.
        const QList<LabCheckResult> results = checker.Run({one});
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0].passed, c.passes);
        EXPECT_EQ(results[0].problem, c.passes ? QString() : one.message);
    }
}

TEST(LabCheckTest, PlainTextChecks)
{
    TempDir dir;
    // Lines are 1 "Hello Sam,", 2 empty, 3 the key sentence with two trailing spaces, and 4 "Bye";
    // the final line break starts no fifth line.
    dir.write(QStringLiteral("note.txt"), "Hello Sam,\r\n\r\nThe key is under the pot.  \r\nBye\r\n");
    dir.write(QStringLiteral("old.txt"), "Caf\xe9 au lait\n"); // Latin-1, not UTF-8
    dir.write(QStringLiteral("tail.txt"), "first\r\nlast line"); // no line break at the end
    const Case cases[] = {
        {"note.txt", Kind::Contains, "", "under the pot", true},
        {"note.txt", Kind::Contains, "", "Under the pot", false},
        {"note.txt", Kind::Matches, "", "^The key is .* pot\\.\\s*$", true},
        {"note.txt", Kind::Matches, "", "^Bye\\s*$", true},
        {"note.txt", Kind::Matches, "", "^key", false},
        {"note.txt", Kind::LineEquals, "3", "The key is under the pot.", true},
        {"note.txt", Kind::LineEquals, "2", "", true},
        {"note.txt", Kind::LineEquals, "1", "Hello Sam", false},
        {"note.txt", Kind::LineEquals, "9", "", false},
        {"note.txt", Kind::LineEquals, "4", "Bye", true},
        {"note.txt", Kind::LineEquals, "5", "", false},
        {"tail.txt", Kind::LineEquals, "2", "last line", true},
        {"tail.txt", Kind::LineEquals, "3", "", false},
        {"old.txt", Kind::Contains, "", "Caf\u00e9", true},
    };
    const LabChecker checker(dir.path());
    for (const Case& c : cases) {
        const LabCheck one = check(QString::fromLatin1(c.file), c.kind, QString::fromLatin1(c.locator), QString::fromUtf8(c.expected));
        SCOPED_TRACE(one.message.toStdString());
        // value(0) keeps the loop going if Run ever returned no result, so the case fails instead
        // of indexing out of range.
        EXPECT_EQ(checker.Run({one}).value(0).passed, c.passes);
    }
}

// A file that is missing, cannot be opened or is not of its kind fails each check on
// it with one clear message, and the other files are still checked.
TEST(LabCheckTest, FilesThatCannotBeReadFailWithAMessage)
{
    TempDir dir;
    dir.write(QStringLiteral("good.txt"), "fine\n");
    // Binary, zipped content under a flat spreadsheet name.
    dir.write(QStringLiteral("zipped.fods"), QByteArray("PK\x03\x04\x14\0\0\0binary", 14));
    // XML that breaks off inside the body, so it cannot be parsed to the end.
    dir.write(QStringLiteral("cut.fodt"), "<?xml version=\"1.0\"?><office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"><office:body><office:text>");
    dir.write(QStringLiteral("wrong.fods"), readFile(kSaved + QStringLiteral("/memo-plain.fodt"))); // a document, not a sheet
    // A NUL byte makes the file not plain text.
    dir.write(QStringLiteral("binary.txt"), QByteArray("ab\0cd", 5));
    // A directory under a file's name exists but cannot be read as a file.
    QDir(dir.path()).mkdir(QStringLiteral("folder.txt"));

    const QList<LabCheck> checks = {
        check(QStringLiteral("missing.txt"), Kind::Contains, {}, QStringLiteral("x")),
        check(QStringLiteral("missing.txt"), Kind::LineEquals, QStringLiteral("1"), QStringLiteral("x")),
        check(QStringLiteral("good.txt"), Kind::Contains, {}, QStringLiteral("fine")),
        check(QStringLiteral("zipped.fods"), Kind::CellValue, QStringLiteral("A1"), QStringLiteral("1")),
        check(QStringLiteral("cut.fodt"), Kind::ParagraphBold, QStringLiteral("1"), QStringLiteral("true")),
        check(QStringLiteral("wrong.fods"), Kind::CellValue, QStringLiteral("A1"), QStringLiteral("1")),
        check(QStringLiteral("binary.txt"), Kind::Contains, {}, QStringLiteral("ab")),
        check(QStringLiteral("folder.txt"), Kind::Contains, {}, QStringLiteral("ab")),
    };
    // Eight checks give eight results, in the order of the checks.
    const QList<LabCheckResult> results = LabChecker(dir.path()).Run(checks);
    ASSERT_EQ(results.size(), checks.size());
    EXPECT_TRUE(results[2].passed);
    EXPECT_FALSE(LabChecker::AllPassed(results));
    const QStringList problems = LabChecker::Problems(results);
    // Seven checks fail (all but good.txt), and the two on missing.txt share one message, so
    // Problems yields six lines, in check order.
    ASSERT_EQ(problems.size(), 6) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(problems[0], QStringLiteral("missing.txt is not in your lab folder. Save your work there under that name."));
    EXPECT_TRUE(problems[1].startsWith(QStringLiteral("zipped.fods could not be read as a spreadsheet: ")));
    EXPECT_TRUE(problems[2].startsWith(QStringLiteral("cut.fodt could not be read as a text document: ")));
    EXPECT_TRUE(problems[3].startsWith(QStringLiteral("wrong.fods could not be read as a spreadsheet: ")));
    EXPECT_EQ(problems[4], QStringLiteral("binary.txt is not a plain text file. Save it again as plain text."));
    EXPECT_EQ(problems[5], QStringLiteral("folder.txt could not be opened: it may be locked, or you may not be allowed to read it."));
}

// Repeated rows and columns take their places without being spelled out: a sheet the
// office suite saves with a million empty rows, or a value repeated down a column.
TEST(LabCheckTest, RepeatedRowsAndCellsKeepTheirPlaces)
{
    // Rows 1-3 come from one row repeated three times, each with A and B empty and C holding 2.5;
    // 1048570 empty rows then fill rows 4-1048573, so the last row is 1048574. There a covered
    // cell still takes column A, B holds text with a run of two spaces, and C holds a nested table
    // whose 99 is no cell of the sheet.
    const QByteArray fods = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">
 <office:body><office:spreadsheet>
  <table:table table:name="First">
   <table:table-row table:number-rows-repeated="3"><table:table-cell table:number-columns-repeated="2"/><table:table-cell office:value-type="float" office:value="2.5"><text:p>2.5</text:p></table:table-cell></table:table-row>
   <table:table-row table:number-rows-repeated="1048570"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
   <table:table-row><table:covered-table-cell/><table:table-cell office:value-type="string"><text:p>after<text:s text:c="2"/>all</text:p></table:table-cell>
    <table:table-cell><table:table><table:table-row><table:table-cell office:value-type="float" office:value="99"/></table:table-row></table:table></table:table-cell></table:table-row>
  </table:table>
  <table:table table:name="Second"><table:table-row><table:table-cell office:value-type="float" office:value="7"/></table:table-row></table:table>
 </office:spreadsheet></office:body></office:document>)";
    LabCheckSheet sheet;
    QString why;
    ASSERT_TRUE(sheet.Read(fods, why)) << why.toStdString();
    EXPECT_EQ(sheet.SheetNames(), QStringList({QStringLiteral("First"), QStringLiteral("Second")}));
    // Parses a reference and reads the cell; each reference here is valid, so the parse result is
    // dereferenced unchecked.
    const auto at = [&](const char* ref) { return sheet.At(*LabCheckCell::Parse(QString::fromLatin1(ref))); };
    EXPECT_EQ(at("C1").number, 2.5);
    EXPECT_EQ(at("C3").number, 2.5);
    EXPECT_TRUE(at("C4").isEmpty());
    EXPECT_TRUE(at("B3").isEmpty());
    // The covered cell still fills A, so this text is in B, with its run element giving two
    // spaces.
    EXPECT_EQ(at("B1048574").text, QStringLiteral("after  all"));
    EXPECT_TRUE(at("C1048574").isEmpty()); // the nested table's cell is no cell of the sheet
    EXPECT_EQ(at("Second.A1").number, 7);
    // A range without a sheet name covers the first sheet only: three cells of 2.5 sum to 7.5,
    // while the nested 99 and the Second sheet's 7 stay out.
    EXPECT_EQ(sheet.Sum(*LabCheckRange::Parse(QStringLiteral("A1:XFD1048576"))), 7.5);
    EXPECT_EQ(sheet.Sum(*LabCheckRange::Parse(QStringLiteral("C2:C2"))), 2.5);
    // A sheet prefix moves the sum to that sheet.
    EXPECT_EQ(sheet.Sum(*LabCheckRange::Parse(QStringLiteral("Second.A1:A1"))), 7);
}

// Formatting set through a text style on the words, a paragraph style and its parents,
// and a page break before a paragraph, as a hand-written document holds them.
TEST(LabCheckTest, DocumentFormattingThroughStyles)
{
    TempDir dir;
    // Paragraphs: 1 has both words in bold spans with a plain space between; 2 is half bold; 3
    // takes weight 700 from its parent style but has a span set back to normal; 4 inherits bold
    // throughout; 5 has a page break before it and "end" alignment; 6 is empty.
    dir.write(QStringLiteral("doc.fodt"), R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0">
 <office:styles>
  <style:style style:name="Loud" style:family="paragraph"><style:text-properties fo:font-weight="700"/></style:style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="Bold" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="Plain" style:family="text"><style:text-properties fo:font-weight="normal"/></style:style>
  <style:style style:name="P1" style:family="paragraph" style:parent-style-name="Loud"/>
  <style:style style:name="Break" style:family="paragraph"><style:paragraph-properties fo:break-before="page" fo:text-align="end"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p><text:span text:style-name="Bold">Staff</text:span> <text:span text:style-name="Bold">meeting</text:span></text:p>
  <text:p><text:span text:style-name="Bold">Half</text:span> bold</text:p>
  <text:p text:style-name="P1">Inherited <text:span text:style-name="Plain">but not here</text:span></text:p>
  <text:p text:style-name="P1">Inherited all the way</text:p>
  <text:p text:style-name="Break">Next season</text:p>
  <text:p/>
 </office:text></office:body></office:document>)");
    // Both "bold" and "700" count as bold, and whitespace outside the spans does not stop a
    // paragraph from being bold. "end" alignment reads as "right", and the spaces around the
    // expected text of paragraph 5 do not stop it from matching.
    const Case cases[] = {
        {"doc.fodt", Kind::ParagraphBold, "1", "true", true},
        {"doc.fodt", Kind::ParagraphBold, "Half", "false", true},
        {"doc.fodt", Kind::ParagraphBold, "Inherited but", "false", true},
        {"doc.fodt", Kind::ParagraphBold, "all the way", "true", true},
        {"doc.fodt", Kind::ParagraphBold, "6", "false", true}, // an empty paragraph is not bold
        {"doc.fodt", Kind::ParagraphPageBreak, "Next season", "true", true},
        {"doc.fodt", Kind::ParagraphPageBreak, "4", "true", false},
        {"doc.fodt", Kind::ParagraphAlign, "Next season", "right", true},
        {"doc.fodt", Kind::ParagraphText, "5", " Next season ", true},
    };
    const LabChecker checker(dir.path());
    for (const Case& c : cases) {
        const LabCheck one = check(QString::fromLatin1(c.file), c.kind, QString::fromLatin1(c.locator), QString::fromLatin1(c.expected));
        SCOPED_TRACE(one.message.toStdString());
        EXPECT_EQ(checker.Run({one}).value(0).passed, c.passes);
    }
}

TEST(LabCheckTest, FormulasCompareInANormalForm)
{
    // Each pair is the saved form (of: prefix, bracketed references with a leading dot, ; between
    // arguments, $ before a sheet name) and the way an author writes the same formula; both must
    // normalise to the same text.
    const std::pair<const char*, const char*> same[] = {
        {"of:=SUM([.B2:.B6])", "=SUM(B2:B6)"},
        {"of:=sum([.$B$2:.B6])", "= Sum(b2:b6)"},
        {"of:=AVERAGE([.B2:.B5];2.5)", "=AVERAGE(B2:B5,2.5)"},
        {"of:=SUM([$Trip.B2:.B6])", "=SUM(Trip.B2:B6)"},
        {"of:=IF([.A1]=\"Yes\";1;0)", "=IF(A1=\"Yes\",1,0)"},
    };
    for (const auto& [file, author] : same)
        EXPECT_EQ(LabCheckFormula::Normal(QString::fromLatin1(file)), LabCheckFormula::Normal(QString::fromLatin1(author))) << file;
    // Text inside quotes keeps its case, so "yes" and "Yes" differ.
    EXPECT_NE(LabCheckFormula::Normal(QStringLiteral("of:=IF([.A1]=\"yes\";1;0)")),
              LabCheckFormula::Normal(QStringLiteral("=IF(A1=\"Yes\";1;0)")));
    EXPECT_NE(LabCheckFormula::Normal(QStringLiteral("of:=SUM([.B2:.B6])")), LabCheckFormula::Normal(QStringLiteral("=SUM(B2:B7)")));
}

// What an author may write, and what is refused with the reason.
TEST(LabCheckTest, ValidateNamesWhatIsWrong)
{
    // Each author mistake is paired with a part of the reason Validate must give, or with an empty
    // reason for a valid check.
    const struct {
        LabCheck check;
        const char* why; // "" when valid
    } cases[] = {
        {check(QStringLiteral("a.fods"), Kind::CellValue, QStringLiteral("B7"), QStringLiteral("1")), ""},
        {check(QStringLiteral("a.fods"), Kind::CellValue, QStringLiteral("Budget.$B$7"), QStringLiteral("1")), ""},
        {check(QStringLiteral("a.fods"), Kind::CellValue, QStringLiteral("B0"), QStringLiteral("1")), "bad cell reference \"B0\""},
        {check(QStringLiteral("a.fods"), Kind::CellValue, QStringLiteral("7B"), QStringLiteral("1")), "bad cell reference"},
        {check(QStringLiteral("a.fods"), Kind::CellValue, QStringLiteral("XFE1"), QStringLiteral("1")), "bad cell reference"},
        {check(QStringLiteral("a.fods"), Kind::CellValue, QStringLiteral("A1048577"), QStringLiteral("1")), "bad cell reference"},
        {check(QStringLiteral("a.fods"), Kind::CellFormula, QStringLiteral("B7"), QStringLiteral("SUM(B2:B6)")), "bad formula"},
        {check(QStringLiteral("a.fods"), Kind::CellFormula, QStringLiteral("B7"), QStringLiteral("=SUM(B2:B6")), "parentheses"},
        {check(QStringLiteral("a.fods"), Kind::RangeSum, QStringLiteral("B2-B6"), QStringLiteral("1")), "bad range"},
        {check(QStringLiteral("a.fods"), Kind::RangeSum, QStringLiteral("B2:B6"), QStringLiteral("lots")), "bad sum"},
        {check(QStringLiteral("a.txt"), Kind::Matches, {}, QStringLiteral("(unclosed")), "bad regular expression"},
        {check(QStringLiteral("a.txt"), Kind::LineEquals, QStringLiteral("0"), QStringLiteral("x")), "bad line number"},
        {check(QStringLiteral("a.txt"), Kind::CellValue, QStringLiteral("B7"), QStringLiteral("1")), "a.txt is a text file"},
        {check(QStringLiteral("../a.txt"), Kind::Contains, {}, QStringLiteral("x")), "without folders"},
        {check(QStringLiteral("a.fodt"), Kind::ParagraphAlign, QStringLiteral("1"), QStringLiteral("middle")), "bad alignment"},
        {check(QStringLiteral("a.fodt"), Kind::ParagraphHeading, QStringLiteral("0"), QStringLiteral("1")), "bad paragraph"},
    };
    for (const auto& c : cases) {
        QString why;
        SCOPED_TRACE(c.check.message.toStdString());
        // An empty reason marks a valid check. Contains with an empty reason is always true, so
        // valid rows only test the result.
        EXPECT_EQ(c.check.Validate(why), *c.why == '\0') << why.toStdString();
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.why))) << why.toStdString();
    }
    LabCheck silent = check(QStringLiteral("a.txt"), Kind::Contains, {}, QStringLiteral("x"));
    // A check without a message is refused, because a failure reports that message.
    silent.message.clear();
    QString why;
    EXPECT_FALSE(silent.Validate(why));
}

} // namespace
