#include "labs/Datafile.h"

#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Paths.h"
#include "course/Course.h"
#include "labs/Platform.h"
#include "students/Student.h"
#include "students/Workshop.h"

QString Datafile::Labfile(qint32 taskId) const
{
    const Course* course = Workshop().CurrentCourse.get();
    const QString taskDir = course ? course->TaskDir(taskId) : QString();
    if (taskDir.isEmpty()) {
        UtilsReportError(Err::ObjectNotSet, QStringLiteral("Task id ") + QString::number(taskId));
        return {};
    }
    // A file name only: a path in it would put the copy (and the student's work)
    // outside the task's directory.
    if (File.isEmpty() || File.contains(QLatin1Char('/')) || File.contains(QLatin1Char('\\'))
        || File == QLatin1String(".") || File == QLatin1String("..")) {
        UtilsDebugMessage(QStringLiteral("Ignored datafile: ") + File);
        return {};
    }
    // The student's copy may carry another letter case, as the master may.
    return UtilsFindFile(UtilsJoinPath(Student::Path(), taskDir), File);
}

bool Datafile::Launch(qint32 taskId)
{
    if (GetFile(taskId)) {
        Platform* platform = Workshop().CurrentCourse->Platforms.value(PlatformID);
        if (!platform) {
            UtilsDebugMessage(QStringLiteral("Unknown platform ID %1").arg(PlatformID));
            return false;
        }
        if (!platform->OpenFile(Labfile(taskId)))
            return false;
    }
    InUse = true;
    return true;
}
