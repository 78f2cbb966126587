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
};

struct IndexDef {
    QString name;   // as the program names it ("IDIndex", "ParentID", "ID")
    QString column;
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
    const ColumnDef* column(const QString& name) const;
};

const std::vector<TableDef>& CourseSchema();
const TableDef* CourseSchemaTable(const QString& name);
// CREATE TABLE and CREATE INDEX statements for the whole schema.
QString CourseSchemaSql();
// Creates every table and index in an empty database.
bool CreateCourseSchema(Database& db, EngineError& error);
