/*
 * Keeps a parent's children in two containers held in step, a list ordered by `Num` and a hash by
 * ID, and fills a tree object's fields from its table row. `ReadCommonColumns` serves every level
 * and `ReadParentColumns` only the levels with children. `SetDone` posts a completion request,
 * while `InitDone` sets the same state silently.
 */
#include "course/CourseObject.h"

#include "core/DBUtils.h"
#include "course/Course.h"
#include "course/PendingRequest.h"

void ChildList::insertOrdered(TreeObject* child)
{
    // Children mostly come in order: then the new one goes last without a walk.
    if (m_items.isEmpty() || m_items.last()->Num <= child->Num) {
        m_items.append(child);
    } else {
        int position = 0;
        // The walk passes equal numbers, so a tie goes after them: with Nums 1, 3, 3, 5 a new 3
        // lands at position 3, before the 5.
        while (position < m_items.size() && m_items[position]->Num <= child->Num)
            ++position;
        m_items.insert(position, child);
    }
    // A second child with the same ID replaces the hash entry but stays in the list beside the
    // first.
    m_byId.insert(child->ID, child);
}

void ChildList::remove(TreeObject* child)
{
    // Only the first occurrence leaves the list.
    m_items.removeOne(child);
    m_byId.remove(child->ID);
}

void ChildList::clear()
{
    m_items.clear();
    m_byId.clear();
}

const ChildList& TreeObject::Children()
{
    return m_course->GetChildren(this);
}

void TreeObject::SetDone(bool done)
{
    m_done = done;
    // Clearing the flag posts nothing.
    if (done)
        PostPendingRequest(DoneRequest(), Name);
}

void TreeObject::InitDone(bool done, const QString& doneDate)
{
    m_done = done;
    DoneDate = doneDate;
}

void TreeObject::ReadCommonColumns(Recordset* row)
{
    ID = DBGetLong(row, QStringLiteral("ID"));
    Name = DBGetText(row, QStringLiteral("Name"));
    m_done = DBGetBool(row, QStringLiteral("Done"));
    DoneDate = DBGetDate(row, QStringLiteral("DoneDate"));
    Score = qint16(DBGetLong(row, QStringLiteral("Score")));
}

void TreeObject::ReadParentColumns(Recordset* row)
{
    HasWorkbooks = DBGetBool(row, QStringLiteral("Workbooks"));
    m_numTasks = qint16(DBGetLong(row, QStringLiteral("NumTasks")));
    NumChildren = qint16(DBGetLong(row, QStringLiteral("NumChildren")));
    m_tasksDone = qint16(DBGetLong(row, QStringLiteral("TasksDone")));
    ContextID = DBGetLong(row, QStringLiteral("ContextID"));
}
