/*
 * Prepares a PostgreSQL server for a centre and runs the journal routines it installs there.
 * SetUpCentre first makes the roster's tables. Then, over one ServerWork connection and in one
 * transaction, it makes the seat and teacher roles, records their names in centre.roles, installs
 * the SECURITY DEFINER routines of kRoutines, limits who may call them and shares every course and
 * journal schema already on the server. ShareOnCentre and the Copy, Move and Drop calls each open
 * their own connection and act only where centreIsSetUp finds the routines. ServerWork keeps the
 * first failure: after it, every statement is skipped and finish rolls back.
 */
#include "core/CentreSetup.h"

#include "core/CentreRoster.h"
#include "core/ErrorTexts.h"
#include "core/db/Database.h"

#include <QVector>

#include <libpq-fe.h>

namespace {

// The routines a seat may call, and the one that shares a schema with the roles. Each
// runs as the user who set the centre up, with a search path of the system's catalog
// alone (a caller's own objects are never found first), and checks the names it is
// given: a seat makes and removes journals and nothing else. Every name reaches SQL
// through format('%I').
const char* const kRoutines = R"sql(
CREATE OR REPLACE FUNCTION centre.share(target text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    seat text;
    teacher text;
BEGIN
    SELECT r.seat, r.teacher INTO STRICT seat, teacher FROM centre.roles r;
    IF target !~ '^(course|journal)_[a-z0-9_]+$' THEN
        RAISE EXCEPTION 'only courses and journals are shared with the centre''s roles: %', target
            USING ERRCODE = '42501';
    END IF;
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO %I, %I', target, seat, teacher);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO %I, %I', target, seat, teacher);
    EXECUTE format('GRANT SELECT ON ALL SEQUENCES IN SCHEMA %I TO %I, %I', target, seat, teacher);
    IF target LIKE 'journal\_%' THEN
        EXECUTE format('GRANT INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO %I', target, seat);
        EXECUTE format('GRANT USAGE, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO %I', target, seat);
    END IF;
END
$body$;

CREATE OR REPLACE FUNCTION centre.drop_journal(target text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    IF target !~ '^journal_[a-z0-9_]+$' THEN
        RAISE EXCEPTION 'only a journal is removed here: %', target USING ERRCODE = '42501';
    END IF;
    EXECUTE format('DROP SCHEMA IF EXISTS %I CASCADE', target);
END
$body$;

-- A student's directory changed in the roster: the journal, named after it, goes with it.
CREATE OR REPLACE FUNCTION centre.move_journal(source text, target text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
BEGIN
    IF source !~ '^journal_[a-z0-9_]+$' OR target !~ '^journal_[a-z0-9_]+$' OR source = target THEN
        RAISE EXCEPTION 'only a journal is moved, to another journal''s name: % to %', source, target
            USING ERRCODE = '42501';
    END IF;
    EXECUTE format('ALTER SCHEMA %I RENAME TO %I', source, target);
END
$body$;

-- The journal made whole in one go: its domains, tables with their rows, keys, indexes
-- and counters that go on after the rows copied. Names are read while the source is on
-- the search path and made while the target is, so the copy's columns stand on the
-- copy's own domains and nothing of it depends on the source.
CREATE OR REPLACE FUNCTION centre.copy_journal(source text, target text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$
DECLARE
    source_oid oid;
    tbl record;
    col record;
    item record;
    definitions text[];
    names text[];
    counters text[];
    indexes text[];
    statements text[] := '{}';
    kind text;
    rest text;
    counter text;
    statement text;
BEGIN
    IF source !~ '^(course|journal)_[a-z0-9_]+$' OR target !~ '^journal_[a-z0-9_]+$' OR source = target THEN
        RAISE EXCEPTION 'a journal is made from a course or another journal only: % to %', source, target
            USING ERRCODE = '42501';
    END IF;
    SELECT oid INTO source_oid FROM pg_namespace WHERE nspname = source;
    IF source_oid IS NULL THEN
        RAISE EXCEPTION 'schema "%" does not exist', source USING ERRCODE = '3F000';
    END IF;
    PERFORM set_config('search_path', format('%I, pg_catalog, pg_temp', source), true);
    FOR item IN SELECT t.typname, format_type(t.typbasetype, t.typtypmod) AS base FROM pg_type t
                WHERE t.typnamespace = source_oid AND t.typtype = 'd' ORDER BY t.oid LOOP
        statements := statements || format('CREATE DOMAIN %I AS %s', item.typname, item.base);
    END LOOP;
    FOR tbl IN SELECT c.oid, c.relname FROM pg_class c WHERE c.relnamespace = source_oid AND c.relkind = 'r' ORDER BY c.oid LOOP
        definitions := '{}';
        names := '{}';
        counters := '{}';
        FOR col IN SELECT a.attname, format_type(a.atttypid, a.atttypmod) AS kind, a.attnotnull,
                          coalesce(pg_get_expr(d.adbin, d.adrelid), '') AS dflt
                   FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
                   WHERE a.attrelid = tbl.oid AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum LOOP
            kind := col.kind;
            rest := '';
            -- A counter's default names the source's sequence: the copy gets its own.
            IF col.dflt LIKE 'nextval(%' THEN
                kind := CASE WHEN col.kind = 'integer' THEN 'serial' ELSE 'bigserial' END;
                counters := counters || col.attname::text;
            ELSIF col.dflt <> '' THEN
                rest := ' DEFAULT ' || col.dflt;
            END IF;
            IF col.attnotnull THEN
                rest := rest || ' NOT NULL';
            END IF;
            definitions := definitions || (format('%I ', col.attname) || kind || rest);
            names := names || format('%I', col.attname);
        END LOOP;
        FOR item IN SELECT pg_get_constraintdef(k.oid) AS def FROM pg_constraint k
                    WHERE k.conrelid = tbl.oid AND k.contype IN ('p', 'u', 'c') ORDER BY k.oid LOOP
            definitions := definitions || item.def;
        END LOOP;
        statements := statements || format('CREATE TABLE %I (%s)', tbl.relname, array_to_string(definitions, ', '));
        statements := statements || format('INSERT INTO %I (%s) SELECT %s FROM %I.%I', tbl.relname,
                                           array_to_string(names, ', '), array_to_string(names, ', '), source, tbl.relname);
        FOREACH counter IN ARRAY counters LOOP
            statements := statements || format('SELECT setval(pg_get_serial_sequence(%L, %L), coalesce(max(%I), 0) + 1, false) FROM %I',
                                               format('%I.%I', target, tbl.relname), counter, counter, tbl.relname);
        END LOOP;
        FOR item IN SELECT pg_get_indexdef(x.indexrelid) AS def FROM pg_index x WHERE x.indrelid = tbl.oid
                    AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = x.indexrelid) ORDER BY x.indexrelid LOOP
            -- The definition names the source's table, qualified: made on the copy's.
            statements := statements || replace(item.def, format(' ON %I.%I ', source, tbl.relname), format(' ON %I ', tbl.relname));
        END LOOP;
    END LOOP;
    EXECUTE format('DROP SCHEMA IF EXISTS %I CASCADE', target);
    EXECUTE format('CREATE SCHEMA %I', target);
    PERFORM set_config('search_path', format('%I, pg_catalog, pg_temp', target), true);
    FOREACH statement IN ARRAY statements LOOP
        EXECUTE statement;
    END LOOP;
    PERFORM centre.share(target);
END
$body$;
)sql";

// One connection to the server: statements with their values bound, names quoted by
// libpq, and the first failure kept.
class ServerWork {
public:
    // A failed connection is kept as the first failure, so every command on this object is then
    // skipped and ok stays false. The detail is libpq's message, or the connection text when no
    // connection object came back.
    explicit ServerWork(const QString& connection)
        : m_conn(PQconnectdb(connection.toUtf8().constData()))
    {
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
            m_error = {Err::CannotOpenFile, m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : connection};
            return;
        }
        // Names and values are sent as UTF-8, matching the toUtf8 applied to every QString sent.
        PQsetClientEncoding(m_conn, "UTF8");
        // Only warnings and worse come back, so notices from statements such as DROP SCHEMA IF
        // EXISTS stay quiet.
        command("SET client_min_messages TO warning");
    }
    // Closing the connection with a transaction still open leaves the server to roll it back.
    ~ServerWork() { PQfinish(m_conn); }
    ServerWork(const ServerWork&) = delete;
    ServerWork& operator=(const ServerWork&) = delete;

    bool ok() const { return !m_error.failed(); }
    const EngineError& error() const { return m_error; }
    // PQescapeIdentifier wraps the name in double quotes and doubles any quotes inside it, so a
    // role name with capitals or spaces survives; if escaping fails, the result is empty.
    QByteArray quoted(const QByteArray& name) const
    {
        char* quoted = PQescapeIdentifier(m_conn, name.constData(), size_t(name.size()));
        QByteArray out(quoted ? quoted : "");
        PQfreemem(quoted);
        return out;
    }

    // The first column of every row; empty on failure.
    QVector<QByteArray> column(const char* sql, const QVector<QByteArray>& values = {})
    {
        QVector<QByteArray> out;
        PGresult* result = run(sql, values);
        if (result && PQresultStatus(result) == PGRES_TUPLES_OK) {
            for (int r = 0; r < PQntuples(result); ++r)
                out.append(QByteArray(PQgetvalue(result, r, 0), PQgetlength(result, r, 0)));
        }
        PQclear(result);
        return out;
    }

    // True only while no failure has been kept, whether from this statement or an earlier one.
    bool command(const QByteArray& sql, const QVector<QByteArray>& values = {})
    {
        PQclear(run(sql.constData(), values));
        return ok();
    }

    // The SQLSTATE of the last failure, kept apart from the error it made.
    QByteArray lastState() const { return m_lastState; }
    // Clears the kept failure so the statements after a tolerated failure run again; lastState
    // keeps its value.
    void forgetFailure() { m_error = {}; }

    // The ROLLBACK goes through PQexec directly because run refuses to send anything once a
    // failure is kept.
    bool finish()
    {
        if (ok())
            return command("COMMIT");
        PQclear(PQexec(m_conn, "ROLLBACK"));
        return false;
    }

private:
    PGresult* run(const char* sql, const QVector<QByteArray>& values)
    {
        // After the first failure nothing more is sent, so later statements never act on a
        // half-done setup.
        if (!ok())
            return nullptr;
        QVector<const char*> pointers;
        for (const QByteArray& v : values)
            pointers.append(v.constData());
        // Without values PQexec is used, which accepts several statements in one string, as
        // kRoutines needs. With values, PQexecParams binds them as text parameters but accepts
        // only one statement.
        PGresult* result = values.isEmpty()
            ? PQexec(m_conn, sql)
            : PQexecParams(m_conn, sql, int(values.size()), nullptr, pointers.constData(), nullptr, nullptr, 0);
        // A null result, as when the connection is lost, reads as a fatal status and so also
        // counts as a failure.
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
            m_lastState = state ? QByteArray(state) : QByteArray();
            // Refused for want of a privilege reads as the engine's "cannot write".
            m_error = {m_lastState == "42501" ? Err::ReadOnlyDatabase
                           : m_lastState == "3F000" ? Err::CannotFindFile
                           : PQstatus(m_conn) != CONNECTION_OK ? Err::DiskOrNetwork
                                                              : Err::EngineReserved,
                       QString::fromUtf8(PQresultErrorMessage(result)).trimmed()};
        }
        return result;
    }

