#include "core/db/Database.h"

#include "core/ErrorTexts.h"
#include "core/db/Recordset.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace {

ColumnKind kindOfDeclaredType(const QString& declared, int& size)
{
    const QString type = declared.toUpper();
    size = 0;
    static const QRegularExpression sizePattern(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    if (type.contains(QLatin1String("BOOL")) || type.contains(QLatin1String("BIT"))
        || type.contains(QLatin1String("YESNO")) || type.contains(QLatin1String("FLAG"))
        || type.contains(QLatin1String("LOGICAL")))
        return ColumnKind::Flag;
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return ColumnKind::Date;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT"))
        || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("MEMO"))) {
        const auto match = sizePattern.match(type);
        if (match.hasMatch())
            size = match.captured(1).toInt();
        return ColumnKind::Text;
    }
    if (type.contains(QLatin1String("INT")) || type.contains(QLatin1String("LONG"))
        || type.contains(QLatin1String("COUNTER")) || type.contains(QLatin1String("NUM"))
        || type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("DOUB"))
        || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DEC")))
        return ColumnKind::Number;
    return ColumnKind::Other;
}

} // namespace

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

Database::Database(sqlite3* db, QString path, bool readOnly)
    : m_db(db)
    , m_path(std::move(path))
    , m_readOnly(readOnly)
{
}

Database::~Database()
{
    for (Recordset* rs : std::as_const(m_recordsets))
        rs->detach();
    for (sqlite3_stmt* statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    if (m_transactionDepth > 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
}

std::unique_ptr<Database> Database::openWithFlags(const QString& path, int flags, bool readOnly, EngineError& error)
{
    error = {};
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error.number = Err::CannotOpenFile;
        error.detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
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
    std::unique_ptr<Database> database(new Database(db, path, readOnly || sqlite3_db_readonly(db, "main") == 1));
    // Reading the schema is what tells a database from any other file.
    const int check = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (check != SQLITE_OK) {
        error = database->errorFromEngine(check);
        return nullptr;
    }
    return database;
}

std::unique_ptr<Database> Database::open(const QString& path, bool readOnly, EngineError& error)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir()) {
        error = {Err::CannotFindFile, path};
        return nullptr;
    }
    return openWithFlags(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, readOnly, error);
}

std::unique_ptr<Database> Database::create(const QString& path, EngineError& error)
{
    return openWithFlags(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, false, error);
}

EngineError Database::errorFromEngine(int code) const
{
    EngineError error;
    error.detail = QString::fromUtf8(sqlite3_errmsg(m_db));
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

QString Database::quoteIdentifier(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString Database::translateSql(const QString& sql)
{
    // Flags are stored as -1/0, so the words True and False must mean those values.
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n && sql[j] != close)
                ++j;
            out += sql.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            const QString word = sql.mid(i, j - i);
            if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                out += QLatin1String("-1");
            else if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                out += QLatin1String("0");
            else
                out += word;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

sqlite3_stmt* Database::cachedStatement(const QString& sql, EngineError& error)
{
    if (sqlite3_stmt* statement = m_statements.value(sql))
        return statement;
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) {
        error = errorFromEngine(rc);
        sqlite3_finalize(statement);
        return nullptr;
    }
    m_statements.insert(sql, statement);
    return statement;
}

sqlite3_stmt* Database::cachedQuery(const QString& source, EngineError& error)
{
    if (sqlite3_stmt* statement = m_queries.value(source))
        return statement;
    sqlite3_stmt* statement = cachedStatement(translateSql(source), error);
    if (statement)
        m_queries.insert(source, statement);
    return statement;
}

std::shared_ptr<const TableInfo> Database::table(const QString& name, EngineError& error)
{
    const QString key = name.toLower();
    if (auto cached = m_tables.value(key))
        return cached;

    TableInfo info;
    sqlite3_stmt* statement = nullptr;
    const QByteArray columnsSql = QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(name)).toUtf8();
    if (sqlite3_prepare_v2(m_db, columnsSql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        error = errorFromEngine(sqlite3_errcode(m_db));
        return nullptr;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ColumnInfo column;
        column.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
        column.kind = kindOfDeclaredType(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 2))), column.size);
        info.columns.append(column);
    }
    sqlite3_finalize(statement);
    if (info.columns.isEmpty()) {
        error = {Err::NoSuchTable, name};
        return nullptr;
    }
    for (int i = 0; i < info.columns.size(); ++i)
        info.positions.insert(info.columns[i].name, i);

    // The real name as stored, and the first column of each index, for index names
    // that are not column names.
    const QByteArray nameSql = "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE";
    if (sqlite3_prepare_v2(m_db, nameSql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
        bindValue(statement, 1, name);
        info.name = sqlite3_step(statement) == SQLITE_ROW ? columnValue(statement, 0).toString() : name;
        sqlite3_finalize(statement);
    }
    const QByteArray indexSql
        = "SELECT il.name, ii.name FROM pragma_index_list(?1) AS il, pragma_index_info(il.name) AS ii WHERE ii.seqno = 0";
    if (sqlite3_prepare_v2(m_db, indexSql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
        bindValue(statement, 1, info.name);
        while (sqlite3_step(statement) == SQLITE_ROW)
            info.indexColumns.insert(columnValue(statement, 0).toString().toLower(), columnValue(statement, 1).toString());
        sqlite3_finalize(statement);
    }
    auto shared = std::make_shared<const TableInfo>(std::move(info));
    m_tables.insert(key, shared);
    return shared;
}

std::unique_ptr<Recordset> Database::openRecordset(const QString& source, EngineError& error, const QVariantList& params)
{
    error = {};
    const QString trimmed = source.trimmed();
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
    sqlite3_stmt* statement = nullptr;
    int rc = SQLITE_OK;
    const bool kept = !params.isEmpty();
    if (kept) {
        statement = cachedQuery(trimmed, error);
        if (!statement)
            return nullptr;
    } else {
        const QByteArray utf8 = translateSql(trimmed).toUtf8();
        rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &statement, nullptr);
        if (rc != SQLITE_OK) {
            error = errorFromEngine(rc);
            sqlite3_finalize(statement);
            return nullptr;
        }
    }
    auto release = [kept](sqlite3_stmt* used) {
        if (kept) {
            sqlite3_reset(used);
            sqlite3_clear_bindings(used);
        } else {
            sqlite3_finalize(used);
        }
    };
    for (int i = 0; i < params.size(); ++i)
        bindValue(statement, i + 1, params[i]);
    // The names and kinds of a kept statement's columns are worked out once.
    QueryShape shape = kept ? m_shapes.value(statement) : QueryShape();
    const int columns = sqlite3_column_count(statement);
    if (shape.names.size() != columns) {
        shape = {};
        for (int c = 0; c < columns; ++c) {
            shape.names.append(QString::fromUtf8(sqlite3_column_name(statement, c)));
            int size = 0;
            const char* declared = sqlite3_column_decltype(statement, c);
            shape.kinds.append(declared ? kindOfDeclaredType(QString::fromUtf8(declared), size) : ColumnKind::Number);
        }
        if (kept)
            m_shapes.insert(statement, shape);
    }
    QStringList names = shape.names;
    QVector<ColumnKind> kinds = shape.kinds;
    QVector<QVector<QVariant>> rows;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = columnValue(statement, c);
        rows.append(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        error = errorFromEngine(rc);
        release(statement);
        return nullptr;
    }
    release(statement);
    std::unique_ptr<Recordset> rs(new Recordset(this, std::move(names), std::move(kinds), std::move(rows)));
    m_recordsets.insert(rs.get());
    return rs;
}

