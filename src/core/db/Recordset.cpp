#include "core/db/Recordset.h"

#include "core/ErrorTexts.h"

#include <QDateTime>

#include <sqlite3.h>

namespace {

// A value as it will be stored in a column of the given kind; false when it does not
// convert.
bool convertForColumn(ColumnKind kind, const QVariant& in, QVariant& out)
{
    if (!in.isValid() || in.isNull()) {
        out = QVariant();
        return true;
    }
    const int type = in.typeId();
    const bool isBool = type == QMetaType::Bool;
    const bool isNumber = in.canConvert<qlonglong>() && type != QMetaType::QString && type != QMetaType::QByteArray
                          && type != QMetaType::QDateTime && type != QMetaType::QDate && !isBool;
    switch (kind) {
    case ColumnKind::Flag:
        if (isBool || isNumber) {
            out = in.toDouble() != 0 ? -1 : 0;
            return true;
        }
        if (type == QMetaType::QString) {
            const QString text = in.toString().trimmed();
            if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
                out = -1;
                return true;
            }
            if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
                out = 0;
                return true;
            }
            bool ok = false;
            const double number = text.toDouble(&ok);
            out = number != 0 ? -1 : 0;
            return ok;
        }
        return false;
    case ColumnKind::Number:
        if (isBool) {
            out = in.toBool() ? -1 : 0;
            return true;
        }
        if (isNumber) {
            out = in;
            return true;
        }
        if (type == QMetaType::QString) {
            bool ok = false;
            const QString text = in.toString().trimmed();
            const qlonglong whole = text.toLongLong(&ok);
            if (ok) {
                out = whole;
                return true;
            }
            const double real = text.toDouble(&ok);
            out = real;
            return ok;
        }
        return false;
    case ColumnKind::Date:
        if (type == QMetaType::QDateTime || type == QMetaType::QDate) {
            out = storedDate(type == QMetaType::QDate ? in.toDate().startOfDay() : in.toDateTime());
            return true;
        }
        if (type == QMetaType::QString) {
            const QDateTime parsed = QDateTime::fromString(in.toString().trimmed(), Qt::ISODate);
            if (!parsed.isValid())
                return false;
            out = storedDate(parsed);
            return true;
        }
        return false;
    case ColumnKind::Text:
        out = isBool ? QVariant(in.toBool() ? QStringLiteral("True") : QStringLiteral("False")) : QVariant(in.toString());
        return true;
    case ColumnKind::Other:
        out = isBool ? QVariant(in.toBool() ? -1 : 0) : in;
        return true;
    }
    return false;
}

} // namespace

Recordset::Recordset(Database* db, std::shared_ptr<const TableInfo> table)
    : m_db(db)
    , m_isTable(true)
    , m_table(std::move(table))
{
}

Recordset::Recordset(Database* db, QStringList names, QVector<ColumnKind> kinds, QVector<QVector<QVariant>> rows)
    : m_db(db)
    , m_names(std::move(names))
    , m_kinds(std::move(kinds))
    , m_rows(std::move(rows))
{
    m_eof = m_bof = m_rows.isEmpty();
    if (!m_rows.isEmpty())
        m_current = m_rows.first();
}

Recordset::~Recordset()
{
    close();
}

void Recordset::close()
{
    if (m_db)
        m_db->m_recordsets.remove(this);
    m_db = nullptr;
    m_current.clear();
    m_rows.clear();
    m_eof = m_bof = true;
    m_editMode = EditMode::None;
}

bool Recordset::fail(int number, const QString& detail)
{
    m_error = {number, detail};
    return false;
}

bool Recordset::fail(const EngineError& error)
{
    m_error = error;
    return false;
}

bool Recordset::usable()
{
    m_error = {};
    if (!m_db)
        return fail(Err::ObjectNotSet, QStringLiteral("The cursor or its database is closed."));
    return true;
}

