#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// Scrambles one password character at its 1-based position with the installation's
// key (Globals().scramblerKey). Only letters and digits are accepted; with
// `showMessage` a refusal is explained to the user. Returns 0 for a refusal.
unsigned char UtilsEncrypt(QChar character, int position, bool showMessage);
// Scrambles a whole password; false and an empty result when a character is refused.
// The scrambled text may hold any byte from 1 to 255.
bool UtilsEncryptText(const QString& password, QByteArray& scrambled, bool showMessage);
