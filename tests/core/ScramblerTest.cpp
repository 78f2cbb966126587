/*
 * Tests the per-character password scrambler against a fixed key. The fixture saves the shared key
 * and debug flag from Globals() before each test, installs the key "Abcdefgh", and restores both
 * afterwards. That way, tests that change the key or turn on debug mode do not leak into later
 * tests. The tests cover the bit rotation of single characters worked out by hand, that letters
 * and digits never scramble to zero or collide, and that other characters are refused. They also
 * cover whole-password scrambling, refusal and empty input, and a key of the wrong length.
 */
#include "core/Globals.h"
#include "core/Scrambler.h"

#include "support/ScriptedScreen.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const QString kAlphanumerics =
    QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
// The exact text both scrambling calls must show when they meet a character outside the letters
// and digits.
const QString kRefusal = QStringLiteral("Password can only contain alpha-numeric characters.");

// Every test scrambles with a known key, whatever the installation's default.
class ScramblerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Globals() is state shared by every test, so both fields are saved here and put back in
        // TearDown.
        m_savedKey = Globals().scramblerKey;
        m_savedDebug = Globals().debugMode;
        Globals().scramblerKey = QByteArrayLiteral("Abcdefgh");
    }
    void TearDown() override
    {
        Globals().scramblerKey = m_savedKey;
        Globals().debugMode = m_savedDebug;
    }

private:
    QByteArray m_savedKey;
    bool m_savedDebug = false;
};

} // namespace

// Worked by hand from the key "Abcdefgh": position p uses key character (p mod 8) + 1,
// whose code k gives a right rotation by (k mod 7) + 1 bits.
TEST_F(ScramblerTest, RotatesByTheKeyCharacterOfThePosition)
{
    // Each case pairs a character and a 1-based position with the byte expected from the rotation
    // described above.
    const struct {
        char character;
        int position;
        int expected;
    } cases[] = {
        {'A', 1, 160}, // 'b' 98 -> 1 bit: 01000001 -> 10100000
        {'A', 9, 160}, // the key repeats every 8 positions
        {'A', 7, 130}, // 'h' 104 -> 7 bits: 01000001 -> 10000010
        {'A', 8, 40}, // 'A' 65 -> 3 bits: 01000001 -> 00101000
        {'z', 2, 158}, // 'c' 99 -> 2 bits: 01111010 -> 10011110
        {'0', 3, 6}, // 'd' 100 -> 3 bits: 00110000 -> 00000110
    };
    for (const auto& c : cases)
        EXPECT_EQ(UtilsEncrypt(QLatin1Char(c.character), c.position, true), c.expected)
            << c.character << " at " << c.position;
}

TEST_F(ScramblerTest, LettersAndDigitsNeverGiveNulOrCollide)
{
    // A second key shows that no zero byte and no collision is a property of the scheme, not an
    // accident of one key; TearDown puts the fixture key back.
    for (const QByteArray& key : {QByteArrayLiteral("Abcdefgh"), QByteArrayLiteral("Wrenfold")}) {
        Globals().scramblerKey = key;
        // Sixteen positions visit every key character twice, since the key repeats every eight
        // positions.
        for (int position = 1; position <= 16; ++position) {
            std::set<unsigned char> seen;
            for (const QChar character : kAlphanumerics) {
                const unsigned char scrambled = UtilsEncrypt(character, position, true);
                EXPECT_NE(scrambled, 0) << character.toLatin1() << " at " << position;
                // A repeated byte at one position would make two passwords differing only in that
                // character scramble alike.
                EXPECT_TRUE(seen.insert(scrambled).second)
                    << character.toLatin1() << " at " << position << " collides, key " << key.constData();
            }
        }
    }
}

TEST_F(ScramblerTest, OtherCharactersAreRefused)
{
    // Punctuation, NUL, and characters beyond ASCII are all refused, so only the 62 characters of
    // kAlphanumerics pass.
    const QChar refused[] = {QLatin1Char(' '), QLatin1Char('_'), QLatin1Char('-'), QLatin1Char('/'),
                             QChar(0), QChar(0xE9), QChar(0x0660), QChar(0xFF21)};
    for (const QChar character : refused) {
        {
            ScriptedScreen screen;
            screen.expectMessage(kRefusal);
            // When the message is asked for, the scripted screen expects the refusal text once,
            // and the call still returns zero.
            EXPECT_EQ(UtilsEncrypt(character, 1, true), 0) << int(character.unicode());
        }
        {
            ScriptedScreen silent;
            // No message is scripted here, because showMessage is false.
            EXPECT_EQ(UtilsEncrypt(character, 1, false), 0) << int(character.unicode());
        }
    }
}

TEST_F(ScramblerTest, PasswordScramblesCharacterByCharacter)
{
    const QString password = QStringLiteral("Secret42Secret42x");
    QByteArray first, second;
    // Scrambling with and without showMessage must give the same bytes, so the flag only governs
    // messages.
    ASSERT_TRUE(UtilsEncryptText(password, first, true));
    ASSERT_TRUE(UtilsEncryptText(password, second, false));
    EXPECT_EQ(first, second);
    // Output is one byte per character: a 17-character password gives 17 bytes, byte i equal to
    // UtilsEncrypt of character i at position i + 1.
    ASSERT_EQ(first.size(), password.size());
    for (int i = 0; i < password.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char>(first[i]), UtilsEncrypt(password[i], i + 1, false)) << i;
    // Equal characters scramble apart at different positions, and equal halves eight apart alike.
    EXPECT_NE(first[0], first[5]);
    // Positions 1 to 8 and 9 to 16 use the same key characters, and both halves are "Secret42", so
    // the slices match.
    EXPECT_EQ(first.mid(0, 8), first.mid(8, 8));
}

TEST_F(ScramblerTest, RefusedPasswordGivesNothing)
{
    const struct {
        const char* password;
        bool showMessage;
    } cases[] = {{"pass word", true}, {"pass word", false}, {"tail!", true}, {" ", true}};
    for (const auto& c : cases) {
        ScriptedScreen screen;
        if (c.showMessage)
            screen.expectMessage(kRefusal); // once, though later characters are refused too
        // The output starts non-empty so the test shows that a refusal clears it rather than
        // leaving old contents.
        QByteArray scrambled = QByteArrayLiteral("stale");
        EXPECT_FALSE(UtilsEncryptText(QString::fromUtf8(c.password), scrambled, c.showMessage)) << c.password;
        EXPECT_TRUE(scrambled.isEmpty()) << c.password;
    }
}

TEST_F(ScramblerTest, EmptyPasswordGivesEmptyText)
{
    ScriptedScreen screen;
    QByteArray scrambled = QByteArrayLiteral("stale");
    EXPECT_TRUE(UtilsEncryptText(QString(), scrambled, true));
    EXPECT_TRUE(scrambled.isEmpty());
}

TEST_F(ScramblerTest, KeyOfTheWrongLengthIsRefused)
{
    // A five-character key fails the eight-character check, and with debugMode on, a debug message
    // box with an Ok button is expected even though showMessage is false.
    Globals().scramblerKey = QByteArrayLiteral("short");
    Globals().debugMode = true;
    ScriptedScreen screen;
    screen.expectMessage(QStringLiteral("The password scrambler key is not 8 characters long."), MsgBox::Ok,
                         QStringLiteral("Debug Message"));
    EXPECT_EQ(UtilsEncrypt(QLatin1Char('a'), 1, false), 0);
}
