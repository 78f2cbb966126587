#include "core/db/Database.h"
#include "core/db/Engine.h"
#include "core/db/SqlDialect.h"

#include "core/ErrorTexts.h"

#include <QDateTime>
#include <QFile>

#include <sqlite3.h>

namespace {

// The code is masked to its low byte so that extended codes fall under their primary one:
// SQLITE_CONSTRAINT_UNIQUE, 2067, gives 2067 & 0xFF = 19, SQLITE_CONSTRAINT, and so DuplicateKey.
// The detail is the connection's latest message, or empty when there is no connection.
EngineError errorOf(sqlite3* db, int code)
{
    EngineError error;
    error.detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    switch (code & 0xFF) {
    case SQLITE_CONSTRAINT:
        error.number = Err::DuplicateKey;
        break;
    case SQLITE_READONLY:
        error.number = Err::ReadOnlyDatabase;
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        error.number = Err::Locked;
        break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        error.number = Err::UnrecognizedFormat;
        break;
    case SQLITE_CANTOPEN:
        error.number = Err::CannotOpenFile;
        break;
    case SQLITE_FULL:
        error.number = Err::DiskFull;
        break;
    case SQLITE_IOERR:
        error.number = Err::DiskOrNetwork;
        break;
    case SQLITE_MISMATCH:
        error.number = Err::ConversionError;
        break;
    default:
        // Codes not listed are told apart by the message text; for example, a "no such column"
        // message becomes TooFewParameters.
        if (error.detail.startsWith(QLatin1String("no such table")))
            error.number = Err::NoSuchTable;
        else if (error.detail.startsWith(QLatin1String("no such column")))
            error.number = Err::TooFewParameters;
        else if (error.detail.contains(QLatin1String("syntax error")))
            error.number = Err::QuerySyntax;
        else
            error.number = Err::EngineReserved;
    }
    return error;
}

// Owns its sqlite3_stmt and finalizes it when destroyed; the connection is borrowed only to read
// error messages.
class SqliteStatement : public Statement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* statement)
        : m_db(db)
        , m_statement(statement)
    {
    }
    ~SqliteStatement() override { sqlite3_finalize(m_statement); }

    int parameterCount() const override { return sqlite3_bind_parameter_count(m_statement); }

    void bind(int position, const QVariant& value) override
    {
        // Both an invalid QVariant and a null one bind SQL NULL.
        if (!value.isValid() || value.isNull()) {
            sqlite3_bind_null(m_statement, position);
            return;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
            // True binds -1, the program's flag value, not SQLite's usual 1.
            sqlite3_bind_int(m_statement, position, value.toBool() ? -1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            sqlite3_bind_int64(m_statement, position, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(m_statement, position, value.toDouble());
            break;
        case QMetaType::QDateTime:
            // Dates are stored as the text storedDate gives; a QDate becomes the start of that day
            // in local time.
            bindText(position, storedDate(value.toDateTime()));
            break;
        case QMetaType::QDate:
            bindText(position, storedDate(value.toDate().startOfDay()));
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the local QByteArray may die once
            // the call returns.
            sqlite3_bind_blob(m_statement, position, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            bindText(position, value.toString());
        }
    }

    Step step() override
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return Step::Row;
        if (rc == SQLITE_DONE)
            return Step::Done;
        // Any code other than a row or done is kept as this statement's error, and the step
        // reports Failed.
        m_error = errorOf(m_db, rc);
        return Step::Failed;
    }

    void reset() override
    {
        // Clearing the bindings after the reset means the next run starts with every parameter
        // NULL, not with the last values.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

    int columnCount() const override { return sqlite3_column_count(m_statement); }
    QString columnName(int column) const override { return QString::fromUtf8(sqlite3_column_name(m_statement, column)); }
    ColumnKind columnKind(int column) const override
    {
        int size = 0;
        // An expression column has no declared type, so SQLite gives null, which is taken as
        // Number.
        const char* declared = sqlite3_column_decltype(m_statement, column);
        return declared ? SqlDialect::kindOfDeclaredType(QString::fromUtf8(declared), size) : ColumnKind::Number;
    }

    QVariant value(int column) const override
    {
        // Follows the storage class of the value in the current row, not the declared type, so a
        // flag comes back as an integer and a date as text.
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_statement, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_statement, column));
        case SQLITE_TEXT:
            return QVariant(text(column));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                                       sqlite3_column_bytes(m_statement, column)));
        default:
            return QVariant();
        }
    }
    qint64 integer(int column) const override { return sqlite3_column_int64(m_statement, column); }
    QString text(int column) const override
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        // The length is read in bytes after sqlite3_column_text, so the UTF-8 is converted
        // exactly, without relying on a terminating zero.
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
    }

private:
    void bindText(int position, const QString& text)
    {
        // The byte length is the UTF-16 unit count times two; SQLITE_TRANSIENT copies the text
        // before the QString can go away.
        sqlite3_bind_text16(m_statement, position, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    }

    sqlite3* m_db;
    sqlite3_stmt* m_statement;
};

class SqliteEngine : public Engine {
public:
    SqliteEngine(sqlite3* db, QString path, bool readOnly)
        : m_db(db)
        , m_path(std::move(path))
        , m_readOnly(readOnly)
    {
    }
    // sqlite3_close_v2 defers the real close until every statement of the connection is finalized.
    ~SqliteEngine() override { sqlite3_close_v2(m_db); }