int Recordset::column(const QString& name)
{
    if (m_isTable)
        return m_table->indexOf(name);
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList Recordset::fieldNames() const
{
    if (!m_isTable)
        return m_names;
    QStringList names;
    for (const ColumnInfo& c : m_table->columns)
        names.append(c.name);
    return names;
}

bool Recordset::hasField(const QString& name) const
{
    return const_cast<Recordset*>(this)->column(name) >= 0;
}

ColumnKind Recordset::kind(const QString& name) const
{
    const int i = const_cast<Recordset*>(this)->column(name);
    if (i < 0)
        return ColumnKind::Other;
    return m_isTable ? m_table->columns[i].kind : m_kinds[i];
}

int Recordset::fieldSize(const QString& name)
{
    const int i = column(name);
    if (i < 0) {
        fail(Err::ItemNotFound, name);
        return -1;
    }
    return m_isTable ? m_table->columns[i].size : 0;
}

QString Recordset::orderColumnSql() const
{
    return m_indexColumn.isEmpty() ? QStringLiteral("rowid")
                                   : Database::quoteIdentifier(m_indexColumn) + QStringLiteral(", rowid");
}

QString Recordset::selectSql(const QString& where, const QString& order) const
{
    return QStringLiteral("SELECT rowid, * FROM %1 WHERE %2 ORDER BY %3 LIMIT 1")
        .arg(Database::quoteIdentifier(m_table->name), where, order);
}

bool Recordset::positionWith(sqlite3_stmt* statement, bool forSeek)
{
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const int columns = sqlite3_column_count(statement);
        m_rowid = sqlite3_column_int64(statement, 0);
        m_current.resize(columns - 1);
        for (int c = 1; c < columns; ++c)
            m_current[c - 1] = columnValue(statement, c);
        m_eof = m_bof = false;
        m_noMatch = false;
        sqlite3_reset(statement);
        return true;
    }
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) {
        // A step that failed (I/O error, damaged page, busy) leaves no current row: a
        // loop over the cursor ends instead of reading the same row for ever.
        if (forSeek) {
            m_noMatch = true;
        } else {
            m_eof = true;
            m_current.clear();
        }
        return fail(m_db->errorFromEngine(rc));
    }
    if (forSeek) {
        m_noMatch = true;
    } else {
        m_eof = true;
        m_current.clear();
    }
    return true;
}

bool Recordset::moveFirst()
{
    if (!usable())
        return false;
    if (!m_isTable) {
        m_position = 0;
        m_eof = m_bof = m_rows.isEmpty();
        m_current = m_rows.isEmpty() ? QVector<QVariant>() : m_rows.first();
        return true;
    }
    sqlite3_stmt* statement = m_db->cachedStatement(selectSql(QStringLiteral("1"), orderColumnSql()), m_error);
    if (!statement)
        return false;
    if (!positionWith(statement, false))
        return false;
    if (m_eof)
        m_bof = true;
    return true;
}

bool Recordset::moveNext()
{
    if (!usable())
        return false;
    if (m_eof)
        return fail(Err::NoCurrentRecord);
    if (!m_isTable) {
        ++m_position;
        m_bof = false;
        m_eof = m_position >= m_rows.size();
        m_current = m_eof ? QVector<QVariant>() : m_rows[m_position];
        return true;
    }
    QString where;
    QVariant key;
    if (m_indexColumn.isEmpty()) {
        where = QStringLiteral("rowid > ?2");
    } else {
        const QString column = Database::quoteIdentifier(m_indexColumn);
        key = m_current.value(m_table->indexOf(m_indexColumn));
        where = key.isNull() ? QStringLiteral("(%1 IS NULL AND rowid > ?2) OR (%1 IS NOT NULL AND ?1 IS NULL)").arg(column)
                             : QStringLiteral("(%1, rowid) > (?1, ?2)").arg(column);
    }
    sqlite3_stmt* statement = m_db->cachedStatement(selectSql(where, orderColumnSql()), m_error);
    if (!statement)
        return false;
    if (sqlite3_bind_parameter_count(statement) >= 2)
        bindValue(statement, 1, key);
    sqlite3_bind_int64(statement, sqlite3_bind_parameter_count(statement), m_rowid);
    return positionWith(statement, false);
}

bool Recordset::setIndex(const QString& indexName)
{
    if (!usable())
        return false;
    if (!m_isTable)
        return fail(Err::NotSupported, indexName);
    const QString column = m_table->resolveIndex(indexName);
    if (column.isEmpty())
        return fail(Err::NotAnIndex, indexName);
    m_indexName = indexName;
    m_indexColumn = column;
    return moveFirst();
}

bool Recordset::seek(const QString& comparison, const QVariant& key)
{
    if (!usable())
        return false;
    if (!m_isTable)
        return fail(Err::NotSupported, QStringLiteral("seek"));
    if (m_indexColumn.isEmpty())
        return fail(Err::NotSupported, QStringLiteral("seek without an index"));
    const QString op = comparison.trimmed();
    if (op != QLatin1String("=") && op != QLatin1String(">=") && op != QLatin1String(">"))
        return fail(Err::InvalidCall, comparison);
    const QString column = Database::quoteIdentifier(m_indexColumn);
    sqlite3_stmt* statement
        = m_db->cachedStatement(selectSql(column + QLatin1Char(' ') + op + QStringLiteral(" ?1"), orderColumnSql()), m_error);
    if (!statement)
        return false;
    bindValue(statement, 1, key);
    return positionWith(statement, true);
}

