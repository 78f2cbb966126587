#pragma once

#include "core/ErrorTexts.h"
#include "core/db/ServerConnection.h"
#include "core/db/Statement.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <libpq-fe.h>

// One connection to a centre's server for the centre's own work: statements with their
// values bound, names quoted by libpq, and the first failure kept with the server's own
// words and its SQLSTATE.
class CentreWork {
public:
    explicit CentreWork(const QString& connection)
    {
        QString failure;
        m_conn = ServerConnect(connection, failure);
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
            m_error = {Err::CannotOpenFile, failure};
            return;
        }
        PQsetClientEncoding(m_conn, "UTF8");
        command("SET client_min_messages TO warning");
    }
    ~CentreWork() { PQfinish(m_conn); }
    CentreWork(const CentreWork&) = delete;
    CentreWork& operator=(const CentreWork&) = delete;

    bool ok() const { return !m_error.failed(); }
    const EngineError& error() const { return m_error; }
    PGconn* connection() const { return m_conn; }
    QByteArray quoted(const QByteArray& name) const
    {
        char* quoted = PQescapeIdentifier(m_conn, name.constData(), size_t(name.size()));
        QByteArray out(quoted ? quoted : "");
        PQfreemem(quoted);
        return out;
    }

    // Every row, each a list of texts (Null as an empty text); empty on failure.
    QVector<QVector<QByteArray>> rows(const char* sql, const QVector<QByteArray>& values = {})
    {
        QVector<QVector<QByteArray>> out;
        PGresult* result = run(sql, values);
        if (result && PQresultStatus(result) == PGRES_TUPLES_OK) {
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

    // The first column of every row; empty on failure.
    QVector<QByteArray> column(const char* sql, const QVector<QByteArray>& values = {})
    {
        QVector<QByteArray> out;
        for (const QVector<QByteArray>& row : rows(sql, values))
            out.append(row.value(0));
        return out;
    }

    bool command(const QByteArray& sql, const QVector<QByteArray>& values = {})
    {
        PQclear(run(sql.constData(), values));
        return ok();
    }

    // The SQLSTATE of the last failure, kept apart from the error it made.
    QByteArray lastState() const { return m_lastState; }
    void forgetFailure() { m_error = {}; }

    bool finish()
    {
        if (ok())
            return command("COMMIT");
        PQclear(PQexec(m_conn, "ROLLBACK"));
        return false;
    }

    // The SCRAM-SHA-256 verifier of `password` for `user`, computed here: the password
    // itself never reaches the server. Empty when it could not be computed.
    QByteArray verifier(const QByteArray& user, const QByteArray& password)
    {
        if (!ok())
            return {};
        char* made = PQencryptPasswordConn(m_conn, password.constData(), user.constData(), "scram-sha-256");
        QByteArray out(made ? made : "");
        PQfreemem(made);
        if (out.isEmpty())
            m_error = {Err::EngineReserved, QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()};
        return out;
    }

private:
    PGresult* run(const char* sql, const QVector<QByteArray>& values)
    {
        if (!ok())
            return nullptr;
        QVector<const char*> pointers;
        for (const QByteArray& v : values)
            pointers.append(v.constData());
        PGresult* result = values.isEmpty()
            ? PQexec(m_conn, sql)
            : PQexecParams(m_conn, sql, int(values.size()), nullptr, pointers.constData(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
            m_lastState = state ? QByteArray(state) : QByteArray();
            m_error = {errorNumber(), QString::fromUtf8(PQresultErrorMessage(result)).trimmed()};
        }
        return result;
    }

    int errorNumber() const
    {
        if (PQstatus(m_conn) != CONNECTION_OK || m_lastState.startsWith("08") || m_lastState.startsWith("57P"))
            return Err::DiskOrNetwork;
        // Refused for want of a privilege reads as the engine's "cannot write".
        if (m_lastState == "42501")
            return Err::ReadOnlyDatabase;
        if (m_lastState == "3F000")
            return Err::CannotFindFile;
        if (m_lastState.startsWith("23") || m_lastState == "42P06" || m_lastState == "42710")
            return Err::DuplicateKey;
        if (m_lastState == "55006" || m_lastState == "55P03")
            return Err::Locked;
        return Err::EngineReserved;
    }

    PGconn* m_conn = nullptr;
    EngineError m_error;
    QByteArray m_lastState;
};
