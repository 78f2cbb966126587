#pragma once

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

private:
    QString m_name;
    QString m_connection;
    std::unique_ptr<Database> m_admin;
};
