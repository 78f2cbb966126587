/*
 * Shows the tutor's numbered texts in one dialog: messages (1000 to 1999) offer no buttons, while
 * requests (2000 to 2999 and 5000 to 5999) offer reply codes and return the one pressed. Both look
 * their number up in a static table, skip verbose-only rows unless VerboseMessages is on, and pass
 * text, voice and buttons to ShowAssistant. Tutorial asks its request, finds the tutorial
 * directory once and starts the tutorial program detached. OfferHelp runs it for a help the
 * student has not yet been offered, and goes silent once the directory was found missing.
 */
#include "tutor/Assistant.h"

#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Registry.h"
#include "core/Screen.h"
#include "students/Student.h"
#include "students/Workshop.h"

#include <QProcess>

namespace {

// One table row: voice goes to the dialog as it stands, and buttons are the reply codes offered,
// empty for every message.
struct Entry {
    int number;
    bool verboseOnly;
    const char* text; // "%1" stands for the data
    const char* voice;
    QList<int> buttons;
};

QString twoBreaks()
{
    return Globals().lineBreak + Globals().lineBreak;
}

// First row with the number; the pointer is into a function-local static table, so it stays valid.
const Entry* findEntry(const QList<Entry>& table, int number)
{
    for (const Entry& entry : table) {
        if (entry.number == number)
            return &entry;
    }
    return nullptr;
}

const QList<Entry>& messages()
{
    static const QList<Entry> table = {
        {1001, true, "Greetings%1.", "greet2", {}},
        {1002, false, "Please take a moment to set up your learning journal.", "First1", {}},
        {1003, true, "Beginning pretest for task:\n\n%1", "bgnpre16", {}},
        {1004, true, "Beginning the task:\n\n%1", "bgntsk22", {}},
        {1005, true, "Pretest complete.  Beginning the task %1.", "", {}},
        {1006, true, "Beginning post-test for task:\n\n%1", "bgnpst31", {}},
        {1007, false, "Congratulations!  You have completed the task %1.", "Ctsk28", {}},
        {1008, false, "Congratulations!  You have completed the skill %1.", "Csk43", {}},
        {1009, false, "Congratulations!  You have completed the goal %1.", "Cgl47", {}},
        {1010, false, "Congratulations!  You have completed the course %1.", "Ccrs49", {}},
        {1011, false, "Congratulations!  You have completed your syllabus.", "CSyl", {}},
    };
    return table;
}

const QList<Entry>& requests()
{
    const QList<int> yesNo{REPLY_YES, REPLY_NO};
    static const QList<Entry> table = {
        {2001, false, "You have confidently answered the questions correctly.  Would you like to skip this task?", "", yesNo},
        {2003, false, "", "Ctsk28", yesNo},
        {2004, false, "", "Csk43", yesNo},
        {2005, false, "", "Cgl47", yesNo},
        {2006, false, "", "Ccrs49", yesNo},
        {2007, true, "%1", "greet2", {REPLY_OK}},
        {2008, false, "Beginning pretest for task:\n\n%1", "bgnpre16", {REPLY_OK, REPLY_SKIP_PRETEST}},
        {2023, false, "Are you a new user?", "newusr3", yesNo},
        {5001, false, "Do you want to run a tutorial on how to use the Corvantis Workshop?", "newusr4", yesNo},
        {5002, false, "Would you like an operational brush-up?", "brush6", yesNo},
        {5003, false, "Do you want to run a tutorial on using the Control Center?", "", yesNo},
        {5004, false, "Do you want to run a tutorial on using the Roadmap?", "", yesNo},
    };
    return table;
}

// The congratulation requests differ only in the level they name.
QString congratulation(int number, const QString& name)
{
    // Indexed by number - 2003, so only 2003 to 2006 may come here: 2003 names a task, 2006 a
    // course.
    static const char* levels[] = {"task", "skill", "goal", "course"};
    return QStringLiteral("Congratulations!  You have completed the %1 %2.  Do you want to continue with the next task in your syllabus?")
        .arg(QLatin1String(levels[number - 2003]), name);
}

// Texts are written with "\n\n" for two line breaks; the program's line break is CR LF.
QString textOf(const Entry& entry, const QString& data)
{
    QString text = QString::fromLatin1(entry.text);
    text.replace(QStringLiteral("\n\n"), twoBreaks());
    // Data is filled in only where the text has a place for it. Example: 1004 with "Budget" gives
    // the text, two line breaks, then Budget; 1002 shows unchanged whatever the data.
    return text.contains(QLatin1String("%1")) ? text.arg(data) : text;
}

bool inRequestRange(int number)
{
    return (number >= 2000 && number <= 2999) || (number >= 5000 && number <= 5999);
}

} // namespace

