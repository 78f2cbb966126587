#pragma once

#include "core/db/Statement.h"

#include <QString>

// The database roles a training centre's server grants to: every seat's login is a
// member of `seat`, which reads and writes the journals and reads the courses and the
// roster; the teacher's of `teacher`, which reads everything and writes nothing.
struct CentreRoles {
    QString seat = QStringLiteral("corvantis_seat");
    QString teacher = QStringLiteral("corvantis_teacher");
};

// Sets the centre up on the server `connection` names, as a user that may create roles
// and owns what it makes there: the roster's schema, the two roles and what each may
// do, and the routines through which a seat makes and removes journals. Running it again
// changes nothing, and shares every course and journal already on the server. False,
// with `message` saying why, when it could not; nothing is half done.
bool SetUpCentre(const QString& connection, const CentreRoles& roles, QString& message);

// After the centre's administrator has put a course or a journal schema on a centre
// that was set up: the roles get what they may do with it. Nothing on a server that
// was never set up.
bool ShareOnCentre(const QString& connection, const QString& schema, EngineError& error);

// A journal made as a copy of `from` (a course or another journal), moved to another
// name, or removed, by the centre's own routines where the centre was set up: a seat may
// do that much and no more. `done` false where it was not set up (the caller works on
// the schema itself).
bool CopyJournalOnCentre(const QString& connection, const QString& from, const QString& to, bool& done, EngineError& error);
bool MoveJournalOnCentre(const QString& connection, const QString& from, const QString& to, bool& done, EngineError& error);
bool DropJournalOnCentre(const QString& connection, const QString& schema, bool& done, EngineError& error);
