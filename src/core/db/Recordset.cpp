/*
 * Implements the cursor over a database. A table cursor walks one table in the order of its
 * current index, using single-row or batched SELECTs keyed on the current row's index value and
 * rowid, and can stage and write edits and new rows. A result cursor walks rows already held in
 * memory. Positioning statements are prepared on first use and kept by the database in slots that
 * setIndex clears when the ordering column changes. Rows read ahead are used only while the
 * transaction state, transaction serial and the engine's write count stay as they were when read.
 * Writing is edit() or addNew(), then setValue() per column, then update() or cancelUpdate().
 */
#include "core/db/Recordset.h"

#include "core/ErrorTexts.h"
#include "core/db/Engine.h"

#include <QDateTime>

#include <algorithm>

namespace {

// A value as it will be stored in a column of the given kind; false when it does not
// convert.
bool convertForColumn(ColumnKind kind, const QVariant& in, QVariant& out)
{
    // Null and invalid input store SQL null in every kind of column and always succeed.
    if (!in.isValid() || in.isNull()) {
        out = QVariant();
        return true;
    }
    const int type = in.typeId();
    const bool isBool = type == QMetaType::Bool;
    // Text is kept out of this test so that each kind parses strings by its own rules, e.g. "True"
    // for a flag or " 12 " for a number.
    const bool isNumber = in.canConvert<qlonglong>() && type != QMetaType::QString && type != QMetaType::QByteArray
                          && type != QMetaType::QDateTime && type != QMetaType::QDate && !isBool;
    switch (kind) {
    case ColumnKind::Flag:
        if (isBool || isNumber) {
            // Flags store -1 for true and 0 for false: 2.5 or true both give -1, 0 gives 0.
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
            // Other text must be a number: "2" stores -1, "0" stores 0, and "yes" fails to
            // convert.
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
            // Whole-number text is tried before a real, so "12" stores the integer 12, "1.5"
            // stores 1.5 and "abc" fails.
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
            // A bare date is stored as the start of that day, in the same text form as a full
            // date-time.
            out = storedDate(type == QMetaType::QDate ? in.toDate().startOfDay() : in.toDateTime());
            return true;
        }
        if (type == QMetaType::QString) {
            // Text must be an ISO-8601 date or date-time; anything else fails instead of being
            // stored.
            const QDateTime parsed = QDateTime::fromString(in.toString().trimmed(), Qt::ISODate);
            if (!parsed.isValid())
                return false;
            out = storedDate(parsed);
            return true;
        }
        return false;
    case ColumnKind::Text:
        // Booleans become "True" or "False", other values their string form; setValue checks the
        // length limit on this result.
        out = isBool ? QVariant(in.toBool() ? QStringLiteral("True") : QStringLiteral("False")) : QVariant(in.toString());
        return true;
    case ColumnKind::Other:
        // Values are kept as given, except that booleans follow the -1/0 flag rule.
        out = isBool ? QVariant(in.toBool() ? -1 : 0) : in;
        return true;
    }
    return false;
}

// `name` as a quoted identifier, appended to `out`.
void appendQuoted(QString& out, const QString& name)
{
    out += QLatin1Char('"');
    // Embedded double quotes are doubled: a"b becomes "a""b".
    if (name.contains(QLatin1Char('"')))
        out += QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""));
    else
        out += name;
    out += QLatin1Char('"');
}

} // namespace

Recordset::Recordset(Database* db, std::shared_ptr<const TableInfo> table)
    : m_db(db)
    , m_isTable(true)
    , m_table(std::move(table))
{
}

// A result cursor owns all its rows; an empty result starts at both BOF and EOF, otherwise on the
// first row.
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

// Leaves the database's set of open cursors and drops all rows; afterwards usable() fails with
// ObjectNotSet, and a second close changes nothing further.
void Recordset::close()
{
    m_ahead.clear();
    if (m_db)
        m_db->m_recordsets.remove(this);
    m_db = nullptr;
    m_current.clear();
    m_stale = false;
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
    // The last error is cleared first, so error() after a call describes only that call.
    m_error = {};
    if (!m_db)
        return fail(Err::ObjectNotSet, QStringLiteral("The cursor or its database is closed."));
    return true;
}

