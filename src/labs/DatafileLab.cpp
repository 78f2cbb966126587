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
    return UtilsJoinPath(Student::Path(), taskDir) + QLatin1Char('/') + File;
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
