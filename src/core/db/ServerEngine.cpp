/*
 * Runs the program's database engine against a server through libpq, and also provides
 * whole-schema operations and cross-seat locks. ServerEngine owns one connection and caches
 * catalogue lookups for column kinds, names and domain base types. Every request that waits is
 * counted in a process-wide total. ServerStatement prepares itself on its first run when kept, and
 * binds values as text, or as binary for bytes. Inside a transaction it wraps each run in a
 * savepoint, all sent in one pipelined round trip. SchemaWork gives each schema operation a
 * short-lived connection and keeps its first error. ServerLock::Connection holds a lock on a
 * dedicated connection.
 */
#include "core/db/Database.h"
#include "core/db/Engine.h"
#include "core/db/ServerConnection.h"
#include "core/db/ServerLock.h"
#include "core/db/SqlDialect.h"

#include "core/ErrorTexts.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QThread>

#include <libpq-fe.h>

#include <atomic>
#include <set>

namespace {

// Relaxed ordering is used because only the total is read, never its order against other memory.
std::atomic<qint64> roundTrips{0};

} // namespace

qint64 ServerRoundTrips()
{
    return roundTrips.load(std::memory_order_relaxed);
}

namespace {

// Every request that waits for the server's answer goes through here to be counted.
void waitedFor()
{
    roundTrips.fetch_add(1, std::memory_order_relaxed);
}

// Type numbers of the server's built-in types the layer reads.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

// Maps the server's SQLSTATE to the program's error numbers, by class prefix or by exact code. A
// broken connection is tested first and wins over any code. The detail prefers the result's own
// message and falls back to the connection's message when there is no result or its message is
// empty.
EngineError errorOf(PGconn* conn, const PGresult* result)
{
    EngineError error;
    const char* message = result ? PQresultErrorMessage(result) : nullptr;
    error.detail = QString::fromUtf8(message && *message ? message : PQerrorMessage(conn)).trimmed();
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray code = state ? QByteArray(state) : QByteArray();
    // The first matching test wins. So 22001 reaches FieldTooSmall before the wider test for codes
    // starting with 22 turns it into ConversionError.
    if (PQstatus(conn) != CONNECTION_OK || code.startsWith("08") || code.startsWith("57P"))
        error.number = Err::DiskOrNetwork;
    else if (code.startsWith("23"))
        error.number = Err::DuplicateKey;
    else if (code == "25006" || code == "42501")
        error.number = Err::ReadOnlyDatabase;
    else if (code == "40P01" || code == "55P03" || code == "55006" || code == "40001")
        error.number = Err::Locked;
    else if (code == "42P01")
        error.number = Err::NoSuchTable;
    else if (code == "3F000")
        error.number = Err::CannotFindFile;
    else if (code == "42703")
        error.number = Err::TooFewParameters;
    else if (code == "42601")
        error.number = Err::QuerySyntax;
    else if (code == "22001")
        error.number = Err::FieldTooSmall;
    else if (code.startsWith("22") || code == "42804")
        error.number = Err::ConversionError;
    else if (code == "53100")
        error.number = Err::DiskFull;
    else
        error.number = Err::EngineReserved;
    return error;
}

// Installed on every connection, so server notices are dropped instead of going to libpq's default
// handler.
void ignoreNotice(void*, const char*) {}

class ServerEngine;

// A statement whose result is fetched whole on its first step; later steps only move through the
// held rows.
class ServerStatement : public Statement {
public:
    // `spelled`: the statement as the program wrote it, for the names of its columns.
    ServerStatement(ServerEngine* engine, QString spelled, QByteArray sql, bool keep);
    ~ServerStatement() override;

    int parameterCount() const override { return m_parameters; }
    void bind(int position, const QVariant& value) override;
    Step step() override;
    void reset() override;

    int columnCount() const override { return m_result ? PQnfields(m_result) : 0; }
    QString columnName(int column) const override;
    ColumnKind columnKind(int column) const override;
    QVariant value(int column) const override;
    qint64 integer(int column) const override;
    QString text(int column) const override;

private:
    bool execute();

    ServerEngine* m_engine;
    QString m_spelled;
    QByteArray m_sql;
    QByteArray m_name; // empty until prepared on the server
    bool m_keep;
    bool m_insert;
    int m_parameters = 0;
    // These three vectors run in parallel by parameter position minus one. m_null starts all true,
    // so an unbound parameter is sent as Null.
    QVector<QByteArray> m_values;
    QVector<bool> m_null;
    QVector<int> m_binary;
    PGresult* m_result = nullptr;
    // -1 before the first row; step() advances before reading.
    int m_row = -1;
    // Set when a name is assigned, so that execute sends the Prepare message in the same round
    // trip as the statement.
    bool m_preparing = false;
    quint64 m_preparedOn = 0; // the engine's connection the name stands for
};

class ServerEngine : public Engine {
public:
    ServerEngine(PGconn* conn, QString location, bool readOnly)
        : m_conn(conn)
        , m_location(std::move(location))
        , m_readOnly(readOnly)
    {
    }
    ~ServerEngine() override { PQfinish(m_conn); }

    // Nothing goes to the server here. The text is translated once, and preparing waits for the
    // first run.
    std::unique_ptr<Statement> prepare(const QString& sql, bool keep, EngineError& error) override
    {
        // A connection that was lost stays lost until the program reconnects, outside
        // any transaction: made again behind its back it would run the rest of a
        // transaction's work outside it. Every statement fails with 3043 until then.
        error = {};
        return std::make_unique<ServerStatement>(this, sql, SqlDialect::commonToServer(sql).toUtf8(), keep);
    }

    // PQexec accepts a script of several statements. It stops at the first failing one and returns
    // that result; otherwise it returns the last statement's result.
    bool run(const QString& script, EngineError& error) override
    {
        waitedFor();
        PGresult* result = PQexec(m_conn, SqlDialect::commonToServer(script).toUtf8().constData());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        if (!ok)
            error = errorOf(m_conn, result);
        PQclear(result);
        return ok;
    }

    // Runs a statement with its values; the result is the caller's to clear.
    PGresult* query(const char* sql, const QVector<QByteArray>& values)
    {
        QVector<const char*> pointers;
        for (const QByteArray& v : values)
            pointers.append(v.constData());
        waitedFor();
        return PQexecParams(m_conn, sql, int(values.size()), nullptr, pointers.constData(), nullptr, nullptr, 0);
    }

