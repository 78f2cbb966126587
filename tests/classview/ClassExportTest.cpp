#include "ClassFixture.h"

#include "classview/ClassExport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

// A table with what trips exports up: separators and quotes in text, a name a
// spreadsheet would run as a formula, a negative number, an empty cell, dates.
ClassTable awkwardTable()
{
    ClassTable table;
    table.title = QStringLiteral("Gains: [pretest]/post");
    table.headers = {QStringLiteral("Student ID"), QStringLiteral("Name"), QStringLiteral("Gain"), QStringLiteral("Done"),
                     QStringLiteral("When")};
    table.rows = {
        {QStringLiteral("ab"), QStringLiteral("Smith, \"Al\""), 12.5, 3, QDate(2026, 3, 2)},
        {QStringLiteral("cd"), QStringLiteral("=HYPERLINK(\"x\")"), -50.0, 0, QDateTime(QDate(2026, 3, 5), QTime(10, 30))},
        {QStringLiteral("ef"), QStringLiteral("Zoë Ünal"), QVariant(), 1, QVariant()},
    };
    return table;
}

// Runs LibreOffice headless with a profile of its own; the test fails when it cannot.
QString convertWithCalc(const QString& file, const QString& format, const QString& outDir, const QString& profile)
{
    QProcess soffice;
    soffice.start(QStringLiteral("soffice"),
                  {QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless"),
                   QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, file});
    EXPECT_TRUE(soffice.waitForStarted(10000)) << "soffice did not start";
    EXPECT_TRUE(soffice.waitForFinished(120000)) << "soffice did not finish";
    EXPECT_EQ(soffice.exitCode(), 0) << soffice.readAllStandardError().toStdString();
    const QString out = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') + format.section(QLatin1Char(':'), 0, 0));
    QFile converted(out);
    EXPECT_TRUE(converted.open(QIODevice::ReadOnly)) << out.toStdString();
    return QString::fromUtf8(converted.readAll());
}

class ClassExportTest : public ClassFixture {};

TEST_F(ClassExportTest, CsvQuotesWhereNeededAndDisarmsFormulas)
{
    EXPECT_EQ(ClassCsvText(awkwardTable()),
              QByteArray("Student ID,Name,Gain,Done,When\r\n"
                         "ab,\"Smith, \"\"Al\"\"\",12.5,3,2026-03-02\r\n"
                         "cd,\"'=HYPERLINK(\"\"x\"\")\",-50,0,2026-03-05 10:30\r\n"
                         "ef,Zo\xc3\xab \xc3\x9cnal,,1,\r\n"));
    // A comma alone, a line break alone: each is quoted too.
    ClassTable plain;
    plain.headers = {QStringLiteral("Name")};
    plain.rows = {{QStringLiteral("Lee, Ann")}, {QStringLiteral("two\nlines")}};
    EXPECT_EQ(ClassCsvText(plain), QByteArray("Name\r\n\"Lee, Ann\"\r\n\"two\nlines\"\r\n"));
    QString reason;
    EXPECT_FALSE(ClassExportCsv(awkwardTable(), dir.file(QStringLiteral("no/such/dir/x.csv")), reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("x.csv"))) << reason.toStdString();
}

// LibreOffice reads the flat spreadsheet: each sheet's cells come back as written, and
// numbers and dates come back typed (Calc writes them out again as numbers and dates).
TEST_F(ClassExportTest, TheSpreadsheetOpensInCalcWithTypedNumbersAndDates)
{
    ClassModel& m = readClass();
    const QString fods = dir.file(QStringLiteral("out/class.fods"));
    QDir().mkpath(dir.file(QStringLiteral("out")));
    QString reason;
    ASSERT_TRUE(ClassExportSpreadsheet({awkwardTable(), m.Gains({})}, fods, reason)) << reason.toStdString();

    const QString profile = dir.file(QStringLiteral("lo-profile"));
    // Every text cell quoted: what comes back unquoted Calc took for a number or a date.
    const QString csv = convertWithCalc(fods, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,true"),
                                        dir.file(QStringLiteral("csv")), profile);
    EXPECT_EQ(csv.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts),
              QStringList({QStringLiteral("\"Student ID\",\"Name\",\"Gain\",\"Done\",\"When\""),
                           QStringLiteral("\"ab\",\"Smith, \"\"Al\"\"\",12.5,3,2026-03-02"),
                           QStringLiteral("\"cd\",\"=HYPERLINK(\"\"x\"\")\",-50,0,2026-03-05 10:30"),
                           QStringLiteral("\"ef\",\"Zoë Ünal\",,1,")}));

    const QString again = convertWithCalc(fods, QStringLiteral("fods"), dir.file(QStringLiteral("again")), profile);

    // Five numbers and two dates on the first sheet, the gains' numbers on the second.
    EXPECT_GE(again.count(QStringLiteral("office:value-type=\"float\"")), 5 + 20);
    EXPECT_EQ(again.count(QStringLiteral("office:value-type=\"date\"")), 2);
    EXPECT_TRUE(again.contains(QStringLiteral("office:value=\"-50\""))) << "the gain is a number";
    EXPECT_TRUE(again.contains(QStringLiteral("table:name=\"Gains pretest post\""))) << "sheet names lose [ ] /";
    // The columns keep the widths written for them, a wide one for the long names.
    const QRegularExpression widths(QStringLiteral("style:column-width=\"([0-9.]+)(cm|in)\""));
    double widest = 0;
    for (const QRegularExpressionMatch& match : widths.globalMatch(again))
        widest = std::max(widest, match.captured(1).toDouble() * (match.captured(2) == QLatin1String("in") ? 2.54 : 1));
    EXPECT_GE(widest, 4) << "no column as wide as the header \"Questions in both\"";
}

