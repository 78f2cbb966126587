#include "labs/Datafile.h"

#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Paths.h"
#include "core/Screen.h"
#include "course/Course.h"
#include "labs/Platform.h"
#include "students/Student.h"
#include "students/Workshop.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace {

// The student's directory of the task; "" after a report when the task is unknown.
QString labDirectory(qint32 taskId)
{
    const Course* course = Workshop().CurrentCourse.get();
    const QString taskDir = course ? course->TaskDir(taskId) : QString();
    if (taskDir.isEmpty()) {
        UtilsReportError(Err::ObjectNotSet, QStringLiteral("Task id ") + QString::number(taskId));
        return {};
    }
    return UtilsJoinPath(Student::Path(), taskDir);
}

} // namespace

bool Datafile::CopyMaster(qint32 taskId, bool always)
{
    QString labDir = labDirectory(taskId);
    if (labDir.isEmpty())
        return false;
    const QString labFile = labDir + QLatin1Char('/') + File;
    // An existing lab copy holds the student's work; the guest starts afresh each time.
    if (!always && !Workshop().GuestLoggedIn && UtilsFileExists(labFile))
        return true;
    if (!UtilsMakePath(labDir))
        return false;
    // The course's authors may have written the name in another letter case.
    const QString master = UtilsFindFile(Workshop().CurrentCourse->TaskPath(taskId), File);
    if (!UtilsFileExists(master)) {
        UtilsMessage(QStringLiteral("Unable to locate course file: ") + master);
        return false;
    }
    std::error_code error;
    std::filesystem::copy_file(QFile::encodeName(master).toStdString(), QFile::encodeName(labFile).toStdString(),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        UtilsReportError(Err::PathFileAccess, labFile);
        return false;
    }
    return true;
}

bool Datafile::GetFile(qint32 taskId)
{
    return CopyMaster(taskId, false);
}

QString Datafile::Labfile(qint32 taskId) const
{
    const QString labDir = labDirectory(taskId);
    return labDir.isEmpty() ? QString() : labDir + QLatin1Char('/') + File;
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