    bool describe(const QString& name, TableInfo& info, EngineError& error) override
    {
        // The columns in their order, then the first column of each index, in one request.
        const QByteArray table = name.toLower().toUtf8();
        // The tag in the first column, 0 for columns and 1 for indexes, together with ORDER BY 1,
        // 5, puts every column row in attnum order before any index row. Names come from catalogue
        // comments when present, so the program gets the spelling it declared rather than the
        // lower-cased one.
        PGresult* rows = query("SELECT 0, coalesce(obj_description(c.oid, 'pg_class'), c.relname), "
                               "coalesce(col_description(a.attrelid, a.attnum), a.attname), "
                               "format_type(a.atttypid, a.atttypmod), a.attnum "
                               "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                               "WHERE a.attrelid = to_regclass(quote_ident($1)) AND a.attnum > 0 AND NOT a.attisdropped "
                               "AND a.attname <> 'rowid' "
                               "UNION ALL SELECT 1, ic.relname, coalesce(col_description(a.attrelid, a.attnum), a.attname), "
                               "NULL, 0 FROM pg_index i "
                               "JOIN pg_class ic ON ic.oid = i.indexrelid "
                               "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0] "
                               "WHERE i.indrelid = to_regclass(quote_ident($1)) ORDER BY 1, 5",
                               {table});
        if (PQresultStatus(rows) != PGRES_TUPLES_OK) {
            error = errorOf(m_conn, rows);
            PQclear(rows);
            return false;
        }
        for (int r = 0; r < PQntuples(rows); ++r) {
            // An index row maps the lower-cased index name to the declared name of the index's
            // first column.
            if (QByteArray(PQgetvalue(rows, r, 0)) == "1") {
                info.indexColumns.insert(QString::fromUtf8(PQgetvalue(rows, r, 1)).toLower(),
                                         QString::fromUtf8(PQgetvalue(rows, r, 2)));
                continue;
            }
            info.name = QString::fromUtf8(PQgetvalue(rows, r, 1));
            ColumnInfo column;
            column.name = QString::fromUtf8(PQgetvalue(rows, r, 2));
            column.kind = SqlDialect::kindOfDeclaredType(QString::fromUtf8(PQgetvalue(rows, r, 3)), column.size);
            info.columns.append(column);
        }
        PQclear(rows);
        // No column rows means to_regclass found no table.
        if (info.columns.isEmpty()) {
            error = {Err::NoSuchTable, name};
            return false;
        }
        return true;
    }

    // What a result column reads of a table column: its kind and its name as declared.
    struct TableColumn {
        ColumnKind kind = ColumnKind::Number;
        QString name; // empty when the catalogue did not give it
    };
    // The first column met of a table brings all its columns: a "SELECT *" costs one
    // request.
    TableColumn tableColumn(Oid table, int column)
    {
        // A computed result column has no table (InvalidOid) or a column number of 0, and reads as
        // a number with no name.
        if (table == InvalidOid || column <= 0)
            return {};
        // The key puts the table number above 16 bits and the column number below them. For
        // example, table 16384, column 3 gives 16384 × 65536 + 3 = 1073741827.
        const auto key = [table](quint64 attribute) { return (quint64(table) << 16) | attribute; };
        const auto cached = m_columns.constFind(key(quint64(column)));
        if (cached != m_columns.constEnd())
            return *cached;
        // Every column of the table is fetched in one request, so later columns of the same table
        // are found in the cache.
        PGresult* result = query("SELECT attnum, format_type(atttypid, atttypmod), "
                                 "coalesce(col_description(attrelid, attnum), attname) FROM pg_attribute "
                                 "WHERE attrelid = $1 AND attnum > 0",
                                 {QByteArray::number(table)});
        if (PQresultStatus(result) == PGRES_TUPLES_OK) {
            for (int r = 0; r < PQntuples(result); ++r) {
                int size = 0;
                m_columns.insert(key(QByteArray(PQgetvalue(result, r, 0)).toULongLong()),
                                 {SqlDialect::kindOfDeclaredType(QString::fromUtf8(PQgetvalue(result, r, 1)), size),
                                  QString::fromUtf8(PQgetvalue(result, r, 2))});
            }
        }
        PQclear(result);
        // A column the catalogue did not give (a failed request) reads as a number.
        const TableColumn found = m_columns.value(key(quint64(column)));
        m_columns.insert(key(quint64(column)), found);
        return found;
    }

    // A built-in type a domain stands on, for reading its values.
    Oid baseType(Oid type)
    {
        switch (type) {
        case kBool:
        case kBytea:
        case kInt8:
        case kInt2:
        case kInt4:
        case kOid:
        case kFloat4:
        case kFloat8:
        case kNumeric:
            return type;
        default:
            break;
        }
        // Any type numbered below 10000 is taken as built in and read as text, without a catalogue
        // request.
        if (type < 10000)
            return type; // built in, read as text
        const auto cached = m_baseTypes.constFind(type);
        if (cached != m_baseTypes.constEnd())
            return *cached;
        // typbasetype is InvalidOid for a type that is not a domain, so base stays the type
        // itself. The answer is cached either way.
        PGresult* result = query("SELECT typbasetype FROM pg_type WHERE oid = $1", {QByteArray::number(type)});
        Oid base = type;
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1) {
            const Oid found = Oid(QByteArray(PQgetvalue(result, 0, 0)).toUInt());
            if (found != InvalidOid)
                base = found;
        }
        PQclear(result);
        m_baseTypes.insert(type, base);
        return base;
    }

    // For example, the third call gives "cv3". The count never goes back, so names stay distinct
    // across reconnects too.
    QByteArray nextStatementName() { return "cv" + QByteArray::number(++m_statementCount); }
    // Counts the connections made: a statement prepared on an earlier one is prepared again.
    quint64 connectionNumber() const { return m_connectionNumber; }

