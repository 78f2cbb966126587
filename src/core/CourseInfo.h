#pragma once

#include <QString>

// Reads the identity of the course whose "Course.mdb" lies in `dir`: the CourseID and
// Name of the first row of its Course table. A database that cannot be opened where it
// lies (read-only media) is read through a temporary copy. Shows a message when the
// database or its table cannot be opened; true when the course ID read is not empty.
bool StartupReadCourseInfo(const QString& dir, QString& courseId, QString& name);
