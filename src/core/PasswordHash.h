#pragma once

#include <QByteArray>

// Journals keep a salted Argon2id hash of the scrambled password, never the scrambled
// text itself. Scrambled passwords compare without regard to letter case, so both
// sides are folded to lower case before hashing and checking.

// The hash string to store; empty for an empty password (no password at all).
QByteArray UtilsHashPassword(const QByteArray& scrambled);
bool UtilsIsPasswordHash(const QByteArray& stored);
// Whether `scrambled` is the password `stored` stands for. A stored value that is not
// a hash is a scrambled password of an older journal, compared as it is;
// `needsUpgrade` then says that it should be replaced by its hash.
bool UtilsPasswordMatches(const QByteArray& stored, const QByteArray& scrambled, bool* needsUpgrade = nullptr);
// `scrambled` as it is compared: letters of the 8-bit character set in lower case.
QByteArray UtilsFoldedPassword(const QByteArray& scrambled);
