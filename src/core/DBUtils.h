#pragma once

#include "core/db/Database.h"
#include "core/db/Recordset.h"

#include <QDateTime>
#include <functional>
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

// What became of work on `db` that failed, once the student was asked about it.
enum class ServerRecovery {
    NotLost,        // the failure was another (or came inside a transaction, whose unit decides)
    Reconnected,    // the student chose Retry and the connection is back: do the work again
    Cancelled,      // the student chose Cancel: the work stays undone
    TakenElsewhere, // another seat logged the student in meanwhile (the student was told)
};
// After work on `db` failed: when the connection to the centre's server was lost, the
// student is told and chooses Retry (once the server is back; asked again while it is
// not) or Cancel. On Retry this seat's login locks are made sure of first, then the
// database connects again.
ServerRecovery DBRecoverLostServer(Database* db);
// Runs `work` (one unit: when it fails it leaves the journal and the program as they
// were) and runs it again, whole, after a lost connection and the student's Retry.
bool DBRunAgainAfterLoss(Database* db, const std::function<bool()>& work);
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
