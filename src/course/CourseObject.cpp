#include "course/CourseObject.h"

#include "course/Course.h"
#include "course/PendingRequest.h"

void ChildList::insertOrdered(TreeObject* child)
{
    int position = 0;
    while (position < m_items.size() && m_items[position]->Num <= child->Num)
        ++position;
    m_items.insert(position, child);
    m_byId.insert(child->ID, child);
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
    if (done)
        PostPendingRequest(DoneRequest(), Name);
}

void TreeObject::InitDone(bool done, const QString& doneDate)
{
    m_done = done;
    DoneDate = doneDate;
}