    bool connectionLost() const override { return PQstatus(m_conn) != CONNECTION_OK; }
    bool reconnect(EngineError& error) override
    {
        error = {};
        // PQreset closes the connection and opens it again with the same parameters, which starts
        // a new server session.
        PQreset(m_conn);
        if (PQstatus(m_conn) != CONNECTION_OK) {
            error = {Err::DiskOrNetwork, QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()};
            return false;
        }
        PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
        // Each ServerStatement compares this number with the one it prepared under, so after a
        // reconnect it forgets its name and prepares again.
        ++m_connectionNumber;
        // A server started again may number its tables and types anew.
        m_columns.clear();
        m_baseTypes.clear();
        // The new session has to be told the search path, the encoding and the read-only default
        // again.
        return setUp(error);
    }
    // Called by ServerStatement::execute with the row count from each command and the row number
    // from each INSERT.
    void counted(qint64 rows) { m_changes += rows; }
    void inserted(qint64 row) { m_lastInserted = row; }
    PGconn* connection() const { return m_conn; }

    // What every new connection is told: the schema it works in, its encoding.
    bool setUp(EngineError& error)
    {
        // UTF8 matches the toUtf8 used for bound text and the fromUtf8 used when reading results.
        PQsetClientEncoding(m_conn, "UTF8");
        // m_searchPath already holds libpq's quoted identifier; openServerEngine sets it before
        // the first setUp.
        QByteArray sql = "SET search_path TO " + m_searchPath + "; SET client_min_messages TO warning;";
        // Every transaction then starts read-only, and the server refuses writes with a code that
        // errorOf turns into ReadOnlyDatabase.
        if (m_readOnly)
            sql += " SET default_transaction_read_only TO on;";
        waitedFor();
        PGresult* result = PQexec(m_conn, sql.constData());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        if (!ok)
            error = errorOf(m_conn, result);
        PQclear(result);
        return ok;
    }

    void setSearchPath(QByteArray path) { m_searchPath = std::move(path); }

    qint64 lastInsertedRow() const override { return m_lastInserted; }
    qint64 changes() const override { return m_changes; }
    bool readOnly() const override { return m_readOnly; }
    bool rowidIsColumn() const override { return true; }
    bool remote() const override { return true; }
    // Finds each column in the current schema whose default calls nextval, and sets its sequence
    // to one past the column's largest value, with is_called false so that the next nextval
    // returns exactly that number. For example, a max of 41 sets 42 and the next insert gets 42;
    // an empty table sets 1.
    bool advanceCounters(EngineError& error) override
    {
        error = {};
        PGresult* counters = query("SELECT quote_ident(c.relname), quote_ident(a.attname), a.attname, "
                                   "quote_ident(n.nspname) || '.' || quote_ident(c.relname) "
                                   "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                   "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                                   "WHERE n.nspname = current_schema() AND c.relkind = 'r' AND NOT a.attisdropped "
                                   "AND pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%'",
                                   {});
        bool ok = PQresultStatus(counters) == PGRES_TUPLES_OK;
        if (!ok)
            error = errorOf(m_conn, counters);
        for (int r = 0; ok && r < PQntuples(counters); ++r) {
            // Names as the server quoted them; the values bound.
            const QByteArray sql = QByteArray("SELECT setval(pg_get_serial_sequence($1, $2), coalesce(max(") + PQgetvalue(counters, r, 1)
                                   + "), 0) + 1, false) FROM " + PQgetvalue(counters, r, 0);
            PGresult* set = query(sql.constData(), {QByteArray(PQgetvalue(counters, r, 3)), QByteArray(PQgetvalue(counters, r, 2))});
            ok = PQresultStatus(set) == PGRES_TUPLES_OK;
            if (!ok)
                error = errorOf(m_conn, set);
            PQclear(set);
        }
        PQclear(counters);
        return ok;
    }
    QString describeLocation() const override { return m_location; }

private:
    PGconn* m_conn;
    QString m_location;
    bool m_readOnly;
    QByteArray m_searchPath;
    qint64 m_changes = 0;
    qint64 m_lastInserted = 0;
    quint64 m_statementCount = 0;
    quint64 m_connectionNumber = 0;
    // Keyed as in tableColumn. Cleared on reconnect, together with m_baseTypes.
    QHash<quint64, TableColumn> m_columns;
    QHash<Oid, Oid> m_baseTypes;
};

ServerStatement::ServerStatement(ServerEngine* engine, QString spelled, QByteArray sql, bool keep)
    : m_engine(engine)
    , m_spelled(std::move(spelled))
    , m_sql(std::move(sql))
    , m_keep(keep)
{
    // The statement is an INSERT when its first six characters, after trimming and upper-casing,
    // read INSERT.
    m_insert = m_sql.trimmed().left(6).toUpper() == "INSERT";
    static const QRegularExpression placeholder(QStringLiteral("\\$(\\d+)"));
    auto matches = placeholder.globalMatch(QString::fromUtf8(m_sql));
    // The parameter count is the highest $n in the text. For example, $1 and $3 give 3, and a $2
    // that never appears is sent as Null.
    while (matches.hasNext())
        m_parameters = std::max(m_parameters, matches.next().captured(1).toInt());
    m_values.resize(m_parameters);
    m_null.fill(true, m_parameters);
    m_binary.fill(0, m_parameters);
}

ServerStatement::~ServerStatement()
{
    // A kept statement lives as long as its database, so the server's copy is freed
    // with the connection rather than by a round trip each.
    PQclear(m_result);
}

// Positions count from 1, and a position out of range is ignored. Booleans are sent as -1 or 0,
// the same values value() reads back. Doubles use 17 significant digits, which brings any double
// back exactly. A QDate is taken at the start of its day.
void ServerStatement::bind(int position, const QVariant& value)
{
    const int i = position - 1;
    if (i < 0 || i >= m_parameters)
        return;
    // Cleared on every bind, so a parameter that once held bytes goes back to text.
    m_binary[i] = 0;
    m_null[i] = !value.isValid() || value.isNull();
    if (m_null[i])
        return;
    switch (value.typeId()) {
    case QMetaType::Bool:
        m_values[i] = value.toBool() ? "-1" : "0";
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        m_values[i] = QByteArray::number(value.toDouble(), 'g', 17);
        break;
    case QMetaType::QDateTime:
        m_values[i] = storedDate(value.toDateTime()).toUtf8();
        break;
    case QMetaType::QDate:
        m_values[i] = storedDate(value.toDate().startOfDay()).toUtf8();
        break;
    case QMetaType::QByteArray:
        m_values[i] = value.toByteArray();
        // Byte arrays go in binary format, so their bytes need no escaping.
        m_binary[i] = 1;
        break;
    default:
        m_values[i] = value.toString().toUtf8();
    }
}

