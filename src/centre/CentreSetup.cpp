/*
 * Sets a training centre up on its PostgreSQL server and wraps the centre's server-side routines
 * for the manager and the administrator. SetUpCentre runs the whole setup as one transaction on
 * one CentreWork, with other setups serialised behind an advisory lock, so a failure leaves no
 * part of it behind. The SQL it runs comes from a resource built into the program. Whether a
 * connection's centre is set up is cached for the process in a mutex-guarded table, which a
 * successful setup clears. The other functions each open their own CentreWork, run one statement
 * or routine, and hand back the work's error.
 */
#include "centre/CentreSetup.h"

#include "centre/CentreRoster.h"
#include "centre/CentreWork.h"
#include "core/DatabaseLocation.h"
#include "core/Paths.h"
#include "core/db/Database.h"

#include <QFile>
#include <QHash>
#include <QMutex>

namespace {

QByteArray setupSql()
{
    QFile file(QStringLiteral(":/centre/CentreSetup.sql"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The role made unless there is one; another centre on the same server may make it at
// the same moment (roles belong to the whole server), which counts as made.
void ensureRole(CentreWork& work, const QByteArray& role)
{
    // When the existence query fails, the function returns at once and the failure stays on the
    // work, so the setup's finish reports it.
    if (!work.column("SELECT 1 FROM pg_roles WHERE rolname = $1", {role}).isEmpty() || !work.ok())
        return;
    // In PostgreSQL a failed statement aborts the whole transaction; the savepoint lets a losing
    // CREATE ROLE be rolled back on its own.
    work.command("SAVEPOINT role");
    if (work.command("CREATE ROLE " + work.quoted(role) + " NOLOGIN"))
        return;
    // 42710 (duplicate object) and 23505 (unique violation) are the SQLSTATEs of a role made
    // concurrently. Any other failure stays on the work and fails the setup.
    if (work.lastState() != "42710" && work.lastState() != "23505")
        return;
    // The failure is forgotten before rolling back; otherwise finish would still end the setup as
    // failed.
    work.forgetFailure();
    work.command("ROLLBACK TO SAVEPOINT role");
}

// Roster rows of an older centre name no login: the login is their journal's name.
void nameLogins(CentreWork& work)
{
    // Each row without a login gets the schema name DatabaseLocation gives for Journal.mdb in that
    // student's path.
    for (const auto& row : work.rows("SELECT rowid, path FROM centre.students WHERE login IS NULL")) {
        const QString schema = DatabaseLocation::SchemaFor(UtilsJoinPath(QString::fromUtf8(row[1]), QStringLiteral("Journal.mdb")));
        work.command("UPDATE centre.students SET login = $1 WHERE rowid = $2", {schema.toUtf8(), row[0]});
    }
}

// No password and no hash of one stays in a journal at a centre: the server checks who
// a student is.
void clearStoredPasswords(CentreWork& work)
{
    // Only schemas named journal_ followed by lowercase letters, digits and underscores are
    // touched, and only when they have a student table with a password column that has not been
    // dropped. Rows whose password is already empty or null are left alone.
    for (const QByteArray& schema :
         work.column("SELECT n.nspname FROM pg_namespace n JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = 'student' "
                     "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attname = 'password' AND NOT a.attisdropped "
                     "WHERE n.nspname ~ '^journal_[a-z0-9_]+$' ORDER BY 1"))
        work.command("UPDATE " + work.quoted(schema) + ".student SET password = '' WHERE coalesce(password, '') <> ''");
}

QHash<QString, bool>& setUpCentres()
{
    // The table is allocated once and never freed, so it lives to the end of the process; every
    // access takes setUpCentresLock.
    static auto* known = new QHash<QString, bool>;
    return *known;
}

QMutex& setUpCentresLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

bool SetUpCentre(const QString& connection, const CentreRoles& roles, QString& message, QStringList* needPassword)
{
    const QList<QByteArray> names = {roles.seat.toUtf8(), roles.teacher.toUtf8(), roles.manager.toUtf8(), roles.student.toUtf8()};
    for (int i = 0; i < names.size(); ++i) {
        // indexOf finds the first equal name, so a duplicate shows as an index below i. With seat
        // and manager both "x", the check fails at the manager's turn, because indexOf gives 0
        // where i is 2.
        if (names[i].isEmpty() || names.indexOf(names[i]) != i) {
            message = QStringLiteral("the seats', the teacher's, the manager's and the students' roles need four names of their own");
            return false;
        }
    }
    const QByteArray sql = setupSql();
    if (sql.isEmpty()) {
        message = QStringLiteral("the centre's setup is missing from this program");
        return false;
    }
    // The roster's tables, as a seat would have made them on a server never set up.
    EngineError error;
    // The roster tables are made before the transaction and through Database, so they exist even
    // if the setup below fails.
    if (!Database::ensureOnServer(connection, CentreRoster::SchemaName(), CentreRoster::TablesSql(), error)) {
        message = QStringLiteral("could not make the centre's roster: ") + error.detail;
        return false;
    }
    CentreWork work(connection);
    // From here on, every command joins the one transaction that finish ends, and finish is where
    // the outcome is judged.
    work.command("BEGIN");
    // Two setups at once: the second waits, then finds everything made.
    work.command("SELECT pg_advisory_xact_lock(17238, hashtext('centre setup'))");
    for (const QByteArray& role : names)
        ensureRole(work, role);
    work.command("CREATE TABLE IF NOT EXISTS centre.roles (seat text NOT NULL, teacher text NOT NULL)");
    // The ALTER brings a two-column roles table of an older setup up to four columns, and DELETE
    // then INSERT leaves exactly one row.
    work.command("ALTER TABLE centre.roles ADD COLUMN IF NOT EXISTS manager text, ADD COLUMN IF NOT EXISTS student text");
    work.command("DELETE FROM centre.roles");
    work.command("INSERT INTO centre.roles (seat, teacher, manager, student) VALUES ($1, $2, $3, $4)", QVector<QByteArray>(names.begin(), names.end()));
    work.command(sql);
    work.command("DELETE FROM centre.setup");
    // The version row is replaced, so max(version) in CentreSetupVersion reads kCentreSetupVersion
    // afterwards.
    work.command("INSERT INTO centre.setup (version) VALUES ($1)", {QByteArray::number(kCentreSetupVersion)});
    nameLogins(work);
    work.command("SELECT centre.grant_roles()");
    clearStoredPasswords(work);
    const auto waiting = work.rows("SELECT s.coursefolded, s.studentid FROM centre.students s "
                                   "JOIN centre.passwords p ON p.login = s.login WHERE p.state = 'none' ORDER BY s.rowid");
    if (!work.finish()) {
        message = QStringLiteral("could not set the centre up: ") + work.error().detail;
        return false;
    }
    // Cached answers, including "not set up", are dropped only after the setup has committed.
    ForgetCentreSetUps();
    if (needPassword) {
        needPassword->clear();
        for (const auto& row : waiting)
            needPassword->append(QString::fromUtf8(row[0]) + QLatin1Char(' ') + QString::fromUtf8(row[1]));
    }
    message = QStringLiteral("the centre is set up: seats as %1, students in %2, the teacher as %3, the manager as %4")
                  .arg(roles.seat, roles.student, roles.teacher, roles.manager);
    return true;
}

int CentreSetupVersion(const QString& connection, QString& failure)
{
    CentreWork work(connection);
    // to_regclass yields null for a missing table, so no pg_class row matches and kept is false. A
    // centre without a setup table therefore reads as version 1, and so does an empty answer from
    // max.
    const bool kept = !work.column("SELECT 1 FROM pg_class WHERE oid = to_regclass('centre.setup')").isEmpty();
    const QByteArray version = kept ? work.column("SELECT max(version) FROM centre.setup").value(0) : QByteArray("1");
    if (!work.ok()) {
        failure = work.error().detail;
        return -1;
    }
    return version.isEmpty() ? 1 : version.toInt();
}

QString CentreSetupMismatch(const QString& connection)
{
    QString failure;
    if (!CentreIsSetUp(connection))
        return {};
    const int version = CentreSetupVersion(connection, failure);
    // Equal versions and an unreadable one both yield an empty string. Otherwise the direction of
    // the difference picks the message: with this program at 2, a centre at 1 is asked to run a
    // new setup, and a centre at 3 is asked for a newer program.
    if (version < 0 || version == kCentreSetupVersion)
        return {};
    if (version < kCentreSetupVersion)
        return QStringLiteral("The training centre's server was set up by an older version of the Corvantis Workshop "
                              "(setup %1; this seat needs setup %2). Ask the centre's administrator to run "
                              "\"cvcourse centre-setup\" of this seat's version, then start the workshop again.")
            .arg(version)
            .arg(kCentreSetupVersion);
    return QStringLiteral("This seat's Corvantis Workshop is older than the training centre's setup (setup %1; this "
                          "seat knows setup %2). Ask the centre's administrator to install the centre's version of the "
                          "workshop on this seat.")
        .arg(version)
        .arg(kCentreSetupVersion);
}

void ForgetCentreSetUps()
{
    QMutexLocker locked(&setUpCentresLock());
    setUpCentres().clear();
}

bool CentreIsSetUp(const QString& connection)
{
    {
        // The lock is released before the server is asked, so a slow server does not hold up other
        // threads. Two threads may then both ask and store the same answer.
        QMutexLocker locked(&setUpCentresLock());
        if (const auto known = setUpCentres().constFind(connection); known != setUpCentres().constEnd())
            return *known;
    }
    CentreWork work(connection);
    // "t" is PostgreSQL's text form of true; a query that fails returns no row and so counts as
    // false.
    const bool setUp = work.column("SELECT to_regclass('centre.logins') IS NOT NULL").value(0) == "t";
    // A server out of reach says nothing either way: asked again next time.
    if (work.ok()) {
        QMutexLocker locked(&setUpCentresLock());
        setUpCentres().insert(connection, setUp);
    }
    return setUp;
}

bool ShareOnCentre(const QString& connection, const QString& schema, EngineError& error)
{
    CentreWork work(connection);
    // The routine's existence is tested first, so on a server never set up nothing runs and the
    // call succeeds.
    if (work.column("SELECT to_regprocedure('centre.share(text)') IS NOT NULL").value(0) == "t")
        work.command("SELECT centre.share($1)", {schema.toLower().toUtf8()});
    error = work.error();
    return work.ok();
}

bool MoveJournalOnCentre(const QString& connection, const QString& from, const QString& to, EngineError& error)
{
    CentreWork work(connection);
    work.command("SELECT centre.move_journal($1, $2)", {from.toLower().toUtf8(), to.toLower().toUtf8()});
    error = work.error();
    return work.ok();
}

bool RemoveStudentOnCentre(const QString& connection, const QString& courseFolded, const QString& studentFolded,
                           QString& trashed, EngineError& error)
{
    CentreWork work(connection);
    trashed = QString::fromUtf8(work.column("SELECT centre.remove_student($1, $2)", {courseFolded.toUtf8(), studentFolded.toUtf8()}).value(0));
    error = work.error();
    return work.ok();
}

bool RestoreJournalOnCentre(const QString& connection, const QString& trashed, QString& journal, EngineError& error)
{
    CentreWork work(connection);
    journal = QString::fromUtf8(work.column("SELECT centre.restore_journal($1)", {trashed.toUtf8()}).value(0));
    error = work.error();
    return work.ok();
}

bool PurgeTrashOnCentre(const QString& connection, int olderThanDays, int& purged, EngineError& error)
{
    CentreWork work(connection);
    // The days are sent as text and cast to int on the server; a failed call yields an empty
    // answer, which reads as 0 purged.
    purged = work.column("SELECT centre.purge_trash(make_interval(days => $1::int))", {QByteArray::number(olderThanDays)})
                 .value(0)
                 .toInt();
    error = work.error();
    return work.ok();
}

bool SetStudentPasswordOnCentre(const QString& connection, const QString& login, const QByteArray& password, bool oneTime,
                                EngineError& error)
{
    CentreWork work(connection);
    // The verifier is computed on this side from login and password, and only it is put into the
    // statement.
    const QByteArray verifier = work.verifier(login.toUtf8(), password);
    work.command("SELECT centre.set_password($1, $2, $3)", {login.toUtf8(), verifier, oneTime ? "true" : "false"});
    error = work.error();
    return work.ok();
}

bool ReleaseStudentOnCentre(const QString& connection, const QString& login, int& ended, EngineError& error)
{
    CentreWork work(connection);
    ended = work.column("SELECT centre.release_login($1)", {login.toUtf8()}).value(0).toInt();
    error = work.error();
    return work.ok();
}

bool SetCourseOnCentre(const QString& connection, const QString& courseFolded, CentreCourseSetting setting, const QString& value,
                       EngineError& error)
{
    CentreWork work(connection);
    const QByteArray sql = setting == CentreCourseSetting::MultiUser
                               ? "UPDATE centre.courses SET multiuser = $1 WHERE folded = $2 RETURNING 1"
                               : "UPDATE centre.courses SET defaultstudentpath = $1 WHERE folded = $2 RETURNING 1";
    // RETURNING 1 yields a row only when a course matched, so an empty answer without an error
    // means the course is not on the centre.
    const bool changed = !work.column(sql, {value.toUtf8(), courseFolded.toUtf8()}).isEmpty();
    error = work.error();
    if (work.ok() && !changed)
        error = {Err::CannotFindFile, QStringLiteral("%1 is not a course of this centre").arg(courseFolded)};
    return work.ok() && changed;
}
