/*
 * Builds the course database's table definitions once and turns them into SQL that creates,
 * upgrades or copies a database. buildSchema assembles the tables from small column helpers, and
 * CourseSchema keeps the result in a static that every other function reads. CourseSchemaTableSql
 * writes one table's CREATE statements. CourseSchemaAddMissingTables compares the schema with what
 * the database reports and runs the needed ALTER and CREATE statements in one transaction.
 * CourseSchemaCopy creates the schema in the target, copies each table's rows in rowid order, then
 * advances the counters before it commits.
 */
#include "course/CourseSchema.h"

#include "core/ErrorTexts.h"
#include "core/db/Recordset.h"

#include <algorithm>

namespace {

using K = ColumnKind;

// The helpers leave counter and addedLater false; memo is a text column of size 0, which
// declaredType writes as unbounded TEXT.
ColumnDef num(const char* name) { return {QString::fromLatin1(name), K::Number}; }
ColumnDef flag(const char* name) { return {QString::fromLatin1(name), K::Flag}; }
ColumnDef date(const char* name) { return {QString::fromLatin1(name), K::Date}; }
ColumnDef text(const char* name, int size) { return {QString::fromLatin1(name), K::Text, size}; }
ColumnDef memo(const char* name) { return {QString::fromLatin1(name), K::Text, 0}; }
IndexDef index(const char* name, const char* column) { return {QString::fromLatin1(name), QString::fromLatin1(column)}; }

constexpr int kNameSize = 100;
constexpr int kFileSize = 255;

// Progress columns shared by the four tree tables.
std::vector<ColumnDef> progressColumns()
{
    // Appended after the own columns of Course, Goal, Skill and Task, so all four share these
    // twelve progress columns in the same order.
    return {num("Questions"), flag("Done"), date("DoneDate"), num("Score"),
            num("Answered"), num("Correct"), num("Sure"), num("Skipped"),
            num("PreAnswered"), num("PreCorrect"), num("PreSure"), num("PreSkipped")};
}

// Takes `a` by value and extends that copy, so the result holds a's columns followed by b's.
std::vector<ColumnDef> join(std::vector<ColumnDef> a, const std::vector<ColumnDef>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<TableDef> buildSchema()
{
    // Only Course, Goal and Skill get these; Task leaves them out and sets NumChildren to 0 itself
    // when it loads.
    const std::vector<ColumnDef> parentColumns = {num("ContextID"), flag("Workbooks"), num("NumChildren"),
                                                  num("NumTasks"), num("TasksDone")};
    // Shared by Answers and PreAnswers, so both tables have identical columns; Confidence has its
    // fifth member set, so it is a column added later and is ALTERed into older journals.
    const std::vector<ColumnDef> answerColumns = {num("ID"), num("TaskID"), flag("Answered"), flag("Skipped"),
                                                  flag("Correct"), flag("Sure"), num("AnswerInt"),
                                                  text("AnswerText", kFileSize),
                                                  // The confidence the student chose (AnswerConfidence), kept
                                                  // apart from Sure, which holds only when the answer was right.
                                                  {QStringLiteral("Confidence"), K::Number, 0, false, true}};
    std::vector<TableDef> tables;
    tables.push_back({QStringLiteral("Course"),
                      join(join({num("ID"), text("Name", kNameSize), text("Version", 20), text("CourseID", 20)}, parentColumns),
                           progressColumns()),
                      {index("IDIndex", "ID")}});
    // Goal and Skill get the same columns and indexes and differ only in their table name.
    for (const char* level : {"Goal", "Skill"}) {
        tables.push_back({QString::fromLatin1(level),
                          join(join({num("ID"), num("ParentID"), text("Name", kNameSize), num("Number")}, parentColumns),
                               progressColumns()),
                          {index("IDIndex", "ID"), index("ParentID", "ParentID")}});
    }
    // TestedOut is marked as added later, so Task is one of the tables
    // CourseSchemaAddMissingTables may widen.
    tables.push_back({QStringLiteral("Task"),
                      join({num("ID"), num("ParentID"), text("Name", kNameSize), num("Number"),
                            text("TaskFile", kFileSize), flag("TaskSkipped"),
                            // Completed by testing out of it, for the teacher's view of the class.
                            {QStringLiteral("TestedOut"), K::Flag, 0, false, true}},
                           progressColumns()),
                      {index("IDIndex", "ID"), index("ParentID", "ParentID")}});
    tables.push_back({QStringLiteral("Workbook"),
                      {num("ID"), num("ParentType"), num("ParentID"), text("Name", kNameSize), text("File", kFileSize)},
                      {index("IDIndex", "ID"), index("ParentIndex", "ParentID")}});
    tables.push_back({QStringLiteral("PreSkills"), {num("SkillID"), num("PreSkillID")}, {index("SkillID", "SkillID")}});
    tables.push_back({QStringLiteral("Cleanup"), {text("FileSpec", kFileSize)}, {}});
    tables.push_back({QStringLiteral("Answers"), answerColumns, {index("ID", "ID"), index("TaskID", "TaskID")}});
    tables.push_back({QStringLiteral("PreAnswers"), answerColumns, {index("ID", "ID"), index("TaskID", "TaskID")}});
    tables.push_back({QStringLiteral("Platform"),
                      {num("ID"), text("Name", 50), text("File", kFileSize), text("OpenKeys", kFileSize),
                       text("CloseKeys", kFileSize), text("SaveKeys", kFileSize), text("QuitKeys", kFileSize),
                       text("ClassMain", kNameSize), text("AppTitle", kNameSize), flag("IsMDI"),
                       text("DefPath", kFileSize), text("Special", kFileSize)},
                      {index("IDIndex", "ID")}});
    tables.push_back({QStringLiteral("Datafile"),
                      {num("ID"), num("PlatformID"), text("File", kFileSize), text("Name", kNameSize), num("LocateBy"),
                       text("Special", kFileSize)},
                      {index("IDIndex", "ID")}});
    tables.push_back({QStringLiteral("TaskPlatform"),
                      {num("TaskID"), num("PlatformID"), flag("ForLab"), flag("ForAnswer")},
                      {index("TaskID", "TaskID")}});
    tables.push_back({QStringLiteral("TaskDatafile"),
                      {num("TaskID"), num("DatafileID"), flag("ForLab"), flag("ForAnswer")},
                      {index("TaskID", "TaskID")}});
    tables.push_back({QStringLiteral("Question"),
                      {num("ID"), num("TaskID"), num("Number"), num("Type"), num("AnswerInt"), text("Name", kNameSize),
                       memo("Question"), memo("Annotation"), text("InitAnswer", kFileSize), text("AnswerText", kFileSize)},
                      {index("IDIndex", "ID"), index("TaskID", "TaskID")}});
    tables.push_back({QStringLiteral("Choice"),
                      {num("ID"), num("QuestionID"), num("Number"), text("Value", kFileSize)},
                      {index("IDIndex", "ID"), index("QuestionID", "QuestionID")}});
    tables.push_back({QStringLiteral("Student"),
                      {text("StudentID", 20), text("Name", 50), text("FirstName", 30),
                       // Holds a password hash string, which is longer than any typed password.
                       text("Password", 128), flag("Inited"), flag("PreTest"), flag("Labs"), flag("PostTest"),
                       flag("Results"), flag("AutoSave"), flag("CleanupLabs"), flag("AutoLaunch"),
                       flag("VerboseMsgs"), flag("UseBackdrop"), flag("ShowAnswer"), num("PassingScore"),
                       num("SyllabusID"), text("OfferedHelp", 50), text("AppBar", 50)},
                      {}});
    // Syllabus.ID is the only column with the counter member set, so it is the only one declared
    // INTEGER PRIMARY KEY AUTOINCREMENT.
    tables.push_back({QStringLiteral("Syllabus"),
                      {{QStringLiteral("ID"), K::Number, 0, true}, text("Name", 50)},
                      {index("IDIndex", "ID")}});
    tables.push_back({QStringLiteral("ToDo"),
                      {num("SyllabusID"), num("ObjType"), num("ObjID"), num("Number")},
                      {index("SyllabusID", "SyllabusID")}});
    // Checks on the files a task's lab leaves, and in the journal each time they ran.
    // Tables of their own, so a course without checks reads as before and an older
    // journal is given them when it is opened.
    tables.push_back({QStringLiteral("LabCheck"),
                      {num("TaskID"), num("Number"), text("File", kFileSize), text("Kind", 30), text("Locator", kFileSize),
                       memo("Expected"), memo("Message"), flag("Required")},
                      {index("TaskID", "TaskID")},
                      true});
    // The fourth member marks the table as added later; LabCheck and LabCheckRun are the only such
    // tables, and they come last in the list.
    tables.push_back({QStringLiteral("LabCheckRun"),
                      {num("TaskID"), date("RunDate"), flag("Passed"), num("Checks"), memo("Failed")},
                      {index("TaskID", "TaskID")},
                      true});
    return tables;
}

// Maps a column to its declared SQL type; for example text("Name", 100) gives "TEXT(100)",
// memo("Question") gives "TEXT" and flag("Done") gives "BOOLEAN DEFAULT 0".
QString declaredType(const ColumnDef& column)
{
    switch (column.kind) {
    case K::Number:
        // In SQLite an INTEGER PRIMARY KEY column stands for the rowid, so its numbers match the
        // ORDER BY rowid that CourseSchemaCopy reads by.
        return column.counter ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT") : QStringLiteral("INTEGER");
    case K::Flag:
        return QStringLiteral("BOOLEAN DEFAULT 0");
    case K::Date:
        return QStringLiteral("DATETIME");
    case K::Text:
        return column.size > 0 ? QStringLiteral("TEXT(%1)").arg(column.size) : QStringLiteral("TEXT");
    case K::Other:
        break;
    }
    return {};
}

} // namespace

// Returns the first column whose name matches regardless of case, or null when none does.
const ColumnDef* TableDef::column(const QString& name) const
{
    for (const ColumnDef& c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const std::vector<TableDef>& CourseSchema()
{
    // A function-local static is built on the first call, once even when threads race, and the
    // returned reference stays valid until the program ends.
    static const std::vector<TableDef> schema = buildSchema();
    return schema;
}

// Matches the name regardless of case, so "workbook" finds the Workbook table; gives null for a
// name the schema lacks.
const TableDef* CourseSchemaTable(const QString& name)
{
    for (const TableDef& table : CourseSchema()) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

// Every statement ends in ";\n", so the results for several tables can be joined into one script.
// For Workbook this gives a CREATE TABLE followed by two CREATE INDEX statements.
QString CourseSchemaTableSql(const TableDef& table, bool ifMissing)
{
    QStringList columns;
    for (const ColumnDef& column : table.columns)
        columns.append(Database::quoteIdentifier(column.name) + QLatin1Char(' ') + declaredType(column));
    const QString create = ifMissing ? QStringLiteral("CREATE TABLE IF NOT EXISTS") : QStringLiteral("CREATE TABLE");
    const QString createIndex = ifMissing ? QStringLiteral("CREATE INDEX IF NOT EXISTS") : QStringLiteral("CREATE INDEX");
    QString sql = QStringLiteral("%1 %2 (%3);\n").arg(create, Database::quoteIdentifier(table.name), columns.join(QStringLiteral(", ")));
    // The prefix keeps same-named indexes apart: Goal's and Skill's "ParentID" indexes become
    // Goal_ParentID and Skill_ParentID.
    for (const IndexDef& index : table.indexes) {
        // Index names are global to a database file, so each carries its table's name.
        sql += QStringLiteral("%1 %2 ON %3 (%4);\n")
                   .arg(createIndex, Database::quoteIdentifier(table.name + QLatin1Char('_') + index.name),
                        Database::quoteIdentifier(table.name), Database::quoteIdentifier(index.column));
    }
    return sql;
}

// Plain CREATE statements in schema order, so the script fails on a database that already has any
// of these tables.
QString CourseSchemaSql()
{
    QString sql;
    for (const TableDef& table : CourseSchema())
        sql += CourseSchemaTableSql(table);
    return sql;
}

bool CourseSchemaAddMissingTables(Database& db, EngineError& error)
{
    QString sql;
    // First the tables of the first schema that gained columns. One of them missing (or
    // a disk that cannot tell) means a damaged journal, not an old one: it is left as it
    // is, and the load reports what it cannot read.
    for (const TableDef& table : CourseSchema()) {
        // Only Task, Answers and PreAnswers have columns added later.
        const bool gainedColumns =
            std::any_of(table.columns.begin(), table.columns.end(), [](const ColumnDef& c) { return c.addedLater; });
        // Tables added later are handled by the second loop, and tables with no later columns need
        // no check.
        if (table.addedLater || !gainedColumns)
            continue;
        EngineError lookup;
        // Looked up into a local error, so a NoSuchTable result never reaches the caller's `error`
        // when the function returns true.
        const std::shared_ptr<const TableInfo> present = db.table(table.name, lookup);
        if (!present) {
            if (lookup.number != Err::NoSuchTable) {
                error = lookup;
                return false;
            }
            // Returning here drops any ALTER statements already gathered and skips the second
            // loop, so the database is left unchanged.
            return true;
        }
        for (const ColumnDef& column : table.columns) {
            // A journal whose Answers lacks Confidence gets "ALTER TABLE Answers ADD COLUMN
            // Confidence INTEGER" with the names quoted; existing rows hold Null there.
            if (column.addedLater && present->indexOf(column.name) < 0)
                sql += QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3;\n")
                           .arg(Database::quoteIdentifier(table.name), Database::quoteIdentifier(column.name),
                                declaredType(column));
        }
    }
    // Once one later table is missing the rest are made where missing, unasked: each
    // question costs a read, and a failing disk answers every one with "no such table".
    bool oneMissing = false;
    // Schema order matters here. LabCheck is looked up first, and if it is present so is
    // LabCheckRun. After the first missing table, every later one is created with IF NOT EXISTS,
    // which leaves a table that already exists as it is.
    for (const TableDef& table : CourseSchema()) {
        if (!table.addedLater)
            continue;
        if (!oneMissing) {
            EngineError lookup;
            if (db.table(table.name, lookup))
                continue;
            if (lookup.number != Err::NoSuchTable) {
                error = lookup;
                return false;
            }
            oneMissing = true;
        }
        // With ifMissing set, the table's indexes also get IF NOT EXISTS, so an index that already
        // exists does not make the script fail.
        sql += CourseSchemaTableSql(table, true);
    }
    // Nothing to add means the journal is up to date, and no transaction is opened.
    if (sql.isEmpty())
        return true;
    // Each return after this point that comes before the commit leaves the transaction
    // uncommitted.
    Transaction transaction(db);
    if (!transaction.active()) {
        error = transaction.error();
        return false;
    }
    if (!db.execute(sql, error))
        return false;
    if (!transaction.commit()) {
        error = transaction.error();
        return false;
    }
    return true;
}

// The whole script runs in a single execute call inside one transaction.
bool CreateCourseSchema(Database& db, EngineError& error)
{
    Transaction transaction(db);
    if (!transaction.active()) {
        error = transaction.error();
        return false;
    }
    if (!db.execute(CourseSchemaSql(), error))
        return false;
    if (!transaction.commit()) {
        error = transaction.error();
        return false;
    }
    return true;
}

bool CourseSchemaCopy(Database& from, Database& to, EngineError& error)
{
    // Opened before CreateCourseSchema, so the tables are created inside this same transaction as
    // the copied rows.
    Transaction transaction(to);
    if (!transaction.active()) {
        error = transaction.error();
        return false;
    }
    if (!CreateCourseSchema(to, error))
        return false;
    for (const TableDef& table : CourseSchema()) {
        // Writes straight into the caller's `error`; only NoSuchTable is passed over, for a table
        // the source journal predates.
        const std::shared_ptr<const TableInfo> source = from.table(table.name, error);
        if (!source) {
            // A journal older than a table has none of its rows.
            if (error.number == Err::NoSuchTable)
                continue;
            return false;
        }
        QStringList columns;
        QStringList places;
        // Only columns in both the schema and the source are copied; a column the source lacks,
        // such as Confidence, stays Null in `to`.
        for (const ColumnDef& column : table.columns) {
            if (source->indexOf(column.name) < 0)
                continue;
            columns.append(Database::quoteIdentifier(column.name));
            // Numbered placeholders follow the column order, so three copied columns give "?1, ?2,
            // ?3".
            places.append(QStringLiteral("?%1").arg(places.size() + 1));
        }
        const QString list = columns.join(QStringLiteral(", "));
        std::unique_ptr<Recordset> rows = from.openRecordset(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(list, Database::quoteIdentifier(table.name)), error);
        if (!rows)
            return false;
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(Database::quoteIdentifier(table.name), list, places.join(QStringLiteral(", ")));
        // Values are bound by position, so this depends on the field names coming back in the
        // order of the SELECT list.
        const QStringList names = rows->fieldNames();
        for (; !rows->eof(); rows->moveNext()) {
            QVariantList values;
            for (const QString& name : names) {
                QVariant value;
                if (!rows->value(name, value)) {
                    error = rows->lastError();
                    return false;
                }
                values.append(value);
            }
            if (!to.execute(insert, error, values))
                return false;
        }
        // eof can also come from a failed read, so lastError tells a finished table from a broken
        // one.
        if (rows->lastError().failed()) {
            error = rows->lastError();
            return false;
        }
    }
    // Runs after every insert, so each counter starts above the highest number copied, and before
    // the commit, so it is part of the same transaction.
    if (!to.advanceCounters(error))
        return false;
    if (!transaction.commit()) {
        error = transaction.error();
        return false;
    }
    return true;
}
