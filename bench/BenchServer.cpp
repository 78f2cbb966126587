/*
 * Loads generated journals into a private PostgreSQL server for the server benchmarks.
 * BenchServer::start runs the centre-server script, which prints the connection string, and the
 * destructor runs the script again to destroy the server it started. copyJournal rebuilds a schema
 * through the program's own Database and CreateCourseSchema, then streams every SQLite table into
 * it with COPY inside one transaction, moves the counters past the copied rows and gathers planner
 * statistics. copySchema duplicates such a schema on the server. The helpers in the unnamed
 * namespace wrap libpq calls, print each server error to stderr, and report failure as false or an
 * empty result.
 */
#include "BenchServer.h"

#include "core/db/Database.h"
#include "course/CourseSchema.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Connection = std::unique_ptr<PGconn, void (*)(PGconn*)>;

// Returns a null Connection when the server refuses; reset still hands the failed PGconn to
// PQfinish.
Connection connect(const QString& connection)
{
    Connection conn(PQconnectdb(connection.toUtf8().constData()), PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        std::fprintf(stderr, "bench server: %s\n", PQerrorMessage(conn.get()));
        conn.reset();
    } else {
        // "Schema ... does not exist, skipping" is what dropping a schema not made yet says.
        PQsetNoticeProcessor(conn.get(), [](void*, const char*) {}, nullptr);
    }
    return conn;
}

// Runs one statement with no parameters. A command and a query both count as success, so it serves
// for DDL, BEGIN, COMMIT and ANALYZE alike, and the result is freed on every path.
bool run(PGconn* conn, const QByteArray& sql)
{
    PGresult* result = PQexec(conn, sql.constData());
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "bench server: %s\n", PQresultErrorMessage(result));
    PQclear(result);
    return ok;
}

QByteArray identifier(PGconn* conn, const QByteArray& name)
{
    // Wraps the name in double quotes, doubling any inner quote and keeping its case; when libpq
    // returns null the caller gets an empty name.
    char* quoted = PQescapeIdentifier(conn, name.constData(), size_t(name.size()));
    const QByteArray out(quoted ? quoted : "");
    PQfreemem(quoted);
    return out;
}

// Rows of a query with one value bound, as text.
std::vector<QByteArrayList> rowsOf(PGconn* conn, const char* sql, const QByteArray& value)
{
    std::vector<QByteArrayList> rows;
    const char* values[] = {value.constData()};
    // The value is sent as a text parameter and the server infers its type. On error the returned
    // rows stay empty and the message is printed.
    PGresult* result = PQexecParams(conn, sql, 1, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        for (int r = 0; r < PQntuples(result); ++r) {
            QByteArrayList row;
            for (int c = 0; c < PQnfields(result); ++c)
                row.append(QByteArray(PQgetvalue(result, r, c)));
            rows.push_back(row);
        }
    } else {
        std::fprintf(stderr, "bench server: %s\n", PQresultErrorMessage(result));
    }
    PQclear(result);
    return rows;
}

// A schema made as the program makes a journal on the server, empty.
bool makeEmptyJournal(const QString& connection, const QString& schema)
{
    EngineError error;
    // The tables come from the program's own creation code, so their columns and types are the
    // ones the program expects when it later opens the schema.
    std::unique_ptr<Database> db = Database::createOnServer(connection, schema, error);
    if (!db || !CreateCourseSchema(*db, error)) {
        std::fprintf(stderr, "bench server: the journal's tables: %s\n", qPrintable(error.detail));
        return false;
    }
    return true;
}

// The planner knows the tables' sizes, as the server's own maintenance would have told it
// soon after such a load: the figures do not depend on when that happened.
bool analyze(PGconn* conn, const QByteArray& schema)
{
    // Each table in the schema is analyzed on its own, with schema and table names both quoted.
    // The first failure stops the loop.
    for (const QByteArrayList& row :
         rowsOf(conn, "SELECT table_name FROM information_schema.tables WHERE table_schema = $1", schema)) {
        if (!run(conn, "ANALYZE " + identifier(conn, schema) + '.' + identifier(conn, row[0])))
            return false;
    }
    return true;
}

// A value in COPY's text format.
void appendCopyValue(QByteArray& line, sqlite3_stmt* statement, int column)
{
    // A NULL column becomes COPY's \N marker, which no escaped text can produce.
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        line += "\\N";
        return;
    }
    // The text is fetched before the byte count, so the count is that of the UTF-8 form. Numbers
    // come through as their text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    for (int i = 0; i < size; ++i) {
        const char c = text[i];
        // Backslash, tab, newline and carriage return are escaped because COPY reads tab as the
        // column separator and newline as the end of a row. For example, a value a<TAB>b is sent
        // as a\tb, and other bytes pass unchanged.
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

} // namespace

BenchServer::BenchServer(const QString& directory)
    : m_directory(directory)
{
}

BenchServer::~BenchServer()
{
    // The server is destroyed only when start saw the script report that this run started it.
    if (m_started)
        QProcess::execute(QStringLiteral(CORVANTIS_SOURCE_DIR "/scripts/centre-server"), {QStringLiteral("destroy"), m_directory});
}

