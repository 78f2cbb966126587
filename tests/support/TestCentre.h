#pragma once

#include "centre/CentreSetup.h"
#include "core/db/Database.h"

#include <QString>

#include <memory>

// Centre mode for one test: a database of its own on the private test server, named as
// the centre in this test program's settings store, so that DBOpenDatabase and
// everything above it reach journals and course databases there. A centre's roster and
// course registrations are one per centre and tests run side by side, so each test gets
// its own. At the end the setting is forgotten and the database dropped, with every
// connection still open to it.
class TestCentre {
public:
    TestCentre();
    ~TestCentre();
    TestCentre(const TestCentre&) = delete;
    TestCentre& operator=(const TestCentre&) = delete;

    QString connection() const { return m_connection; }
    // `path` (".../Course.mdb", ".../Journal.mdb") made on the server with every table
    // of the course schema.
    std::unique_ptr<Database> createSchemaDatabase(const QString& path);

    // The centre set up as its administrator would (the test server's superuser), with
    // roles named for this test alone: roles belong to the whole server, which tests
    // side by side share. Dropped at the end. `prefix` starts both names.
    CentreRoles setUp(const QString& prefix = {});
    // A login role of the group `role` made for this test (dropped at the end), and the
    // connection to this centre as it: what a seat's or the teacher's machine names. Its
    // password is `password`, or one of the test's own kept in the test's password file
    // (so that the connection needs none).
    QString loginAs(const QString& role, const QString& password = {});

private:
    QString m_name;
    QString m_connection;
    std::unique_ptr<Database> m_admin;
    QStringList m_roles; // made for this test, in the order made
    QString m_studentGroup;
};

// The test program's own libpq password file (PGPASSFILE, set at the first line added).
struct TestPasswordFile {
    static void add(const QString& login, const QString& password);
};
