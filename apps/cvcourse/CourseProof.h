#pragma once

#include "CourseSource.h"

// Runs each task's checks on the files an author already has, the way the workshop runs
// them on a student's: on the task's solution (its answers/FOLDER files in place of the
// lab's), where every check must pass, else no student can pass it; and on the untouched
// lab files, where at least one check must fail, else the lab is done by doing nothing.
// `allowUnchecked` lets a course knowingly keep such a lab. Meant for a course that has
// passed CheckCourse: the files the checks name are known to exist.
void ProveChecks(const CourseSource& course, const QString& sourceDir, const QString& courseFile, bool allowUnchecked,
                 Diagnostics& diagnostics);
