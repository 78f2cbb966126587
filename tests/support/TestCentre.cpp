#include "support/TestCentre.h"

#include "core/DatabaseLocation.h"
#include "course/CourseSchema.h"
#include "support/TestServer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TestCentre::TestCentre()
{
    static int made = 0;
    m_name = QStringLiteral("centre_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    const QString server = TestServerConnection();
    EXPECT_FALSE(server.isEmpty()) << "no test server";
    EngineError error;
    m_admin = Database::openOnServer(server, QStringLiteral("public"), false, error);
    EXPECT_TRUE(m_admin) << "no test server: " << error.detail.toStdString();
    if (!m_admin)
        return;
    EXPECT_TRUE(m_admin->execute(QStringLiteral("CREATE DATABASE ") + m_name, error)) << error.detail.toStdString();
    // The last dbname of a connection string is the one libpq takes.
    m_connection = server + QStringLiteral(" dbname=") + m_name;
    QString refusal;
    EXPECT_TRUE(SetCentreServer(m_connection, &refusal)) << refusal.toStdString();
}

TestCentre::~TestCentre()
{
    SetCentreServer(QString());
    EngineError error;
    if (m_admin) {
        EXPECT_TRUE(m_admin->execute(QStringLiteral("DROP DATABASE ") + m_name + QStringLiteral(" WITH (FORCE)"), error))
            << error.detail.toStdString();
        // Logins first: a group role goes once nothing is a member of it.
        for (auto role = m_roles.crbegin(); role != m_roles.crend(); ++role) {
            EXPECT_TRUE(m_admin->execute(QStringLiteral("DROP ROLE IF EXISTS ") + Database::quoteIdentifier(*role), error))
                << error.detail.toStdString();
        }
    }
}

CentreRoles TestCentre::setUp(const QString& prefix)
{
    CentreRoles roles{prefix + QStringLiteral("seat_") + m_name, prefix + QStringLiteral("teacher_") + m_name};
    m_roles << roles.seat << roles.teacher;
    QString message;
    EXPECT_TRUE(SetUpCentre(m_connection, roles, message)) << message.toStdString();
    return roles;
}

QString TestCentre::loginAs(const QString& role)
{
    const QString login = QStringLiteral("login%1_").arg(m_roles.size()) + role;
    m_roles << login;
    EngineError error;
    EXPECT_TRUE(m_admin && m_admin->execute(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2")
                                                 .arg(Database::quoteIdentifier(login), Database::quoteIdentifier(role)),
                                             error))
        << error.detail.toStdString();
    // The last user of a connection string is the one libpq takes.
    return m_connection + QStringLiteral(" user=") + login;
}

std::unique_ptr<Database> TestCentre::createSchemaDatabase(const QString& path)
{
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
