#pragma once

#include "CourseSource.h"

#include <optional>

struct CourseLoadOptions {
    // A lab whose checks all pass on its untouched files is accepted.
    bool allowUnchecked = false;
    // Whether the checks are tried on the solutions and the labs at all (not while the
    // author is trying out a lab whose checks are still being written).
    bool proveChecks = true;
};

// Everything `cvcourse check` does with a course source folder: reads its course file,
// checks it, and once nothing else is wrong runs the checks on the solutions and the
// untouched labs (a check that cannot pass would only hide behind the other errors).
// The diagnostics come sorted; the course only when there are none.
std::optional<CourseSource> LoadCourseSource(const QString& dir, const CourseLoadOptions& options, Diagnostics& diagnostics);
