#pragma once

#include "core/db/Statement.h"

#include <QString>

// Every change made to SQL on its way to an engine, in one place.
//
// The program writes SQL as its data was first designed for: flags are -1 and 0, so
// "True" and "False" mean those values (programToCommon). The layer's common dialect is
// what SQLite takes as it stands: "?N" placeholders, identifiers in any letter case,
// declared types such as TEXT(50), BOOLEAN, DATETIME and INTEGER PRIMARY KEY
// AUTOINCREMENT, a "rowid" for every row. commonToServer puts that in PostgreSQL's
// terms.
namespace SqlDialect {

QString programToCommon(const QString& sql);

// On the server every identifier is lower case (PostgreSQL folds names it is not given
// quoted, and the program spells a name either way); placeholders are $N; declared
// types become their server types, flags and dates through the domains cv_flag and
// cv_date so that a table's description still tells them apart; each table gets a
// "rowid" column of its own; an INSERT returns the rowid it made; a new table and its
// columns carry their names as declared in comments, from which the engine gives them
// back as the program spelled them.
QString commonToServer(const QString& sql);

// The SQL that makes the server's domains in a schema.
QString serverDomainsSql();

// The kind and declared text size of a declared column type, either engine's spelling.
ColumnKind kindOfDeclaredType(const QString& declared, int& size);

} // namespace SqlDialect
