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
    return LoadLinks();
}

bool Task::LoadLinks()
{
    QList<TaskLink> platformLinks;
    QList<TaskLink> datafileLinks;
    if (!m_course->TakeTaskLinks(ID, platformLinks, datafileLinks)
        && !(Course::ReadTaskLinks(m_course->DB(), QStringLiteral("TaskPlatform"), QStringLiteral("PlatformID"), ID, platformLinks)
             && Course::ReadTaskLinks(m_course->DB(), QStringLiteral("TaskDatafile"), QStringLiteral("DatafileID"), ID,
                                      datafileLinks)))
        return false;
    for (const TaskLink& link : platformLinks) {
        Platform* platform = m_course->Platforms.value(link.id);
        for (auto [used, into] : {std::pair{link.forLab, &Platforms}, std::pair{link.forAnswer, &AnswerPlatforms}}) {
            if (!used)
                continue;
            if (platform)
                into->append(platform);
            else
                UtilsDebugMessage(QStringLiteral("Unknown platform ID %1").arg(link.id));
        }
    }
    for (const TaskLink& link : datafileLinks) {
        Datafile* datafile = m_course->Datafiles.value(link.id);
        for (auto [used, into] : {std::pair{link.forLab, &Datafiles}, std::pair{link.forAnswer, &AnswerDatafiles}}) {
            if (!used)
                continue;
            if (datafile)
                into->append(datafile);
            else
                UtilsDebugMessage(QStringLiteral("Unknown datafile ID %1").arg(link.id));
        }
    }
    return true;
}
