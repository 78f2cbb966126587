/*
 * Wraps a kept statement from the database's statement cache. The constructor binds the parameters
 * in order, next() steps the statement and resets it at the end or on failure, and the destructor
 * resets it too, so the cached statement is ready for its next user.
 */
#include "core/db/RowReader.h"

#include "core/ErrorTexts.h"


RowReader::RowReader(Database* db, const QString& source, const QVariantList& params)
    : m_db(db)
{
    if (!db) {
        m_error = {Err::ObjectNotSet, source};
        return;
    }
    // On failure m_statement stays null and m_error holds the reason, so next() returns false at
    // once.
    m_statement = db->cachedQuery(source, m_error);
    if (!m_statement)
        return;
    for (int i = 0; i < params.size(); ++i)
        m_statement->bind(i + 1, params[i]);
}

RowReader::~RowReader()
{
    if (m_statement)
        m_statement->reset();
}

bool RowReader::next()
{
    if (!m_statement || m_error.failed())
        return false;
    const Statement::Step step = m_statement->step();
    if (step == Statement::Step::Row)
        return true;
    if (step == Statement::Step::Failed)
        m_error = m_statement->error();
    m_statement->reset();
    return false;
}

qint64 RowReader::integer(int column) const
{
    return m_statement->integer(column);
}

QString RowReader::text(int column) const
{
    return m_statement->text(column);
}
