/*
 * Gives each test a PostgreSQL database of its own on the shared test server, registered as the
 * centre, and removes it with every role it made. The constructor opens an administrator
 * connection to "public", creates the database, and points the centre setting at it. After that,
 * setUp and loginAs create roles and record them in m_roles in the order made. The destructor
 * clears the setting, drops the database, drops the student logins the centre made, then drops
 * m_roles in reverse. TestPasswordFile gives each process one libpq password file, for the
 * generated login passwords.
 */
#include "support/TestCentre.h"

#include "core/DatabaseLocation.h"
#include "core/db/Recordset.h"
#include "course/CourseSchema.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TestCentre::TestCentre()
{
    // The process id and a per-process counter keep names apart, both between tests of this
    // program and between test programs running side by side. For example, the second centre of
    // process 4242 is "centre_4242_2".
    static int made = 0;
    m_name = QStringLiteral("centre_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    const QString server = TestServerConnection();
    EXPECT_FALSE(server.isEmpty()) << "no test server";
    EngineError error;
    m_admin = Database::openOnServer(server, QStringLiteral("public"), false, error);
    EXPECT_TRUE(m_admin) << "no test server: " << error.detail.toStdString();
    // With no administrator connection, no database is made and m_connection stays empty; the
    // destructor then skips every drop.
    if (!m_admin)
        return;
    // m_name is written into the statement without quoting; it is built only from the fixed
    // prefix, digits and underscores.
    EXPECT_TRUE(m_admin->execute(QStringLiteral("CREATE DATABASE ") + m_name, error)) << error.detail.toStdString();
    // The last dbname of a connection string is the one libpq takes.
    m_connection = server + QStringLiteral(" dbname=") + m_name;
    QString refusal;
    EXPECT_TRUE(SetCentreServer(m_connection, &refusal)) << refusal.toStdString();
}

TestCentre::~TestCentre()
{
    // The setting is cleared before the drop, so nothing later in this process is pointed at a
    // database that is gone.
    SetCentreServer(QString());
    EngineError error;
    if (m_admin) {
        // WITH (FORCE) makes PostgreSQL end the connections still open to the database instead of
        // refusing the drop.
        EXPECT_TRUE(m_admin->execute(QStringLiteral("DROP DATABASE ") + m_name + QStringLiteral(" WITH (FORCE)"), error))
            << error.detail.toStdString();
        // The students' logins the centre made (roles belong to the whole server).
        if (!m_studentGroup.isEmpty()) {
            // These logins are made by SetUpCentre, not by loginAs, so m_roles does not hold them;
            // they are found as the members of the student group.
            std::unique_ptr<Recordset> logins = m_admin->openRecordset(
                QStringLiteral("SELECT r.rolname FROM pg_roles r JOIN pg_auth_members m ON m.member = r.oid "
                               "JOIN pg_roles g ON g.oid = m.roleid WHERE g.rolname = ?1"),
                error, {m_studentGroup});
            QStringList names;
            for (; logins && !logins->eof(); logins->moveNext()) {
                QVariant name;
                logins->value(QStringLiteral("rolname"), name);
                names.append(name.toString());
            }
            // The recordset is closed before the DROP statements run on the same connection.
            logins.reset();
            for (const QString& name : std::as_const(names))
                EXPECT_TRUE(m_admin->execute(QStringLiteral("DROP ROLE IF EXISTS ") + Database::quoteIdentifier(name), error))
                    << error.detail.toStdString();
        }
        // Logins first: a group role goes once nothing is a member of it.
        for (auto role = m_roles.crbegin(); role != m_roles.crend(); ++role) {
            // Reverse order drops the logins made by loginAs before the groups they belong to. IF
            // EXISTS passes over roles that were never created, for example when SetUpCentre
            // failed.
            EXPECT_TRUE(m_admin->execute(QStringLiteral("DROP ROLE IF EXISTS ") + Database::quoteIdentifier(*role), error))
                << error.detail.toStdString();
        }
    }
}

CentreRoles TestCentre::setUp(const QString& prefix)
{
    // For example, prefix "x" and m_name "centre_4242_1" give "xseat_centre_4242_1" and
    // "xteacher_centre_4242_1".
    CentreRoles roles{prefix + QStringLiteral("seat_") + m_name, prefix + QStringLiteral("teacher_") + m_name,
                      prefix + QStringLiteral("manager_") + m_name, prefix + QStringLiteral("student_") + m_name};
    m_roles << roles.seat << roles.teacher << roles.manager << roles.student;
    m_studentGroup = roles.student;
    QString message;
    EXPECT_TRUE(SetUpCentre(m_connection, roles, message)) << message.toStdString();
    return roles;
}

QString TestCentre::loginAs(const QString& role, const QString& password)
{
    // The count of roles so far keeps logins of the same group apart. Right after setUp it is 4,
    // so the first login to the teacher group is "login4_" followed by the teacher role's name.
    const QString login = QStringLiteral("login%1_").arg(m_roles.size()) + role;
    m_roles << login;
    // The test server asks every login but its administrator for a password: a seat's or
    // the teacher's is found in libpq's password file, as at a real centre.
    const QString secret = password.isEmpty() ? QStringLiteral("pw-%1").arg(m_roles.size()) : password;
    EngineError error;
    // The secret is quoted as an SQL string literal with each single quote doubled, so "it's"
    // becomes 'it''s'. A generated secret uses the count after the append, for example "pw-5".
    EXPECT_TRUE(m_admin && m_admin->execute(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2 PASSWORD %3")
                                                 .arg(Database::quoteIdentifier(login), Database::quoteIdentifier(role),
                                                      QLatin1Char('\'') + QString(secret).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'')),
                                             error))
        << error.detail.toStdString();
    // A caller's own password is kept out of the file, so a connection as that login must supply
    // it itself.
    if (password.isEmpty())
        TestPasswordFile::add(login, secret);
    // The last user of a connection string is the one libpq takes.
    return m_connection + QStringLiteral(" user=") + login;
}

std::unique_ptr<Database> TestCentre::createSchemaDatabase(const QString& path)
{
    // Only a path that maps to the server is accepted here, since the centre lives there.
    const DatabaseLocation location = DatabaseLocation::Of(path);
    EXPECT_TRUE(location.onServer()) << path.toStdString();
    EngineError error;
    auto db = location.create(error);
    EXPECT_TRUE(db) << error.detail.toStdString();
    if (db) {
        EXPECT_TRUE(CreateCourseSchema(*db, error)) << error.detail.toStdString();
    }
    return db;
}

void TestPasswordFile::add(const QString& login, const QString& password)
{
    // Runs once per process, before the first line is written: it removes any stale file left
    // under this process id and points PGPASSFILE at it.
    static const QString file = [] {
        const QString path = QDir::temp().filePath(QStringLiteral("corvantis-test-%1.pgpass").arg(QCoreApplication::applicationPid()));
        QFile::remove(path);
        qputenv("PGPASSFILE", QFile::encodeName(path));
        return path;
    }();
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::Append | QIODevice::Text)) << file.toStdString();
    // libpq reads a password file its owner alone may read.
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Each line matches any host, port and database for this login.
    out.write((QStringLiteral("*:*:*:") + login + QLatin1Char(':') + password + QLatin1Char('\n')).toUtf8());
}
