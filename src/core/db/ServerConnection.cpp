/*
 * Builds every libpq connection the program opens and holds each one to a single rule: a host
 * other than this machine needs sslmode verify-ca or verify-full. The rule is checked twice. The
 * first check reads the connection text before anything is sent. The second reads the options
 * libpq actually used once the connection is open, since a service file or the environment can add
 * hosts. Passwords typed at run time live in a mutex-guarded map keyed by the exact connection
 * text and are added as a parameter at connect time. The other helpers only parse or rewrite
 * connection strings.
 */
#include "core/db/ServerConnection.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QSysInfo>

#include <libpq-fe.h>

#include <vector>

#include <arpa/inet.h>

namespace {

// Passwords by the connection they open; in memory only.
QHash<QString, QByteArray>& passwords()
{
    // Allocated once and never deleted, so the map stays usable during static destruction at exit.
    static auto* kept = new QHash<QString, QByteArray>;
    return *kept;
}

QMutex& passwordsLock()
{
    static QMutex lock;
    return lock;
}

bool isThisMachine(const QString& host)
{
    const QString name = host.trimmed();
    // No host: libpq's default Unix socket; a path or '@': a Unix socket.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('@')))
        return true;
    if (name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray text = name.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    // A host name other than localhost fails both parses and so counts as another machine.
    return inet_pton(AF_INET6, text.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool verifiesCertificate(const QString& sslmode)
{
    return sslmode == QLatin1String("verify-ca") || sslmode == QLatin1String("verify-full");
}

QString refusalFor(const QStringList& hosts, const QString& sslmode)
{
    // The first offending host gives the refusal. The empty entry that hostsOf adds for a
    // connection naming no host judges as this machine and passes.
    for (const QString& host : hosts) {
        if (!isThisMachine(host) && !verifiesCertificate(sslmode))
            return QStringLiteral("The training centre's server %1 is on another machine and the connection does not "
                                  "verify its certificate. Set sslmode=verify-full (or verify-ca) in the connection, with "
                                  "the centre's CA certificate in ~/.postgresql/root.crt or sslrootcert=FILE.")
                .arg(host);
    }
    return {};
}

// Every host a connection's options name (host and hostaddr may each list several).
QStringList hostsOf(const QString& host, const QString& hostaddr)
{
    QStringList hosts;
    for (const QString& list : {host, hostaddr}) {
        if (!list.isEmpty())
            hosts += list.split(QLatin1Char(','));
    }
    // With no host and no hostaddr libpq uses its default socket. The empty entry lets
    // isThisMachine judge that case. For example, host=a,b gives ["a","b"], and nothing at all
    // gives [""].
    if (hosts.isEmpty())
        hosts.append(QString());
    return hosts;
}

QString optionOf(PQconninfoOption* options, const char* keyword)
{
    // libpq ends the option array with a null keyword. An absent option, or one with no value,
    // reads as empty.
    for (PQconninfoOption* option = options; option && option->keyword; ++option) {
        if (qstrcmp(option->keyword, keyword) == 0)
            return QString::fromUtf8(option->val ? option->val : "");
    }
    return {};
}

// The server on another machine that the connection reached without a verified
// certificate: a service file or the environment may have named it.
QString refusalOfOpen(PGconn* conn)
{
    // PQconninfo reports the options in force on the open connection, including those taken from a
    // service file or the environment, which the connection text alone does not show.
    PQconninfoOption* options = PQconninfo(conn);
    const QString refusal = refusalFor(hostsOf(optionOf(options, "host"), optionOf(options, "hostaddr")),
                                       optionOf(options, "sslmode"));
    PQconninfoFree(options);
    return refusal;
}

} // namespace

QString ServerTransportRefusal(const QString& connection)
{
    PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), nullptr);
    if (!options)
        return {}; // not readable at all: the connection itself says why
    const QString refusal =
        refusalFor(hostsOf(optionOf(options, "host"), optionOf(options, "hostaddr")), optionOf(options, "sslmode"));
    PQconninfoFree(options);
    return refusal;
}

ServerSettingFault ServerSettingFaultOf(const QString& connection, QString& why)
{
    char* message = nullptr;
    // libpq fills message only when parsing fails. It is turned into `why` and then freed.
    PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &message);
    if (!options) {
        why = QString::fromUtf8(message ? message : "").trimmed();
        PQfreemem(message);
        return ServerSettingFault::Unreadable;
    }
    // Only whether a password option is present matters; its value is not kept.
    const bool password = !optionOf(options, "password").isEmpty();
    PQconninfoFree(options);
    return password ? ServerSettingFault::Password : ServerSettingFault::None;
}