int Recordset::column(const QString& name)
{
    if (m_isTable)
        return m_table->indexOf(name);
    // Callers nearly always spell a column as the statement names it.
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name)
            return i;
    }
    // Only after no exact match is case ignored; with repeated names the first match wins.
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
    // An unknown column reports Other rather than an error.
    return m_isTable ? m_table->columns[i].kind : m_kinds[i];
}

int Recordset::fieldSize(const QString& name)
{
    const int i = column(name);
    if (i < 0) {
        fail(Err::ItemNotFound, name);
        return -1;
    }
    // Result columns have no declared size and report 0, as an unbounded text column does.
    return m_isTable ? m_table->columns[i].size : 0;
}

QString Recordset::orderColumnSql() const
{
    // rowid follows the index column so rows with equal keys keep one fixed order, which
    // moveNext's (key, rowid) comparison relies on.
    return m_indexColumn.isEmpty() ? QStringLiteral("rowid")
                                   : Database::quoteIdentifier(m_indexColumn) + QStringLiteral(", rowid");
}

QString Recordset::selectSql(const QString& where, const QString& order, const QString& limit) const
{
    // The columns by name: a server keeps the row number as a column of its own.
    QString sql = QStringLiteral("SELECT rowid");
    // Statement column 0 is always the rowid and column c is table column c - 1; positionWith and
    // readAhead read results by this layout.
    for (const ColumnInfo& c : m_table->columns) {
        sql += QLatin1String(", ");
        appendQuoted(sql, c.name);
    }
    return sql + QStringLiteral(" FROM %1 WHERE %2 ORDER BY %3 LIMIT %4").arg(Database::quoteIdentifier(m_table->name), where, order, limit);
}

void Recordset::setRowsAhead(int rows)
{
    // At least one row, so a read always asks for something.
    m_rowsAhead = std::max(1, rows);
}

Statement* Recordset::positioning(Statement*& kept, const QString& where, const QString& order)
{
    // Prepared on first use and kept in the caller's slot, the database owning the statement; when
    // preparing fails the slot stays empty, m_error holds why, and the next call tries again.
    if (!kept)
        kept = m_db->cachedStatement(selectSql(where, order, QStringLiteral("1")), m_error);
    return kept;
}

void Recordset::forgetPositioning()
{
    // These statements' text names the index column, so all are prepared again after it changes;
    // the reload statement orders by rowid only and is kept.
    m_firstStatement = m_nextStatement = m_nextAfterNullStatement = m_aheadStatement = nullptr;
    for (Statement*& seek : m_seekStatements)
        seek = nullptr;
}

bool Recordset::readsAhead() const
{
    // A local file outside a transaction is read one row per move, so each move sees other
    // processes' writes.
    return m_db->inTransaction() || m_db->m_engine->remote();
}

bool Recordset::takeAhead()
{
    // Reset here so that only a batch used to its end makes the next read larger.
    m_aheadUsedUp = 0;
    // Held rows are dropped when a transaction began or ended, a new outermost one started, or
    // anything was written through this connection since they were read; update() counts as such a
    // write.
    if (!m_aheadHeld || m_db->inTransaction() != m_aheadInTransaction || m_db->transactionSerial() != m_aheadSerial
        || m_db->m_engine->changes() != m_aheadChanges) {
        m_aheadHeld = false;
        m_ahead.clear();
        return false;
    }
    if (m_aheadNext >= m_ahead.size()) {
        // The batch held one row more than m_ahead, since its first became the current row: a
        // batch of 16 reports 16 used.
        m_aheadUsedUp = int(m_ahead.size()) + 1;
        m_aheadHeld = false;
        m_ahead.clear();
        // A full batch may have rows after it, so the caller reads again, asking for more.
        if (!m_aheadReachedEnd)
            return false;
        // The last read found fewer rows than it asked for: the walk is at its end.
        m_stale = false;
        m_eof = true;
        m_current.clear();
        return true;
    }
    m_stale = false;
    AheadRow& row = m_ahead[m_aheadNext++];
    m_rowid = row.rowid;
    m_current = std::move(row.values);
    m_eof = m_bof = false;
    m_noMatch = false;
    return true;
}