bool ServerStatement::execute()
{
    QVector<const char*> values(m_parameters);
    QVector<int> lengths(m_parameters);
    for (int i = 0; i < m_parameters; ++i) {
        // A null pointer is how libpq sends SQL Null. libpq reads the lengths only for binary
        // parameters.
        values[i] = m_null[i] ? nullptr : m_values[i].constData();
        lengths[i] = int(m_values[i].size());
    }
    PGconn* conn = m_engine->connection();
    // A name prepared on an earlier connection means nothing to this session, so it is forgotten.
    if (m_preparedOn != m_engine->connectionNumber()) {
        m_name.clear();
        m_preparedOn = m_engine->connectionNumber();
    }
    // A kept statement without a name is prepared on this run. A statement that is not kept sends
    // its full text each time through PQexecParams.
    if (m_keep && m_name.isEmpty()) {
        m_name = m_engine->nextStatementName();
        m_preparing = true;
    }
    // Inside a transaction a failed statement would spoil the whole transaction on the
    // server, where a file's engine fails that statement alone: there each statement
    // runs inside a savepoint of its own. The savepoint, the statement's preparing on
    // its first run, the statement and the savepoint's release go in one round trip.
    const bool guarded = PQtransactionStatus(conn) == PQTRANS_INTRANS;
    // Outside a transaction, and with nothing to prepare, one plain request is enough.
    if (!guarded && !m_preparing) {
        waitedFor();
        m_result = m_keep ? PQexecPrepared(conn, m_name.constData(), m_parameters, values.constData(), lengths.constData(),
                                           m_binary.constData(), 0)
                          : PQexecParams(conn, m_sql.constData(), m_parameters, nullptr, values.constData(),
                                         lengths.constData(), m_binary.constData(), 0);
    } else {
        // Pipeline mode lets every message go out before any answer comes back. PQpipelineSync
        // closes the batch and flushes it.
        PQenterPipelineMode(conn);
        if (guarded)
            PQsendQueryParams(conn, "SAVEPOINT cv_statement", 0, nullptr, nullptr, nullptr, nullptr, 0);
        if (m_preparing)
            PQsendPrepare(conn, m_name.constData(), m_sql.constData(), m_parameters, nullptr);
        if (m_keep)
            PQsendQueryPrepared(conn, m_name.constData(), m_parameters, values.constData(), lengths.constData(),
                                m_binary.constData(), 0);
        else
            PQsendQueryParams(conn, m_sql.constData(), m_parameters, nullptr, values.constData(), lengths.constData(),
                              m_binary.constData(), 0);
        if (guarded)
            PQsendQueryParams(conn, "RELEASE cv_statement", 0, nullptr, nullptr, nullptr, nullptr, 0);
        PQpipelineSync(conn);
        waitedFor();
        // One result for each message sent, each followed by an empty one; the first
        // failure's result is the one that tells why.
        PGresult* failure = nullptr;
        // Reads one command's result and drains up to the null that separates it from the next.
        // Only the first failing result is kept as the failure. Results after it fall through, and
        // are either cleared or held in m_result until the failure replaces them.
        auto take = [&](bool keepIt) {
            PGresult* result = PQgetResult(conn);
            while (PGresult* extra = PQgetResult(conn))
                PQclear(extra);
            const ExecStatusType status = PQresultStatus(result);
            if (!failure && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                failure = result;
                return;
            }
            if (keepIt)
                m_result = result;
            else
                PQclear(result);
        };
        // Results are read in the order the messages were sent.
        if (guarded)
            take(false); // SAVEPOINT
        if (m_preparing)
            take(false);
        take(true);
        if (guarded)
            take(false); // RELEASE
        // The sync's own result is read and cleared, so nothing is still pending when pipeline
        // mode ends.
        PGresult* sync = PQgetResult(conn);
        PQclear(sync);
        PQexitPipelineMode(conn);
        if (failure) {
            PQclear(m_result);
            m_result = failure;
            // The failure left the server's transaction aborted. Rolling back to the savepoint
            // makes it usable again, so only this statement is undone. This costs a second round
            // trip, and only on failure.
            if (guarded) {
                waitedFor();
                PGresult* undone = PQexec(conn, "ROLLBACK TO SAVEPOINT cv_statement; RELEASE cv_statement");
                PQclear(undone);
            }
        }
    }
    // Cleared on failure too, where m_name is also cleared, so the next run prepares again.
    m_preparing = false;
    const ExecStatusType status = PQresultStatus(m_result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        m_error = errorOf(conn, m_result);
        PQclear(m_result);
        m_result = nullptr;
        // A statement the server refused, or one a broken connection forgot, is prepared
        // again next time.
        m_name.clear();
        return false;
    }
    // PQcmdTuples gives an empty string for commands that report no row count, and those leave the
    // total unchanged.
    const char* affected = PQcmdTuples(m_result);
    if (affected && *affected)
        m_engine->counted(QByteArray(affected).toLongLong());
    // An INSERT that returns rows records the first column of its last returned row as the last
    // inserted row number.
    if (m_insert && status == PGRES_TUPLES_OK && PQntuples(m_result) > 0)
        m_engine->inserted(QByteArray(PQgetvalue(m_result, PQntuples(m_result) - 1, 0)).toLongLong());
    m_row = -1;
    return true;
}

// The first step runs the statement and fetches the whole result. Later steps only move through it
// with no request, until reset() clears it.
Statement::Step ServerStatement::step()
{
    m_error = {};
    if (!m_result && !execute())
        return Step::Failed;
    // An INSERT's returned row number is the layer's, not a row of the program's.
    if (m_insert)
        return Step::Done;
    if (++m_row < PQntuples(m_result))
        return Step::Row;
    return Step::Done;
}

// The Null flags are set back to true so bindings do not carry over into the next run. Clearing
// the result makes the next step run the statement again.
void ServerStatement::reset()
{
    PQclear(m_result);
    m_result = nullptr;
    m_row = -1;
    m_null.fill(true);
}

// Before the statement has run the kind is unknown and reads as Number; so does a computed column,
// through tableColumn.
ColumnKind ServerStatement::columnKind(int column) const
{
    if (!m_result)
        return ColumnKind::Number;
    return m_engine->tableColumn(PQftable(m_result, column), PQftablecol(m_result, column)).kind;
}

