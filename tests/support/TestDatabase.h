#pragma once

#include "core/db/Database.h"

#include <memory>

// A new database with every table of the course schema, for tests.
std::unique_ptr<Database> createSchemaDatabase(const QString& path);
// Runs statements that must succeed (fixture set-up); fails the test otherwise.
void mustExecute(Database& db, const QString& sql, const QVariantList& params = {});

class TestStore;
// The same in a test store, on either engine.
std::unique_ptr<Database> createSchemaDatabase(TestStore& store, const QString& name);

// Makes `table` refuse updates, as a journal on a full disk or a lost share would: only
// of `column` when one is named, only where `when` (SQL on NEW) holds when it is given.
// The engine reports the refusal as a broken constraint. AllowUpdates undoes it.
void RefuseUpdates(Database& db, const QString& table, const QString& column = {}, const QString& when = {});
void AllowUpdates(Database& db, const QString& table);
