#pragma once

#include "core/db/Database.h"

#include <QStringList>

// A cursor over a table (updatable, ordered by its current index, with seeks) or over
// the result of a SELECT statement (read-only). Each operation returns false on
// failure and leaves the reason in lastError().
class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    bool isTable() const { return m_isTable; }
    const EngineError& lastError() const { return m_error; }

    // Orders and seeks by the column the index name stands for; the cursor moves to
    // the first row in the new order.
    bool setIndex(const QString& indexName);
    QString index() const { return m_indexName; }
    // `comparison` is "=", ">=" or ">"; noMatch() tells whether a row was found.
    bool seek(const QString& comparison, const QVariant& key);
    bool noMatch() const { return m_noMatch; }

    // How many rows a walk inside a transaction reads at a time (16 unless set): a
    // caller that knows how many rows it is about to walk reads them in one go.
    void setRowsAhead(int rows);

    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool moveFirst();
    // A failed move leaves the cursor at its end, with no current row.
    bool moveNext();

    QStringList fieldNames() const;
    bool hasField(const QString& column) const;
    // The value of a column of the current row (the staged value while editing);
    // an invalid QVariant stands for Null.
    bool value(const QString& column, QVariant& out);
    ColumnKind kind(const QString& column) const;
    // Declared size of a text column (0 when unbounded); -1 for an unknown column.
    int fieldSize(const QString& column);

    bool edit();
    bool addNew();
    // Stages a value for the row being edited or added. A text longer than its column
    // fails with 3163 and leaves the staged value unchanged.
    bool setValue(const QString& column, const QVariant& value);
    bool update();
    void cancelUpdate();
    bool editing() const { return m_editMode != EditMode::None; }
    // Moves to the row most recently added or changed through this cursor.
    bool moveToLastModified();

    void close();

private:
    friend class Database;
    enum class EditMode { None, Edit, AddNew };

    Recordset(Database* db, std::shared_ptr<const TableInfo> table);
    Recordset(Database* db, QStringList names, QVector<ColumnKind> kinds, QVector<QVector<QVariant>> rows);

    bool fail(int number, const QString& detail = {});
    bool fail(const EngineError& error);
    bool usable();
    int column(const QString& name);
    // Runs a positioning statement of the table cursor; no row means end of table.
    // `keepStepping` leaves the statement on its first row for more to be read.
    bool positionWith(Statement* statement, bool forSeek, bool keepStepping = false);
    bool reloadCurrent();
    // Reads the current row again when an edit left it as staged rather than as stored.
    bool freshen();
    QString writeSql(bool adding) const;
    QString orderColumnSql() const;
    QString selectSql(const QString& where, const QString& order, const QString& limit) const;
    // Inside a transaction a walk reads a few rows ahead at each step; they serve the
    // next moves while the transaction runs and the database has not changed. On a
    // server every step is a round trip, so a walk reads ahead outside transactions too:
    // the rows then stand as they were when read until this connection writes, or a
    // transaction begins or ends. A walk that goes on past its rows read ahead reads
    // twice as many the next time.
    bool takeAhead();
    bool readsAhead() const;
    // `rows`: how many the statement asks for, the current row's successor first.
    bool readAhead(Statement* statement, int rows);
    // A positioning statement of the table cursor, prepared once per order: walking a
    // table is one step per row, not one statement text built and looked up per row.
    Statement* positioning(Statement*& kept, const QString& where, const QString& order);
    void forgetPositioning();
    // The database has gone: the cursor is at its end, so that a walk over it ends.
    void detach()
    {
        m_db = nullptr;
        m_ahead.clear();
        m_current.clear();
        m_eof = m_bof = true;
    }

    Database* m_db = nullptr;
    bool m_isTable = false;
    EngineError m_error;

    // Table cursor
    std::shared_ptr<const TableInfo> m_table;
    QString m_indexName;
    QString m_indexColumn; // empty: table order
    int m_indexPosition = -1;
    qint64 m_rowid = 0;
    qint64 m_lastModified = 0;
    bool m_stale = false; // the current row was written and not read back yet
    bool m_noMatch = false;
    Statement* m_firstStatement = nullptr;
    Statement* m_nextStatement = nullptr;
    Statement* m_nextAfterNullStatement = nullptr;
    Statement* m_seekStatements[3] = {}; // "=", ">=", ">"
    Statement* m_reloadStatement = nullptr;
    Statement* m_aheadStatement = nullptr;
    struct AheadRow {
        qint64 rowid;
        QVector<QVariant> values;
    };
    QVector<AheadRow> m_ahead;
    int m_aheadNext = 0;
    // Enough for the children of one parent in a few steps, few enough that rows read
    // past them cost little.
    int m_rowsAhead = 16;
    quint64 m_aheadSerial = 0;
    qint64 m_aheadChanges = 0;
    bool m_aheadInTransaction = false;
    // The rows the last read ahead gave, when the walk has used them all; 0 otherwise.
    int m_aheadUsedUp = 0;
    // Rows read ahead are held (m_ahead may be empty: the read found only the next row).
    bool m_aheadHeld = false;
    // The last read ahead found the end of the walk.
    bool m_aheadReachedEnd = false;

    // Statement cursor
    QStringList m_names;
    QVector<ColumnKind> m_kinds;
    QVector<QVector<QVariant>> m_rows;
    int m_position = 0;

    QVector<QVariant> m_current;
    bool m_eof = true;
    bool m_bof = true;

    EditMode m_editMode = EditMode::None;
    QVector<QVariant> m_staged;
    QVector<bool> m_dirty;
    // Write statements by their kind and the columns they set (see update()).
    QHash<QByteArray, Statement*> m_writeStatements;
};
