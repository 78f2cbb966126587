#pragma once

#include "core/db/Database.h"
#include "core/db/Recordset.h"

#include <QDateTime>
#include <memory>

// The routines through which the program opens databases, runs statements and moves
// single values between a cursor and its variables. None lets an error escape: each
// reports its failure and returns the neutral value, so loaders can read a row field by
// field without guarding every access.

// `path` names the database as a file; where it lives (that file, or a schema on the
// training centre's server) is DatabaseLocation's to decide.
bool DBOpenDatabase(const QString& path, std::unique_ptr<Database>& db, bool readOnly = false);
// A table name or a SELECT statement; with an index name, the cursor is ordered by it.
bool DBOpenRecordset(Database* db, const QString& source, std::unique_ptr<Recordset>& rs,
                     const QString& indexName = {}, const QVariantList& params = {});
bool DBExecute(Database* db, const QString& sql, const QVariantList& params = {});
// Moves to the next row; a failure is reported and leaves the cursor at its end.
bool DBMoveNext(Recordset* rs);

qint32 DBGetLong(Recordset* rs, const QString& column);
QString DBGetText(Recordset* rs, const QString& column);
bool DBGetBool(Recordset* rs, const QString& column);
// "mm/dd/yy"; "" for Null.
QString DBGetDate(Recordset* rs, const QString& column);
// The stored date and time; invalid for Null.
QDateTime DBGetDateTime(Recordset* rs, const QString& column);

// How many getter and setter failures have been shown so far: a reader of a whole row
// compares it before and after to learn whether every field was read.
int DBFailureCount();

bool DBSetLong(Recordset* rs, const QString& column, qint32 value);
bool DBSetBool(Recordset* rs, const QString& column, int value);
bool DBSetDate(Recordset* rs, const QString& column, const QDateTime& value);
// Text longer than the column is cut to the column's size.
bool DBSetText(Recordset* rs, const QString& column, const QString& value);
