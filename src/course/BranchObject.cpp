/*
 * Fills a goal or skill from the cursor's current row and then fetches its workbooks; the two
 * kinds differ only in their done-request code.
 */
#include "course/BranchObject.h"

#include "core/DBUtils.h"
#include "course/Course.h"
#include "course/PendingRequest.h"

bool BranchObject::Init(TreeObject* parent, Recordset* row)
{
    // Every failed read raises this count, so comparing it afterwards catches any failure.
    const int failuresBefore = DBFailureCount();
    m_parent = parent;
    ReadCommonColumns(row);
    ReadParentColumns(row);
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
