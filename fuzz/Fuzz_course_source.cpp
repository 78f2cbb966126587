// The course compiler's reader and checker, on any course file.
#include "CourseChecker.h"
#include "CourseReader.h"

#include <cstddef>
#include <cstdint>

// The fuzzer's bytes are wrapped, not copied, and read as a file named course.yaml. Only a course
// that reads is checked, and both steps add to the same diagnostics.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Diagnostics diagnostics;
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<CourseSource> course = ReadCourseText(text, QStringLiteral("course.yaml"), diagnostics);
    if (course)
        CheckCourse(*course, QStringLiteral("/nonexistent-course-source"), QStringLiteral("course.yaml"), diagnostics);
    return 0;
}
