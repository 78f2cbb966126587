#pragma once

#include <QString>
#include <QStringList>

// A centre's backup is one file: the centre's database as PostgreSQL's own pg_dump
// writes it, and the roles the centre grants to with their memberships, read in the same
// snapshot so that the two agree. Passwords are never in it: after a restore the manager
// gives every student a password again, and the administrator the seats' and the
// manager's logins.
//
// Each runs as the centre's administrator, on the connection `connection` names.

// Writes the backup of the centre to `file` (replaced whole, or left as it was).
bool BackUpCentre(const QString& connection, const QString& file, QString& message);

// Brings a backup back onto a centre's empty database: roles made where missing, every
// table, routine and grant restored in one transaction. `needPassword` lists the
// students (course and ID) and the other logins that have no password now.
bool RestoreCentre(const QString& connection, const QString& file, QString& message, QStringList* needPassword = nullptr);

// Brings one journal back from a backup; the journal the centre holds now, if any, goes
// to the trash first (cvcourse centre-trash, centre-restore).
bool RestoreJournalFromBackup(const QString& connection, const QString& file, const QString& journal, QString& message);
