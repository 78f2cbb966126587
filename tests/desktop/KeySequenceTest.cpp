/*
 * Tests the key-sequence parser in four ways. Valid texts are compared with a compact rendering of
 * their strokes. Every key name is tried in upper and lower case and with a repeat count.
 * Malformed texts must give an exact error naming what went wrong and the 1-based position.
 * Literal text must become one plain stroke per character.
 */
#include "core/desktop/KeySequence.h"

#include <gtest/gtest.h>

namespace {

// "S+a C+{TAB} b": each stroke with its modifiers (S, C, A) before a "+".
std::string describe(const QList<KeyStroke>& strokes)
{
    // Strokes are joined by single spaces, so a typed space shows as itself between two
    // separators: "aB 1" becomes "a B   1".
    QStringList parts;
    for (const KeyStroke& stroke : strokes) {
        // The letters always come in the order S, C, A, whatever order the text used, so "+^%x"
        // and "%^+x" would render alike.
        QString mods;
        if (stroke.modifiers.shift)
            mods += QLatin1Char('S');
        if (stroke.modifiers.control)
            mods += QLatin1Char('C');
        if (stroke.modifiers.alt)
            mods += QLatin1Char('A');
        // A stroke with a character shows that character; a stroke with character 0 is a named key
        // and shows its name in braces.
        const QString key = stroke.character ? QString::fromUcs4(&stroke.character, 1)
                                             : QLatin1Char('{') + NamedKeyName(stroke.key) + QLatin1Char('}');
        parts.append(mods.isEmpty() ? key : mods + QLatin1Char('+') + key);
    }
    return parts.join(QLatin1Char(' ')).toStdString();
}

struct ValidCase {
    const char* text;
    const char* strokes;
};

// gtest calls this overload to name a failing parameter, so failures show only the source text.
void PrintTo(const ValidCase& c, std::ostream* out)
{
    *out << c.text;
}

class ValidSequence : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidSequence, GivesTheStrokes)
{
    QString error;
    const auto parsed = ParseKeySequence(QString::fromUtf8(GetParam().text), &error);
    ASSERT_TRUE(parsed) << error.toStdString();
    EXPECT_EQ(describe(*parsed), GetParam().strokes);
}

// Modifiers apply to the next key or to a whole parenthesised group, and nested groups add up
// ("^(+(a)b)"). "~" is Enter, "{NAME n}" repeats n times (0 types nothing), and braces make the
// special characters plain. A "}" right after "{" is itself the key, so "{} 2}" gives two "}".
INSTANTIATE_TEST_SUITE_P(KeySequence, ValidSequence,
    ::testing::Values(
        ValidCase{"", ""},
        ValidCase{"aB 1", "a B   1"},
        ValidCase{"+a", "S+a"},
        ValidCase{"^s", "C+s"},
        ValidCase{"%{F4}", "A+{F4}"},
        ValidCase{"+^%x", "SCA+x"},
        ValidCase{"%fx", "A+f x"},
        ValidCase{"+(ab)c", "S+a S+b c"},
        ValidCase{"^(+(a)b)", "SC+a C+b"},
        ValidCase{"()a", "a"},
        ValidCase{"~", "{ENTER}"},
        ValidCase{"+~", "S+{ENTER}"},
        ValidCase{"{ENTER 3}", "{ENTER} {ENTER} {ENTER}"},
        ValidCase{"+{TAB 2}", "S+{TAB} S+{TAB}"},
        ValidCase{"{TAB 0}x", "x"},
        ValidCase{"{a 2}", "a a"},
        ValidCase{"{enter}{Tab}", "{ENTER} {TAB}"},
        ValidCase{"{+}{^}{%}{~}{(}{)}{{}{}}{[}{]}", "+ ^ % ~ ( ) { } [ ]"},
        ValidCase{"{} 2}", "} }"},
        ValidCase{"{{ 2}", "{ {"},
        ValidCase{"[x]", "[ x ]"},
        ValidCase{"é€", "é €"},
        ValidCase{"{é}", "é"}));

// One accepted spelling of a key name and the key it must give.
struct NameCase {
    const char* name;
    NamedKey key;
};

// Every name a key text may use, aliases included.
const NameCase kNames[] = {
    {"ENTER", NamedKey::Enter}, {"TAB", NamedKey::Tab}, {"ESC", NamedKey::Escape}, {"ESCAPE", NamedKey::Escape},
    {"BACKSPACE", NamedKey::Backspace}, {"BS", NamedKey::Backspace}, {"BKSP", NamedKey::Backspace},
    {"DELETE", NamedKey::Delete}, {"DEL", NamedKey::Delete}, {"INSERT", NamedKey::Insert}, {"INS", NamedKey::Insert},
    {"HOME", NamedKey::Home}, {"END", NamedKey::End}, {"PGUP", NamedKey::PageUp}, {"PGDN", NamedKey::PageDown},
    {"UP", NamedKey::Up}, {"DOWN", NamedKey::Down}, {"LEFT", NamedKey::Left}, {"RIGHT", NamedKey::Right},
    {"F1", NamedKey::F1}, {"F2", NamedKey::F2}, {"F3", NamedKey::F3}, {"F4", NamedKey::F4}, {"F5", NamedKey::F5},
    {"F6", NamedKey::F6}, {"F7", NamedKey::F7}, {"F8", NamedKey::F8}, {"F9", NamedKey::F9}, {"F10", NamedKey::F10},
    {"F11", NamedKey::F11}, {"F12", NamedKey::F12}, {"F13", NamedKey::F13}, {"F14", NamedKey::F14},
    {"F15", NamedKey::F15}, {"F16", NamedKey::F16}, {"CAPSLOCK", NamedKey::CapsLock}, {"NUMLOCK", NamedKey::NumLock},
    {"SCROLLLOCK", NamedKey::ScrollLock}, {"BREAK", NamedKey::Break}, {"PRTSC", NamedKey::PrintScreen},
    {"HELP", NamedKey::Help}, {"ADD", NamedKey::KeypadAdd}, {"SUBTRACT", NamedKey::KeypadSubtract},
    {"MULTIPLY", NamedKey::KeypadMultiply}, {"DIVIDE", NamedKey::KeypadDivide},
};

