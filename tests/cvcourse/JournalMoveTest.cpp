/*
 * Tests for moving a seat's journal database between a local file and the training centre's
 * server, and for bringing older journals on the server up to date. The first test builds the tiny
 * course, copies its database as a journal, fills it with rows, and takes a text snapshot of every
 * row with `contents`. It then moves the journal in, checks that the registry finds the student,
 * moves it back out to a file, and compares both copies with the snapshot. The second test makes
 * an older journal on a `TestCentre` and shows that a student cannot add the missing tables, but
 * can after `UpgradeCentreSchemas` runs.
 */
#include "TinyCourse.h"

#include "CourseChecker.h"
#include "CourseReader.h"
#include "CourseWriter.h"
#include "JournalMove.h"
#include "core/DBUtils.h"
#include "core/DatabaseLocation.h"
#include "core/db/ServerConnection.h"
#include "core/Registry.h"
#include "course/CourseSchema.h"
#include "support/TempDir.h"
#include "support/TestCentre.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Every row of every table, in stored order, as text.
QStringList contents(Database& db)
{
    // Tables come in `CourseSchema` order and columns in each table's declared order, so two
    // databases with the same rows give equal lists whatever engine holds them.
    QStringList lines;
    for (const TableDef& table : CourseSchema()) {
        EngineError error;
        // Ordering by rowid keeps insertion order, so the comparison is line by line and not by
        // set.
        auto rs = db.openRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table.name), error);
        // This is `EXPECT_TRUE` and not `ASSERT_TRUE`, because gtest's fatal assertions only work
        // in functions returning void and this one returns a list.
        EXPECT_TRUE(rs) << table.name.toStdString() << ": " << error.detail.toStdString();
        for (; rs && !rs->eof(); rs->moveNext()) {
            QStringList values;
            for (const ColumnDef& column : table.columns) {
                QVariant value;
                rs->value(column.name, value);
                // A null prints as `<null>` because `QVariant::toString` of a null gives an empty
                // text, which would not differ from a stored empty text.
                values.append(column.name + QLatin1Char('=') + (value.isNull() ? QStringLiteral("<null>") : value.toString()));
            }
            lines.append(table.name + QLatin1Char(' ') + values.join(QLatin1Char(' ')));
        }
    }
    return lines;
}

} // namespace

// A single seat's journal, with progress, answers and a syllabus, moved onto the centre
// and written back to a file holds every row it had, and the server's copy goes on
// numbering after them.
TEST(JournalMove, InToTheCentreAndOutToAFileKeepsEveryRow)
{
    TempDir dir;
    Diagnostics diagnostics;
    WriteTinyCourse(dir.file(QStringLiteral("src")), TinyCourseYaml());
    const auto course = ReadCourseFile(dir.file(QStringLiteral("src/course.yaml")), diagnostics);
    ASSERT_TRUE(course);
    ASSERT_TRUE(BuildCourse(*course, dir.file(QStringLiteral("src")), dir.file(QStringLiteral("out")), diagnostics));
    const QString studentDir = dir.file(QStringLiteral("students/ab"));
    QDir().mkpath(studentDir);
    const QString file = studentDir + QStringLiteral("/Journal.mdb");
    ASSERT_TRUE(QFile::copy(dir.file(QStringLiteral("out/Course.mdb")), file));
    QStringList before;
    {
        EngineError error;
        auto journal = Database::open(file, false, error);
        ASSERT_TRUE(journal);
        // The student ID `ab` matches the directory name, which the registry check below finds
        // again.
        mustExecute(*journal, QStringLiteral("UPDATE Student SET StudentID = 'ab', Name = 'Ann Bee', Inited = -1"));
        mustExecute(*journal, QStringLiteral("UPDATE Task SET Done = True, Score = 80, DoneDate = ?1 WHERE ID = 100"),
                    {QDateTime(QDate(2026, 3, 7), QTime(9, 30))});
        mustExecute(*journal, QStringLiteral("INSERT INTO Answers (ID, TaskID, Answered, Correct, Sure, AnswerText) "
                                             "VALUES (1001, 100, True, True, False, ?1)"),
                    {QStringLiteral("a, \"quoted\" — ünïcode")});
        // The syllabus ID is set explicitly to 7 so the last check can expect the server's counter
        // to give 8.
        mustExecute(*journal, QStringLiteral("INSERT INTO Syllabus (ID, Name) VALUES (7, 'Mine')"));
        mustExecute(*journal, QStringLiteral("INSERT INTO ToDo (SyllabusID, ObjType, ObjID, Number) VALUES (7, 4, 200, 1)"));
        before = contents(*journal);
    }

    QString message;
    // No centre exists yet and the course key is empty, so the move must fail and say why.
    EXPECT_FALSE(MoveJournalIn(studentDir, QString(), message));
    EXPECT_TRUE(message.contains(QStringLiteral("no training centre"))) << message.toStdString();

    TestCentre centre;
    // The process ID in the key keeps parallel test runs from sharing one registry entry; the
    // entry is deleted at the end.
    const QString courseKey = QStringLiteral("TINY%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(Registry().AddCourse(courseKey, QStringLiteral("Tiny"), dir.file(QStringLiteral("out")), QString(), QString()));
    ASSERT_TRUE(MoveJournalIn(studentDir, courseKey, message)) << message.toStdString();
    EXPECT_FALSE(MoveJournalIn(studentDir, courseKey, message)) << "a journal on the server is never overwritten";
    {
        Registry registry;
        // Resolving the student within this course shows the move registered the name from the
        // journal and the cleaned student path.
        registry.LetCourseID(courseKey);
        ASSERT_TRUE(registry.SetStudentID(QStringLiteral("ab")));
        EXPECT_EQ(registry.StudentName(), QStringLiteral("Ann Bee"));
        EXPECT_EQ(registry.StudentPath(), QDir::cleanPath(studentDir));
    }
    std::unique_ptr<Database> onServer;
    // The same file path now opens a database reporting `onServer()`, and its rows must equal the
    // snapshot taken before the move.
    ASSERT_TRUE(DBOpenDatabase(file, onServer));
    ASSERT_TRUE(onServer->onServer());
    EXPECT_EQ(contents(*onServer), before);

    const QString exported = dir.file(QStringLiteral("exported.mdb"));
    ASSERT_TRUE(MoveJournalOut(studentDir, exported, message)) << message.toStdString();
    EXPECT_FALSE(MoveJournalOut(studentDir, exported, message)) << "an existing file is never overwritten";
    {
        EngineError error;
        auto back = Database::open(exported, true, error);
        ASSERT_TRUE(back) << error.detail.toStdString();
        EXPECT_EQ(contents(*back), before);
    }

    // The syllabus counter goes on after the syllabus moved in.
    mustExecute(*onServer, QStringLiteral("INSERT INTO Syllabus (Name) VALUES ('Next')"));
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(onServer.get(), QStringLiteral("SELECT ID FROM Syllabus WHERE Name = 'Next'"), rs));
    // Seven was the highest syllabus ID moved in, so the server's next generated ID must be 8.
    EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("ID")), 8);
    // The recordset is released before its database, and both before the course entry is deleted
    // from the registry.
    rs.reset();
    onServer.reset();
    EXPECT_TRUE(Registry().DelCourse(courseKey));
}

