/*
 * Checks the error log helpers. Outside debug mode, UtilsReportError and UtilsDebugMessage append
 * time-stamped lines to the file in Globals().errorLogPath. They also count reports against a
 * window measured in FakeClock ticks, and the 21st report in a window asks the quit question
 * through ScriptedScreen. In debug mode each report is shown at once and is neither logged nor
 * counted. The fixture points the log at a fresh temporary file and clears debug mode and the
 * counter before and after each test, so no count carries from one test to the next.
 */
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "support/FakeClock.h"
#include "support/ScriptedScreen.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Matched exactly against the shown text, so the double blank after the full stop matters.
const QString kQuitQuestion = QStringLiteral("Numerous errors have been detected.  Do you want to quit the application?");

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept so TearDown can put back the path the rest of the program uses.
        savedLog = Globals().errorLogPath;
        Globals().errorLogPath = dir.file(QStringLiteral("CVErrors.txt"));
        Globals().debugMode = false;
        UtilsResetErrorCount();
    }
    void TearDown() override
    {
        Globals().errorLogPath = savedLog;
        Globals().debugMode = false;
        UtilsResetErrorCount();
        // YesUnloadsOnceAndEndsTheProgramEachTime installs lambdas that capture its locals by
        // reference, which go out of scope when it returns. These handlers replace them: unloading
        // does nothing, and any later request to end the program fails the running test.
        UtilsSetQuitHandlers([] {}, [] { ADD_FAILURE() << "The program asked to end"; });
    }
    QStringList logLines() const
    {
        const QString text = QString::fromUtf8(readFile(Globals().errorLogPath));
        // Each log line ends in CRLF, so a split leaves one empty element after the last line,
        // which is dropped below.
        QStringList lines = text.split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // The first report after start-up restarts the counting window (it starts at 0);
    // this brings the counter to a fresh window that starts now.
    void startWindowNow()
    {
        UtilsResetErrorCount();
        // Jumping 181000 ticks past the current tick puts the report outside any open window, as
        // AReportAfterTheWindowRestartsItUncounted also shows, so the "restart" message opens a
        // new window at the current tick without being counted.
        clock.setTicks(181000 + clock.tickCount());
        UtilsDebugMessage(QStringLiteral("restart"));
    }

    TempDir dir;
    FakeClock clock;
    QString savedLog;
};

TEST_F(ErrorLogTest, ReportIsLoggedWithTimeStampAndContextInParentheses)
{
    // 14:05 is logged as "02:05 PM" and 00:09 as "12:09 AM", with a two-digit year in
    // month/day/year order.
    clock.setNow(QDateTime(QDate(1997, 3, 7), QTime(14, 5)));
    UtilsReportError(53, QStringLiteral("x"));
    UtilsDebugMessage(QStringLiteral("Unable to locate object."));
    clock.setNow(QDateTime(QDate(2026, 12, 1), QTime(0, 9)));
    UtilsReportError(76);

    // Context follows the error text in parentheses, and a report without context has nothing
    // after the text.
    EXPECT_EQ(logLines(), QStringList({
                              QStringLiteral("[03/07/97 02:05 PM] DEBUG ERROR - Error 53: File not found (x)"),
                              QStringLiteral("[03/07/97 02:05 PM] DEBUG MESSAGE - Unable to locate object."),
                              QStringLiteral("[12/01/26 12:09 AM] DEBUG ERROR - Error 76: Path not found"),
                          }));
}

TEST_F(ErrorLogTest, DebugModeShowsInsteadOfLogging)
{
    Globals().debugMode = true;
    ScriptedScreen screen;
    // When shown, the context goes on a second line after CRLF rather than in parentheses.
    screen.expectMessage(QStringLiteral("Error 53: File not found\r\nx"), MsgBox::Ok, QStringLiteral("Debug Error"));
    for (int i = 0; i < 25; ++i)
        screen.expectMessage(QStringLiteral("Course ID has not been specified."), MsgBox::Ok, QStringLiteral("Debug Message"));
    UtilsReportError(53, QStringLiteral("x"));
    // Far more than the quit threshold: shown reports are not counted.
    for (int i = 0; i < 25; ++i)
        UtilsDebugMessage(QStringLiteral("Course ID has not been specified."));
    EXPECT_FALSE(QFile::exists(Globals().errorLogPath));
}

