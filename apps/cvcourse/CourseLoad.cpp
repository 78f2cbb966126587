/*
 * Reads the course file under `dir` and checks it. Only if no diagnostic has been raised by then
 * does it try the checks on the solutions and the labs. The diagnostics are then sorted, and any
 * one of them withholds the course.
 */
#include "CourseLoad.h"

#include "CourseChecker.h"
#include "CourseProof.h"
#include "CourseReader.h"

#include <QDir>

#include <algorithm>

void SortDiagnostics(Diagnostics& diagnostics)
{
    // The sort is stable, so diagnostics on one file and line keep the order they were raised in,
    // e.g. a reader error before a checker error on the same line.
    std::stable_sort(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& a, const Diagnostic& b) {
        if (a.file != b.file)
            return a.file < b.file;
        return a.line < b.line;
    });
}

std::optional<CourseSource> LoadCourseSource(const QString& dir, const CourseLoadOptions& options, Diagnostics& diagnostics)
{
    const QString file = QDir(dir).filePath(CourseLayout::courseFile());
    std::optional<CourseSource> course = ReadCourseFile(file, diagnostics);
    if (course)
        CheckCourse(*course, dir, file, diagnostics);
    if (course && diagnostics.isEmpty() && options.proveChecks)
        ProveChecks(*course, dir, file, options.allowUnchecked, diagnostics);
    SortDiagnostics(diagnostics);
    if (!diagnostics.isEmpty())
        return std::nullopt;
    return course;
}
