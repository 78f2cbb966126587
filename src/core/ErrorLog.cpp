/*
 * Records errors and messages. In debug mode each report goes to a message box; otherwise it is
 * appended with a time stamp to the error log file and counted in one process-wide counter. When
 * more than twenty reports pile up, the user is asked whether to quit, and Yes runs the installed
 * quit handlers. The error overloads build "Error N: text" lines from the description table and
 * pass them to the logging routine, while UtilsShowError always shows a message box.
 */
#include "core/ErrorLog.h"

#include "core/Clock.h"
#include "core/ErrorTexts.h"
#include "core/Globals.h"
#include "core/Screen.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <cstdlib>

namespace {

// The twenty-first counted report (count above 20) brings the quit question.
constexpr int kQuitThreshold = 20;
// Age, in seconds, after which a report restarts the count from zero.
constexpr std::int64_t kWindowSeconds = 180;

struct ErrorCounter {
    qint16 count = 0;
    std::int64_t windowStart = 0;
    // Set by the first quit, so the windows are unloaded once however often quitting is asked for,
    // until UtilsResetErrorCount clears it.
    bool quitting = false;
    std::function<void()> unloadAppBar;
    std::function<void()> endProgram;
};

ErrorCounter& counter()
{
    // One counter for the whole program, made on first use.
    static ErrorCounter c;
    return c;
}

std::int64_t currentSecond()
{
    return UtilsClock().tickCount() / 1000;
}

// "mm/dd/yy hh:mm AMPM" with a 12-hour clock and the locale's designators.
QString logTimeStamp(const QDateTime& when)
{
    const QLocale locale;
    const int hour24 = when.time().hour();
    // Example: 13:05 gives hour 1, shown as "01:05" with the PM text; midnight's 0 and noon's 12
    // both show as 12.
    int hour12 = hour24 % 12;
    if (hour12 == 0)
        hour12 = 12;
    QString designator = hour24 < 12 ? locale.amText() : locale.pmText();
    // A locale without designators still gets AM or PM.
    if (designator.isEmpty())
        designator = hour24 < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    return QStringLiteral("%1 %2:%3 %4")
        .arg(when.toString(QStringLiteral("MM/dd/yy")))
        .arg(hour12, 2, 10, QLatin1Char('0'))
        .arg(when.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(designator);
}

void appendToLog(const QString& line)
{
    QFile log(Globals().errorLogPath.isEmpty() ? QStringLiteral("CVErrors.txt") : Globals().errorLogPath);
    // A log that cannot be opened drops the line silently.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    log.write((line + Globals().lineBreak).toUtf8());
}

void quitProgram()
{
    ErrorCounter& c = counter();
    if (!c.quitting) {
        c.quitting = true;
        if (c.unloadAppBar)
            c.unloadAppBar();
    }
    // endProgram runs on every call, even after the first; with no handler installed, the process
    // exits with a failure status.
    if (c.endProgram)
        c.endProgram();
    else
        std::exit(EXIT_FAILURE);
}

} // namespace

void UtilsSetQuitHandlers(std::function<void()> unloadAppBar, std::function<void()> endProgram)
{
    counter().unloadAppBar = std::move(unloadAppBar);
    counter().endProgram = std::move(endProgram);
}

void UtilsResetErrorCount()
{
    ErrorCounter& c = counter();
    c.count = 0;
    c.windowStart = 0;
    c.quitting = false;
}

void UtilsLogMessage(const QString& text, const QString& title)
{
    // In debug mode the report is shown instead, and it is neither logged nor counted.
    if (Globals().debugMode) {
        UtilsMessageBox(text, MsgBox::OkOnly, title);
        return;
    }

    appendToLog(QStringLiteral("[%1] %2 - %3").arg(logTimeStamp(UtilsClock().now()), title.toUpper(), text));

    ErrorCounter& c = counter();
    ++c.count;
    // Declining resets the count and starts a new window at the current second.
    if (c.count > kQuitThreshold) {
        const int answer = UtilsAsk(
            QStringLiteral("Numerous errors have been detected.  Do you want to quit the application?"),
            MsgBox::YesNo);
        if (answer == MsgBox::Yes) {
            quitProgram();
        } else {
            c.count = 0;
            c.windowStart = currentSecond();
        }
        return;
    }
    // The age test runs after the threshold test, and a report that finds the window older than
    // 180 seconds is itself not counted. Example: with count 7 and the window begun at second 100,
    // a report at second 290 sets count to 0 and the window start to 290.
    if (currentSecond() - c.windowStart > kWindowSeconds) {
        c.count = 0;
        c.windowStart = currentSecond();
    }
}

void UtilsReportError(int number, const QString& context)
{
    QString text = QStringLiteral("Error %1: %2").arg(number).arg(UtilsErrorDescription(number));
    if (!context.isEmpty()) {
        // Debug mode shows the context on its own line in the message box; the log keeps one line,
        // e.g. "Error 53: File not found (a.txt)".
        if (Globals().debugMode)
            text += Globals().lineBreak + context;
        else
            text += QStringLiteral(" (") + context + QLatin1Char(')');
    }
    UtilsLogMessage(text, QStringLiteral("Debug Error"));
}

void UtilsReportError(const EngineError& error, const QString& doing)
{
    QString context = error.detail;
    if (!doing.isEmpty())
        context = context.isEmpty() ? doing : doing + QStringLiteral(": ") + context;
    UtilsReportError(error.number, context);
}

void UtilsDebugMessage(const QString& text)
{
    UtilsLogMessage(text, QStringLiteral("Debug Message"));
}

void UtilsShowError(int number, const QString& context)
{
    QString text = QStringLiteral("Error %1: %2").arg(number).arg(UtilsErrorDescription(number));
    // Unlike the logged reports, this is shown whatever debug mode says, and it is never counted.
    if (!context.isEmpty())
        text += Globals().lineBreak + context;
    UtilsMessageBox(text, MsgBox::OkOnly, QStringLiteral("Error Message"));
}