// For example, given "title" from "SELECT CourseName AS Title": if it is not a table column as
// declared, the scan of the statement's words finds Title. The first word in the text that
// matches, ignoring case, wins.
QString ServerStatement::columnName(int column) const
{
    if (!m_result)
        return {};
    // The server gives every name in lower case. A table's column is named as declared;
    // any other (a computed column, an alias) as the statement spells it.
    const QString given = QString::fromUtf8(PQfname(m_result, column));
    const QString declared = m_engine->tableColumn(PQftable(m_result, column), PQftablecol(m_result, column)).name;
    if (!declared.isEmpty() && declared.toLower() == given)
        return declared;
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    for (auto words = word.globalMatch(m_spelled); words.hasNext();) {
        const QString spelled = words.next().captured();
        if (spelled.toLower() == given)
            return spelled;
    }
    return given;
}

// Null, a row out of range, or a call before the first step gives an invalid QVariant. The type is
// chosen by the base type, so a domain reads like the type it stands on.
QVariant ServerStatement::value(int column) const
{
    if (!m_result || m_row < 0 || m_row >= PQntuples(m_result) || PQgetisnull(m_result, m_row, column))
        return QVariant();
    const char* raw = PQgetvalue(m_result, m_row, column);
    const int length = PQgetlength(m_result, m_row, column);
    switch (m_engine->baseType(PQftype(m_result, column))) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QVariant(QByteArray(raw, length).toLongLong());
    case kFloat4:
    case kFloat8:
        return QVariant(QByteArray(raw, length).toDouble());
    // For example, "42" reads as the integer 42, and "42.5" as the double 42.5.
    case kNumeric: {
        // A sum of whole numbers is numeric on the server; it reads as the whole number.
        const QByteArray number(raw, length);
        bool whole = false;
        const qlonglong n = number.toLongLong(&whole);
        return whole ? QVariant(n) : QVariant(number.toDouble());
    }
    case kBool:
        // The server's text form is 't' or 'f', read as -1 or 0 to match bind().
        return QVariant(qlonglong(raw[0] == 't' ? -1 : 0));
    // A result in text format gives bytea escaped. PQunescapeBytea decodes it into memory that is
    // freed once copied.
    case kBytea: {
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(raw), &size);
        QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(out);
    }
    default:
        // Every other type, dates among them, reads as UTF-8 text.
        return QVariant(QString::fromUtf8(raw, length));
    }
}

qint64 ServerStatement::integer(int column) const
{
    if (!m_result || m_row < 0 || m_row >= PQntuples(m_result))
        return 0;
    // libpq gives an empty string for a Null value, which toLongLong reads as 0.
    return QByteArray(PQgetvalue(m_result, m_row, column)).toLongLong();
}

QString ServerStatement::text(int column) const
{
    if (!m_result || m_row < 0 || m_row >= PQntuples(m_result))
        return {};
    return QString::fromUtf8(PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column));
}

// Lowered first, so the quoted name matches the lower case the server folds unquoted names into.
// For example, Course becomes "course". An escape that fails gives an empty result.
QByteArray quotedIdentifier(PGconn* conn, const QString& name)
{
    const QByteArray utf8 = name.toLower().toUtf8();
    char* quoted = PQescapeIdentifier(conn, utf8.constData(), size_t(utf8.size()));
    QByteArray out(quoted ? quoted : "");
    PQfreemem(quoted);
    return out;
}

} // namespace

// Connects, points the search path at the quoted schema, and checks that the schema exists; with
// `create`, a missing schema is made along with the program's domains. The location joins the
// connection and the lowered schema. For example, "host=h dbname=d" with Course gives "host=h
// dbname=d#course".
std::unique_ptr<Engine> openServerEngine(const QString& connection, const QString& schema, bool create, bool readOnly,
                                         EngineError& error)
{
    error = {};
    QString failure;
    PGconn* conn = ServerConnect(connection, failure);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        error = {Err::CannotOpenFile, failure};
        PQfinish(conn);
        return nullptr;
    }
    PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
    // Quoted through the connection before the engine takes it over. The search path is set before
    // setUp, which reads it.
    const QByteArray quoted = quotedIdentifier(conn, schema);
    auto engine = std::make_unique<ServerEngine>(conn, QStringLiteral("%1#%2").arg(connection, schema.toLower()), readOnly);
    engine->setSearchPath(quoted);
    // On failure the engine is destroyed here, and its destructor finishes the connection.
    if (!engine->setUp(error))
        return nullptr;
    // Existence is checked after setUp because setting a search path to a schema that does not
    // exist is accepted.
    PGresult* found = engine->query("SELECT 1 FROM pg_namespace WHERE nspname = $1", {schema.toLower().toUtf8()});
    const bool exists = PQresultStatus(found) == PGRES_TUPLES_OK && PQntuples(found) == 1;
    if (PQresultStatus(found) != PGRES_TUPLES_OK)
        error = errorOf(conn, found);
    PQclear(found);
    // error was cleared at the start and setUp succeeded, so only this query's failure can set it
    // here.
    if (error.failed())
        return nullptr;
    if (create && !exists) {
        // The search path already names the schema, so the domains from the same script are
        // created inside it.
        if (!engine->run(QStringLiteral("CREATE SCHEMA %1; %2").arg(QString::fromUtf8(quoted), SqlDialect::serverDomainsSql()), error))
            return nullptr;
    } else if (!exists) {
        error = {Err::CannotFindFile, schema};
        return nullptr;
    }
    return engine;
}

namespace {

// A connection for work on whole schemas: statements with bound values, identifiers
// quoted by libpq, and the first failure kept.
class SchemaWork {
public:
    explicit SchemaWork(const QString& connection)
    {
        QString failure;
        m_conn = ServerConnect(connection, failure);
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
            m_error = {Err::CannotOpenFile, failure};
            return;
        }
        PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
        PQsetClientEncoding(m_conn, "UTF8");
    }
    ~SchemaWork() { PQfinish(m_conn); }
    SchemaWork(const SchemaWork&) = delete;
    SchemaWork& operator=(const SchemaWork&) = delete;

    bool ok() const { return !m_error.failed(); }
    const EngineError& error() const { return m_error; }
    QByteArray quoted(const QString& name) const { return quotedIdentifier(m_conn, name); }
    // PQescapeLiteral adds the surrounding quotes itself. If it fails, the empty literal '' is
    // used.
    QByteArray literal(const QByteArray& text) const
    {
        char* quoted = PQescapeLiteral(m_conn, text.constData(), size_t(text.size()));
        QByteArray out(quoted ? quoted : "''");
        PQfreemem(quoted);
        return out;
    }