void Assistant::message(int number, const QString& data)
{
    if (number < 1000 || number > 1999) {
        UtilsDebugMessage(QStringLiteral("Message ID is out of range: %1").arg(number));
        return;
    }
    const Entry* entry = findEntry(messages(), number);
    if (!entry) {
        if (VerboseMessages)
            UtilsDebugMessage(QStringLiteral("Unknown message: %1").arg(number));
        return;
    }
    if (entry->verboseOnly && !VerboseMessages)
        return;
    ShowAssistant(textOf(*entry, data), QString::fromLatin1(entry->voice), {});
}

int Assistant::Request(int number, const QString& data)
{
    if (!inRequestRange(number)) {
        UtilsDebugMessage(QStringLiteral("Request ID is out of range: %1").arg(number));
        return 0;
    }
    const Entry* entry = findEntry(requests(), number);
    // An unknown number in range is only logged in the verbose manner, returning 0; otherwise an
    // empty dialog with an OK button is shown and its reply returned.
    if (!entry) {
        if (VerboseMessages) {
            UtilsDebugMessage(QStringLiteral("Unknown Request: %1").arg(number));
            return 0;
        }
        return ShowAssistant(QString(), QString(), {REPLY_OK});
    }
    if (entry->verboseOnly && !VerboseMessages)
        return 0;
    const QString text = number >= 2003 && number <= 2006 ? congratulation(number, data) : textOf(*entry, data);
    return ShowAssistant(text, QString::fromLatin1(entry->voice), entry->buttons);
}

// More than ten buttons are cut to the first ten. Example: with {REPLY_YES, REPLY_NO}, pressing No
// returns 502 and closing the window returns REPLY_CANCEL, 590.
int Assistant::ShowAssistant(const QString& text, const QString& voice, QList<int> buttons)
{
    if (buttons.size() > 10) {
        UtilsDebugMessage(QStringLiteral("Requested too many buttons."));
        buttons = buttons.mid(0, 10);
    }
    QVariantList codes;
    for (int code : buttons)
        codes.append(code);
    Prompt prompt;
    prompt.kind = kAssistantDialog;
    prompt.title = QStringLiteral("Corvantis Tutor");
    prompt.text = text;
    prompt.inputs = {{QStringLiteral("voice"), voice}, {QStringLiteral("buttons"), codes}};
    UtilsScreen().resetPointer();
    const Reply reply = UtilsScreen().show(prompt);
    // Only a code that was offered can come back; anything else is the close control.
    return buttons.contains(reply.button) ? reply.button : REPLY_CANCEL;
}

void Assistant::OfferHelp(int help)
{
    if (m_unavailable)
        return;
    if (help < 0 || help > 3) {
        UtilsDebugMessage(QStringLiteral("Offer help is out of range: %1").arg(help));
        return;
    }
    Student* student = Workshop().CurrentStudent.get();
    // A student whose OfferedHelp for this help is not 0 is not offered it again; with no current
    // student nothing happens.
    if (!student || student->OfferedHelp(help) != 0)
        return;
    if (help == 2) {
        UtilsDebugMessage(QStringLiteral("Unknown help ID: %1").arg(help));
        return;
    }
    // Help 3 asks for the brush-up (5002), 0 and 1 for the Roadmap tutorial (5004); help 2
    // returned above without a mark.
    Tutorial(help == 3 ? 5002 : 5004, true);
    // Marked after Tutorial whatever came of it, a No or a failed start included, so the check
    // above skips it next time.
    student->SetOfferedHelp(help, -1);
}

void Assistant::Tutorial(int number, bool ask)
{
    if (number < 5000 || number > 5999) {
        UtilsDebugMessage(QStringLiteral("Tutorial ID is out of range: %1").arg(number));
        return;
    }
    if (ask && Request(number) != REPLY_YES)
        return;
    if (m_tutorialDir.isEmpty())
        m_tutorialDir = Registry().TutorPath();
    if (m_tutorialDir.isEmpty()) {
        UtilsMessage(QStringLiteral("Multi-media assistant not found."));
        m_unavailable = true;
        return;
    }
    qint64 pid = 0;
    const QString program = UtilsFindFile(m_tutorialDir, QStringLiteral("Tutorial"));
    // Runs the program with the tutorial number as its only argument and the directory as working
    // directory; a start reporting process ID 0 also counts as failure.
    if (!QProcess::startDetached(program, {QString::number(number)}, m_tutorialDir, &pid) || pid == 0) {
        UtilsMessage(QStringLiteral("Unable to run the multi-media assistant."));
        return;
    }
    m_tutorialProcess = pid;
}