bool Recordset::value(const QString& name, QVariant& out)
{
    m_error = {};
    const int i = column(name);
    if (i < 0)
        return fail(Err::ItemNotFound, name);
    if (m_editMode != EditMode::None) {
        out = m_staged.value(i);
        return true;
    }
    if (!m_db)
        return fail(Err::ObjectNotSet);
    if (m_eof || m_bof || i >= m_current.size())
        return fail(Err::NoCurrentRecord);
    out = m_current[i];
    return true;
}

bool Recordset::edit()
{
    if (!usable())
        return false;
    if (!m_isTable || m_db->isReadOnly())
        return fail(Err::ReadOnlyDatabase);
    if (m_eof || m_bof)
        return fail(Err::NoCurrentRecord);
    m_staged = m_current;
    m_staged.resize(m_table->columns.size());
    m_dirty.fill(false, m_table->columns.size());
    m_editMode = EditMode::Edit;
    return true;
}

bool Recordset::addNew()
{
    if (!usable())
        return false;
    if (!m_isTable || m_db->isReadOnly())
        return fail(Err::ReadOnlyDatabase);
    m_staged = QVector<QVariant>(m_table->columns.size());
    m_dirty.fill(false, m_table->columns.size());
    m_editMode = EditMode::AddNew;
    return true;
}

void Recordset::cancelUpdate()
{
    m_editMode = EditMode::None;
    m_staged.clear();
    m_dirty.clear();
}

bool Recordset::setValue(const QString& name, const QVariant& value)
{
    m_error = {};
    if (m_editMode == EditMode::None)
        return fail(Err::UpdateWithoutEdit);
    const int i = column(name);
    if (i < 0)
        return fail(Err::ItemNotFound, name);
    const ColumnInfo& info = m_table->columns[i];
    QVariant stored;
    if (!convertForColumn(info.kind, value, stored))
        return fail(Err::ConversionError, name);
    if (info.kind == ColumnKind::Text && info.size > 0 && stored.toString().size() > info.size)
        return fail(Err::FieldTooSmall, name);
    m_staged[i] = stored;
    m_dirty[i] = true;
    return true;
}

bool Recordset::update()
{
    if (!usable())
        return false;
    if (m_editMode == EditMode::None)
        return fail(Err::UpdateWithoutEdit);
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < m_dirty.size(); ++i) {
        if (m_dirty[i]) {
            columns.append(Database::quoteIdentifier(m_table->columns[i].name));
            values.append(m_staged[i]);
        }
    }
    const QString table = Database::quoteIdentifier(m_table->name);
    QString sql;
    if (m_editMode == EditMode::Edit) {
        if (columns.isEmpty()) {
            cancelUpdate();
            return true;
        }
        QStringList assignments;
        for (int i = 0; i < columns.size(); ++i)
            assignments.append(QStringLiteral("%1 = ?%2").arg(columns[i]).arg(i + 1));
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3").arg(table, assignments.join(QStringLiteral(", "))).arg(columns.size() + 1);
        values.append(m_rowid);
    } else if (columns.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    } else {
        QStringList placeholders;
        for (int i = 0; i < columns.size(); ++i)
            placeholders.append(QStringLiteral("?%1").arg(i + 1));
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    }
    sqlite3_stmt* statement = m_db->cachedStatement(sql, m_error);
    if (!statement)
        return false;
    for (int i = 0; i < values.size(); ++i)
        bindValue(statement, i + 1, values[i]);
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc != SQLITE_DONE)
        return fail(m_db->errorFromEngine(rc));
    const bool added = m_editMode == EditMode::AddNew;
    m_lastModified = added ? sqlite3_last_insert_rowid(m_db->handle()) : m_rowid;
    cancelUpdate();
    // After an edit the row is read back as stored; after adding, the cursor stays
    // where it was, and moveToLastModified() reaches the new row.
    return added || reloadCurrent();
}

bool Recordset::reloadCurrent()
{
    sqlite3_stmt* statement = m_db->cachedStatement(selectSql(QStringLiteral("rowid = ?1"), QStringLiteral("rowid")), m_error);
    if (!statement)
        return false;
    sqlite3_bind_int64(statement, 1, m_rowid);
    return positionWith(statement, false);
}

bool Recordset::moveToLastModified()
{
    if (!usable())
        return false;
    if (!m_isTable || m_lastModified == 0)
        return fail(Err::NoCurrentRecord);
    m_rowid = m_lastModified;
    return reloadCurrent() && !m_eof ? true : fail(Err::NoCurrentRecord);
}