    PGconn* m_conn = nullptr;
    EngineError m_error;
    QByteArray m_lastState;
};

bool centreIsSetUp(ServerWork& work)
{
    // copy_journal exists only after a committed setup, since the setup runs in one transaction.
    // to_regprocedure gives null rather than an error when the routine is absent, and a failed
    // query also reads as not set up.
    return work.column("SELECT to_regprocedure('centre.copy_journal(text,text)') IS NOT NULL").value(0) == "t";
}

// The role made unless there is one; another centre on the same server may make it at
// the same moment (roles belong to the whole server), which counts as made.
void ensureRole(ServerWork& work, const QByteArray& role)
{
    // An existing role is kept as it is; a failed lookup returns with its failure kept.
    if (!work.column("SELECT 1 FROM pg_roles WHERE rolname = $1", {role}).isEmpty() || !work.ok())
        return;
    // The savepoint lets a failed CREATE ROLE be undone without aborting the whole setup
    // transaction.
    work.command("SAVEPOINT role");
    if (work.command("CREATE ROLE " + work.quoted(role) + " NOLOGIN"))
        return;
    // Only a duplicate object (42710) or a unique violation (23505), which is what a role made at
    // the same moment gives, is forgiven; any other failure stays and stops the setup.
    if (work.lastState() != "42710" && work.lastState() != "23505")
        return;
    work.forgetFailure();
    // Runs after forgetFailure, since run would skip it while the failure was still kept.
    work.command("ROLLBACK TO SAVEPOINT role");
}

} // namespace

