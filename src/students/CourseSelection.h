#pragma once

#include <QList>
#include <QString>

// What the open-course dialog lists and does: the registered courses, choosing one
// (with the way out for a course whose directory has gone), and registering a course
// directory that is not yet known.

struct CourseLine {
    QString name;
    int number = 0; // the registration's number, from 1
};
// The registered courses that have a name, in registry order.
QList<CourseLine> OpenCourseLines();

enum class CourseChoice {
    Stay,    // the dialog stays open as it is
    Chosen,  // key, directory and name are set: the dialog closes with OK
    Removed, // the registration was removed: the line goes from the list
};
// OK on the registration `number`.
CourseChoice OpenCourseOK(int number, QString& courseKey, QString& courseDir, QString& courseName);
// Locate: asks for a course directory starting at `dir` and registers the course found
// there. True when a course was registered (or an already registered one moved), with
// its key, directory and name.
bool OpenCourseLocate(const QString& startDir, QString& courseKey, QString& courseDir, QString& courseName);
