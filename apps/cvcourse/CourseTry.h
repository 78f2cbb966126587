#pragma once

#include "CourseSource.h"

#include <cstdio>

// The author's loop for writing a task's keys and checks: the course is built into a
// scratch directory, a scratch student is given its lab as the workshop gives it (the
// lab file copied, the program started, the open keys typed), and once the author has
// closed the program, the task's checks run on what was saved. `task` is the task's ID
// or its folder. Each check's outcome goes to `out` with the line it was written on;
// what the workshop would tell a student goes to `err`. 0 when every check passed,
// 1 when one failed, 2 when the lab could not be run.
int TryTask(const CourseSource& course, const QString& sourceDir, const QString& courseFile, const QString& task,
            std::FILE* out, std::FILE* err);