bool Database::execute(const QString& sql, EngineError& error, const QVariantList& params)
{
    error = {};
    if (m_readOnly) {
        error = {Err::ReadOnlyDatabase, sql};
        return false;
    }
    if (!params.isEmpty()) {
        // A statement with bound values is one statement, run often: keep it prepared.
        sqlite3_stmt* kept = cachedQuery(sql, error);
        if (!kept)
            return false;
        for (int i = 0; i < params.size() && i < sqlite3_bind_parameter_count(kept); ++i)
            bindValue(kept, i + 1, params[i]);
        int rc;
        while ((rc = sqlite3_step(kept)) == SQLITE_ROW) {
        }
        sqlite3_reset(kept);
        sqlite3_clear_bindings(kept);
        if (rc != SQLITE_DONE) {
            error = errorFromEngine(rc);
            return false;
        }
        return true;
    }
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = translateSql(sql).toUtf8();
    const char* tail = utf8.constData();
    const char* end = utf8.constData() + utf8.size();
    // Schema statements may come several at a time (the course compiler's script).
    while (tail < end) {
        int rc = sqlite3_prepare_v2(m_db, tail, int(end - tail), &statement, &tail);
        if (rc != SQLITE_OK) {
            error = errorFromEngine(rc);
            sqlite3_finalize(statement);
            return false;
        }
        if (!statement)
            break;
        for (int i = 0; i < params.size() && i < sqlite3_bind_parameter_count(statement); ++i)
            bindValue(statement, i + 1, params[i]);
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) {
            error = errorFromEngine(rc);
            return false;
        }
    }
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
    const QByteArray begin = forWriting && !m_readOnly ? QByteArray("BEGIN IMMEDIATE") : QByteArray("BEGIN");
    const QByteArray sql = m_transactionDepth == 0 ? begin
                                                   : QByteArray("SAVEPOINT level") + QByteArray::number(m_transactionDepth);
    const int rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        error = errorFromEngine(rc);
        return false;
    }
    if (m_transactionDepth++ == 0)
        ++m_transactionSerial;
    return true;
}

bool Database::commit(EngineError& error)
{
    if (m_transactionDepth == 0)
        return true;
    const QByteArray sql = m_transactionDepth == 1 ? QByteArray("COMMIT")
                                                   : QByteArray("RELEASE level") + QByteArray::number(m_transactionDepth - 1);
    const int rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        error = errorFromEngine(rc);
        return false;
    }
    --m_transactionDepth;
    return true;
}

void Database::rollback()
{
    if (m_transactionDepth == 0)
        return;
    if (m_transactionDepth == 1) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        const QByteArray level = QByteArray::number(m_transactionDepth - 1);
        sqlite3_exec(m_db, ("ROLLBACK TO level" + level + "; RELEASE level" + level).constData(), nullptr, nullptr, nullptr);
    }
    --m_transactionDepth;
}

Transaction::Transaction(Database& db)
    : m_db(db)
{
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
    m_active = false;
    if (m_db.commit(m_error))
        return true;
    m_db.rollback();
    return false;
}

QString storedDate(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

void bindValue(sqlite3_stmt* statement, int position, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(statement, position);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(statement, position, value.toBool() ? -1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        sqlite3_bind_int64(statement, position, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(statement, position, value.toDouble());
        break;
    case QMetaType::QDateTime:
        sqlite3_bind_text16(statement, position, storedDate(value.toDateTime()).utf16(), -1, SQLITE_TRANSIENT);
        break;
    case QMetaType::QDate:
        sqlite3_bind_text16(statement, position, storedDate(value.toDate().startOfDay()).utf16(), -1, SQLITE_TRANSIENT);
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(statement, position, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QString text = value.toString();
        sqlite3_bind_text16(statement, position, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    }
    }
}

QVariant columnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                          sqlite3_column_bytes(statement, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column)));
    default:
        return QVariant();
    }
}