bool SetUpCentre(const QString& connection, const CentreRoles& roles, QString& message)
{
    const QByteArray seat = roles.seat.toUtf8();
    const QByteArray teacher = roles.teacher.toUtf8();
    // The routines grant to both roles, and only the seat gets write grants, so the two names must
    // be distinct and non-empty.
    if (seat.isEmpty() || teacher.isEmpty() || seat == teacher) {
        message = QStringLiteral("the seats' role and the teacher's role need two names of their own");
        return false;
    }
    // The roster's tables, as a seat would have made them on a server never set up.
    EngineError error;
    // Made before this function's own connection and transaction exist.
    if (!Database::ensureOnServer(connection, CentreRoster::SchemaName(), CentreRoster::TablesSql(), error)) {
        message = QStringLiteral("could not make the centre's roster: ") + error.detail;
        return false;
    }
    ServerWork work(connection);
    work.command("BEGIN");
    // Two setups at once: the second waits, then finds everything made.
    work.command("SELECT pg_advisory_xact_lock(17238, hashtext('centre setup'))");
    ensureRole(work, seat);
    ensureRole(work, teacher);
    const QByteArray qSeat = work.quoted(seat);
    const QByteArray qTeacher = work.quoted(teacher);
    // The database name comes back from the server and is quoted like any other name.
    const QByteArray database = work.quoted(work.column("SELECT current_database()").value(0));
    work.command("GRANT CONNECT ON DATABASE " + database + " TO " + qSeat + ", " + qTeacher);
    // The roles' names, for the routines that grant to them.
    work.command("CREATE TABLE IF NOT EXISTS centre.roles (seat text NOT NULL, teacher text NOT NULL)");
    // Cleared before the insert so that the table holds exactly one row, which the routines read
    // with SELECT INTO STRICT and which fails with none or two.
    work.command("DELETE FROM centre.roles");
    work.command("INSERT INTO centre.roles (seat, teacher) VALUES ($1, $2)", {seat, teacher});
    // All four routines go in one string through PQexec; CREATE OR REPLACE lets a later setup
    // replace them.
    work.command(kRoutines);
    for (const char* routine :
         {"centre.share(text)", "centre.drop_journal(text)", "centre.copy_journal(text, text)", "centre.move_journal(text, text)"}) {
        // PostgreSQL lets PUBLIC execute a new function by default, so that right is revoked
        // first; then only the seat may call drop_journal, copy_journal and move_journal.
        work.command(QByteArray("REVOKE ALL ON FUNCTION ") + routine + " FROM PUBLIC");
        // Sharing is the administrator's, after putting a course or journal there.
        if (qstrcmp(routine, "centre.share(text)") != 0)
            work.command(QByteArray("GRANT EXECUTE ON FUNCTION ") + routine + " TO " + qSeat);
    }
    // A seat reads the courses and the roster and adds to the roster (a new student,
    // the roster window's edits and deletions); it never changes a course's registration.
    work.command("GRANT USAGE ON SCHEMA centre TO " + qSeat);
    work.command("GRANT SELECT ON centre.courses TO " + qSeat);
    work.command("GRANT SELECT, INSERT, UPDATE, DELETE ON centre.students TO " + qSeat);
    work.command("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA centre TO " + qSeat);
    // The teacher reads everything for reports and writes nothing.
    work.command("GRANT USAGE ON SCHEMA centre TO " + qTeacher);
    // ALL TABLES covers only the tables that exist now; a table made in centre later gets no grant
    // from this line.
    work.command("GRANT SELECT ON ALL TABLES IN SCHEMA centre TO " + qTeacher);
    // Courses and journals made before the setup are shared now, chosen by the same pattern that
    // share itself accepts.
    for (const QByteArray& schema :
         work.column("SELECT nspname FROM pg_namespace WHERE nspname ~ '^(course|journal)_[a-z0-9_]+$' ORDER BY nspname"))
        work.command("SELECT centre.share($1)", {schema});
    // Commits everything at once, or rolls everything back and reports the first failure.
    if (!work.finish()) {
        message = QStringLiteral("could not set the centre up: ") + work.error().detail;
        return false;
    }
    message = QStringLiteral("the centre is set up: seats as %1, the teacher as %2").arg(roles.seat, roles.teacher);
    return true;
}

