#pragma once

#include "CourseSource.h"

#include <optional>

// Reads a course file (YAML) into a CourseSource. Everything that is wrong with the
// file's shape (bad YAML, unknown or missing keys, values of the wrong kind) is added
// to `diagnostics` with its line; what can be read is read, so that one pass reports
// as much as it can. Nothing when the file cannot be parsed at all.
std::optional<CourseSource> ReadCourseFile(const QString& path, Diagnostics& diagnostics);
// The same for a course file held in memory; `fileName` is what diagnostics name.
std::optional<CourseSource> ReadCourseText(const QByteArray& text, const QString& fileName, Diagnostics& diagnostics);
