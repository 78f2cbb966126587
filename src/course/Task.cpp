/*
 * Loads one task from its course row and links it to the course's shared platforms and datafiles.
 * Init reads the row's columns, then ReadLinks reads both link tables and hands each row to
 * AddLink. AddLink looks the ID up in the course's collection and adds the object to the lab list,
 * the solution list or both.
 */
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

bool Task::Init(TreeObject* parent, Recordset* row, bool readLinks)
{
    // Comparing the failure count after all reads makes Init fail on any failed column read
    // without checking each read in turn.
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
    return !readLinks || ReadLinks();
}

bool Task::ReadLinks()
{
    QList<TaskLink> platformLinks;
    QList<TaskLink> datafileLinks;
    // Both link tables are read before any link is added, so a read failure leaves all four lists
    // as they were.
    if (!Course::ReadTaskLinks(m_course->DB(), QStringLiteral("TaskPlatform"), QStringLiteral("PlatformID"), ID, platformLinks)
        || !Course::ReadTaskLinks(m_course->DB(), QStringLiteral("TaskDatafile"), QStringLiteral("DatafileID"), ID,
                                  datafileLinks))
        return false;
    for (const TaskLink& link : platformLinks)
        AddLink(true, link);
    for (const TaskLink& link : datafileLinks)
        AddLink(false, link);
    return true;
}

namespace {

// Puts the course's own object the link names into the lab's and the solution's lists.
template <class T>
void addLinked(const ObjectCollection<T>& course, const TaskLink& link, const char* kind, QList<T*>& forLab,
               QList<T*>& forAnswer)
{
    T* found = course.value(link.id);
    // An unknown ID is logged and skipped, and the task's other links are still added.
    if (!found) {
        UtilsDebugMessage(QStringLiteral("Unknown %1 ID %2").arg(QLatin1String(kind)).arg(link.id));
        return;
    }
    if (link.forLab)
        forLab.append(found);
    if (link.forAnswer)
        forAnswer.append(found);
}

} // namespace

void Task::AddLink(bool platform, const TaskLink& link)
{
    if (platform)
        addLinked(m_course->Platforms, link, "platform", Platforms, AnswerPlatforms);
    else
        addLinked(m_course->Datafiles, link, "datafile", Datafiles, AnswerDatafiles);
}