bool Recordset::readAhead(Statement* statement, int rows)
{
    // The first row becomes current and keepStepping leaves the statement running for the rest.
    if (!positionWith(statement, false, true))
        return false;
    if (m_eof)
        return true; // the statement is done and reset
    // Rows after the first: a failure here only ends the reading ahead; the next move
    // reads again and meets it.
    const int columns = statement->columnCount();
    Statement::Step step;
    while ((step = statement->step()) == Statement::Step::Row) {
        AheadRow row{statement->integer(0), QVector<QVariant>(columns - 1)};
        for (int c = 1; c < columns; ++c)
            row.values[c - 1] = statement->value(c);
        m_ahead.append(std::move(row));
    }
    // Reset even after a failed step, so the kept statement can be bound and run again.
    statement->reset();
    m_aheadHeld = true;
    m_aheadNext = 0;
    m_aheadSerial = m_db->transactionSerial();
    m_aheadChanges = m_db->m_engine->changes();
    m_aheadInTransaction = m_db->inTransaction();
    // The end is known only when the read stopped short: asking for 8 and getting 5 (one current,
    // four held) means moving past the fourth held row reaches EOF without another query; getting
    // all 8 leaves it unknown.
    m_aheadReachedEnd = step == Statement::Step::Done && m_ahead.size() + 1 < rows;
    return true;
}

bool Recordset::positionWith(Statement* statement, bool forSeek, bool keepStepping)
{
    // Any new position makes held rows and a pending reload meaningless.
    m_aheadHeld = false;
    m_ahead.clear();
    m_stale = false;
    const Statement::Step step = statement->step();
    if (step == Statement::Step::Row) {
        const int columns = statement->columnCount();
        m_rowid = statement->integer(0);
        m_current.resize(columns - 1);
        for (int c = 1; c < columns; ++c)
            m_current[c - 1] = statement->value(c);
        m_eof = m_bof = false;
        m_noMatch = false;
        // Callers that asked for one row reset at once; readAhead steps on from here.
        if (!keepStepping)
            statement->reset();
        return true;
    }
    // Taken before the reset, so the error reported is the step's own.
    const EngineError error = statement->error();
    statement->reset();
    if (step == Statement::Step::Failed) {
        // A step that failed (I/O error, damaged page, busy, a lost server) leaves no
        // current row: a loop over the cursor ends instead of reading the same row for ever.
        if (forSeek) {
            m_noMatch = true;
        } else {
            m_eof = true;
            m_current.clear();
        }
        return fail(error);
    }
    // With no row, a seek only sets noMatch and leaves the cursor on its previous row; a move
    // lands at EOF.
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
    // selectSql always writes a WHERE clause, so the first row is asked for with one that is
    // always true.
    Statement* statement = positioning(m_firstStatement, QStringLiteral("1 = 1"), orderColumnSql());
    if (!statement)
        return false;
    if (!positionWith(statement, false))
        return false;
    // An empty table is at both BOF and EOF.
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
    // A row edited and not yet read back is reloaded first, so the next row is found from its key
    // as stored.
    if (!freshen())
        return false;
    if (takeAhead())
        return true;
    // m_indexPosition counts table columns, which is also the position in m_current because the
    // rowid is kept apart.
    const QVariant key = m_indexColumn.isEmpty() ? QVariant() : m_current.value(m_indexPosition);
    // A null key cannot take part in the tuple comparison, so it has a statement of its own and is
    // never read ahead: those moves go one row at a time.
    const bool afterNull = !m_indexColumn.isEmpty() && key.isNull();
    const bool ahead = readsAhead() && !afterNull;
    // Three kept slots because the WHERE clause differs: rowid only, after a null key, or key and
    // rowid together.
    Statement*& kept = ahead ? m_aheadStatement : afterNull ? m_nextAfterNullStatement : m_nextStatement;
    if (!kept) {
        const QString column = Database::quoteIdentifier(m_indexColumn);
        // ?1 is the current rowid, ?2 the rows to read, ?3 the current key. Null comes
        // before every key.
        const QString where = m_indexColumn.isEmpty() ? QStringLiteral("rowid > ?1")
                              : afterNull ? QStringLiteral("(%1 IS NULL AND rowid > ?1) OR %1 IS NOT NULL").arg(column)
                                          : QStringLiteral("(%1, rowid) > (?3, ?1)").arg(column);
        kept = m_db->cachedStatement(selectSql(where, orderColumnSql(), QStringLiteral("?2")), m_error);
    }
    Statement* statement = kept;
    if (!statement)
        return false;
    statement->bind(1, qlonglong(m_rowid));
    // A walk that used up the rows it read ahead goes on: twice as many next time.
    constexpr int kMostAhead = 1024;
    // With m_rowsAhead at 16, a used-up batch of 16 asks next for 32, then 64, never more than
    // 1024; a single-row read binds a limit of 1.
    const int rows = m_aheadUsedUp > 0 ? std::min(kMostAhead, std::max(m_rowsAhead, 2 * m_aheadUsedUp)) : m_rowsAhead;
    statement->bind(2, ahead ? rows : 1);
    if (!m_indexColumn.isEmpty() && !afterNull)
        statement->bind(3, key);
    return ahead ? readAhead(statement, rows) : positionWith(statement, false);
}