QString ServerConnectionAs(const QString& connection, const QString& user)
{
    QString quoted = user;
    // Backslashes are doubled first, so the backslash added before a quote is not doubled again.
    // For example, it's becomes it\'s.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    // Appended after everything else, so this user replaces any user named earlier in the string.
    return connection + QStringLiteral(" user='") + quoted + QLatin1Char('\'');
}

void ServerRememberPassword(const QString& connection, const QByteArray& password)
{
    QMutexLocker locked(&passwordsLock());
    // An empty password removes the entry, so later connects send no password parameter.
    if (password.isEmpty())
        passwords().remove(connection);
    else
        passwords().insert(connection, password);
}

PGconn* ServerConnect(const QString& connection, QString& failure)
{
    failure.clear();
    // The refusal is decided before anything goes over the network.
    if (const QString refusal = ServerTransportRefusal(connection); !refusal.isEmpty()) {
        failure = refusal;
        return nullptr;
    }
    QByteArray password;
    {
        QMutexLocker locked(&passwordsLock());
        // Copied under the lock, so the lock is not held during the connection attempt.
        password = passwords().value(connection);
    }
    // The seat's own names for itself, then what the connection string says (which may
    // override them), then the password given in memory. The session's keepalives are
    // the server's side: a seat whose network is gone lets go of its student's login.
    const QByteArray application = (QSysInfo::machineHostName() + QStringLiteral(" Corvantis Workshop " CORVANTIS_VERSION)).toUtf8().left(63);
    const QByteArray deadSeatMs = QByteArray::number(kServerDeadSeatSeconds * 1000);
    // Server-side probes start after 20 s idle and repeat every 10 s, 3 times (20 + 3 × 10 = 50
    // s). With kServerDeadSeatSeconds = 60, tcp_user_timeout becomes 60000 ms.
    const QByteArray serverSide = "-c tcp_keepalives_idle=20 -c tcp_keepalives_interval=10 -c tcp_keepalives_count=3"
                                  " -c tcp_user_timeout="
                                  + deadSeatMs;
    // The whole connection string goes in as dbname and is expanded because expand_dbname is 1.
    // Its settings come after the defaults above, so they override them. The password pushed next
    // comes later still.
    const QByteArray dbname = connection.toUtf8();
    std::vector<const char*> keywords = {"fallback_application_name",
                                         "keepalives",
                                         "keepalives_idle",
                                         "keepalives_interval",
                                         "keepalives_count",
                                         "tcp_user_timeout",
                                         "options",
                                         "dbname"};
    std::vector<const char*> values = {application.constData(), "1", "20", "10", "3", deadSeatMs.constData(),
                                       serverSide.constData(), dbname.constData()};
    if (!password.isEmpty()) {
        keywords.push_back("password");
        values.push_back(password.constData());
    }
    // Both arrays end with a null, as PQconnectdbParams requires.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keywords.data(), values.data(), 1);
    // The failed connection is still returned, and the caller must PQfinish it.
    if (PQstatus(conn) != CONNECTION_OK) {
        failure = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        if (failure.isEmpty())
            failure = QStringLiteral("could not connect to the server");
        return conn;
    }
    // The second check runs against the hosts the open connection really used.
    if (const QString refusal = refusalOfOpen(conn); !refusal.isEmpty()) {
        failure = refusal;
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}
