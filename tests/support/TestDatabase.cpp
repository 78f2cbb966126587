#include "support/TestDatabase.h"

#include "course/CourseSchema.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

std::unique_ptr<Database> createSchemaDatabase(const QString& path)
{
    EngineError error;
    auto db = Database::create(path, error);
    EXPECT_TRUE(db) << error.detail.toStdString();
    if (db) {
        EXPECT_TRUE(CreateCourseSchema(*db, error)) << error.detail.toStdString();
    }
    return db;
}

std::unique_ptr<Database> createSchemaDatabase(TestStore& store, const QString& name)
{
    EngineError error;
    auto db = store.create(name, error);
    EXPECT_TRUE(db) << error.detail.toStdString();
    if (db) {
        EXPECT_TRUE(CreateCourseSchema(*db, error)) << error.detail.toStdString();
    }
    return db;
}

void mustExecute(Database& db, const QString& sql, const QVariantList& params)
{
    EngineError error;
    EXPECT_TRUE(db.execute(sql, error, params)) << sql.toStdString() << ": " << error.detail.toStdString();
}