// A seat may not change a journal's tables, so the journal a newer workshop would add
// to on opening is brought up to date by the centre's administrator: the setup, run
// again after an upgrade, does it for every course and journal on the server.
TEST(JournalMove, TheSetupBringsOlderJournalsUpToDateForTheSeats)
{
    TestCentre centre;
    const QString journal = QStringLiteral("/students/ab/Journal.mdb");
    {
        // Dropping a table and a column imitates a journal created by an older schema; the block
        // ends before the centre is set up.
        auto older = centre.createSchemaDatabase(journal);
        ASSERT_TRUE(older);
        mustExecute(*older, QStringLiteral("DROP TABLE LabCheckRun"));
        mustExecute(*older, QStringLiteral("ALTER TABLE Answers DROP COLUMN Confidence"));
    }
    centre.setUp();
    const DatabaseLocation onServer = DatabaseLocation::Of(journal);
    // The journal's student, given a password by the manager (here the administrator).
    EngineError error;
    // The password is set as the administrator for the journal's own schema, then remembered so
    // the student connection below can log in.
    ASSERT_TRUE(SetStudentPasswordOnCentre(centre.connection(), onServer.schema(), "Pass-1", false, error)) << error.detail.toStdString();
    const QString student = ServerConnectionAs(centre.connection(), onServer.schema());
    ServerRememberPassword(student, "Pass-1");
    // The lambda succeeds only if the student can open the journal, add any missing tables, and
    // write to both the restored table and the restored column. `error` is captured by reference,
    // so the failure message after each call shows the last error.
    const auto studentOpens = [&] {
        auto db = Database::openOnServer(student, onServer.schema(), false, error);
        EXPECT_TRUE(db) << error.detail.toStdString();
        return db && CourseSchemaAddMissingTables(*db, error)
               && db->execute(QStringLiteral("INSERT INTO LabCheckRun (TaskID, Passed) VALUES (100, -1)"), error)
               && db->execute(QStringLiteral("UPDATE Answers SET Confidence = 1"), error);
    };
    EXPECT_FALSE(studentOpens()) << "a student cannot add the tables themselves";

    QString message;
    // The upgrade runs over every course and journal on the centre, so afterwards the same student
    // steps succeed.
    ASSERT_TRUE(UpgradeCentreSchemas(centre.connection(), message)) << message.toStdString();
    EXPECT_TRUE(studentOpens()) << error.detail.toStdString();
}
