#include "labs/Datafile.h"

#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Paths.h"
#include "core/Screen.h"
#include "course/Course.h"
#include "students/Student.h"
#include "students/Workshop.h"

#include <QFile>

#include <filesystem>
#include <system_error>

bool Datafile::RestoreFile(qint32 taskId)
{
    const Course* course = Workshop().CurrentCourse.get();
    const QString taskDir = course ? course->TaskDir(taskId) : QString();
    if (taskDir.isEmpty()) {
        UtilsReportError(Err::ObjectNotSet, QStringLiteral("Task id ") + QString::number(taskId));
        return false;
    }
    QString labDir = UtilsJoinPath(Student::Path(), taskDir);
    if (!UtilsMakePath(labDir))
        return false;
    const QString labFile = labDir + QLatin1Char('/') + File;
    // The course's authors may have written the name in another letter case.
    const QString master = UtilsFindFile(course->TaskPath(taskId), File);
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
