#pragma once

#include "core/db/Statement.h"

#include <memory>

struct TableInfo;

// What the database layer needs of an engine. One implementation per engine; nothing
// outside src/core/db sees which one a database has.
class Engine {
public:
    virtual ~Engine() = default;

    // `sql` is in the layer's common dialect (see SqlDialect.h) and is put in the
    // engine's own terms here. `keep`: the statement will be run many times.
    virtual std::unique_ptr<Statement> prepare(const QString& sql, bool keep, EngineError& error) = 0;
    // Statements without values, several at a time (schema scripts, transactions).
    virtual bool run(const QString& script, EngineError& error) = 0;
    // The columns of a table as declared (never the engine's own row number) and the
    // first column of each index. False with NoSuchTable when there is none.
    virtual bool describe(const QString& table, TableInfo& info, EngineError& error) = 0;
    // The row number of the row this connection added last.
    virtual qint64 lastInsertedRow() const = 0;
    // Rows written through this connection so far: a change tells a cursor that rows it
    // read ahead may be out of date.
    virtual qint64 changes() const = 0;
    // Cannot write, asked to or not.
    virtual bool readOnly() const = 0;
    // The engine keeps the row number as a column of every table, named "rowid": a
    // "SELECT *" shows it unless asked for.
    virtual bool rowidIsColumn() const = 0;
    // Every statement is a request to another process: a cursor walking a table reads
    // rows ahead even outside a transaction, since each row alone would cost a round trip.
    virtual bool remote() const { return false; }
    virtual QString describeLocation() const = 0;
    // The connection to a server is gone: every statement fails until reconnect().
    virtual bool connectionLost() const { return false; }
    // Connects again as first connected. Statements kept are prepared again when next
    // run; whatever was not committed before the loss is gone.
    virtual bool reconnect(EngineError& error)
    {
        error = {};
        return true;
    }
    // Counters that number new rows go on after the highest number stored, rows written
    // with their numbers included (a file's engine does so by itself).
    virtual bool advanceCounters(EngineError& error)
    {
        error = {};
        return true;
    }
};

// Requests this process has sent to a server and waited for the answers of, so far: on a
// network each costs a round trip whatever its size (the benchmarks count them).
qint64 ServerRoundTrips();

// Opens a database file (SQLite).
std::unique_ptr<Engine> openFileEngine(const QString& path, bool create, bool readOnly, EngineError& error);
// Connects to a server (PostgreSQL) and works in one schema of its database.
std::unique_ptr<Engine> openServerEngine(const QString& connection, const QString& schema, bool create, bool readOnly,
                                         EngineError& error);
// Schemas as wholes on a server (see Database::copyOnServer, dropOnServer).
bool copyServerSchema(const QString& connection, const QString& from, const QString& to, EngineError& error);
// `script` in the layer's common dialect.
bool ensureServerSchema(const QString& connection, const QString& schema, const QString& script, EngineError& error);
bool dropServerSchema(const QString& connection, const QString& schema, EngineError& error);
bool renameServerSchema(const QString& connection, const QString& from, const QString& to, EngineError& error);
