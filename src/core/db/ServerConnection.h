#pragma once

#include <QByteArray>
#include <QString>

// libpq's connection, declared as libpq declares it, so that only the engine layer and
// the centre's code include libpq itself.
typedef struct pg_conn PGconn;

// Every connection the program makes to a server is made here, so that each one is told
// the same things: who this seat is (the server's list of sessions shows the host and
// the program), how soon a lost network ends the session on both sides, a password the
// program was given in memory, and that a server on another machine is reached only
// over a verified certificate.
//
// On failure null or a connection whose status is not CONNECTION_OK (PQfinish either),
// and `failure` says why, in words that never hold a password.
PGconn* ServerConnect(const QString& connection, QString& failure);

// A password the student or the manager typed, kept in this process's memory alone for
// the connections named exactly `connection` (which names the login): never written,
// logged or shown. An empty password forgets it.
void ServerRememberPassword(const QString& connection, const QByteArray& password);

// `connection` as the login `user`: the same server and database, the user's name
// quoted for a connection string (the last user of a string is the one libpq takes).
QString ServerConnectionAs(const QString& connection, const QString& user);

// Why `connection` may not be used as it is written: it names a server on another
// machine without asking libpq to verify the server's certificate (sslmode verify-ca or
// verify-full). Empty when it may. A Unix socket and the loopback addresses are this
// machine.
QString ServerTransportRefusal(const QString& connection);

// How long a session whose seat is gone may hold what it holds on the server, in seconds:
// the kernel's keepalive probes and its wait for unacknowledged data end it by then.
constexpr int kServerDeadSeatSeconds = 60;

// What keeps `connection` from naming a server in a setting: not in a form libpq reads
// (`why` says how), or a password written in it, which belongs in libpq's own files.
enum class ServerSettingFault { None, Unreadable, Password };
ServerSettingFault ServerSettingFaultOf(const QString& connection, QString& why);
