/*
 * Tests course-tree objects whose type lies between OBJ_COURSE and OBJ_TASK, and compares them by
 * type and ID all the way up their parent chains. StartupObjectPath puts the object and its
 * ancestors in slots by type, and for each later type puts the first child of the slot before it.
 */
#include "students/StartupObjects.h"

#include "course/CourseObject.h"

bool StartupIsCourseObject(const CourseObject* object)
{
    if (!object)
        return false;
    const qint16 type = object->ObjType();
    return type >= OBJ_COURSE && type <= OBJ_TASK;
}

bool StartupNotCourseObject(const CourseObject* object)
{
    return !StartupIsCourseObject(object);
}

bool StartupSameObject(const CourseObject* a, const CourseObject* b)
{
    const bool aIs = StartupIsCourseObject(a);
    const bool bIs = StartupIsCourseObject(b);
    if (!aIs || !bIs)
        return aIs == bIs;
    if (a->ID != b->ID || a->ObjType() != b->ObjType())
        return false;
    // The recursion ends at two parents that are both no course object (same) or at the first type
    // or ID that differs.
    return StartupSameObject(a->Parent(), b->Parent());
}

bool StartupObjectPath(TreeObject* object, ObjectPath& path, qint16& objType)
{
    if (!StartupIsCourseObject(object))
        return false;
    objType = object->ObjType();
    path.fill(nullptr);
    for (TreeObject* at = object; at && StartupIsCourseObject(at); at = at->Parent())
        path[at->ObjType()] = at;
    for (int type = objType + 1; type <= OBJ_TASK; ++type) {
        TreeObject* above = path[type - 1];
        // An object with no children leaves the next slot null, and every slot after it null too.
        path[type] = above && above->HasChildren() && !above->Children().isEmpty() ? above->Children().at(0) : nullptr;
    }
    return true;
}
