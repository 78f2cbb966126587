/*
 * Checks the text-field helpers against tables of inputs. The helpers count the fields a separator
 * splits a string into, fetch the nth field or everything from it on, read a field's leading
 * number as an int, and cut a string at its first NUL. Each row goes through one helper, and a
 * failing row names its input in the message.
 */
#include "core/TextFields.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Lets the tables stay plain C strings by converting each UTF-8 literal when a row is used.
QString q(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(TextFieldsCount, CountsFieldsButNotAClosingSeparator)
{
    const struct {
        const char* text;
        const char* separator;
        int expected;
    } cases[] = {
        {"a,b", ",", 2},
        {"a,b,", ",", 2},
        {",", ",", 1},
        {",,", ",", 2},
        {"", ",", 0},
        {"abc", ",", 1},
        {"1x2X3", "x", 3},
        {"a, b, c", ", ", 3},
        {"aaa", "aa", 2}, // separators do not overlap: "" and "a"
        {"a::b::", "::", 2},
        {"abc", "", 1},
    };
    // The "1x2X3" row shows that the separator matches regardless of case. An empty separator
    // leaves the whole text as one field, and empty text has no fields at all.
    for (const auto& c : cases)
        EXPECT_EQ(UtilsCountFields(q(c.text), q(c.separator)), c.expected) << '"' << c.text << "\" by \"" << c.separator << '"';
}

TEST(TextFieldsGet, ReturnsTheNthFieldOrTheRest)
{
    const struct {
        const char* text;
        const char* separator;
        int n;
        bool rest;
        const char* expected;
    } cases[] = {
        {"a,b,c", ",", 1, false, "a"},
        {"a,b,c", ",", 2, false, "b"},
        {"a,b,c", ",", 3, false, "c"},
        {"a,b,c", ",", 4, false, ""},
        {"a,b,c", ",", 0, false, ""},
        {"a,b,c", ",", -1, false, ""},
        {"a,b,c", ",", 2, true, "b,c"},
        {"a,b,c", ",", 1, true, "a,b,c"},
        {"a,b,c", ",", 4, true, ""},
        {"", ",", 1, false, ""},
        {"a,,c", ",", 2, false, ""},
        {"a,,c", ",", 3, false, "c"},
        {"oneANDtwoandthree", "and", 2, false, "two"},
        {"oneANDtwoandthree", "AND", 3, false, "three"},
        {"a--b--c", "--", 2, true, "b--c"},
        {"abc", "", 1, false, "abc"},
        {"abc", "", 2, false, ""},
    };
    // Fields count from 1, so 0 and negative n give empty text just like fields past the end. With
    // rest set, the result runs from field n to the end and keeps its inner separators, as "b--c"
    // shows.
    for (const auto& c : cases)
        EXPECT_EQ(UtilsGetField(q(c.text), q(c.separator), c.n, c.rest).toStdString(), c.expected)
            << '"' << c.text << "\" field " << c.n << (c.rest ? " with rest" : "");
}

TEST(TextFieldsGetNum, ReadsTheLeadingNumberRoundedDown)
{
    const struct {
        const char* text;
        int n;
        int expected;
    } cases[] = {
        {"0,1,0,0", 2, 1},
        {"0,1,0,0", 5, 0},
        {"3,12", 2, 12},
        {"2.9", 1, 2},
        {"-2.5", 1, -3},
        {"-7", 1, -7},
        {"12abc", 1, 12},
        {"abc", 1, 0},
        {"", 1, 0},
        {" 42", 1, 42},
        {".5", 1, 0},
        {"1e3", 1, 1000},
        {"4e", 1, 4},
        {"-", 1, 0},
        {"99999999999", 1, std::numeric_limits<int>::max()},
        {"-99999999999", 1, std::numeric_limits<int>::min()},
    };
    // Results are rounded down rather than cut toward zero, so -2.5 gives -3. An exponent counts
    // ("1e3" is 1000), while a bare "4e" stops at 4. Values beyond int are clamped to its limits.
    for (const auto& c : cases)
        EXPECT_EQ(UtilsGetFieldNum(q(c.text), q(","), c.n), c.expected) << '"' << c.text << "\" field " << c.n;
}

TEST(TextFieldsTrimNull, CutsAtTheFirstNul)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QString::fromUtf8("abc\0def\0", 8), QStringLiteral("abc")},
        {QString::fromUtf8("\0abc", 4), QString()},
        {QString(), QString()},
    };
    // Compared as std::string, so an empty result and a null QString are equal here. The "\0abc"
    // row shows that a NUL at the very start leaves nothing.
    for (const auto& c : cases)
        EXPECT_EQ(UtilsTrimNull(c.text).toStdString(), c.expected.toStdString());
}
