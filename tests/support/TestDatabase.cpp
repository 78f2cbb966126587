/*
 * Fixture helpers that create databases with the course schema, run statements that must succeed,
 * and make a table refuse updates on either engine. Failures are reported as non-fatal test
 * failures, so a test goes on and a failed create returns a null database.
 */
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

void RefuseUpdates(Database& db, const QString& table, const QString& column, const QString& when)
{
    // For example, column "Done" gives " OF Done", which turns the clause into "BEFORE UPDATE OF
    // Done".
    const QString of = column.isEmpty() ? QString() : QStringLiteral(" OF ") + column;
    if (!db.onServer()) {
        // The file engine takes the refusal as a trigger body with RAISE(ABORT), and its WHEN
        // clause needs no parentheses.
        mustExecute(db, QStringLiteral("CREATE TRIGGER Refuse%1 BEFORE UPDATE%2 ON %1 %3 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                            .arg(table, of, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when));
        return;
    }
    // On the server a trigger needs a function. The check_violation code makes the engine report
    // the refusal as a broken constraint.
    mustExecute(db, QStringLiteral("CREATE FUNCTION refuse_%1() RETURNS trigger LANGUAGE plpgsql AS "
                                   "$$BEGIN RAISE EXCEPTION 'refused' USING ERRCODE = 'check_violation'; END$$")
                        .arg(table));
    // The server's trigger syntax wants the WHEN condition in parentheses.
    mustExecute(db, QStringLiteral("CREATE TRIGGER Refuse%1 BEFORE UPDATE%2 ON %1 FOR EACH ROW %3 EXECUTE FUNCTION refuse_%1()")
                        .arg(table, of, when.isEmpty() ? QString() : QStringLiteral("WHEN (") + when + QLatin1Char(')')));
}

void AllowUpdates(Database& db, const QString& table)
{
    // Server trigger names belong to a table, so the drop names the table with ON.
    mustExecute(db, db.onServer() ? QStringLiteral("DROP TRIGGER Refuse%1 ON %1").arg(table) : QStringLiteral("DROP TRIGGER Refuse%1").arg(table));
}
