#include "support/TestCentre.h"

#include "core/DatabaseLocation.h"
#include "course/CourseSchema.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

TestCentre::TestCentre()
    : m_connection(TestServerConnection())
{
    EXPECT_FALSE(m_connection.isEmpty()) << "no test server";
    QString refusal;
    EXPECT_TRUE(SetCentreServer(m_connection, &refusal)) << refusal.toStdString();
}

TestCentre::~TestCentre()
{
    for (const QString& path : std::as_const(m_paths)) {
        EngineError error;
        const DatabaseLocation location = DatabaseLocation::Of(path);
        if (location.onServer())
            location.remove(error);
    }
    SetCentreServer(QString());
}

std::unique_ptr<Database> TestCentre::createSchemaDatabase(const QString& path)
{
    track(path);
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
