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
