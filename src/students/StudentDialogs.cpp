/*
 * Each routine puts a prompt kind, a title and its inputs into a Prompt through showDialog, and
 * shows it on UtilsScreen. It copies the named outputs into the caller's variables only when OK
 * was pressed, so a cancelled dialog leaves them unchanged. showDialog also records the outcome in
 * Globals().dialogResult.
 */
#include "students/StudentDialogs.h"

#include "core/Globals.h"
#include "core/Screen.h"

namespace {

Reply showDialog(const QString& kind, const QString& title, const QVariantMap& inputs = {})
{
    Prompt prompt;
    prompt.kind = kind;
    prompt.title = title;
    prompt.inputs = inputs;
    // The pointer is reset before every dialog is shown.
    UtilsScreen().resetPointer();
    const Reply reply = UtilsScreen().show(prompt);
    // Any button other than OK is recorded as Cancel.
    Globals().dialogResult = reply.button == MsgBox::Ok ? MsgBox::Ok : MsgBox::Cancel;
    return reply;
}

QString textOut(const Reply& reply, const char* name)
{
    // An output the dialog did not return reads as an empty string.
    return reply.outputs.value(QLatin1String(name)).toString();
}

} // namespace

bool DialogsLoginStudent(bool atStartup, QString& studentId, QByteArray& sePassword)
{
    const QString kind = atStartup ? kStartupLoginStudentDialog : kLoginStudentDialog;
    const QString title = atStartup ? Globals().appTitle + QStringLiteral(" Login") : QStringLiteral("Login Student");
    const Reply reply = showDialog(kind, title, {{QStringLiteral("studentId"), studentId}});
    if (reply.button != MsgBox::Ok)
        return false;
    studentId = textOut(reply, "studentId");
    // The password output is taken as bytes, exactly as the dialog returned it.
    sePassword = reply.outputs.value(QStringLiteral("password")).toByteArray();
    return true;
}

bool DialogsRoster()
{
    const Reply reply = showDialog(kRosterDialog, QStringLiteral("Student Roster"));
    // Done is the roster's only way out; a roster that could not be filled never shows.
    return reply.button == MsgBox::Ok;
}

bool DialogsNewStudent(const QString& studentId, bool welcome, NewStudentEntry& entry)
{
    const Reply reply = showDialog(kNewStudentDialog, QStringLiteral("New Student"),
                                   {{QStringLiteral("studentId"), studentId}, {QStringLiteral("welcome"), welcome}});
    if (reply.button != MsgBox::Ok)
        return false;
    entry.studentId = textOut(reply, "studentId");
    entry.fullName = textOut(reply, "fullName");
    entry.firstName = textOut(reply, "firstName");
    entry.directory = textOut(reply, "directory");
    // A missing overwrite output reads as false.
    entry.overwrite = reply.outputs.value(QStringLiteral("overwrite")).toBool();
    entry.madeFrom = textOut(reply, "madeFrom");
    return true;
}

bool DialogsEditStudent(const QString& studentId, QString& fullName, QString& firstName, QString& directory)
{
    const Reply reply = showDialog(kEditStudentDialog, QStringLiteral("Student Info"),
                                   {{QStringLiteral("studentId"), studentId},
                                    {QStringLiteral("fullName"), fullName},
                                    {QStringLiteral("firstName"), firstName},
                                    {QStringLiteral("directory"), directory}});
    if (reply.button != MsgBox::Ok)
        return false;
    // Reached only on OK; after a cancel the caller's names and directory keep their old values.
    fullName = textOut(reply, "fullName");
    firstName = textOut(reply, "firstName");
    directory = textOut(reply, "directory");
    return true;
}

bool DialogsNewPassword(QByteArray& sePassword)
{
    const Reply reply = showDialog(kNewPasswordDialog, QStringLiteral("Set Password"));
    if (reply.button != MsgBox::Ok)
        return false;
    sePassword = reply.outputs.value(QStringLiteral("password")).toByteArray();
    return true;
}

bool DialogsOpenCourse(QString& courseKey, QString& courseDir, QString& courseName)
{
    const Reply reply = showDialog(kOpenCourseDialog, QStringLiteral("Open Course"));
    if (reply.button != MsgBox::Ok)
        return false;
    courseKey = textOut(reply, "courseKey");
    courseDir = textOut(reply, "courseDir");
    courseName = textOut(reply, "courseName");
    return true;
}
