// The syllabus exchange file's reader, on any bytes.
#include "syllabus/SyllabusFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const SyllabusFileContents contents = SyllabusReadFile(bytes);
    // Objects come two numbers each, at least a byte per number and a delimiter between.
    if (qsizetype(contents.objects.size()) * 3 > qsizetype(size))
        std::abort();
    return 0;
}
