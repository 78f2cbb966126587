#pragma once

#include "CourseSource.h"

// The folders of a course source beside its course file.
struct CourseLayout {
    static QString courseFile() { return QStringLiteral("course.yaml"); }
    static QString labsFolder() { return QStringLiteral("labs"); }
    static QString answersFolder() { return QStringLiteral("answers"); }
    static QString helpFile() { return QStringLiteral("help/About.hlp"); }
};

// Checks everything a course source refers to: IDs unique and in range, links that name
// existing platforms, datafiles and skills, key sequences the workshop can send, the
// questions' answers, prerequisite cycles, and the files and folders under `sourceDir`.
// `courseFile` is the name diagnostics give the course file.
void CheckCourse(const CourseSource& course, const QString& sourceDir, const QString& courseFile,
                 Diagnostics& diagnostics);
