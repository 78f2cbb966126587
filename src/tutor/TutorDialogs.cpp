/*
 * Shows the tutor's question windows, its progress report and the lab-check window, each through
 * one prompt to the screen, and carries values both ways through the shared question exchange.
 * DialogsShowQuestion builds its prompt from the exchange and writes back the button, plus the
 * response, answer and text when the window had already closed. The tutor's own progress report is
 * kept in a file-level window id, so that DialogsCloseProgressReport can close it without it
 * asking for a next step.
 */
#include "tutor/TutorDialogs.h"

#include "core/Globals.h"
#include "core/Screen.h"
#include "course/CourseObject.h"
#include "students/ControlCenter.h"
#include "students/StartupTutor.h"
#include "students/Workshop.h"
#include "tutor/QuestionExchange.h"

namespace {

// The progress report the tutor opened, 0 when none; only reports shown with forTutor set it.
quint32 reportWindow = 0;

// Any type other than true/false or multiple choice, unknown ones included, gets the short-answer
// dialog.
QString dialogOf(qint16 type)
{
    switch (type) {
    case QUESTION_TRUE_FALSE:
        return kTrueFalseDialog;
    case QUESTION_MULTI_CHOICE:
        return kMultiChoiceDialog;
    default:
        return kShortAnswerDialog;
    }
}

} // namespace

QuestionWindow DialogsShowQuestion(qint16 type)
{
    QuestionExchangeValues& exchange = QuestionExchange();
    Prompt prompt;
    prompt.kind = dialogOf(type);
    // The position is appended to the title as it stands, so any spacing must already be in it.
    prompt.title = (exchange.pretest ? QStringLiteral("Pretest") : QStringLiteral("Post-test")) + exchange.position;
    prompt.text = exchange.question;
    prompt.inputs = {{QStringLiteral("name"), exchange.name},
                     {QStringLiteral("annotation"), exchange.annotation},
                     {QStringLiteral("correctText"), exchange.correctText},
                     {QStringLiteral("initialText"), exchange.initialText},
                     {QStringLiteral("answer"), exchange.answer},
                     {QStringLiteral("choices"), exchange.choices},
                     {QStringLiteral("pretest"), exchange.pretest}};
    const Reply reply = UtilsScreen().show(prompt);
    QuestionWindow window;
    // The raw button goes in first, so a window that was not shown leaves that button in
    // dialogResult.
    exchange.dialogResult = reply.button;
    window.shown = reply.button == 1;
    window.window = reply.outputs.value(QStringLiteral("window")).toUInt();
    if (!window.shown)
        return window;
    // The value the window left from its layout (1) is Unsure's number: from here on
    // only a response button puts a response in, and a window closed without one is
    // a skip.
    exchange.dialogResult = RESPONSE_NONE;
    // A window that already closed hands back what the student did.
    if (reply.outputs.contains(QStringLiteral("response"))) {
        window.closed = true;
        exchange.dialogResult = reply.outputs.value(QStringLiteral("response")).toInt();
        // When the window reports no answer, the one the exchange already held is kept.
        exchange.answer = qint16(reply.outputs.value(QStringLiteral("answer"), exchange.answer).toInt());
        if (reply.outputs.contains(QStringLiteral("text")))
            exchange.name = reply.outputs.value(QStringLiteral("text")).toString();
    }
    return window;
}

bool DialogsProgressReport(TreeObject* object, bool forTutor)
{
    Prompt prompt;
    prompt.kind = kProgressReportDialog;
    prompt.title = QStringLiteral("Progress Report");
    prompt.text = object ? object->Name : QString();
    prompt.inputs = {{QStringLiteral("objType"), object ? object->ObjType() : 0},
                     {QStringLiteral("id"), object ? object->ID : 0},
                     {QStringLiteral("tutor"), forTutor}};
    const Reply reply = UtilsScreen().show(prompt);
    Globals().dialogResult = reply.button;
    // When the report was not shown, Globals().dialogResult still holds the button that says why.
    if (reply.button != 1)
        return false;
    // Only the tutor's own report is remembered: one opened from the menu meanwhile
    // is the student's to close.
    if (!forTutor)
        return true;
    reportWindow = reply.outputs.value(QStringLiteral("window")).toUInt();
    // A report that closed before show returned will never queue the next step itself, so it is
    // queued here and no window is remembered.
    if (reply.outputs.value(QStringLiteral("closed")).toBool()) {
        reportWindow = 0;
        StartupQueueNextStep();
    }
    return true;
}

void DialogsCloseProgressReport()
{
    if (reportWindow && Workshop().appBar)
        Workshop().appBar->CloseWindow(reportWindow);
    reportWindow = 0;
}

bool DialogsLabChecks(const QString& taskName, const QStringList& problems, bool mayMarkDone)
{
    Prompt prompt;
    prompt.kind = kLabChecksDialog;
    prompt.title = QStringLiteral("Check Your Work");
    prompt.text = taskName;
    prompt.inputs = {{QStringLiteral("problems"), problems}, {QStringLiteral("mayMarkDone"), mayMarkDone}};
    const Reply reply = UtilsScreen().show(prompt);
    // Without mayMarkDone even Ok returns false, which sends the student back to the lab.
    return mayMarkDone && reply.button == MsgBox::Ok;
}
