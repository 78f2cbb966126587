/*
 * Hashes and checks scrambled passwords in libsodium's Argon2id string format. Letter case is
 * folded before both hashing and checking, so comparison ignores it, and the plain scrambled
 * values of older journals are still accepted.
 */
#include "core/PasswordHash.h"

#include <sodium.h>

namespace {

bool sodiumReady()
{
    // sodium_init runs once and its result is remembered; a failure makes hashing return empty and
    // every hash check fail.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

// Letters of the 8-bit character set fold to lower case, as a text comparison would.
QByteArray UtilsFoldedPassword(const QByteArray& scrambled)
{
    QByteArray out = scrambled;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        // Example: 'A' (0x41) becomes 'a' (0x61) and 0xC0 becomes 0xE0; 0xD7 and bytes outside
        // these ranges stay as they are.
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
            c = char(u + 0x20);
    }
    return out;
}

QByteArray UtilsHashPassword(const QByteArray& scrambled)
{
    // An empty password has no hash, and it matches only an empty stored value.
    if (scrambled.isEmpty() || !sodiumReady())
        return {};
    const QByteArray secret = UtilsFoldedPassword(scrambled);
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, secret.constData(), static_cast<unsigned long long>(secret.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    // The result is a NUL-terminated string carrying its own salt and cost settings, which
    // crypto_pwhash_str_verify reads back.
    return QByteArray(hash);
}

bool UtilsIsPasswordHash(const QByteArray& stored)
{
    return stored.startsWith("$argon2id$");
}

bool UtilsPasswordMatches(const QByteArray& stored, const QByteArray& scrambled, bool* needsUpgrade)
{
    if (needsUpgrade)
        *needsUpgrade = false;
    if (stored.isEmpty())
        return scrambled.isEmpty();
    if (UtilsIsPasswordHash(stored)) {
        if (!sodiumReady() || scrambled.isEmpty())
            return false;
        const QByteArray secret = UtilsFoldedPassword(scrambled);
        return crypto_pwhash_str_verify(stored.constData(), secret.constData(),
                                        static_cast<unsigned long long>(secret.size()))
               == 0;
    }
    // Older values compare after folding both sides, so case still does not matter.
    const bool matches = UtilsFoldedPassword(stored) == UtilsFoldedPassword(scrambled);
    if (matches && needsUpgrade)
        *needsUpgrade = true;
    return matches;
}