bool Recordset::setIndex(const QString& indexName)
{
    if (!usable())
        return false;
    if (!m_isTable)
        return fail(Err::NotSupported, indexName);
    // An unknown name resolves to an empty column.
    const QString column = m_table->resolveIndex(indexName);
    if (column.isEmpty())
        return fail(Err::NotAnIndex, indexName);
    if (column != m_indexColumn)
        forgetPositioning();
    m_indexName = indexName;
    m_indexColumn = column;
    m_indexPosition = m_table->indexOf(column);
    // Every successful setIndex puts the cursor on the first row in the new order.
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
    // Only these three comparisons, spaces around them ignored; any other fails with InvalidCall.
    if (op != QLatin1String("=") && op != QLatin1String(">=") && op != QLatin1String(">"))
        return fail(Err::InvalidCall, comparison);
    const int which = op == QLatin1String("=") ? 0 : op == QLatin1String(">=") ? 1 : 2;
    Statement* statement = m_seekStatements[which];
    if (!statement) {
        const QString column = Database::quoteIdentifier(m_indexColumn);
        // Lands on the first row in index order whose key passes the comparison: with keys 3, 5,
        // 5, 8, ">= 4" finds the first 5 by rowid and "> 5" finds 8.
        statement = positioning(m_seekStatements[which], column + QLatin1Char(' ') + op + QStringLiteral(" ?1"), orderColumnSql());
    }
    if (!statement)
        return false;
    statement->bind(1, key);
    return positionWith(statement, true);
}

bool Recordset::value(const QString& name, QVariant& out)
{
    m_error = {};
    const int i = column(name);
    if (i < 0)
        return fail(Err::ItemNotFound, name);
    // While editing or adding, reads return the staged value; a column not yet set on a new row
    // reads as null.
    if (m_editMode != EditMode::None) {
        out = m_staged.value(i);
        return true;
    }
    if (!m_db)
        return fail(Err::ObjectNotSet);
    if (!freshen())
        return false;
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
    if (!freshen())
        return false;
    if (m_eof || m_bof)
        return fail(Err::NoCurrentRecord);
    // Staging starts from the row as stored; only columns later set through setValue are written.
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
    // A new row starts with every column null and none marked for writing.
    m_staged = QVector<QVariant>(m_table->columns.size());
    m_dirty.fill(false, m_table->columns.size());
    m_editMode = EditMode::AddNew;
    return true;
}