    // Rows of a query, each a list of texts (Null as an empty text); empty on failure.
    QVector<QVector<QByteArray>> rows(const char* sql, const QVector<QByteArray>& values = {})
    {
        QVector<QVector<QByteArray>> out;
        if (!ok())
            return out;
        PGresult* result = run(sql, values);
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            m_error = errorOf(m_conn, result);
        } else {
            for (int r = 0; r < PQntuples(result); ++r) {
                QVector<QByteArray> row;
                for (int c = 0; c < PQnfields(result); ++c)
                    row.append(QByteArray(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
                out.append(row);
            }
        }
        PQclear(result);
        return out;
    }

    bool command(const QByteArray& sql, const QVector<QByteArray>& values = {})
    {
        if (!ok())
            return false;
        PGresult* result = run(sql.constData(), values);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            m_error = errorOf(m_conn, result);
        PQclear(result);
        return ok();
    }

    // Ends the transaction begun: committed when everything went, else rolled back.
    bool finish()
    {
        if (ok())
            return command("COMMIT");
        PGresult* result = PQexec(m_conn, "ROLLBACK");
        PQclear(result);
        return false;
    }

private:
    // PQexec when there are no values, so BEGIN and multi-statement scripts work; PQexecParams
    // takes one statement with bound values.
    PGresult* run(const char* sql, const QVector<QByteArray>& values)
    {
        if (values.isEmpty())
            return PQexec(m_conn, sql); // statements without values may come several at a time
        QVector<const char*> pointers;
        for (const QByteArray& v : values)
            pointers.append(v.constData());
        return PQexecParams(m_conn, sql, int(values.size()), nullptr, pointers.constData(), nullptr, nullptr, 0);
    }

    PGconn* m_conn = nullptr;
    EngineError m_error;
};

} // namespace

// All of this runs in one transaction. It reads the source's tables, columns, primary, unique and
// check constraints, standalone indexes and comments. It then drops and recreates the target,
// builds the domains and tables, copies the rows, resets the counters, and adds indexes and
// comments. Any failure rolls back the whole transaction, so an existing target remains as it was.
bool copyServerSchema(const QString& connection, const QString& from, const QString& to, EngineError& error)
{
    SchemaWork work(connection);
    const QByteArray source = work.quoted(from);
    const QByteArray target = work.quoted(to);
    const QByteArray fromName = from.toLower().toUtf8();
    work.command("BEGIN");
    // A failed query also returns no rows. The ok() test keeps that from being reported as a
    // missing schema and leaves the failure to finish().
    if (work.rows("SELECT 1 FROM pg_namespace WHERE nspname = $1", {fromName}).isEmpty() && work.ok()) {
        error = {Err::CannotFindFile, from};
        work.finish();
        return false;
    }
    // Types are read as the source schema names them ("cv_flag", not "course.cv_flag"),
    // so that the copy's columns stand on the copy's own domains.
    work.command("SET LOCAL search_path TO " + source);
    // ORDER BY c.oid gives the copy a fixed order of tables.
    const auto tables = work.rows("SELECT c.oid, c.relname, obj_description(c.oid, 'pg_class') "
                                  "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                  "WHERE n.nspname = $1 AND c.relkind = 'r' ORDER BY c.oid",
                                  {fromName});
    struct Table {
        QByteArray name;
        QByteArray create;
        QByteArray columns;
        QVector<QByteArray> counters;
        QVector<QByteArray> indexes;
        QVector<QByteArray> comments; // the names as the program declared them
    };
    QVector<Table> copies;
    for (const auto& row : tables) {
        Table table;
        table.name = work.quoted(QString::fromUtf8(row[1]));
        QByteArrayList definitions;
        QByteArrayList names;
        if (!row[2].isEmpty())
            table.comments.append("COMMENT ON TABLE " + table.name + " IS " + work.literal(row[2]));
        const auto columns = work.rows("SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                                       "coalesce(pg_get_expr(d.adbin, d.adrelid), ''), "
                                       "coalesce(col_description(a.attrelid, a.attnum), '') FROM pg_attribute a "
                                       "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                                       "WHERE a.attrelid = $1 AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
                                       {row[0]});
        for (const auto& column : columns) {
            const QByteArray name = work.quoted(QString::fromUtf8(column[0]));
            QByteArray type = column[1];
            QByteArray rest;
            // A counter's default names the source's sequence: the copy gets its own.
            if (column[3].startsWith("nextval(")) {
                type = type == "integer" ? "serial" : "bigserial";
                table.counters.append(column[0]);
            } else if (!column[3].isEmpty()) {
                rest += " DEFAULT " + column[3];
            }
            if (column[2] == "t")
                rest += " NOT NULL";
            definitions.append(name + ' ' + type + rest);
            names.append(name);
            if (!column[4].isEmpty())
                table.comments.append("COMMENT ON COLUMN " + table.name + '.' + name + " IS " + work.literal(column[4]));
        }
        // Only primary key, unique and check constraints are copied, as the server writes them
        // out.
        const auto constraints = work.rows("SELECT pg_get_constraintdef(oid) FROM pg_constraint "
                                           "WHERE conrelid = $1 AND contype IN ('p', 'u', 'c') ORDER BY oid",
                                           {row[0]});
        for (const auto& constraint : constraints)
            definitions.append(constraint[0]);
        table.create = "CREATE TABLE " + table.name + " (" + definitions.join(", ") + ")";
        table.columns = names.join(", ");
        // Indexes that belong to a constraint are left out, because recreating the constraint
        // makes them again.
        const auto indexes = work.rows("SELECT pg_get_indexdef(i.indexrelid), quote_ident(n.nspname) || '.' || quote_ident(c.relname) "
                                       "FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
                                       "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                       "WHERE i.indrelid = $1 AND NOT EXISTS "
                                       "(SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid) ORDER BY i.indexrelid",
                                       {row[0]});
        for (const auto& index : indexes) {
            // The definition names the source's table, qualified or not.
            QByteArray definition = index[0];
            const QByteArray qualified = " ON " + index[1] + ' ';
            const QByteArray plain = " ON " + table.name + ' ';
            // For example, "... ON course.marks USING ..." becomes "... ON "marks" USING ...". The
            // index then lands in the target through the search path.
            const qsizetype at = definition.indexOf(qualified);
            if (at >= 0)
                definition.replace(at, qualified.size(), plain);
            table.indexes.append(definition);
        }
        copies.append(table);
    }
    // Inside the transaction, so a failure further on brings back the old target.
    work.command("DROP SCHEMA IF EXISTS " + target + " CASCADE");
    work.command("CREATE SCHEMA " + target);
    work.command("SET LOCAL search_path TO " + target);
    // The domains come before any table that uses them.
    work.command(SqlDialect::serverDomainsSql().toUtf8());
    for (const Table& table : copies) {
        work.command(table.create);
        // The column lists are explicit, so each value lands in the same column and keeps its
        // counter number.
        work.command("INSERT INTO " + table.name + " (" + table.columns + ") SELECT " + table.columns + " FROM " + source + '.'
                     + table.name);
        // Rows copied with their numbers leave the counter where it started.
        for (const QByteArray& counter : table.counters)
            work.command("SELECT setval(pg_get_serial_sequence($1, $2), coalesce(max(" + work.quoted(QString::fromUtf8(counter))
                             + "), 0) + 1, false) FROM " + table.name,
                         {target + '.' + table.name, counter});
        // Indexes are added after the rows, so each is built once over the copied data.
        for (const QByteArray& index : table.indexes)
            work.command(index);
        for (const QByteArray& comment : table.comments)
            work.command(comment);
    }
    const bool copied = work.finish();
    if (!copied)
        error = work.error();
    return copied;
}

