/*
 * Sets up a course directory for tests and fills its Course.mdb. The constructor creates LabFiles
 * and Answers with their marker files, creates the schema database, inserts the Course row with ID
 * 1 and a default Student row. Each helper runs its statements at once through sql() and returns
 * the builder, so calls chain. goal, skill and task number themselves from their existing siblings
 * when given a negative number. build() computes the child and task counts and closes the
 * database, so it comes after every helper call; journalFor copies the finished file.
 */
#include "support/CourseBuilder.h"

#include "core/Paths.h"
#include "core/db/Recordset.h"
#include "course/CourseSchema.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Creates the file empty, or truncates it if it exists. A failed open is reported as a non-fatal
// test failure naming the path; the file closes when f leaves scope.
void touch(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

CourseBuilder::CourseBuilder(const QString& courseDir, const QString& courseId, const QString& name)
    : m_dir(courseDir)
{
    // mkpath also creates m_dir itself and any missing parents.
    QDir().mkpath(UtilsJoinPath(m_dir, QStringLiteral("LabFiles")));
    QDir().mkpath(UtilsJoinPath(m_dir, QStringLiteral("Answers")));
    touch(UtilsJoinPath(m_dir, QStringLiteral("LabFiles/About.hlp")));
    touch(UtilsJoinPath(m_dir, QStringLiteral("Answers/Answers.txt")));
    // m_db stays open for every helper until build() resets it.
    m_db = createSchemaDatabase(databasePath());
    // The course is always row 1: goal() hangs every goal from ParentID 1.
    sql(QStringLiteral("INSERT INTO Course (ID, Name, Version, CourseID, ContextID, Workbooks, Done, Score, TasksDone) "
                       "VALUES (1, ?1, '1.0', ?2, 0, 0, 0, 0, 0)"),
        {name, courseId});
    // Starts with an empty, not-inited student; a later studentRecord() replaces it, since it
    // deletes every Student row first.
    studentRecord(QString(), false);
}

QString CourseBuilder::databasePath() const
{
    return UtilsJoinPath(m_dir, QStringLiteral("Course.mdb"));
}

CourseBuilder& CourseBuilder::sql(const QString& statement, const QVariantList& params)
{
    // Every helper goes through here, so each statement runs against the open database
    // immediately; after build() m_db is null and no helper may be called.
    mustExecute(*m_db, statement, params);
    return *this;
}

// Counts the rows already under the parent and returns one more: with two skills under goal 1, the
// next is 3. If the recordset fails to open, n stays invalid and toInt() gives 0, so the result is
// 1.
int CourseBuilder::nextNumber(const QString& table, const QString& parentColumn, qint32 parentId)
{
    EngineError error;
    auto rs = m_db->openRecordset(
        QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE %2 = ?1").arg(table, parentColumn), error, {parentId});
    QVariant n;
    if (rs)
        rs->value(QStringLiteral("N"), n);
    return n.toInt() + 1;
}

CourseBuilder& CourseBuilder::goal(qint32 id, const QString& name, int number)
{
    // A negative number asks for the next free one among the goals of course 1.
    if (number < 0)
        number = nextNumber(QStringLiteral("Goal"), QStringLiteral("ParentID"), 1);
    return sql(QStringLiteral("INSERT INTO Goal (ID, ParentID, Name, Number, Done, Workbooks, Score, TasksDone) "
                              "VALUES (?1, 1, ?2, ?3, 0, 0, 0, 0)"),
               {id, name, number});
}

CourseBuilder& CourseBuilder::skill(qint32 id, qint32 goalId, const QString& name, int number)
{
    if (number < 0)
        number = nextNumber(QStringLiteral("Skill"), QStringLiteral("ParentID"), goalId);
    return sql(QStringLiteral("INSERT INTO Skill (ID, ParentID, Name, Number, Done, Workbooks, Score, TasksDone) "
                              "VALUES (?1, ?2, ?3, ?4, 0, 0, 0, 0)"),
               {id, goalId, name, number});
}

CourseBuilder& CourseBuilder::task(qint32 id, qint32 skillId, const QString& name, int number, const QString& taskFile)
{
    if (number < 0)
        number = nextNumber(QStringLiteral("Task"), QStringLiteral("ParentID"), skillId);
    return sql(QStringLiteral("INSERT INTO Task (ID, ParentID, Name, Number, TaskFile, Done, TaskSkipped, Score, Questions) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, 0, 0, 0, 0)"),
               {id, skillId, name, number, taskFile});
}

CourseBuilder& CourseBuilder::workbook(qint32 id, qint16 parentType, qint32 parentId, const QString& name, const QString& file)
{
    // parentType 1 means Course, 2 means Goal, any other value means Skill; the parent's Workbooks
    // is set to -1 before the Workbook row is inserted.
    const QString table = parentType == 1 ? QStringLiteral("Course") : parentType == 2 ? QStringLiteral("Goal") : QStringLiteral("Skill");
    sql(QStringLiteral("UPDATE %1 SET Workbooks = -1 WHERE ID = ?1").arg(table), {parentId});
    return sql(QStringLiteral("INSERT INTO Workbook (ID, ParentType, ParentID, Name, File) VALUES (?1, ?2, ?3, ?4, ?5)"),
               {id, parentType, parentId, name, file});
}

CourseBuilder& CourseBuilder::platform(qint32 id, const QString& name, const QString& file, const QString& special)
{
    return sql(QStringLiteral("INSERT INTO Platform (ID, Name, File, OpenKeys, CloseKeys, SaveKeys, QuitKeys, ClassMain, "
                              "AppTitle, IsMDI, DefPath, Special) VALUES (?1, ?2, ?3, '', '', '^s', '%{F4}', '', '', 0, '', ?4)"),
               {id, name, file, special});
}

CourseBuilder& CourseBuilder::datafile(qint32 id, qint32 platformId, const QString& file, const QString& name)
{
    return sql(QStringLiteral("INSERT INTO Datafile (ID, PlatformID, File, Name, LocateBy, Special) VALUES (?1, ?2, ?3, ?4, 0, '')"),
               {id, platformId, file, name});
}

CourseBuilder& CourseBuilder::link(const QString& table, qint32 taskId, qint32 otherId, bool forLab, bool forAnswer)
{
    // Any table other than TaskPlatform is linked through a DatafileID column.
    const QString column = table == QLatin1String("TaskPlatform") ? QStringLiteral("PlatformID") : QStringLiteral("DatafileID");
    return sql(QStringLiteral("INSERT INTO %1 (TaskID, %2, ForLab, ForAnswer) VALUES (?1, ?2, ?3, ?4)").arg(table, column),
               {taskId, otherId, forLab, forAnswer});
}

CourseBuilder& CourseBuilder::cleanup(const QString& fileSpec)
{
    return sql(QStringLiteral("INSERT INTO Cleanup (FileSpec) VALUES (?1)"), {fileSpec});
}

CourseBuilder& CourseBuilder::syllabus(qint32 id, const QString& name, const QList<QPair<qint16, qint32>>& objects)
{
    sql(QStringLiteral("INSERT INTO Syllabus (ID, Name) VALUES (?1, ?2)"), {id, name});
    int number = 1;
    for (const auto& object : objects)
        sql(QStringLiteral("INSERT INTO ToDo (SyllabusID, ObjType, ObjID, Number) VALUES (?1, ?2, ?3, ?4)"),
            {id, object.first, object.second, number++});
    return *this;
}

CourseBuilder& CourseBuilder::studentRecord(const QString& studentId, bool inited, const QString& password)
{
    // Keeps the Student table at one row: the old record is removed before the new one goes in.
    sql(QStringLiteral("DELETE FROM Student"));
    return sql(QStringLiteral("INSERT INTO Student (StudentID, Name, FirstName, Password, Inited, PreTest, Labs, PostTest, "
                              "Results, AutoSave, CleanupLabs, AutoLaunch, VerboseMsgs, UseBackdrop, ShowAnswer, PassingScore, "
                              "SyllabusID, OfferedHelp, AppBar) "
                              "VALUES (?1, 'Ann Bee', 'Ann', ?2, ?3, -1, -1, -1, -1, -1, 0, -1, 0, 0, -1, 80, 0, '0,0,0,0', '')"),
               {studentId, password, inited});
}

CourseBuilder& CourseBuilder::build()
{
    // Goal counts its Skills and Skill counts its Tasks, each through a correlated subquery on
    // ParentID.
    for (const char* level : {"Goal", "Skill"}) {
        const QString child = QString::fromLatin1(level) == QLatin1String("Goal") ? QStringLiteral("Skill") : QStringLiteral("Task");
        sql(QStringLiteral("UPDATE %1 SET NumChildren = (SELECT COUNT(*) FROM %2 WHERE %2.ParentID = %1.ID)")
                .arg(QString::fromLatin1(level), child));
    }
    // The order matters: Skill NumTasks copies the NumChildren just set, and Goal then sums those.
    // Skills with 2 and 3 tasks give their goal 5; a goal with no skills gets 0 through COALESCE.
    sql(QStringLiteral("UPDATE Skill SET NumTasks = NumChildren"));
    sql(QStringLiteral("UPDATE Goal SET NumTasks = (SELECT COALESCE(SUM(NumTasks), 0) FROM Skill WHERE Skill.ParentID = Goal.ID)"));
    sql(QStringLiteral("UPDATE Course SET NumChildren = (SELECT COUNT(*) FROM Goal), NumTasks = (SELECT COUNT(*) FROM Task), "
                       "Questions = 0"));
    // Closes the database so the file can be copied; any later helper call would dereference the
    // null pointer.
    m_db.reset();
    return *this;
}

QString CourseBuilder::journalFor(const QString& studentId, const QString& studentDir, const QByteArray& storedPassword) const
{
    QDir().mkpath(studentDir);
    const QString journal = UtilsJoinPath(studentDir, QStringLiteral("Journal.mdb"));
    // QFile::copy will not overwrite an existing file, so an earlier journal is removed first.
    QFile::remove(journal);
    EXPECT_TRUE(QFile::copy(databasePath(), journal));
    EngineError error;
    auto db = Database::open(journal, false, error);
    EXPECT_TRUE(db) << error.detail.toStdString();
    if (db)
        mustExecute(*db, QStringLiteral("UPDATE Student SET StudentID = ?1, Inited = -1, Password = ?2"),
                    {studentId, QString::fromLatin1(storedPassword)});
    return studentDir;
}
