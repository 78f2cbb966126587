#include "labs/Datafile.h"

#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/Paths.h"
#include "core/Screen.h"
#include "course/Course.h"
#include "students/Workshop.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

bool Datafile::GetFile(qint32 taskId)
{
    return CopyMaster(taskId, false);
}

bool Datafile::RestoreFile(qint32 taskId)
{
    return CopyMaster(taskId, true);
}

bool Datafile::CopyMaster(qint32 taskId, bool always)
{
    const QString labFile = Labfile(taskId);
    if (labFile.isEmpty())
        return false;
    // An existing lab copy holds the student's work; the guest starts afresh each time.
    if (!always && !Workshop().GuestLoggedIn && UtilsFileExists(labFile))
        return true;
    QString labDir = QFileInfo(labFile).path();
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
    // A master kept read-only in the course still gives the student a copy to work on.
    std::filesystem::permissions(QFile::encodeName(labFile).toStdString(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, error);
    if (error) {
        UtilsReportError(Err::PathFileAccess, labFile);
        return false;
    }
    return true;
}