// In one transaction: takes an advisory lock on the schema name, then creates the schema, its
// domains and the translated script only if the schema is missing. The transaction-level lock is
// released when finish() commits or rolls back.
bool ensureServerSchema(const QString& connection, const QString& schema, const QString& script, EngineError& error)
{
    SchemaWork work(connection);
    const QByteArray name = schema.toLower().toUtf8();
    work.command("BEGIN");
    // Whoever comes second waits here, then finds the schema made.
    work.command("SELECT pg_advisory_xact_lock(17238, hashtext($1))", {name});
    // As in copyServerSchema, a failed query is not taken as a missing schema.
    if (work.rows("SELECT 1 FROM pg_namespace WHERE nspname = $1", {name}).isEmpty() && work.ok()) {
        const QByteArray quoted = work.quoted(schema);
        work.command("CREATE SCHEMA " + quoted);
        work.command("SET LOCAL search_path TO " + quoted);
        work.command(SqlDialect::serverDomainsSql().toUtf8());
        work.command(SqlDialect::commonToServer(script).toUtf8());
    }
    const bool made = work.finish();
    if (!made)
        error = work.error();
    return made;
}

// One statement without BEGIN, so it commits by itself. IF EXISTS makes a missing schema count as
// success.
bool dropServerSchema(const QString& connection, const QString& schema, EngineError& error)
{
    SchemaWork work(connection);
    work.command("DROP SCHEMA IF EXISTS " + work.quoted(schema) + " CASCADE");
    if (!work.ok())
        error = work.error();
    return work.ok();
}

bool renameServerSchema(const QString& connection, const QString& from, const QString& to, EngineError& error)
{
    SchemaWork work(connection);
    work.command("ALTER SCHEMA " + work.quoted(from) + " RENAME TO " + work.quoted(to));
    if (!work.ok())
        error = work.error();
    return work.ok();
}

struct ServerLock::Connection {
    PGconn* conn = nullptr;
    QByteArray name;
    bool held = false;
    // At a centre that was set up, a student's own row of its logins, locked in a
    // transaction kept open: no other login may lock it. Elsewhere (the administrator's
    // server) an advisory lock on the name.
    bool ownRow = false;

    // ROLLBACK ends the open transaction that holds the row lock; pg_advisory_unlock_all releases
    // the session's advisory locks.
    ~Connection()
    {
        // Let go before the connection closes: the server would otherwise let go only
        // once it noticed, and a seat asking at once would find it held.
        if (held && PQstatus(conn) == CONNECTION_OK)
            PQclear(PQexec(conn, ownRow ? "ROLLBACK" : "SELECT pg_advisory_unlock_all()"));
        PQfinish(conn);
    }

    // Whether this login has a row of its own to lock (a student at a set-up centre).
    bool findOwnRow(EngineError& error)
    {
        // Asked in two steps: a statement naming the table is refused where there is none.
        ownRow = false;
        // The first query asks whether the table exists and whether this login may update any of
        // its columns, as SELECT ... FOR UPDATE in tryLock requires. The second asks whether the
        // login has its own row there. The loop stops at the first false.
        for (const char* sql : {"SELECT CASE WHEN to_regclass('centre.logins') IS NULL THEN false "
                                "ELSE has_any_column_privilege('centre.logins', 'UPDATE') END",
                                "SELECT EXISTS (SELECT 1 FROM centre.logins WHERE login = session_user)"}) {
            waitedFor();
            PGresult* result = PQexec(conn, sql);
            const bool answered = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
            if (!answered)
                error = errorOf(conn, result);
            ownRow = answered && PQgetvalue(result, 0, 0)[0] == 't';
            PQclear(result);
            if (!answered)
                return false;
            if (!ownRow)
                return true;
        }
        return true;
    }