TEST_F(ClassExportTest, ThePdfIsPaginatedWithCourseDateAndPageNumbers)
{
    ClassTable long_;
    long_.title = QStringLiteral("Class matrix");
    long_.headers = {QStringLiteral("Student ID"), QStringLiteral("Name"), QStringLiteral("Cells")};
    for (int i = 0; i < 150; ++i)
        long_.rows.append({QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Student %1").arg(i), i});
    const QString pdf = dir.file(QStringLiteral("matrix.pdf"));
    QString reason;
    int pages = 0;
    ASSERT_TRUE(ClassExportPdf(long_, {QStringLiteral("Spreadsheets"), QDateTime(QDate(2026, 3, 9), QTime(14, 5))}, pdf,
                               reason, &pages))
        << reason.toStdString();
    ASSERT_GT(pages, 1);

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000)) << "pdftotext did not run";
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    const QStringList pageTexts = out.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(pageTexts[p].contains(QStringLiteral("Spreadsheets"))) << pageTexts[p].left(200).toStdString();
        EXPECT_TRUE(pageTexts[p].contains(QStringLiteral("2026-03-09 14:05")));
        EXPECT_TRUE(pageTexts[p].contains(QStringLiteral("Student ID")));
        EXPECT_TRUE(pageTexts[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages)));
    }
    EXPECT_TRUE(out.contains(QStringLiteral("s000")) && out.contains(QStringLiteral("s149")));
}

// A view wider than the page: the columns give way and their texts wrap, so the last
// column and every word of a long question are on the landscape page, nothing elided,
// and the view's note follows.
TEST_F(ClassExportTest, AWideViewWrapsRatherThanCutsOnALandscapePage)
{
    ClassTable wide;
    wide.title = QStringLiteral("Item analysis");
    wide.note = QStringLiteral("A skipped question is no answer.");
    wide.headers = {QStringLiteral("Task"), QStringLiteral("Question")};
    QStringList words;
    for (int w = 0; w < 40; ++w)
        words.append(QStringLiteral("word%1").arg(w));
    QVariantList row = {QStringLiteral("Task 1 - Numbers"), words.join(QLatin1Char(' '))};
    for (int c = 0; c < 12; ++c) {
        wide.headers.append(QStringLiteral("Figure %1").arg(c));
        row.append(c * 11.5);
    }
    wide.headers.append(QStringLiteral("When unsure"));
    row.append(QStringLiteral("well calibrated"));
    wide.rows = {row};
    const QString pdf = dir.file(QStringLiteral("wide.pdf"));
    QString reason;
    ASSERT_TRUE(ClassExportPdf(wide, {QStringLiteral("Spreadsheets"), QDateTime(QDate(2026, 3, 9), QTime(14, 5))}, pdf, reason))
        << reason.toStdString();

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000)) << "pdftotext did not run";
    // A wrapped text reads as one once its line breaks are spaces again.
    const QString out = QString::fromUtf8(text.readAllStandardOutput()).replace(QChar(0xfb01), QStringLiteral("fi")).simplified();
    EXPECT_FALSE(out.contains(QChar(0x2026))) << "an elided text";
    for (const QString& word : std::as_const(words))
        EXPECT_TRUE(out.contains(word)) << word.toStdString();
    for (const char* expected : {"Figure 11", "When unsure", "well calibrated", "126.5", "A skipped question is no answer."})
        EXPECT_TRUE(out.contains(QString::fromUtf8(expected))) << expected << "\n" << out.toStdString();

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000)) << "pdfinfo did not run";
    const QByteArray pageInfo = info.readAllStandardOutput();
    EXPECT_TRUE(pageInfo.contains("842 x 595 pts")) << "A4 landscape\n" << pageInfo.toStdString();
}

} // namespace