TEST(KeySequence, EveryNameInBracesIsItsKeyWhateverTheCaseAndWithACount)
{
    for (const NameCase& entry : kNames) {
        const QString name = QLatin1String(entry.name);
        // The upper-case name and its lower-case form must both give the same key, so name lookup
        // ignores case.
        for (const QString& written : {name, name.toLower()}) {
            const auto once = ParseKeySequence(QLatin1Char('{') + written + QLatin1Char('}'));
            ASSERT_TRUE(once) << entry.name;
            ASSERT_EQ(once->size(), 1) << entry.name;
            EXPECT_EQ(once->first().key, entry.key) << entry.name;
            // A named key carries no character, which is how describe() and the typing code tell
            // it apart from a plain character.
            EXPECT_EQ(once->first().character, 0u) << entry.name;
        }
        const auto repeated = ParseKeySequence(QLatin1Char('{') + name + QStringLiteral(" 2}"));
        ASSERT_TRUE(repeated) << entry.name;
        // A count of 2 gives two identical strokes with character 0 and no modifiers.
        EXPECT_EQ(*repeated, (QList<KeyStroke>{{0, entry.key, {}}, {0, entry.key, {}}})) << entry.name;
    }
}

struct MalformedCase {
    const char* text;
    const char* error;
};

void PrintTo(const MalformedCase& c, std::ostream* out)
{
    *out << c.text;
}

class MalformedSequence : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedSequence, IsRefusedWithWhatAndWhere)
{
    QString error;
    EXPECT_FALSE(ParseKeySequence(QString::fromUtf8(GetParam().text), &error));
    EXPECT_EQ(error.toStdString(), GetParam().error);
}

// Positions count from 1 and point at the character at fault: "ab{ENTER" blames the "{" at 3,
// "(a))" the second ")" at 4, and "%+%a" the repeated "%" at 3. "{}" counts as unclosed because
// the "}" right after "{" is taken as a key. A repeat count must be digits only, at most 9999.
INSTANTIATE_TEST_SUITE_P(KeySequence, MalformedSequence,
    ::testing::Values(
        MalformedCase{"{", "'{' without '}' at position 1"},
        MalformedCase{"ab{ENTER", "'{' without '}' at position 3"},
        MalformedCase{"{}", "'{' without '}' at position 1"},
        MalformedCase{"abc}", "'}' without '{' at position 4"},
        MalformedCase{"x(ab", "'(' without ')' at position 2"},
        MalformedCase{"ab)", "')' without '(' at position 3"},
        MalformedCase{"(a))", "')' without '(' at position 4"},
        MalformedCase{"+", "'+' with no key after it at position 1"},
        MalformedCase{"a^", "'^' with no key after it at position 2"},
        MalformedCase{"%+%a", "'%' given twice for one key at position 3"},
        MalformedCase{"+(a%)", "a modifier with no key before ')' at position 5"},
        MalformedCase{"{FOO}", "unknown key name {FOO} at position 1"},
        MalformedCase{"{F17}", "unknown key name {F17} at position 1"},
        MalformedCase{"x{TAB x}", "repeat count \"x\" is not a number at position 2"},
        MalformedCase{"{TAB -1}", "repeat count \"-1\" is not a number at position 1"},
        MalformedCase{"{TAB }", "repeat count \"\" is not a number at position 1"},
        MalformedCase{"{TAB 10000}", "repeat count 10000 is larger than 9999 at position 1"}));

TEST(KeySequence, ALiteralTypesEveryCharacterAsItStands)
{
    const QString text = QStringLiteral("a+b(c){d}~^%[e] é");
    // KeySequenceLiteral must protect every special character (+ ^ % ~ braces, brackets and
    // parentheses), so parsing its result gives back the text unchanged.
    const auto parsed = ParseKeySequence(KeySequenceLiteral(text));
    ASSERT_TRUE(parsed);
    QList<KeyStroke> expected;
    // Expected strokes are built per UTF-32 code point, so "é" is one stroke, and the space is a
    // stroke of its own.
    for (char32_t c : text.toStdU32String())
        expected.append(KeyStroke{c, NamedKey::None, {}});
    EXPECT_EQ(*parsed, expected);
}

} // namespace