    // Tries for the lock, never waiting: true when taken, false with `error` failed when
    // the request was.
    bool tryLock(EngineError& error)
    {
        error = {};
        if (ownRow) {
            waitedFor();
            // NOWAIT makes a row locked by another session fail at once with 55P03, which counts
            // as busy rather than as an error. On success the transaction stays open and holds the
            // lock until ROLLBACK.
            PGresult* result = PQexec(conn, "BEGIN; SELECT 1 FROM centre.logins WHERE login = session_user FOR UPDATE NOWAIT");
            const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
            const bool busy = state && qstrcmp(state, "55P03") == 0;
            held = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
            if (!held && !busy)
                error = errorOf(conn, result);
            PQclear(result);
            // Rolled back even when the lock was busy, so the connection is not left inside an
            // aborted transaction.
            if (!held)
                PQclear(PQexec(conn, "ROLLBACK"));
            return held;
        }
        // The program's own class of locks ("CV"), apart from any other use of the server's.
        const char* values[] = {name.constData()};
        waitedFor();
        PGresult* result = PQexecParams(conn, "SELECT pg_try_advisory_lock(17238, hashtext($1))", 1, nullptr, values, nullptr,
                                        nullptr, 0);
        if (PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) != 1) {
            error = errorOf(conn, result);
            PQclear(result);
            return false;
        }
        // pg_try_advisory_lock answers 't' or 'f' and never waits.
        held = PQgetvalue(result, 0, 0)[0] == 't';
        PQclear(result);
        return held;
    }

    // Who holds the lock: the server's process for that session (0 when none is found)
    // and the name the holding seat gave its connection (its host and program). A login
    // sees its own sessions whole.
    struct Holder {
        int pid = 0;
        QString name;
    };
    Holder holder()
    {
        const char* values[] = {name.constData()};
        // For a row lock, the row's xmax is the transaction that locks it, and the granted lock on
        // that transaction id leads to its session. The advisory query leaves out this
        // connection's own session.
        PGresult* result =
            ownRow ? PQexec(conn, "SELECT a.pid, a.application_name FROM centre.logins l "
                                  "JOIN pg_locks k ON k.locktype = 'transactionid' AND k.transactionid = l.xmax AND k.granted "
                                  "JOIN pg_stat_activity a ON a.pid = k.pid WHERE l.login = session_user LIMIT 1")
                   : PQexecParams(conn, "SELECT a.pid, a.application_name FROM pg_locks k JOIN pg_stat_activity a ON a.pid = k.pid "
                                        "WHERE k.locktype = 'advisory' AND k.classid = 17238 AND k.objid = hashtext($1)::oid "
                                        "AND k.objsubid = 2 AND k.granted AND k.pid <> pg_backend_pid() LIMIT 1",
                                  1, nullptr, values, nullptr, nullptr, 0);
        Holder found;
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1)
            found = {QByteArray(PQgetvalue(result, 0, 0)).toInt(), QString::fromUtf8(PQgetvalue(result, 0, 1))};
        PQclear(result);
        return found;
    }

    // After the connection was lost and made anew: the lock again. The server may still
    // be ending the lost connection's session, which holds the lock until it has gone; a
    // moment is waited for that session of our own, never for another seat's.
    bool retake(int lostBackend, EngineError& error)
    {
        // Polls every 20 ms for up to 10000 ms. It gives up at once when a session other than the
        // lost one holds the lock. A holder that cannot be found (pid 0) keeps the wait going
        // until time runs out.
        QElapsedTimer waited;
        waited.start();
        while (!tryLock(error)) {
            if (error.failed())
                return false;
            const int pid = holder().pid;
            if ((pid != 0 && pid != lostBackend) || waited.elapsed() > 10000)
                return false;
            QThread::msleep(20);
        }
        return true;
    }
};

namespace {

// Every lock this process holds, for KeepAll.
std::set<ServerLock*>& liveLocks()
{
    // Allocated once and never deleted. Entries are added and removed by ServerLock's constructor
    // and destructor.
    static auto* locks = new std::set<ServerLock*>;
    return *locks;
}

} // namespace

ServerLock::ServerLock(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection))
{
    liveLocks().insert(this);
}

ServerLock::~ServerLock()
{
    liveLocks().erase(this); // the connection's end lets go of the lock
}

// Checks each registered lock. A held lock on a connection that looks open is probed with an empty
// query, and PGRES_EMPTY_QUERY proves the server answered. Any other lock is marked not held,
// reconnected if its connection is broken, and taken again. The first request failure stops the
// loop with Failed. Otherwise the result is HeldElsewhere if any lock went to another seat, else
// Taken.
ServerLock::Outcome ServerLock::KeepAll(EngineError& error)
{
    error = {};
    Outcome outcome = Outcome::Taken;
    for (ServerLock* lock : liveLocks()) {
        Connection& held = *lock->m_connection;
        // A connection the server ended looks alive until it is used.
        if (held.held && PQstatus(held.conn) == CONNECTION_OK) {
            waitedFor();
            PGresult* probe = PQexec(held.conn, "");
            const bool alive = PQresultStatus(probe) == PGRES_EMPTY_QUERY;
            PQclear(probe);
            if (alive)
                continue;
        }
        held.held = false;
        // Read before PQreset replaces the session, so retake can tell the old session from
        // another seat's.
        const int lostBackend = PQbackendPID(held.conn);
        if (PQstatus(held.conn) != CONNECTION_OK) {
            PQreset(held.conn);
            if (PQstatus(held.conn) != CONNECTION_OK) {
                error = {Err::DiskOrNetwork, QString::fromUtf8(PQerrorMessage(held.conn)).trimmed()};
                return Outcome::Failed;
            }
            PQsetNoticeProcessor(held.conn, ignoreNotice, nullptr);
        }
        if (!held.retake(lostBackend, error)) {
            if (error.failed())
                return Outcome::Failed;
            outcome = Outcome::HeldElsewhere;
        }
    }
    return outcome;
}

// Each lock gets a connection of its own. When another seat holds the lock, heldBy receives that
// seat's application name, which ServerConnect built from its host and program. A failed connect
// or request gives Failed with `error` set.
std::unique_ptr<ServerLock> ServerLock::Take(const QString& connection, const QString& name, Outcome& outcome,
                                             EngineError& error, QString* heldBy)
{
    outcome = Outcome::Failed;
    error = {};
    auto held = std::make_unique<Connection>();
    QString failure;
    held->conn = ServerConnect(connection, failure);
    if (!held->conn || PQstatus(held->conn) != CONNECTION_OK) {
        error = {Err::CannotOpenFile, failure};
        return nullptr;
    }
    PQsetNoticeProcessor(held->conn, ignoreNotice, nullptr);
    // The name is the advisory lock's key, hashed on the server by hashtext.
    held->name = name.toUtf8();
    if (!held->findOwnRow(error))
        return nullptr;
    if (!held->tryLock(error)) {
        if (!error.failed()) {
            outcome = Outcome::HeldElsewhere;
            if (heldBy)
                *heldBy = held->holder().name;
        }
        return nullptr;
    }
    outcome = Outcome::Taken;
    // Registered in liveLocks by the constructor, so KeepAll checks it from now on.
    return std::unique_ptr<ServerLock>(new ServerLock(std::move(held)));
}
