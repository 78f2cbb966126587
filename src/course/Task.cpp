#include "course/Task.h"

#include "core/DBUtils.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "course/Course.h"
#include "course/PendingRequest.h"

QString Task::File() const
{
    return TaskFile.isEmpty() ? QString() : UtilsJoinPath(Globals().labsDir, TaskFile);
}

int Task::DoneRequest() const
{
    return REQUEST_TASK_DONE;
}

bool Task::Init(TreeObject* parent, Recordset* row)
{
    const int failuresBefore = DBFailureCount();
    m_parent = parent;
    ReadCommonColumns(row);
    TaskFile = DBGetText(row, QStringLiteral("TaskFile"));
    Skipped = DBGetBool(row, QStringLiteral("TaskSkipped"));
    Num = qint16(DBGetLong(row, QStringLiteral("Number")));
    NumQuestions = qint16(DBGetLong(row, QStringLiteral("Questions")));
    NumChildren = 0;
    if (DBFailureCount() != failuresBefore)
        return false;
    return LoadLinks(QStringLiteral("ForLab"), Platforms, Datafiles)
           && LoadLinks(QStringLiteral("ForAnswer"), AnswerPlatforms, AnswerDatafiles);
}

bool Task::LoadLinks(const QString& column, QList<Platform*>& platforms, QList<Datafile*>& datafiles)
{
    Database* db = m_course->DB();
    std::unique_ptr<Recordset> rs;
    // Any non-zero flag is true: other tools store true as 1.
    if (!DBOpenRecordset(db, QStringLiteral("SELECT * FROM TaskPlatform WHERE TaskID = %1 AND %2 <> 0").arg(ID).arg(column), rs))
        return false;
    for (; !rs->eof(); rs->moveNext()) {
        const qint32 platformId = DBGetLong(rs.get(), QStringLiteral("PlatformID"));
        if (Platform* platform = m_course->Platforms.value(platformId))
            platforms.append(platform);
        else
            UtilsDebugMessage(QStringLiteral("Unknown platform ID %1").arg(platformId));
    }
    if (!DBOpenRecordset(db, QStringLiteral("SELECT * FROM TaskDatafile WHERE TaskID = %1 AND %2 <> 0").arg(ID).arg(column), rs))
        return false;
    for (; !rs->eof(); rs->moveNext()) {
        const qint32 datafileId = DBGetLong(rs.get(), QStringLiteral("DatafileID"));
        if (Datafile* datafile = m_course->Datafiles.value(datafileId))
            datafiles.append(datafile);
        else
            UtilsDebugMessage(QStringLiteral("Unknown datafile ID %1").arg(datafileId));
    }
    return true;
}