bool BenchServer::start()
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral(CORVANTIS_SOURCE_DIR "/scripts/centre-server"), {QStringLiteral("start"), m_directory});
    // The script gets three minutes. A timeout, a crash or a nonzero exit counts as failure.
    if (!script.waitForFinished(180000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        std::fprintf(stderr, "bench server: the private server did not start in %s\n", qPrintable(m_directory));
        return false;
    }
    // The first output line is the connection string, and the second says "started" when this run
    // started the server. start succeeds whenever a connection string came back.
    const QStringList lines = QString::fromUtf8(script.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    m_connection = lines.value(0);
    m_started = lines.value(1) == QLatin1String("started");
    return !m_connection.isEmpty();
}

bool BenchServer::copyJournal(const QString& journalPath, const QString& schema) const
{
    Connection conn = connect(m_connection);
    if (!conn)
        return false;
    // Quoted identifiers keep their case, so the schema, table and column names are all lowered
    // before quoting: a SQLite table Task is copied into task.
    const QByteArray name = schema.toLower().toUtf8();
    // The old schema is dropped with everything in it, then a fresh empty one is made, so a rerun
    // replaces an earlier copy.
    if (!run(conn.get(), "DROP SCHEMA IF EXISTS " + identifier(conn.get(), name) + " CASCADE")
        || !makeEmptyJournal(m_connection, schema))
        return false;

    sqlite3* file = nullptr;
    // The journal is opened read-only. SQLite can hand back a handle even when opening fails, so
    // it is closed on that path too.
    if (sqlite3_open_v2(QFile::encodeName(journalPath).constData(), &file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench server: %s\n", sqlite3_errmsg(file));
        sqlite3_close_v2(file);
        return false;
    }
    // From here on the file is closed on every return.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(file, sqlite3_close_v2);
    QByteArrayList tables;
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(file, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'", -1, &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW)
        tables.append(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);

    // All tables load in one transaction, so a failure in any table rolls the whole copy back.
    bool ok = run(conn.get(), "BEGIN");
    for (const QByteArray& table : tables) {
        if (!ok)
            break;
        sqlite3_stmt* rows = nullptr;
        // Reading in rowid order keeps the file's row order on the server.
        if (sqlite3_prepare_v2(file, "SELECT * FROM \"" + table + "\" ORDER BY rowid", -1, &rows, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bench server: %s\n", sqlite3_errmsg(file));
            ok = false;
            break;
        }
        const int columns = sqlite3_column_count(rows);
        // The COPY names its columns, so values match by name rather than by position, whatever
        // column order the server's tables have.
        QByteArray copy = "COPY " + identifier(conn.get(), name) + '.' + identifier(conn.get(), table.toLower()) + " (";
        for (int c = 0; c < columns; ++c)
            copy += (c ? ", " : "") + identifier(conn.get(), QByteArray(sqlite3_column_name(rows, c)).toLower());
        copy += ") FROM STDIN";
        PGresult* started = PQexec(conn.get(), copy.constData());
        // The server must enter the COPY IN state before any row is sent.
        ok = PQresultStatus(started) == PGRES_COPY_IN;
        if (!ok)
            std::fprintf(stderr, "bench server: %s\n", PQresultErrorMessage(started));
        PQclear(started);
        QByteArray line;
        // Each row goes as one line of tab-separated values ending in a newline, as COPY's text
        // format expects.
        while (ok && sqlite3_step(rows) == SQLITE_ROW) {
            line.clear();
            for (int c = 0; c < columns; ++c) {
                if (c)
                    line += '\t';
                appendCopyValue(line, rows, c);
            }
            line += '\n';
            ok = PQputCopyData(conn.get(), line.constData(), int(line.size())) == 1;
        }
        sqlite3_finalize(rows);
        // Ending with an error message makes the server abandon the copy. Either way, the server's
        // verdict comes from the result read below.
        if (PQputCopyEnd(conn.get(), ok ? nullptr : "the journal could not be read") != 1)
            ok = false;
        PGresult* ended = PQgetResult(conn.get());
        if (PQresultStatus(ended) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "bench server: %s: %s\n", table.constData(), PQresultErrorMessage(ended));
            ok = false;
        }
        PQclear(ended);
        // Leftover results are drained so the connection is free for the next COPY or COMMIT.
        while (PGresult* extra = PQgetResult(conn.get()))
            PQclear(extra);
    }
    ok = ok && run(conn.get(), "COMMIT");
    if (!ok) {
        run(conn.get(), "ROLLBACK");
        return false;
    }
    // Rows came with their numbers: the counters go on after them.
    EngineError error;
    std::unique_ptr<Database> db = Database::openOnServer(m_connection, schema, false, error);
    if (!db || !db->advanceCounters(error)) {
        std::fprintf(stderr, "bench server: %s\n", qPrintable(error.detail));
        return false;
    }
    return analyze(conn.get(), name);
}

bool BenchServer::copySchema(const QString& from, const QString& to) const
{
    EngineError error;
    if (!Database::copyOnServer(m_connection, from, to, error)) {
        std::fprintf(stderr, "bench server: %s\n", qPrintable(error.detail));
        return false;
    }
    Connection conn = connect(m_connection);
    return conn && analyze(conn.get(), to.toLower().toUtf8());
}