// Lower-cased because share accepts only lower-case names. On a server that was never set up,
// nothing is shared and the call still succeeds, unless the check itself failed.
bool ShareOnCentre(const QString& connection, const QString& schema, EngineError& error)
{
    ServerWork work(connection);
    if (centreIsSetUp(work))
        work.command("SELECT centre.share($1)", {schema.toLower().toUtf8()});
    error = work.error();
    return work.ok();
}

namespace {

// `call` (one of the journals' routines, given the schemas) where the centre was set up.
bool callOnCentre(const QString& connection, const char* call, const QStringList& schemas, bool& done, EngineError& error)
{
    ServerWork work(connection);
    // done is false where the centre was never set up; the routine is then not called, and the
    // result is true unless the check itself failed.
    done = centreIsSetUp(work);
    if (done) {
        QVector<QByteArray> values;
        // Names are lower-cased to meet the routines' lower-case patterns, and they are bound as
        // parameters, never written into the SQL.
        for (const QString& schema : schemas)
            values.append(schema.toLower().toUtf8());
        // No BEGIN is sent, so the call commits or fails on its own.
        work.command(call, values);
    }
    error = work.error();
    return work.ok();
}

} // namespace

// The target journal is dropped and made again from the source, which may be a course or another
// journal; a missing source gives 3F000, which run reports as CannotFindFile.
bool CopyJournalOnCentre(const QString& connection, const QString& from, const QString& to, bool& done, EngineError& error)
{
    return callOnCentre(connection, "SELECT centre.copy_journal($1, $2)", {from, to}, done, error);
}

// Renames the journal's schema; the routine refuses a move to the same name.
bool MoveJournalOnCentre(const QString& connection, const QString& from, const QString& to, bool& done, EngineError& error)
{
    return callOnCentre(connection, "SELECT centre.move_journal($1, $2)", {from, to}, done, error);
}

// Removes the journal's schema and everything in it; a name that is not a journal is refused with
// 42501, which run reports as ReadOnlyDatabase, and an absent schema is no failure.
bool DropJournalOnCentre(const QString& connection, const QString& schema, bool& done, EngineError& error)
{
    return callOnCentre(connection, "SELECT centre.drop_journal($1)", {schema}, done, error);
}
