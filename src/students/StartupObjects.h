#pragma once

#include <QtGlobal>

#include <array>

class CourseObject;
class TreeObject;

// Whether `object` is a course, goal, skill or task; nullptr is none, without a report.
bool StartupIsCourseObject(const CourseObject* object);
bool StartupNotCourseObject(const CourseObject* object);
// Both no course object, or the same type and ID with parents that are the same by
// this same test.
bool StartupSameObject(const CourseObject* a, const CourseObject* b);

// Slots 1 to 4 by object type; slot 0 stays empty.
using ObjectPath = std::array<TreeObject*, 5>;
// Fills `path` with `object` at its own type, its ancestors below it and, above it,
// the first child of each slot's predecessor; `objType` receives the object's type.
// False, leaving both alone, when `object` is no course object.
bool StartupObjectPath(TreeObject* object, ObjectPath& path, qint16& objType);
