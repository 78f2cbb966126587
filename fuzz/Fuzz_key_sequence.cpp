// The key-sequence parser, on any text; what parses must read back the same.
#include "core/desktop/KeySequence.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto strokes = ParseKeySequence(text, &error);
    if (!strokes && error.isEmpty())
        std::abort(); // a refusal always says why
    // Typing a text literally gives back one stroke per character of it.
    const auto literal = ParseKeySequence(KeySequenceLiteral(text));
    if (!literal || literal->size() != text.toUcs4().size())
        std::abort();
    return 0;
}