void Recordset::cancelUpdate()
{
    // The current row is untouched; only the staged values go.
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
    // Only a table cursor can be in edit or add mode, so m_table is set here.
    const ColumnInfo& info = m_table->columns[i];
    QVariant stored;
    if (!convertForColumn(info.kind, value, stored))
        return fail(Err::ConversionError, name);
    // The limit applies to the converted text: size 10 rejects "Hello world" (11 characters),
    // while true in a size-5 text column stores "True" and passes.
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
    const bool adding = m_editMode == EditMode::AddNew;
    // The statement is kept by the columns it writes: a row written per task in a large
    // reset must not build and look up its text each time.
    QByteArray shape(m_dirty.size() + 1, '0');
    // An edit setting the second of three columns has shape "E010"; an add setting all three has
    // "A111".
    shape[0] = adding ? 'A' : 'E';
    int written = 0;
    for (int i = 0; i < m_dirty.size(); ++i) {
        if (m_dirty[i]) {
            shape[i + 1] = '1';
            ++written;
        }
    }
    // An edit that set nothing writes nothing and succeeds; an add that set nothing still inserts
    // a row of defaults.
    if (!adding && written == 0) {
        cancelUpdate();
        return true;
    }
    Statement* statement = m_writeStatements.value(shape);
    if (!statement) {
        statement = m_db->cachedStatement(writeSql(adding), m_error);
        if (!statement)
            return false;
        m_writeStatements.insert(shape, statement);
    }
    int position = 0;
    // Placeholders are numbered over the dirty columns in column order, as writeSql numbers them;
    // for an edit the rowid takes the last.
    for (int i = 0; i < m_dirty.size(); ++i) {
        if (m_dirty[i])
            statement->bind(++position, m_staged[i]);
    }
    if (!adding)
        statement->bind(++position, qlonglong(m_rowid));
    const Statement::Step step = statement->step();
    const EngineError error = statement->error();
    statement->reset();
    // On failure edit mode stays on with its staged values, so the caller can retry or cancel.
    if (step == Statement::Step::Failed)
        return fail(error);
    m_lastModified = adding ? m_db->m_engine->lastInsertedRow() : m_rowid;
    cancelUpdate();
    // After an edit the row is read back as stored, but only when it is next read: a
    // row written and left (most of them) costs no read. After adding, the cursor stays
    // where it was, and moveToLastModified() reaches the new row.
    if (!adding)
        m_stale = true;
    return true;
}

QString Recordset::writeSql(bool adding) const
{
    QString names;
    QString placeholders;
    int position = 0;
    // Editing Name and Done of table T gives UPDATE "T" SET "Name" = ?1, "Done" = ?2 WHERE rowid =
    // ?3; adding them gives INSERT INTO "T" ("Name", "Done") VALUES (?1, ?2).
    for (int i = 0; i < m_dirty.size(); ++i) {
        if (!m_dirty[i])
            continue;
        if (position > 0) {
            names += QLatin1String(", ");
            placeholders += QLatin1String(", ");
        }
        appendQuoted(names, m_table->columns[i].name);
        const QString placeholder = QLatin1Char('?') + QString::number(++position);
        if (adding)
            placeholders += placeholder;
        else
            names += QLatin1String(" = ") + placeholder;
    }
    QString sql;
    if (!adding) {
        sql = QLatin1String("UPDATE ");
        appendQuoted(sql, m_table->name);
        sql += QLatin1String(" SET ") + names + QLatin1String(" WHERE rowid = ?") + QString::number(position + 1);
    } else {
        sql = QLatin1String("INSERT INTO ");
        appendQuoted(sql, m_table->name);
        sql += position == 0 ? QStringLiteral(" DEFAULT VALUES")
                             : QLatin1String(" (") + names + QLatin1String(") VALUES (") + placeholders + QLatin1Char(')');
    }
    return sql;
}

bool Recordset::freshen()
{
    if (!m_stale)
        return true;
    // Cleared before reloading, so a failed reload is not repeated by later reads; positionWith
    // leaves the cursor at EOF instead.
    m_stale = false;
    return reloadCurrent();
}

bool Recordset::reloadCurrent()
{
    // Found by rowid alone, whatever the index; a row deleted since leaves the cursor at EOF.
    Statement* statement = positioning(m_reloadStatement, QStringLiteral("rowid = ?1"), QStringLiteral("rowid"));
    if (!statement)
        return false;
    statement->bind(1, qlonglong(m_rowid));
    return positionWith(statement, false);
}

bool Recordset::moveToLastModified()
{
    if (!usable())
        return false;
    // A value of 0 is taken as no row written through this cursor.
    if (!m_isTable || m_lastModified == 0)
        return fail(Err::NoCurrentRecord);
    m_rowid = m_lastModified;
    // Any failure, an engine error included, is reported as NoCurrentRecord; on success the next
    // moveNext goes on in index order from this row's key.
    return reloadCurrent() && !m_eof ? true : fail(Err::NoCurrentRecord);
}
