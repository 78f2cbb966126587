#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "core/db/Statement.h"

#include <memory>

class Engine;
class Recordset;

struct ColumnInfo {
    QString name;
    ColumnKind kind = ColumnKind::Other;
    int size = 0; // declared maximum length of a text column; 0 when unbounded
};

struct TableInfo {
    QString name;
    QVector<ColumnInfo> columns;
    QHash<QString, QString> indexColumns; // lower-case index name -> first column
    QHash<QString, int> positions;        // column name as declared -> position
    // Position of a column, found without regard to letter case; -1 when unknown.
    int indexOf(const QString& column) const;
    // The column an index name stands for: a column of that name, the name less a
    // trailing "Index" ("IDIndex" orders by ID), or a real index's first column.
    QString resolveIndex(const QString& indexName) const;
};

// An open database: the thin layer through which every table and statement is reached,
// whether it is a file on this machine (SQLite) or a schema on a centre's server
// (PostgreSQL). Flags are stored as -1 and 0; dates as ISO-8601 text.
class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file, never creating one, shared with other processes.
    static std::unique_ptr<Database> open(const QString& path, bool readOnly, EngineError& error);
    // Creates a new, empty database file (for the course compiler and test fixtures).
    static std::unique_ptr<Database> create(const QString& path, EngineError& error);
    // The same on a server: `connection` is a libpq connection string or service
    // ("service=centre"), whose credentials come from libpq's own files; `schema` holds
    // the database's tables. Opening fails with CannotFindFile when there is no such
    // schema; creating makes it when missing.
    static std::unique_ptr<Database> openOnServer(const QString& connection, const QString& schema, bool readOnly,
                                                  EngineError& error);
    static std::unique_ptr<Database> createOnServer(const QString& connection, const QString& schema, EngineError& error);
    // Makes schema `to` a copy of schema `from` on one server, in one transaction: its
    // tables with their rows, keys and indexes, and row counters that go on after the
    // rows copied. Whatever `to` held before is replaced.
    static bool copyOnServer(const QString& connection, const QString& from, const QString& to, EngineError& error);
    // Makes the schema and runs `setupSql` (the program's SQL) in it, unless the schema
    // exists: processes that start at once make it once, whole.
    static bool ensureOnServer(const QString& connection, const QString& schema, const QString& setupSql, EngineError& error);
    // Removes the schema with everything in it; true when there was none.
    static bool dropOnServer(const QString& connection, const QString& schema, EngineError& error);
    // Gives schema `from` the name `to`, everything in it kept; fails where `to` exists.
    static bool renameOnServer(const QString& connection, const QString& from, const QString& to, EngineError& error);

    // A table name gives an updatable cursor in the order of its current index; a
    // SELECT statement gives a read-only cursor over its result in ORDER BY order.
    // Text values belong in `params` (bound as ?1, ?2, ...), never in the statement.
    std::unique_ptr<Recordset> openRecordset(const QString& source, EngineError& error,
                                             const QVariantList& params = {});
    bool execute(const QString& sql, EngineError& error, const QVariantList& params = {});

    // Nested transactions; an inner rollback undoes only its own work. The outermost
    // one `forWriting` holds the write lock from its start (Transaction's do).
    bool beginTransaction(EngineError& error, bool forWriting = false);
    bool commit(EngineError& error);
    void rollback();
    bool inTransaction() const { return m_transactionDepth > 0; }
    // Counts the outermost transactions begun: a cursor tells by it that rows it read
    // ahead were read in the transaction still running.
    quint64 transactionSerial() const { return m_transactionSerial; }

    // Counters that number new rows go on after the highest number stored: for rows
    // copied in with their numbers.
    bool advanceCounters(EngineError& error);
    // The tables, by name as the engine keeps them.
    QStringList tableNames(EngineError& error);

    // The columns and indexes of a table, read once and cached; nullptr when there is
    // no such table.
    std::shared_ptr<const TableInfo> table(const QString& name, EngineError& error);

    // The connection to the centre's server was lost (never for a file): whatever the
    // transaction under way had done is gone, and every statement fails with the
    // disk-or-network error until the database reconnects.
    bool connectionLost() const;
    // Connects again, outside any transaction only: work begun before the loss is never
    // carried on behind the caller's back, it is done again whole. Cursors stay usable.
    bool reconnect(EngineError& error);

    // The file, or the server and schema.
    QString path() const { return m_path; }
    bool onServer() const { return m_onServer; }
    // Opened for reading only: asked so, or the file or its medium cannot be written.
    bool isReadOnly() const { return m_readOnly; }

    // A prepared statement kept for the life of the database; callers reset it after use.
    Statement* cachedStatement(const QString& sql, EngineError& error);
    // The same for a statement as the program writes it (translated first). Only
    // statements whose values are bound are kept: their text does not vary.
    Statement* cachedQuery(const QString& source, EngineError& error);

    // SQL as written for the program ("WHERE Done = True") in the layer's terms.
    static QString translateSql(const QString& sql);
    static QString quoteIdentifier(const QString& name);

private:
    friend class Recordset;
    Database(std::unique_ptr<Engine> engine, QString path, bool onServer);
    static std::unique_ptr<Database> made(std::unique_ptr<Engine> engine, bool onServer);

    std::unique_ptr<Engine> m_engine;
    QString m_path;
    bool m_readOnly = false;
    bool m_onServer = false;
    int m_transactionDepth = 0;
    quint64 m_transactionSerial = 0;
    // Keyed by lower-case name; shared so that open cursors survive a schema change.
    QHash<QString, std::shared_ptr<const TableInfo>> m_tables;
    QHash<QString, std::shared_ptr<Statement>> m_statements;
    QHash<QString, Statement*> m_queries; // by the program's text; owned through m_statements
    struct QueryShape {
        QStringList names;
        QVector<ColumnKind> kinds;
        QVector<int> positions; // of the statement's columns shown
    };
    QHash<Statement*, QueryShape> m_shapes;
    QSet<Recordset*> m_recordsets;
};

// Rolls back unless committed: one unit of work that either happens whole or not at all.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    bool active() const { return m_active; }
    const EngineError& error() const { return m_error; }
    bool commit();

private:
    Database& m_db;
    EngineError m_error;
    bool m_active = false;
};

// A date as stored.
QString storedDate(const QDateTime& when);
