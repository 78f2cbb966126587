/*
 * Connects prompt kinds to the shell's student and course dialogs. Each handler builds its dialog
 * from the prompt's inputs, shows it modally through run(), and returns a Reply whose button is 1
 * for OK and 2 otherwise. Outputs are read from the dialog only on OK, and the dialog is deleted
 * when run() returns.
 */
#include "shell/students/StudentDialogs.h"

#include "shell/QtScreen.h"
#include "shell/ShowForm.h"
#include "shell/students/DBEditStudent.h"
#include "shell/students/DBLoginStudent.h"
#include "shell/students/DBNewPassword.h"
#include "shell/students/DBNewStudent.h"
#include "shell/students/DBOpenCourse.h"
#include "shell/students/DBRoster.h"
#include "shell/students/DBStartupLoginStudent.h"
#include "students/StudentDialogs.h"

#include <QPointer>

#include <memory>

namespace {

QString input(const Prompt& prompt, const char* name)
{
    // A missing input converts to an empty string.
    return prompt.inputs.value(QLatin1String(name)).toString();
}

// Shows `dialog` modally; on OK `outputs` reads what it hands back.
template <typename Dialog, typename Outputs>
Reply run(Dialog* dialog, Outputs outputs)
{
    // Owned from the start, so the dialog is deleted however run() returns.
    std::unique_ptr<Dialog> owner(dialog);
    Reply reply;
    // Any result of UtilsShowForm other than 1 is reported as 2.
    reply.button = UtilsShowForm(dialog, true) == 1 ? 1 : 2;
    if (reply.button == 1)
        reply.outputs = outputs(*dialog);
    return reply;
}

// Both login dialogs hand back the same two outputs, the student ID and the scrambled password.
Reply loginOutputs(DBLoginStudent* dialog)
{
    return run(dialog, [](const DBLoginStudent& d) {
        return QVariantMap{{QStringLiteral("studentId"), d.studentId()}, {QStringLiteral("password"), d.scrambledPassword()}};
    });
}

} // namespace

void ShellRegisterStudentDialogs(QtScreen& screen)
{
    screen.registerDialog(kLoginStudentDialog, [](const Prompt& prompt) {
        return loginOutputs(new DBLoginStudent(input(prompt, "studentId")));
    });
    screen.registerDialog(kStartupLoginStudentDialog, [](const Prompt& prompt) {
        return loginOutputs(new DBStartupLoginStudent(input(prompt, "studentId")));
    });
    screen.registerDialog(kRosterDialog, [](const Prompt&) {
        // The roster returns no outputs; its work happens through its buttons while it is open.
        return run(new DBRoster, [](const DBRoster&) { return QVariantMap(); });
    });
    screen.registerDialog(kNewStudentDialog, [](const Prompt& prompt) {
        // A missing welcome input reads as false, so the dialog shows only the form.
        return run(new DBNewStudent(input(prompt, "studentId"), prompt.inputs.value(QStringLiteral("welcome")).toBool()),
                   [](const DBNewStudent& d) {
                       // fields() holds the directory as NewStudentOK left it on OK.
                       const StudentFields f = d.fields();
                       return QVariantMap{{QStringLiteral("studentId"), f.studentId},
                                          {QStringLiteral("fullName"), f.fullName},
                                          {QStringLiteral("firstName"), f.firstName},
                                          {QStringLiteral("directory"), f.directory},
                                          {QStringLiteral("overwrite"), d.overwrite()},
                                          {QStringLiteral("madeFrom"), d.madeFrom()}};
                   });
    });
    screen.registerDialog(kEditStudentDialog, [](const Prompt& prompt) {
        return run(new DBEditStudent(input(prompt, "studentId"), input(prompt, "fullName"), input(prompt, "firstName"),
                                     input(prompt, "directory")),
                   [](const DBEditStudent& d) {
                       return QVariantMap{{QStringLiteral("fullName"), d.fullName()},
                                          {QStringLiteral("firstName"), d.firstName()},
                                          {QStringLiteral("directory"), d.directory()}};
                   });
    });
    screen.registerDialog(kNewPasswordDialog, [](const Prompt&) {
        return run(new DBNewPassword, [](const DBNewPassword& d) {
            return QVariantMap{{QStringLiteral("password"), d.scrambledPassword()}};
        });
    });
    screen.registerDialog(kOpenCourseDialog, [](const Prompt&) {
        return run(new DBOpenCourse, [](const DBOpenCourse& d) {
            return QVariantMap{{QStringLiteral("courseKey"), d.courseKey()},
                               {QStringLiteral("courseDir"), d.courseDir()},
                               {QStringLiteral("courseName"), d.courseName()}};
        });
    });
}