    std::unique_ptr<Statement> prepare(const QString& sql, bool keep, EngineError& error) override
    {
        sqlite3_stmt* statement = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        // `keep` asks SQLite, through SQLITE_PREPARE_PERSISTENT, to expect the statement to be
        // reused many times.
        const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), keep ? SQLITE_PREPARE_PERSISTENT : 0,
                                          &statement, nullptr);
        if (rc != SQLITE_OK) {
            error = errorOf(m_db, rc);
            sqlite3_finalize(statement);
            return nullptr;
        }
        // SQL that holds only space or comments prepares without error but yields no statement;
        // that is reported as InvalidSql with the SQL as the detail.
        if (!statement) {
            error = {Err::InvalidSql, sql};
            return nullptr;
        }
        return std::make_unique<SqliteStatement>(m_db, statement);
    }

    // Prepares and steps one statement at a time, moving `tail` past each one and discarding any
    // rows. It stops at the first failure, so statements that already ran keep their effects.
    bool run(const QString& script, EngineError& error) override
    {
        const QByteArray utf8 = script.toUtf8();
        const char* tail = utf8.constData();
        const char* end = utf8.constData() + utf8.size();
        while (tail < end) {
            sqlite3_stmt* statement = nullptr;
            int rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &statement, &tail);
            if (rc != SQLITE_OK) {
                error = errorOf(m_db, rc);
                sqlite3_finalize(statement);
                return false;
            }
            // A trailing stretch of space or comments yields no statement and ends the script.
            if (!statement)
                break;
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            }
            sqlite3_finalize(statement);
            if (rc != SQLITE_DONE) {
                error = errorOf(m_db, rc);
                return false;
            }
        }
        return true;
    }

    bool describe(const QString& name, TableInfo& info, EngineError& error) override
    {
        sqlite3_stmt* statement = nullptr;
        const QByteArray columnsSql = QStringLiteral("PRAGMA table_info(%1)").arg(Database::quoteIdentifier(name)).toUtf8();
        if (sqlite3_prepare_v2(m_db, columnsSql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            error = errorOf(m_db, sqlite3_errcode(m_db));
            return false;
        }
        SqliteStatement columns(m_db, statement);
        while (columns.step() == Statement::Step::Row) {
            ColumnInfo column;
            column.name = columns.text(1);
            column.kind = SqlDialect::kindOfDeclaredType(columns.text(2), column.size);
            info.columns.append(column);
        }
        // An unknown table gives no rows at all, not an error, so zero columns means NoSuchTable.
        if (info.columns.isEmpty()) {
            error = {Err::NoSuchTable, name};
            return false;
        }
        // The real name as stored, and the first column of each index, for index names
        // that are not column names.
        if (sqlite3_prepare_v2(m_db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", -1,
                               &statement, nullptr)
            == SQLITE_OK) {
            SqliteStatement stored(m_db, statement);
            stored.bind(1, name);
            // The lookup ignores letter case, so asking for "pupils" finds "Pupils" as stored; if
            // the query finds nothing, the name as asked is kept.
            info.name = stored.step() == Statement::Step::Row ? stored.text(0) : name;
        }
        if (sqlite3_prepare_v2(m_db,
                               "SELECT il.name, ii.name FROM pragma_index_list(?1) AS il, pragma_index_info(il.name) AS ii "
                               "WHERE ii.seqno = 0",
                               -1, &statement, nullptr)
            == SQLITE_OK) {
            SqliteStatement indexes(m_db, statement);
            // The stored name is bound here, so index lookup uses the table's real spelling.
            indexes.bind(1, info.name);
            while (indexes.step() == Statement::Step::Row)
                info.indexColumns.insert(indexes.text(0).toLower(), indexes.text(1));
        }
        return true;
    }

    qint64 lastInsertedRow() const override { return sqlite3_last_insert_rowid(m_db); }
    // This is the running total of changes since the connection opened, not the count for the last
    // statement.
    qint64 changes() const override { return sqlite3_total_changes64(m_db); }
    bool readOnly() const override { return m_readOnly; }
    bool rowidIsColumn() const override { return false; }
    QString describeLocation() const override { return m_path; }

private:
    sqlite3* m_db;
    QString m_path;
    bool m_readOnly;
};

} // namespace

std::unique_ptr<Engine> openFileEngine(const QString& path, bool create, bool readOnly, EngineError& error)
{
    error = {};
    // When `create` is set, the file always opens for reading and writing and `readOnly` is
    // ignored.
    const int flags = create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    sqlite3* db = nullptr;
    // With NOMUTEX the connection has no mutex of its own, so it must be used by one thread at a
    // time.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error.number = Err::CannotOpenFile;
        error.detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        // The handle may be allocated even when the open fails, so it is closed here; closing a
        // null handle does nothing.
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Another workshop process may hold the file for a moment: wait rather than fail.
    sqlite3_busy_timeout(db, 5000);
    // A large course's journal is several times the engine's default page cache: walking
    // its tree or resetting it would read pages again and write them out mid-transaction.
    // The cache grows only as pages are read, so a small file costs no more.
    sqlite3_exec(db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
    // A file on read-only media opens for reading even when writing was asked for: say
    // so, rather than let every later write fail.
    auto engine = std::make_unique<SqliteEngine>(db, path, readOnly || sqlite3_db_readonly(db, "main") == 1);
    // Reading the schema is what tells a database from any other file.
    const int check = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // The error is read while the engine still holds the connection; returning null then destroys
    // the engine, which closes the file.
    if (check != SQLITE_OK) {
        error = errorOf(db, check);
        return nullptr;
    }
    return engine;
}
