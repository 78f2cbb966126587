#include "core/db/RowReader.h"

#include "core/ErrorTexts.h"

#include <sqlite3.h>

RowReader::RowReader(Database* db, const QString& source, const QVariantList& params)
    : m_db(db)
{
    if (!db) {
        m_error = {Err::ObjectNotSet, source};
        return;
    }
    m_statement = db->cachedQuery(source, m_error);
    if (!m_statement)
        return;
    for (int i = 0; i < params.size(); ++i)
        bindValue(m_statement, i + 1, params[i]);
}

RowReader::~RowReader()
{
    if (m_statement) {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
}

bool RowReader::next()
{
    if (!m_statement || m_error.failed())
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_error = m_db->errorFromEngine(rc);
    sqlite3_reset(m_statement);
    return false;
}

qint64 RowReader::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString RowReader::text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)) : QString();
}
