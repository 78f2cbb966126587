#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

class Recordset;

// An engine failure: its number (3000 and up, see ErrorTexts.h) and what the engine said.
struct EngineError {
    int number = 0;
    QString detail;
    bool failed() const { return number != 0; }
};

enum class ColumnKind { Number, Flag, Date, Text, Other };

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

// An open database file: the thin layer through which every table and statement is
// reached. Flags are stored as -1 and 0; dates as ISO-8601 text.
class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file, never creating one, shared with other processes.
    static std::unique_ptr<Database> open(const QString& path, bool readOnly, EngineError& error);
    // Creates a new, empty database file (for the course compiler and test fixtures).
    static std::unique_ptr<Database> create(const QString& path, EngineError& error);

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

    // The columns and indexes of a table, read once and cached; nullptr when there is
    // no such table.
    std::shared_ptr<const TableInfo> table(const QString& name, EngineError& error);

    QString path() const { return m_path; }
    // Opened for reading only: asked so, or the file or its medium cannot be written.
    bool isReadOnly() const { return m_readOnly; }

    // A prepared statement kept for the life of the database; callers reset it after use.
    sqlite3_stmt* cachedStatement(const QString& sql, EngineError& error);
    // The same for a statement as the program writes it (translated first). Only
    // statements whose values are bound are kept: their text does not vary.
    sqlite3_stmt* cachedQuery(const QString& source, EngineError& error);
    sqlite3* handle() const { return m_db; }
    EngineError errorFromEngine(int code) const;

    // SQL as written for the program ("WHERE Done = True") in the engine's terms.
    static QString translateSql(const QString& sql);
    static QString quoteIdentifier(const QString& name);

private:
    friend class Recordset;
    Database(sqlite3* db, QString path, bool readOnly);
    static std::unique_ptr<Database> openWithFlags(const QString& path, int flags, bool readOnly, EngineError& error);

    sqlite3* m_db = nullptr;
    QString m_path;
    bool m_readOnly = false;
    int m_transactionDepth = 0;
    quint64 m_transactionSerial = 0;
    // Keyed by lower-case name; shared so that open cursors survive a schema change.
    QHash<QString, std::shared_ptr<const TableInfo>> m_tables;
    QHash<QString, sqlite3_stmt*> m_statements;
    QHash<QString, sqlite3_stmt*> m_queries; // by the program's text; owned through m_statements
    struct QueryShape {
        QStringList names;
        QVector<ColumnKind> kinds;
    };
    QHash<sqlite3_stmt*, QueryShape> m_shapes;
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

// Binds one value to a prepared statement the way the layer stores it.
void bindValue(sqlite3_stmt* statement, int position, const QVariant& value);
// Reads one result column of the current step.
QVariant columnValue(sqlite3_stmt* statement, int column);
// A date as stored.
QString storedDate(const QDateTime& when);
