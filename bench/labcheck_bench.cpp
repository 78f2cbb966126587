// How long Mark As Done spends checking a lab: a task's checks over a spreadsheet of
// about 1 MB, as the office suite saves one (every cell on its own, the text of each).

#include "labs/LabChecker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Rows of a date, a description and two amounts until the file reaches `bytes`.
QByteArray spreadsheet(int bytes)
{
    // The header opens one table, Ledger. Rows follow until the size reaches `bytes`, so the
    // result overshoots by up to one row's length.
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:body>
  <office:spreadsheet>
   <table:table table:name="Ledger">
)";
    // Rows are numbered from 1, so B1 reads "Entry number 1". Column C holds row % 97, and D holds
    // the formula of:=[.C<row>]*2 with its cached value: row 1000 gives C1000 = 30 and D1000 = 60.
    int row = 0;
    while (xml.size() < bytes) {
        ++row;
        xml += "    <table:table-row table:style-name=\"ro1\">\n"
               "     <table:table-cell office:value-type=\"date\" office:date-value=\"2026-03-01\">\n"
               "      <text:p>03/01/26</text:p>\n     </table:table-cell>\n"
               "     <table:table-cell office:value-type=\"string\">\n"
               "      <text:p>Entry number " + QByteArray::number(row) + "</text:p>\n     </table:table-cell>\n"
               "     <table:table-cell office:value-type=\"float\" office:value=\"" + QByteArray::number(row % 97) + "\">\n"
               "      <text:p>" + QByteArray::number(row % 97) + "</text:p>\n     </table:table-cell>\n"
               "     <table:table-cell table:formula=\"of:=[.C" + QByteArray::number(row) + "]*2\" office:value-type=\"float\" office:value=\""
            + QByteArray::number(2 * (row % 97)) + "\">\n      <text:p>" + QByteArray::number(2 * (row % 97)) + "</text:p>\n"
               "     </table:table-cell>\n    </table:table-row>\n";
    }
    // One row repeated 1048000 times, each of 1024 empty cells, closes the table in a few bytes.
    // The written rows end long before row 1048000, so A1048000 falls in this empty block.
    xml += "    <table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>\n"
           "   </table:table>\n  </office:spreadsheet>\n </office:body>\n</office:document>\n";
    return xml;
}

LabCheck check(LabCheck::Kind kind, const char* locator, const char* expected)
{
    LabCheck c;
    c.file = QStringLiteral("ledger.fods");
    c.kind = kind;
    c.locator = QString::fromLatin1(locator);
    c.expected = QString::fromLatin1(expected);
    c.message = QStringLiteral("wrong");
    return c;
}

// The file is written once, outside the timed loop, so each iteration times only Run over the four
// checks.
void BM_CheckOneMegabyteSpreadsheet(benchmark::State& state)
{
    QTemporaryDir dir;
    QFile file(QDir(dir.path()).filePath(QStringLiteral("ledger.fods")));
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the spreadsheet");
        return;
    }
    file.write(spreadsheet(1024 * 1024));
    file.close();
    // Only the first two results are verified: B1's text, and D1000's formula, which must match as
    // =C1000*2 against the stored of:=[.C1000]*2. The range sum and the far cell are there for
    // what reading them costs.
    const QList<LabCheck> checks = {
        check(LabCheck::Kind::CellValue, "B1", "Entry number 1"),
        check(LabCheck::Kind::CellFormula, "D1000", "=C1000*2"),
        check(LabCheck::Kind::RangeSum, "C1:C100000", "1"),
        check(LabCheck::Kind::CellValue, "A1048000", "1"),
    };
    const LabChecker checker(dir.path());
    for (auto _ : state) {
        const QList<LabCheckResult> results = checker.Run(checks);
        benchmark::DoNotOptimize(results);
        // value() rather than [] keeps a shorter result list from indexing out of range.
        if (!results.value(0).passed || !results.value(1).passed)
            state.SkipWithError("the checks read the spreadsheet wrongly");
    }
    // Throughput counts the whole file once per iteration.
    state.SetBytesProcessed(state.iterations() * file.size());
}
BENCHMARK(BM_CheckOneMegabyteSpreadsheet)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
