/*
 * Scrambles passwords byte by byte: UtilsEncrypt rotates a character's 8 bits right by 1 to 7
 * places, the count taken from the key byte at the character's position. UtilsEncryptText runs it
 * over a password with 1-based positions and stops at the first refusal. The key is read from
 * Globals() for each character.
 */
#include "core/Scrambler.h"

#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Screen.h"

namespace {

constexpr int kKeyLength = 8;

bool isAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

unsigned char UtilsEncrypt(QChar character, int position, bool showMessage)
{
    const char16_t c = character.unicode();
    if (!isAsciiLetterOrDigit(c)) {
        if (showMessage)
            UtilsMessage(QStringLiteral("Password can only contain alpha-numeric characters."));
        return 0;
    }

    // Another key length would scramble every stored password differently; refuse
    // rather than let nobody log in without knowing why.
    const QByteArray& key = Globals().scramblerKey;
    if (key.size() != kKeyLength) {
        UtilsDebugMessage(QStringLiteral("The password scrambler key is not 8 characters long."));
        return 0;
    }

    // Position 1 takes the key's second character, position 8 its first.
    const int keyIndex = ((position % kKeyLength) + kKeyLength) % kKeyLength;
    const unsigned k = static_cast<unsigned char>(key[keyIndex]);
    // Example: r = 1 turns 'A' (0b01000001, 65) into 0b10100000, 160. A rotation of a nonzero byte
    // is never zero, so 0 can mark a refusal.
    const unsigned r = (k % 7) + 1;
    const unsigned value = c;
    const unsigned low = value & ((1u << r) - 1u);
    const unsigned high = value & (256u - (1u << r));
    return static_cast<unsigned char>((low << (8 - r)) | (high >> r));
}

bool UtilsEncryptText(const QString& password, QByteArray& scrambled, bool showMessage)
{
    scrambled.clear();
    QByteArray result;
    result.reserve(password.size());
    for (qsizetype i = 0; i < password.size(); ++i) {
        const unsigned char byte = UtilsEncrypt(password[i], static_cast<int>(i + 1), showMessage);
        if (byte == 0)
            return false;
        result.append(static_cast<char>(byte));
    }
    scrambled = result;
    return true;
}
