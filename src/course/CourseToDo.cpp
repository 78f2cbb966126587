#include "course/Course.h"

#include "core/DBUtils.h"
#include "core/ErrorLog.h"

#include <QSet>

namespace {

// Descendants take the object's mark directly: going through SetToDo for each of them
// would work the object's own mark out again from its loaded children, and an object
// whose children are only partly loaded would drop to TODO_SOME, so that the children
// loaded later would not inherit the whole mark.
void markLoadedDescendants(TreeObject* object, qint16 mark)
{
    for (TreeObject* child : object->pcChildren) {
        child->ToDo = mark;
        markLoadedDescendants(child, mark);
    }
}

// A parent is wholly marked only when every child the course lists for it is, loaded
// or not; a child not yet loaded would inherit the parent's whole mark.
qint16 markFromChildren(const TreeObject* parent)
{
    int whole = 0;
    bool partly = false;
    for (const TreeObject* child : parent->pcChildren) {
        if (child->ToDo == TODO_SOME) {
            partly = true;
            break;
        }
        if (child->ToDo == TODO_ALL)
            ++whole;
    }
    if (partly)
        return TODO_SOME;
    if (whole > 0 && whole == parent->NumChildren)
        return TODO_ALL;
    return whole > 0 ? TODO_SOME : TODO_NONE;
}

void collectMarked(TreeObject* object, QList<TreeObject*>& list)
{
    switch (object->ToDo) {
    case TODO_ALL:
        list.append(object);
        break;
    case TODO_SOME:
        if (object->pcChildren.isEmpty()) {
            UtilsDebugMessage(QStringLiteral("Marked TODO_SOME but has no children."));
            break;
        }
        for (TreeObject* child : object->pcChildren)
            collectMarked(child, list);
        break;
    default:
        break;
    }
}

// Searches the prerequisites of one skill, each one's own before it. `searched` holds
// every skill whose prerequisites this search has already gone through: a skill met
// again adds nothing new, and a cycle in the table ends there.
bool addPreSkills(Course& course, TreeObject* skill, QList<TreeObject*>& result, QSet<qint32>& searched)
{
    if (searched.contains(skill->ID))
        return true;
    searched.insert(skill->ID);

    std::unique_ptr<Recordset> rows;
    if (!DBOpenRecordset(course.DB(), QStringLiteral("SELECT PreSkillID FROM PreSkills WHERE SkillID = ?1"), rows, {},
                         {skill->ID}))
        return false;
    for (; !rows->eof(); rows->moveNext()) {
        // A row naming a skill the course lacks was reported by the store; the others
        // still count.
        TreeObject* preskill = course.GetObject(OBJ_SKILL, DBGetLong(rows.get(), QStringLiteral("PreSkillID")));
        if (!preskill)
            continue;
        if (!addPreSkills(course, preskill, result, searched))
            return false;
        if (preskill->ToDo != TODO_ALL) {
            course.SetToDo(preskill, true);
            result.append(preskill);
        }
    }
    return true;
}

} // namespace

void Course::SetToDo(TreeObject* object, bool toDo)
{
    const qint16 mark = toDo ? TODO_ALL : TODO_NONE;
    object->ToDo = mark;
    markLoadedDescendants(object, mark);
    for (TreeObject* parent = object->Parent(); parent; parent = parent->Parent())
        parent->ToDo = markFromChildren(parent);
}

void Course::InitToDo(const QList<TreeObject*>& list)
{
    SetToDo(this, false);
    for (TreeObject* object : list) {
        if (object->ToDo != TODO_ALL)
            SetToDo(object, true);
    }
}

bool Course::BuildToDoList(QList<TreeObject*>& list)
{
    list.clear();
    collectMarked(this, list);
    return true;
}

bool Course::BuildPreskillsList(const QList<TreeObject*>& toDo, QList<TreeObject*>& preskills)
{
    preskills.clear();
    QList<TreeObject*> shown;
    BuildToDoList(shown);
    InitToDo(toDo);

    QList<TreeObject*> found;
    QSet<qint32> searched;
    bool ok = true;
    for (TreeObject* object : toDo) {
        const qint16 type = object->ObjType();
        if (type == OBJ_COURSE)
            break;
        if (type == OBJ_GOAL) {
            for (TreeObject* skill : object->Children()) {
                ok = addPreSkills(*this, skill, found, searched);
                if (!ok)
                    break;
            }
        } else if (type == OBJ_SKILL) {
            ok = addPreSkills(*this, object, found, searched);
        } else if (type == OBJ_TASK) {
            ok = !object->Parent() || addPreSkills(*this, object->Parent(), found, searched);
        } else {
            UtilsDebugMessage(QStringLiteral("Not a course object type: %1").arg(type));
        }
        if (!ok)
            break;
    }
    // Whoever shows a syllabus on the tree keeps showing it, even after a failure.
    InitToDo(shown);
    if (ok)
        preskills = found;
    return ok;
}
