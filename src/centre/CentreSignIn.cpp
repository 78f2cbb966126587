/*
 * Signs training-centre students in and out against the centre's server, and keeps a per-process
 * set of which seat-and-login pairs are signed in. Sign-in builds the server password from the
 * scrambled one, remembers it for the student's connection and tries one connection with it. The
 * pair joins the mutex-guarded set only if that connection succeeds. CentreConnectionFor reads the
 * set to send a journal's work through either the student's own connection or the seat's. The
 * other functions use CentreWork connections to read or change a student's password, create a
 * student and test for the manager role.
 */
#include "centre/CentreSignIn.h"

#include "centre/CentreWork.h"
#include "core/PasswordHash.h"

#include <QMutex>
#include <QSet>

namespace {

// The set is allocated once and never freed, so it outlives static destruction; every read or
// change of it happens under signedInLock.
QSet<QString>& signedIn()
{
    static auto* students = new QSet<QString>;
    return *students;
}

QMutex& signedInLock()
{
    static QMutex lock;
    return lock;
}

// Example: "host=a" and "Ann" give "host=a#ann". Lowercasing the login makes "Ann" and "ann" on
// one seat the same entry.
QString keyOf(const QString& seatConnection, const QString& login)
{
    return seatConnection + QLatin1Char('#') + login.toLower();
}

} // namespace

// Empty input gives an empty result, which every caller here treats as a refused password;
// otherwise the folded bytes are hex-encoded behind a "cv1:" prefix.
QByteArray CentreServerPassword(const QByteArray& scrambled)
{
    // Scrambled bytes run from 1 to 255: written out in hexadecimal they are a password
    // any server and any connection string takes as it is.
    return scrambled.isEmpty() ? QByteArray() : "cv1:" + UtilsFoldedPassword(scrambled).toHex();
}

CentreSignInResult CentreSignStudentIn(const QString& seatConnection, const QString& login, const QByteArray& scrambled,
                                       QString& detail)
{
    detail.clear();
    // The student's connection is the seat's connection with the login lowercased, the same form
    // CentreSignStudentOut and CentreConnectionFor build.
    const QString connection = ServerConnectionAs(seatConnection, login.toLower());
    const QByteArray password = CentreServerPassword(scrambled);
    if (password.isEmpty())
        return CentreSignInResult::WrongPassword;
    // The password is remembered before the connection is tried; a failed attempt forgets it again
    // below, so a password stays remembered only after the server accepted it.
    ServerRememberPassword(connection, password);
    QString failure;
    PGconn* conn = ServerConnect(connection, failure);
    const bool connected = conn && PQstatus(conn) == CONNECTION_OK;
    // The server asked for the password and still refused: it was not the student's (or
    // the manager's one-time password has run out, which the server does not tell apart).
    const bool refused = conn && !connected && PQconnectionUsedPassword(conn);
    // The trial connection only proves the password and is closed at once.
    PQfinish(conn);
    if (!connected) {
        ServerRememberPassword(connection, {});
        detail = failure;
        // A refusal after a password exchange counts as a wrong password; anything else (no
        // connection object, network or server trouble) is Failed, with the connect failure text
        // in detail.
        return refused ? CentreSignInResult::WrongPassword : CentreSignInResult::Failed;
    }
    QMutexLocker locked(&signedInLock());
    signedIn().insert(keyOf(seatConnection, login));
    return CentreSignInResult::SignedIn;
}

// Forgets the remembered password and drops the pair; a pair that was never signed in leaves the
// set unchanged.
void CentreSignStudentOut(const QString& seatConnection, const QString& login)
{
    ServerRememberPassword(ServerConnectionAs(seatConnection, login.toLower()), {});
    QMutexLocker locked(&signedInLock());
    signedIn().remove(keyOf(seatConnection, login));
}

// The schema stands in for the login here because a student's login is named as their journal's
// schema; a schema with no signed-in student gets the seat's connection unchanged.
QString CentreConnectionFor(const QString& seatConnection, const QString& schema)
{
    QMutexLocker locked(&signedInLock());
    if (signedIn().contains(keyOf(seatConnection, schema)))
        return ServerConnectionAs(seatConnection, schema.toLower());
    return seatConnection;
}

// A missing row, a failed connection or any other state than "one-time" all give false.
bool CentrePasswordIsOneTime(const QString& studentConnection)
{
    CentreWork work(studentConnection);
    return work.column("SELECT state FROM centre.passwords WHERE login = session_user").value(0) == "one-time";
}

bool CentreChangePassword(const QString& studentConnection, const QByteArray& scrambled, EngineError& error)
{
    CentreWork work(studentConnection);
    const QByteArray user = work.column("SELECT session_user").value(0);
    const QByteArray password = CentreServerPassword(scrambled);
    // The empty-password check runs only when the work is still fine, so a failed connection
    // reports its own error instead of this message.
    if (work.ok() && password.isEmpty()) {
        error = {Err::InvalidCall, QStringLiteral("a student at a training centre always has a password")};
        return false;
    }
    // The verifier is computed locally for the session user; when work has already failed, the
    // command does nothing and the earlier error is returned.
    work.command("SELECT centre.change_password($1)", {work.verifier(user, password)});
    error = work.error();
    if (work.ok())
        ServerRememberPassword(studentConnection, password);
    return work.ok();
}

bool CentreNewStudent(const QString& seatConnection, const QString& courseId, const QString& studentId, const QString& name,
                      const QString& dir, const QString& courseSchema, const QByteArray& scrambled, QString& login,
                      EngineError& error)
{
    login.clear();
    const QByteArray password = CentreServerPassword(scrambled);
    if (password.isEmpty()) {
        error = {Err::InvalidCall, QStringLiteral("a student at a training centre always has a password")};
        return false;
    }
    CentreWork work(seatConnection);
    // A SCRAM verifier carries a salt of its own: the login's name, which the server gives
    // from the directory, plays no part in it.
    const QByteArray verifier = work.verifier(studentId.toUtf8(), password);
    // Course and student IDs are also sent case-folded and the schema lowercased, presumably so
    // the server's lookups ignore case; the server returns the new login.
    login = QString::fromUtf8(work.column("SELECT centre.new_student($1, $2, $3, $4, $5, $6, $7)",
                                          {courseId.toCaseFolded().toUtf8(), studentId.toUtf8(),
                                           studentId.toCaseFolded().toUtf8(), name.toUtf8(), dir.toUtf8(),
                                           courseSchema.toLower().toUtf8(), verifier})
                                  .value(0));
    error = work.error();
    // Success needs both no error and a non-empty login from the server.
    return work.ok() && !login.isEmpty();
}

bool CentreIsManager(const QString& connection, QString& failure)
{
    CentreWork work(connection);
    // pg_has_role comes back as the text "t" or "f", so only "t" means manager; a failed query
    // gives an empty list and so false.
    const bool manager =
        work.column("SELECT pg_has_role(session_user, (SELECT manager FROM centre.roles), 'MEMBER')").value(0) == "t";
    failure = work.ok() ? QStringLiteral("this login is not the centre's manager") : work.error().detail;
    return manager;
}
