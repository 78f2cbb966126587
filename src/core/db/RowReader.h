#pragma once

#include "core/db/Database.h"

// Reads the result of a SELECT row by row from the database's kept statement, each
// column as the type it is wanted in: for loops over many small rows, where copying
// every row into values first would cost more than the engine's own work. The rows
// are read as the statement steps, so nothing may run the same statement text until
// the reader is gone.
class RowReader {
public:
    RowReader(Database* db, const QString& source, const QVariantList& params);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Steps to the next row; false at the end and on failure (then failed() says so).
    bool next();
    bool failed() const { return m_error.failed(); }
    const EngineError& error() const { return m_error; }

    // Columns of the current row by position; Null reads as 0 or "".
    qint64 integer(int column) const;
    QString text(int column) const;

private:
    Statement* m_statement = nullptr;
    EngineError m_error;
    Database* m_db = nullptr;
};
