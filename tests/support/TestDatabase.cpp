#include "support/TestDatabase.h"

#include "course/CourseSchema.h"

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

void mustExecute(Database& db, const QString& sql, const QVariantList& params)
{
    EngineError error;
    EXPECT_TRUE(db.execute(sql, error, params)) << sql.toStdString() << ": " << error.detail.toStdString();
}