TEST_F(ErrorLogTest, QuitQuestionOnTheTwentyFirstReportAndNoStartsANewWindow)
{
    ScriptedScreen screen;
    startWindowNow();
    for (int i = 0; i < 20; ++i)
        UtilsDebugMessage(QStringLiteral("m"));
    EXPECT_TRUE(screen.shown().isEmpty());

    // The 21st report asks, and No lets the program go on.
    screen.expectMessage(kQuitQuestion, MsgBox::No);
    UtilsDebugMessage(QStringLiteral("m"));
    screen.verify();

    // Still inside the window, yet 20 more reports pass silently, so No has started counting again
    // from zero.
    clock.advance(10000);
    for (int i = 0; i < 20; ++i)
        UtilsDebugMessage(QStringLiteral("m"));
    EXPECT_EQ(screen.shown().size(), 1);
    screen.expectMessage(kQuitQuestion, MsgBox::No);
    UtilsDebugMessage(QStringLiteral("m"));
}

TEST_F(ErrorLogTest, AReportAfterTheWindowRestartsItUncounted)
{
    ScriptedScreen screen;
    startWindowNow();
    for (int i = 0; i < 15; ++i)
        UtilsDebugMessage(QStringLiteral("m"));
    // The 15 earlier reports are forgotten: after "late", 20 reports still pass silently and only
    // the 21st asks.
    clock.advance(181000);
    UtilsDebugMessage(QStringLiteral("late")); // resets the count to 0, not counted
    for (int i = 0; i < 20; ++i)
        UtilsDebugMessage(QStringLiteral("m"));
    EXPECT_TRUE(screen.shown().isEmpty());
    screen.expectMessage(kQuitQuestion, MsgBox::No);
    UtilsDebugMessage(QStringLiteral("m"));
}

TEST_F(ErrorLogTest, YesUnloadsOnceAndEndsTheProgramEachTime)
{
    int unloads = 0;
    int ends = 0;
    UtilsSetQuitHandlers([&] { ++unloads; }, [&] { ++ends; });
    ScriptedScreen screen;
    startWindowNow();
    for (int i = 0; i < 20; ++i)
        UtilsDebugMessage(QStringLiteral("m"));
    screen.expectMessage(kQuitQuestion, MsgBox::Yes);
    UtilsDebugMessage(QStringLiteral("m"));
    screen.verify();
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(ends, 1);

    // A report raised while the windows unload still counts: the question comes again
    // and Yes ends the program without unloading twice.
    screen.expectMessage(kQuitQuestion, MsgBox::Yes);
    UtilsDebugMessage(QStringLiteral("while unloading"));
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(ends, 2);
}

TEST_F(ErrorLogTest, UnwritableLogLosesTheLineButStillCounts)
{
    // The parent folders do not exist, so the log cannot be written, but each report still counts
    // toward the question.
    Globals().errorLogPath = dir.file(QStringLiteral("missing/dir/CVErrors.txt"));
    ScriptedScreen screen;
    startWindowNow();
    for (int i = 0; i < 20; ++i)
        UtilsReportError(53);
    screen.expectMessage(kQuitQuestion, MsgBox::No);
    UtilsReportError(53);
    EXPECT_FALSE(QFile::exists(Globals().errorLogPath));
}

TEST_F(ErrorLogTest, ShowErrorAlwaysShowsWithItsOwnTitle)
{
    ScriptedScreen screen;
    // UtilsShowError shows even with debug mode off, uses the title "Error Message" and puts any
    // context on its own line after CRLF. Neither call writes to the log.
    screen.expectMessage(QStringLiteral("Error 3163: The field is too small to accept the amount of data you attempted to add.  "
                                        "Try inserting or pasting less data.\r\nTrying to set Name to x"),
                         MsgBox::Ok, QStringLiteral("Error Message"));
    screen.expectMessage(QStringLiteral("Error 4242: Application-defined or object-defined error"), MsgBox::Ok,
                         QStringLiteral("Error Message"));
    UtilsShowError(3163, QStringLiteral("Trying to set Name to x"));
    UtilsShowError(4242);
    EXPECT_FALSE(QFile::exists(Globals().errorLogPath));
}

} // namespace
