#pragma once

#include "core/db/Database.h"

#include <QString>
#include <vector>

// The tables of a course database and of every journal copied from it: the one
// definition that the course compiler and the test fixtures create databases from.
// The program itself relies only on the tables and columns, never on anything else
// defined here (a course built by other tools with the same columns works too); the
// extra indexes are there for speed.

struct ColumnDef {
    QString name;
    ColumnKind kind;
    int size = 0;         // text columns: declared maximum length; 0 = unbounded
    bool counter = false; // numbered by the database on insert
    // Newer than the first journals: added to a table that lacks it when the journal is
    // opened, holding Null in the rows already there.
    bool addedLater = false;
};

struct IndexDef {
    QString name;   // as the program names it ("IDIndex", "ParentID", "ID")
    QString column;
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
    // Newer than the first journals: added to a journal that lacks it when it is opened.
    bool addedLater = false;
    const ColumnDef* column(const QString& name) const;
};

const std::vector<TableDef>& CourseSchema();
const TableDef* CourseSchemaTable(const QString& name);
// CREATE TABLE and CREATE INDEX statements for one table, and for the whole schema.
// `ifMissing`: each made only where it does not exist yet.
QString CourseSchemaTableSql(const TableDef& table, bool ifMissing = false);
QString CourseSchemaSql();
// Creates the tables and columns added later to the schema that `db` lacks (a journal
// older than them), all in one transaction: a failure leaves the database as it was. A
// missing table of the first schema stays missing: that journal is damaged, not old.
bool CourseSchemaAddMissingTables(Database& db, EngineError& error);
// Creates every table and index in an empty database.
bool CreateCourseSchema(Database& db, EngineError& error);
// Fills the empty database `to` with the schema's tables and every row of them in
// `from`, on whichever engines the two are: a course or journal moved between a file
// and a centre's server. Rows keep their order and numbers, and counters go on after
// them. One transaction: a failure leaves `to` empty.
bool CourseSchemaCopy(Database& from, Database& to, EngineError& error);
