#pragma once

#include "core/db/Database.h"

#include <QStringList>

#include <memory>

// Centre mode for one test: the private test server named as the centre in this test
// program's settings store, so that DBOpenDatabase and everything above it reach
// journals and course databases there. At the end the setting is forgotten and every
// database made through it, or handed to track(), is removed from the server.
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
    // Removed from the server at the end.
    void track(const QString& path) { m_paths.append(path); }

private:
    QString m_connection;
    QStringList m_paths;
};
