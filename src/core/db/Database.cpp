/*
 * Wraps one Engine connection, to a file or a server, as the program's Database. It translates
 * program SQL to the common dialect and caches prepared statements, table descriptions and query
 * column shapes. It tracks the Recordsets it hands out so it can detach them when it goes.
 * openRecordset either opens a whole table by name through its TableInfo, or runs a SELECT and
 * reads every row into memory; execute runs writes. Transactions nest as savepoints counted by
 * m_transactionDepth, and a Transaction rolls back in its destructor unless it was committed.
 */
#include "core/db/Database.h"

#include "core/ErrorTexts.h"
#include "core/db/Engine.h"
#include "core/db/Recordset.h"
#include "core/db/SqlDialect.h"

#include <QDateTime>
#include <QFileInfo>


// An exact match through positions comes first. After that a case-insensitive scan runs in column
// order, so of two columns that differ only by case the earlier wins; -1 means no match.
int TableInfo::indexOf(const QString& column) const
{
    // Callers nearly always spell a column as it was declared.
    const auto exact = positions.constFind(column);
    if (exact != positions.constEnd())
        return *exact;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// An index name resolves to the column it covers. The order is: a column of that very name, then
// the name without an Index suffix (OrderIndex gives Order), then indexColumns keyed by the
// lower-case name. When all of these fail the result is an empty string.
QString TableInfo::resolveIndex(const QString& indexName) const
{
    int i = indexOf(indexName);
    if (i >= 0)
        return columns[i].name;
    if (indexName.endsWith(QLatin1String("Index"), Qt::CaseInsensitive)) {
        i = indexOf(indexName.chopped(5));
        if (i >= 0)
            return columns[i].name;
    }
    return indexColumns.value(indexName.toLower());
}

// Whether the database is read-only is asked of the engine once, here.
Database::Database(std::unique_ptr<Engine> engine, QString path, bool onServer)
    : m_engine(std::move(engine))
    , m_path(std::move(path))
    , m_readOnly(m_engine->readOnly())
    , m_onServer(onServer)
{
}

Database::~Database()
{
    // Each recordset still open is detached before the caches and the connection go away.
    for (Recordset* rs : std::as_const(m_recordsets))
        rs->detach();
    // m_queries holds plain pointers into m_statements, and these caches are emptied in the
    // destructor body, before the engine member is destroyed.
    m_queries.clear();
    m_shapes.clear();
    m_statements.clear();
    // A transaction still open is abandoned: the whole outer transaction is rolled back,
    // savepoints included.
    if (m_transactionDepth > 0) {
        EngineError ignored;
        m_engine->run(QStringLiteral("ROLLBACK"), ignored);
    }
}

std::unique_ptr<Database> Database::made(std::unique_ptr<Engine> engine, bool onServer)
{
    if (!engine)
        return nullptr;
    // The engine's own description of where it is becomes the path, for files and servers alike.
    const QString location = engine->describeLocation();
    return std::unique_ptr<Database>(new Database(std::move(engine), location, onServer));
}

std::unique_ptr<Database> Database::open(const QString& path, bool readOnly, EngineError& error)
{
    const QFileInfo info(path);
    // Opening never creates. A missing path or a directory gives CannotFindFile, with the path as
    // detail, before any engine is tried.
    if (path.isEmpty() || !info.exists() || info.isDir()) {
        error = {Err::CannotFindFile, path};
        return nullptr;
    }
    return made(openFileEngine(path, false, readOnly, error), false);
}

std::unique_ptr<Database> Database::create(const QString& path, EngineError& error)
{
    return made(openFileEngine(path, true, false, error), false);
}

std::unique_ptr<Database> Database::openOnServer(const QString& connection, const QString& schema, bool readOnly,
                                                 EngineError& error)
{
    return made(openServerEngine(connection, schema, false, readOnly, error), true);
}

std::unique_ptr<Database> Database::createOnServer(const QString& connection, const QString& schema, EngineError& error)
{
    return made(openServerEngine(connection, schema, true, false, error), true);
}

bool Database::advanceCounters(EngineError& error)
{
    return m_engine->advanceCounters(error);
}

bool Database::connectionLost() const
{
    return m_engine->connectionLost();
}

bool Database::reconnect(EngineError& error)
{
    error = {};
    // Refused while m_transactionDepth is above zero; the engine is left untouched.
    if (m_transactionDepth > 0) {
        error = {Err::DiskOrNetwork, QStringLiteral("a transaction is still open")};
        return false;
    }
    if (!m_engine->reconnect(error))
        return false;
    // Rows a cursor read ahead before the loss are read again.
    ++m_transactionSerial;
    return true;
}

QStringList Database::tableNames(EngineError& error)
{
    error = {};
    QStringList names;
    // On a server, the base tables of the current schema are listed; in a file, the sqlite_master
    // tables without SQLite's own. Both are aliased to Name so one loop reads either. On failure
    // the list is empty and error says why.
    std::unique_ptr<Recordset> rs = openRecordset(m_onServer ? QStringLiteral("SELECT table_name AS Name FROM information_schema.tables "
                                                                              "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name")
                                                             : QStringLiteral("SELECT name AS Name FROM sqlite_master WHERE type = 'table' "
                                                                              "AND name NOT LIKE 'sqlite%' ORDER BY name"),
                                                  error);
    for (; rs && !rs->eof(); rs->moveNext()) {
        QVariant name;
        if (rs->value(QStringLiteral("Name"), name))
            names.append(name.toString());
    }
    return names;
}

bool Database::copyOnServer(const QString& connection, const QString& from, const QString& to, EngineError& error)
{
    return copyServerSchema(connection, from, to, error);
}

bool Database::ensureOnServer(const QString& connection, const QString& schema, const QString& setupSql, EngineError& error)
{
    return ensureServerSchema(connection, schema, translateSql(setupSql), error);
}

bool Database::dropOnServer(const QString& connection, const QString& schema, EngineError& error)
{
    return dropServerSchema(connection, schema, error);
}

bool Database::renameOnServer(const QString& connection, const QString& from, const QString& to, EngineError& error)
{
    return renameServerSchema(connection, from, to, error);
}

QString Database::quoteIdentifier(const QString& name)
{
    // Embedded double quotes are doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString Database::translateSql(const QString& sql)
{
    return SqlDialect::programToCommon(sql);
}

// The cache is keyed by translated SQL. The shared_ptr stays in m_statements, so the pointer
// returned remains valid until the cache is cleared.
Statement* Database::cachedStatement(const QString& sql, EngineError& error)
{
    if (const auto kept = m_statements.value(sql))
        return kept.get();
    std::shared_ptr<Statement> statement = m_engine->prepare(sql, true, error);
    if (!statement)
        return nullptr;
    m_statements.insert(sql, statement);
    return statement.get();
}

// Maps untranslated source to its statement, so each distinct source is translated once. Sources
// that translate alike share one prepared statement.
Statement* Database::cachedQuery(const QString& source, EngineError& error)
{
    if (Statement* statement = m_queries.value(source))
        return statement;
    Statement* statement = cachedStatement(translateSql(source), error);
    if (statement)
        m_queries.insert(source, statement);
    return statement;
}

std::shared_ptr<const TableInfo> Database::table(const QString& name, EngineError& error)
{
    // Descriptions are cached under the lower-case name, so any spelling of a table reuses one
    // entry. A schema-changing execute empties the cache.
    const QString key = name.toLower();
    if (auto cached = m_tables.value(key))
        return cached;

    TableInfo info;
    if (!m_engine->describe(name, info, error))
        return nullptr;
    // If the engine leaves the name blank, the caller's spelling is used.
    if (info.name.isEmpty())
        info.name = name;
    // positions gives indexOf its exact-spelling lookup.
    for (int i = 0; i < info.columns.size(); ++i)
        info.positions.insert(info.columns[i].name, i);
    auto shared = std::make_shared<const TableInfo>(std::move(info));
    m_tables.insert(key, shared);
    return shared;
}

std::unique_ptr<Recordset> Database::openRecordset(const QString& source, EngineError& error, const QVariantList& params)
{
    error = {};
    const QString trimmed = source.trimmed();
    // Anything that does not start with SELECT is taken as a table name. It opens a table
    // recordset through the table's description, positioned on its first row.
    if (!trimmed.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
        std::shared_ptr<const TableInfo> info = table(trimmed, error);
        if (!info)
            return nullptr;
        std::unique_ptr<Recordset> rs(new Recordset(this, std::move(info)));
        m_recordsets.insert(rs.get());
        if (!rs->moveFirst()) {
            error = rs->lastError();
            return nullptr;
        }
        return rs;
    }

    // A statement's result is read whole: the rows stay as they were when it was
    // opened, whatever the program then writes. That also frees a kept statement for
    // the next caller before this one reads a row.
    const bool kept = !params.isEmpty();
    std::unique_ptr<Statement> once;
    Statement* statement = nullptr;
    if (kept) {
        statement = cachedQuery(trimmed, error);
    } else {
        once = m_engine->prepare(translateSql(trimmed), false, error);
        statement = once.get();
    }
    if (!statement)
        return nullptr;
    for (int i = 0; i < params.size(); ++i)
        statement->bind(i + 1, params[i]);
    QVector<QVector<QVariant>> rows;
    // The first step runs the statement: a server tells its columns only then.
    Statement::Step step = statement->step();
    // The names and kinds of a kept statement's columns are worked out once.
    QueryShape shape = kept ? m_shapes.value(statement) : QueryShape();
    const int columns = statement->columnCount();
    // The shape is rebuilt whenever its column count differs from the statement's, which also
    // covers a kept statement with no shape cached yet.
    if (step != Statement::Step::Failed && shape.names.size() != columns) {
        shape = {};
        // The server's own row number is not one of the program's columns unless asked for.
        const bool hideRowid = m_engine->rowidIsColumn() && !trimmed.contains(QLatin1String("rowid"), Qt::CaseInsensitive);
        for (int c = 0; c < columns; ++c) {
            const QString name = statement->columnName(c);
            if (hideRowid && name == QLatin1String("rowid"))
                continue;
            shape.names.append(name);
            shape.kinds.append(statement->columnKind(c));
            // positions records the statement's index for each column kept, so reading a row skips
            // a hidden rowid.
            shape.positions.append(c);
        }
        if (kept)
            m_shapes.insert(statement, shape);
    }
    while (step == Statement::Step::Row) {
        QVector<QVariant> row(shape.positions.size());
        for (int c = 0; c < shape.positions.size(); ++c)
            row[c] = statement->value(shape.positions[c]);
        rows.append(std::move(row));
        step = statement->step();
    }
    if (step == Statement::Step::Failed)
        error = statement->error();
    // The statement is reset whether reading ended normally or failed, so a kept statement is
    // ready for its next caller. On failure the rows read so far are discarded.
    statement->reset();
    if (error.failed())
        return nullptr;
    std::unique_ptr<Recordset> rs(new Recordset(this, shape.names, shape.kinds, std::move(rows)));
    m_recordsets.insert(rs.get());
    return rs;
}

bool Database::execute(const QString& sql, EngineError& error, const QVariantList& params)
{
    error = {};
    // A read-only database refuses every write before any SQL reaches the engine, and the
    // statement goes into the error.
    if (m_readOnly) {
        error = {Err::ReadOnlyDatabase, sql};
        return false;
    }
    if (!params.isEmpty()) {
        // A statement with bound values is one statement, run often: keep it prepared.
        Statement* kept = cachedQuery(sql, error);
        if (!kept)
            return false;
        // Values beyond the statement's parameter count are ignored.
        for (int i = 0; i < params.size() && i < kept->parameterCount(); ++i)
            kept->bind(i + 1, params[i]);
        Statement::Step step;
        // Any rows a writing statement returns are stepped past and dropped.
        while ((step = kept->step()) == Statement::Step::Row) {
        }
        if (step == Statement::Step::Failed)
            error = kept->error();
        kept->reset();
        return !error.failed();
    }
    // Schema statements may come several at a time (the course compiler's script).
    if (!m_engine->run(translateSql(sql), error))
        return false;
    // Only the first six characters are checked. SQL that begins with CREATE, DROP or ALTER
    // empties the table and shape caches, so later calls describe the new schema.
    const QString head = sql.trimmed().left(6).toUpper();
    if (head.startsWith(QLatin1String("CREATE")) || head.startsWith(QLatin1String("DROP")) || head.startsWith(QLatin1String("ALTER"))) {
        m_tables.clear();
        m_shapes.clear();
    }
    return true;
}

bool Database::beginTransaction(EngineError& error, bool forWriting)
{
    // A unit that writes takes the write lock at its start, waiting its turn there: begun
    // as a reader it could meet another writer half-way and have to give up.
    const QString begin = forWriting && !m_readOnly ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    // Depth 0 opens a real transaction. Deeper levels become savepoints named by the depth before
    // entering: the second begin makes level1, which a commit at depth 2 releases.
    const QString sql = m_transactionDepth == 0 ? begin : QStringLiteral("SAVEPOINT level%1").arg(m_transactionDepth);
    if (!m_engine->run(sql, error))
        return false;
    // m_transactionSerial advances only when an outermost transaction starts.
    if (m_transactionDepth++ == 0)
        ++m_transactionSerial;
    return true;
}

bool Database::commit(EngineError& error)
{
    // Committing with no transaction open succeeds and does nothing.
    if (m_transactionDepth == 0)
        return true;
    const QString sql = m_transactionDepth == 1 ? QStringLiteral("COMMIT")
                                                : QStringLiteral("RELEASE level%1").arg(m_transactionDepth - 1);
    if (!m_engine->run(sql, error))
        return false;
    // A failed commit leaves the depth unchanged, so the caller can still roll back.
    --m_transactionDepth;
    return true;
}

void Database::rollback()
{
    if (m_transactionDepth == 0)
        return;
    EngineError ignored;
    if (m_transactionDepth == 1) {
        m_engine->run(QStringLiteral("ROLLBACK"), ignored);
    } else {
        const QString level = QString::number(m_transactionDepth - 1);
        // Rolling back to a savepoint leaves the savepoint in place, so it is also released.
        // Errors are ignored and the depth always drops.
        m_engine->run(QStringLiteral("ROLLBACK TO level%1; RELEASE level%1").arg(level), ignored);
    }
    --m_transactionDepth;
}

Transaction::Transaction(Database& db)
    : m_db(db)
{
    // A Transaction always asks for the write lock at its start.
    m_active = m_db.beginTransaction(m_error, true);
}

Transaction::~Transaction()
{
    if (m_active)
        m_db.rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    // Cleared first so the destructor does not roll back a second time. When the commit fails, the
    // level is rolled back here instead.
    m_active = false;
    if (m_db.commit(m_error))
        return true;
    m_db.rollback();
    return false;
}

QString storedDate(const QDateTime& when)
{
    // Precision is to the second with no zone suffix, and every field has a fixed width, so stored
    // texts in one zone sort in time order.
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

