#include "course/BranchObject.h"

#include "core/DBUtils.h"
#include "course/Course.h"
#include "course/PendingRequest.h"

bool BranchObject::Init(TreeObject* parent, Recordset* row)
{
    const int failuresBefore = DBFailureCount();
    m_parent = parent;
    ID = DBGetLong(row, QStringLiteral("ID"));
    Name = DBGetText(row, QStringLiteral("Name"));
    m_done = DBGetBool(row, QStringLiteral("Done"));
    DoneDate = DBGetDate(row, QStringLiteral("DoneDate"));
    HasWorkbooks = DBGetBool(row, QStringLiteral("Workbooks"));
    m_numTasks = qint16(DBGetLong(row, QStringLiteral("NumTasks")));
    NumChildren = qint16(DBGetLong(row, QStringLiteral("NumChildren")));
    m_tasksDone = qint16(DBGetLong(row, QStringLiteral("TasksDone")));
    Score = qint16(DBGetLong(row, QStringLiteral("Score")));
    ContextID = DBGetLong(row, QStringLiteral("ContextID"));
    Num = qint16(DBGetLong(row, QStringLiteral("Number")));
    if (DBFailureCount() != failuresBefore)
        return false;
    if (HasWorkbooks)
        Workbooks = m_course->GetWorkbooks(this);
    return true;
}

int Goal::DoneRequest() const
{
    return REQUEST_GOAL_DONE;
}

int Skill::DoneRequest() const
{
    return REQUEST_SKILL_DONE;
}
