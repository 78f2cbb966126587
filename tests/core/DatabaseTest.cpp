#include "core/DBUtils.h"
#include "core/ErrorTexts.h"
#include "core/db/RowReader.h"
#include "course/CourseSchema.h"
#include "core/Globals.h"
#include "support/ScriptedScreen.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"
#include "support/TestServer.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

#include <sqlite3.h>

namespace {

// Each case runs against a file and against a schema on the private server.
class DatabaseTest : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override
    {
        db = createSchemaDatabase(store, QStringLiteral("Journal.mdb"));
        ASSERT_TRUE(db);
        // Rows deliberately out of key order, with a repeated parent.
        const QList<QList<int>> tasks = {{40, 2}, {10, 1}, {30, 2}, {20, 1}, {50, 3}, {25, 2}};
        for (const auto& t : tasks)
            mustExecute(*db, QStringLiteral("INSERT INTO Task (ID, ParentID, Name, Number) VALUES (?1, ?2, ?3, ?1)"),
                        {t[0], t[1], QStringLiteral("Task %1").arg(t[0])});
    }

    // The IDs from the first row, or from the current one.
    QList<int> walk(Recordset& rs, bool fromFirst = true)
    {
        QList<int> ids;
        if (fromFirst)
            rs.moveFirst();
        for (; !rs.eof(); rs.moveNext())
            ids.append(DBGetLong(&rs, QStringLiteral("ID")));
        return ids;
    }

    TestStore store{GetParam()};
    TempDir dir;
    std::unique_ptr<Database> db;
};

TEST_P(DatabaseTest, TableCursorFollowsItsIndexAndSeeks)
{
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Task"), rs, QStringLiteral("IDIndex")));
    EXPECT_EQ(walk(*rs), QList<int>({10, 20, 25, 30, 40, 50}));

    ASSERT_TRUE(rs->setIndex(QStringLiteral("ParentID")));
    // Equal keys keep the order in which the rows were stored.
    EXPECT_EQ(walk(*rs), QList<int>({10, 20, 40, 30, 25, 50}));

    struct Seek {
        const char* index;
        const char* comparison;
        int key;
        bool noMatch;
        int id;
    };
    const Seek seeks[] = {
        {"IDIndex", "=", 30, false, 30},   {"IDIndex", "=", 31, true, 0},   {"IDIndex", ">=", 31, false, 40},
        {"IDIndex", ">=", 51, true, 0},    {"IDIndex", ">", 40, false, 50}, {"ParentID", "=", 2, false, 40},
        {"ParentID", ">=", 3, false, 50},  {"ParentID", "=", 9, true, 0},
    };
    for (const Seek& s : seeks) {
        SCOPED_TRACE(std::string(s.index) + s.comparison + std::to_string(s.key));
        ASSERT_TRUE(rs->setIndex(QString::fromLatin1(s.index)));
        ASSERT_TRUE(rs->seek(QString::fromLatin1(s.comparison), s.key));
        EXPECT_EQ(rs->noMatch(), s.noMatch);
        if (!s.noMatch) {
            EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("ID")), s.id);
        }
    }

    // Walking on from a seek goes through the rest of the group and beyond.
    rs->setIndex(QStringLiteral("ParentID"));
    rs->seek(QStringLiteral("="), 2);
    QList<int> rest;
    for (; !rs->eof(); rs->moveNext())
        rest.append(DBGetLong(rs.get(), QStringLiteral("ID")));
    EXPECT_EQ(rest, QList<int>({40, 30, 25, 50}));
}

// Inside a transaction a walk reads rows ahead; whatever is written meanwhile, through
// any cursor or statement, must still be seen by the next move.
TEST_P(DatabaseTest, AWalkInATransactionSeesWritesMadeDuringIt)
{
    Transaction transaction(*db);
    ASSERT_TRUE(transaction.active());
    std::unique_ptr<Recordset> rs;
    std::unique_ptr<Recordset> other;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Task"), rs, QStringLiteral("IDIndex")));
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Task"), other, QStringLiteral("IDIndex")));
    EXPECT_EQ(walk(*rs), QList<int>({10, 20, 25, 30, 40, 50}));

    ASSERT_TRUE(rs->moveFirst());
    ASSERT_TRUE(rs->moveNext()); // at 20, with the rows after it read ahead
    ASSERT_TRUE(DBExecute(db.get(), QStringLiteral("INSERT INTO Task (ID, ParentID, Name) VALUES (27, 2, 'New')")));
    ASSERT_TRUE(DBExecute(db.get(), QStringLiteral("DELETE FROM Task WHERE ID = 40")));
    ASSERT_TRUE(other->seek(QStringLiteral("="), 30));
    ASSERT_TRUE(other->edit());
    ASSERT_TRUE(DBSetText(other.get(), QStringLiteral("Name"), QStringLiteral("Renamed")));
    ASSERT_TRUE(other->update());
    QList<int> rest;
    QStringList names;
    while (rs->moveNext() && !rs->eof()) {
        rest.append(DBGetLong(rs.get(), QStringLiteral("ID")));
        names.append(DBGetText(rs.get(), QStringLiteral("Name")));
    }
    EXPECT_EQ(rest, QList<int>({25, 27, 30, 50}));
    EXPECT_EQ(names.value(2), QStringLiteral("Renamed"));

    // An edit through the walking cursor itself.
    ASSERT_TRUE(rs->moveFirst());
    ASSERT_TRUE(rs->moveNext());
    ASSERT_TRUE(rs->edit());
    ASSERT_TRUE(DBSetLong(rs.get(), QStringLiteral("ID"), 26));
    ASSERT_TRUE(rs->update());
    ASSERT_TRUE(rs->moveNext());
    EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("ID")), 27);
    EXPECT_EQ(walk(*rs), QList<int>({10, 25, 26, 27, 30, 50}));
    EXPECT_TRUE(transaction.commit());
}

// However many rows a walk reads at a time, inside a transaction or not, it meets every
// row once, in order, and ends where the table does.
TEST_P(DatabaseTest, AWalkMeetsEveryRowWhateverItReadsAhead)
{
    struct Order {
        const char* index;
        QList<int> ids;
    };
    const Order orders[] = {{"IDIndex", {10, 20, 25, 30, 40, 50}}, {"ParentID", {10, 20, 40, 30, 25, 50}}, {"", {40, 10, 30, 20, 50, 25}}};
    for (const bool inTransaction : {true, false}) {
        std::optional<Transaction> transaction;
        if (inTransaction) {
            transaction.emplace(*db);
            ASSERT_TRUE(transaction->active());
        }
        for (const Order& order : orders) {
            for (const int ahead : {1, 2, 5, 6, 100}) {
                SCOPED_TRACE(std::string(order.index) + " " + std::to_string(ahead) + (inTransaction ? " in a transaction" : ""));
                std::unique_ptr<Recordset> rs;
                ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Task"), rs, QString::fromLatin1(order.index)));
                rs->setRowsAhead(ahead);
                EXPECT_EQ(walk(*rs), order.ids);
                EXPECT_TRUE(rs->eof());
                EXPECT_FALSE(rs->moveNext());
            }
        }
    }
}

// A walk outside a transaction meets the rows as this connection has since written them,
// added or deleted, whatever it had read ahead.
TEST_P(DatabaseTest, AWalkOutsideATransactionMeetsItsOwnWrites)
{
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Task"), rs, QStringLiteral("IDIndex")));
    rs->setRowsAhead(100);
    ASSERT_TRUE(rs->moveNext()); // 20, with the rest read ahead
    ASSERT_TRUE(DBExecute(db.get(), QStringLiteral("DELETE FROM Task WHERE ID = ?1"), {25}));
    ASSERT_TRUE(DBExecute(db.get(), QStringLiteral("UPDATE Task SET Name = ?1 WHERE ID = ?2"), {QStringLiteral("Changed"), 30}));
    ASSERT_TRUE(rs->moveNext());
    EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("ID")), 30);
    EXPECT_EQ(DBGetText(rs.get(), QStringLiteral("Name")), QStringLiteral("Changed"));
    ASSERT_TRUE(DBExecute(db.get(), QStringLiteral("INSERT INTO Task (ID, ParentID, Name) VALUES (?1, ?2, ?3)"),
                          {60, 1, QStringLiteral("Added")}));
    EXPECT_EQ(walk(*rs, false), QList<int>({30, 40, 50, 60}));
}

// One cursor writing different columns of rows in turn: each write stores its own
// columns only, and the row then reads as stored.
TEST_P(DatabaseTest, WritesThroughOneCursorStoreTheirOwnColumns)
{
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Task"), rs, QStringLiteral("IDIndex")));
    struct Write {
        int id;
        const char* column;
        QVariant value;
        QVariant stored;
    };
    const Write writes[] = {{20, "Score", 75, 75},
                            {30, "Name", QStringLiteral("Renamed"), QStringLiteral("Renamed")},
                            {20, "Done", QStringLiteral("True"), -1},
                            {40, "Score", QStringLiteral(" 12 "), 12}};
    for (const Write& w : writes) {
        SCOPED_TRACE(w.column);
        ASSERT_TRUE(rs->seek(QStringLiteral("="), w.id));
        ASSERT_TRUE(rs->edit());
        ASSERT_TRUE(rs->setValue(QString::fromLatin1(w.column), w.value));
        ASSERT_TRUE(rs->update());
        QVariant value;
        ASSERT_TRUE(rs->value(QString::fromLatin1(w.column), value));
        EXPECT_EQ(value.toString(), w.stored.toString());
    }
    std::unique_ptr<Recordset> check;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("SELECT ID, Name, Score, Done FROM Task ORDER BY ID"), check));
    QStringList rows;
    for (; !check->eof(); check->moveNext())
        rows.append(QStringLiteral("%1 %2 %3 %4")
                        .arg(DBGetLong(check.get(), QStringLiteral("ID")))
                        .arg(DBGetText(check.get(), QStringLiteral("Name")))
                        .arg(DBGetLong(check.get(), QStringLiteral("Score")))
                        .arg(DBGetBool(check.get(), QStringLiteral("Done"))));
    EXPECT_EQ(rows, QStringList({QStringLiteral("10 Task 10 0 0"), QStringLiteral("20 Task 20 75 1"), QStringLiteral("25 Task 25 0 0"),
                                 QStringLiteral("30 Renamed 0 0"), QStringLiteral("40 Task 40 12 0"), QStringLiteral("50 Task 50 0 0")}));
}

TEST_P(DatabaseTest, UnknownIndexAndSeekWithoutIndexFail)
{
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Task"), rs));
    EXPECT_FALSE(rs->setIndex(QStringLiteral("NoSuchIndex")));
    EXPECT_EQ(rs->lastError().number, Err::NotAnIndex);
    EXPECT_FALSE(rs->seek(QStringLiteral("="), 10));
    EXPECT_EQ(rs->lastError().number, Err::NotSupported);
    // Without an index the rows come in the order they were stored.
    EXPECT_EQ(walk(*rs), QList<int>({40, 10, 30, 20, 50, 25}));
}

TEST_P(DatabaseTest, NullsReadAsNeutralValues)
{
    mustExecute(*db, QStringLiteral("INSERT INTO Goal (ID) VALUES (7)"));
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Goal"), rs, QStringLiteral("IDIndex")));
    ScriptedScreen screen; // nothing may be shown
    EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("Score")), 0);
    EXPECT_EQ(DBGetText(rs.get(), QStringLiteral("Name")), QString());
    EXPECT_FALSE(DBGetBool(rs.get(), QStringLiteral("Done")));
    EXPECT_EQ(DBGetDate(rs.get(), QStringLiteral("DoneDate")), QString());
}

TEST_P(DatabaseTest, FlagsAreMinusOneAndSumCountsNegative)
{
    const QList<QList<int>> answers = {{1, 5, -1}, {2, 5, 0}, {3, 5, -1}, {4, 6, 1}};
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Answers"), rs, QStringLiteral("ID")));
    for (const auto& a : answers) {
        ASSERT_TRUE(rs->addNew());
        DBSetLong(rs.get(), QStringLiteral("ID"), a[0]);
        DBSetLong(rs.get(), QStringLiteral("TaskID"), a[1]);
        DBSetBool(rs.get(), QStringLiteral("Correct"), a[2]);
        ASSERT_TRUE(rs->update());
    }
    std::unique_ptr<Recordset> sum;
    ASSERT_TRUE(DBOpenRecordset(db.get(),
                                QStringLiteral("SELECT SUM(Correct) as NumCorrect, SUM(Sure) as NumSure FROM Answers WHERE TaskID = 5"),
                                sum));
    EXPECT_EQ(DBGetLong(sum.get(), QStringLiteral("NumCorrect")), -2);
    EXPECT_EQ(DBGetLong(sum.get(), QStringLiteral("NumSure")), 0); // a SUM over nothing true: 0

    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("SELECT SUM(Correct) as N FROM Answers WHERE TaskID = 99"), sum));
    EXPECT_EQ(DBGetLong(sum.get(), QStringLiteral("N")), 0); // Null over no rows

    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("SELECT * FROM Answers WHERE TaskID = 5 AND Correct = True ORDER BY ID"), sum));
    QList<int> ids;
    for (; !sum->eof(); sum->moveNext()) {
        ids.append(DBGetLong(sum.get(), QStringLiteral("ID")));
        EXPECT_TRUE(DBGetBool(sum.get(), QStringLiteral("Correct")));
    }
    EXPECT_EQ(ids, QList<int>({1, 3}));

    // A non-zero number stored by another program still reads as true, and the word
    // True inside a text literal is left alone.
    mustExecute(*db, QStringLiteral("UPDATE Answers SET Sure = 5, AnswerText = 'True' WHERE ID = 4"));
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("SELECT * FROM Answers WHERE AnswerText = 'True'"), sum));
    ASSERT_FALSE(sum->eof());
    EXPECT_TRUE(DBGetBool(sum.get(), QStringLiteral("Sure")));
    EXPECT_EQ(DBGetText(sum.get(), QStringLiteral("AnswerText")), QStringLiteral("True"));
}

TEST_P(DatabaseTest, OverlongTextIsRefusedByTheEngineAndCutByTheSetter)
{
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Task"), rs, QStringLiteral("IDIndex")));
    rs->seek(QStringLiteral("="), 10);
    ASSERT_TRUE(rs->edit());
    const QString longText = QString(300, QLatin1Char('x')) + QStringLiteral("tail");
    EXPECT_FALSE(rs->setValue(QStringLiteral("TaskFile"), longText));
    EXPECT_EQ(rs->lastError().number, Err::FieldTooSmall);
    EXPECT_EQ(rs->fieldSize(QStringLiteral("TaskFile")), 255);

    ScriptedScreen screen; // the cut is silent
    EXPECT_TRUE(DBSetText(rs.get(), QStringLiteral("TaskFile"), longText));
    ASSERT_TRUE(rs->update());
    EXPECT_EQ(DBGetText(rs.get(), QStringLiteral("TaskFile")), longText.left(255));
    // Unbounded text columns take any length.
    rs->edit();
    EXPECT_TRUE(rs->setValue(QStringLiteral("DoneDate"), QDateTime(QDate(2026, 3, 7), QTime(9, 0))));
    rs->update();
    EXPECT_EQ(DBGetDate(rs.get(), QStringLiteral("DoneDate")), QStringLiteral("03/07/26"));
}

TEST_P(DatabaseTest, AddNewThenLastModifiedReadsTheNewCounter)
{
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Syllabus"), rs, QStringLiteral("IDIndex")));
    QList<int> ids;
    for (const char* name : {"First", "Second"}) {
        ASSERT_TRUE(rs->addNew());
        DBSetText(rs.get(), QStringLiteral("Name"), QString::fromLatin1(name));
        ASSERT_TRUE(rs->update());
        ASSERT_TRUE(rs->moveToLastModified());
        ids.append(DBGetLong(rs.get(), QStringLiteral("ID")));
        EXPECT_EQ(DBGetText(rs.get(), QStringLiteral("Name")), QString::fromLatin1(name));
    }
    EXPECT_GT(ids[0], 0);
    EXPECT_GT(ids[1], ids[0]);
}

TEST_P(DatabaseTest, EditingStagesUntilUpdateAndCancelDropsIt)
{
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Task"), rs, QStringLiteral("IDIndex")));
    rs->seek(QStringLiteral("="), 20);
    EXPECT_FALSE(rs->setValue(QStringLiteral("Score"), 5));
    EXPECT_EQ(rs->lastError().number, Err::UpdateWithoutEdit);
    rs->edit();
    DBSetLong(rs.get(), QStringLiteral("Score"), 75);
    EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("Score")), 75); // staged value
    rs->cancelUpdate();
    EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("Score")), 0);
    rs->edit();
    DBSetLong(rs.get(), QStringLiteral("Score"), 80);
    DBSetBool(rs.get(), QStringLiteral("Done"), -1);
    ASSERT_TRUE(rs->update());

    std::unique_ptr<Recordset> check;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("SELECT * FROM Task WHERE ID = 20"), check));
    EXPECT_EQ(DBGetLong(check.get(), QStringLiteral("Score")), 80);
    EXPECT_TRUE(DBGetBool(check.get(), QStringLiteral("Done")));
}

TEST_P(DatabaseTest, FailuresAreReportedAndGiveNeutralValues)
{
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Task"), rs, QStringLiteral("IDIndex")));
    mustExecute(*db, QStringLiteral("UPDATE Task SET Name = 'abc' WHERE ID = 10"));
    rs->moveFirst();
    ScriptedScreen screen;
    screen
        .expectMessage(QStringLiteral("Error 3265: Item not found in this collection.\r\nUnable to get value from field Nope"),
                       MsgBox::Ok, QStringLiteral("Error Message"))
        .expectMessage(QStringLiteral("Error 13: Type mismatch\r\nUnable to get value from field Name"))
        .expectMessage(QStringLiteral("Error 3421: Data type conversion error.\r\nTrying to set Score to 03/07/26"))
        .expectMessage(QStringLiteral("Error 3265: Item not found in this collection.\r\nTrying to set Nope to 7"))
        .expectMessage(QStringLiteral("Error 3265: Item not found in this collection.\r\nTrying to set Nope to -1"));
    EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("Nope")), 0);
    EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("Name")), 0);
    rs->edit();
    EXPECT_FALSE(DBSetDate(rs.get(), QStringLiteral("Score"), QDateTime(QDate(2026, 3, 7), QTime())));
    EXPECT_FALSE(DBSetLong(rs.get(), QStringLiteral("Nope"), 7));
    EXPECT_FALSE(DBSetBool(rs.get(), QStringLiteral("Nope"), true));
    rs->cancelUpdate();

    // Open and execute failures go to the log, not to the screen.
    const QString logPath = Globals().errorLogPath;
    Globals().errorLogPath = dir.file(QStringLiteral("CVErrors.txt"));
    EXPECT_FALSE(DBOpenRecordset(db.get(), QStringLiteral("NoTable"), rs));
    EXPECT_FALSE(rs);
    EXPECT_FALSE(DBExecute(db.get(), QStringLiteral("DELETE FROM NoTable WHERE ID = 1")));
    EXPECT_FALSE(DBExecute(nullptr, QStringLiteral("DELETE FROM Task")));
    const QString log = QString::fromUtf8(readFile(Globals().errorLogPath));
    Globals().errorLogPath = logPath;
    EXPECT_TRUE(log.contains(QStringLiteral("Error 3078: Couldn't find input table or query.")));
    EXPECT_EQ(log.count(QStringLiteral("DEBUG ERROR")), 3);
}

TEST(FileDatabase, OpeningWhatIsNotADatabase)
{
    TempDir dir;
    const QString notADatabase = dir.write(QStringLiteral("text.mdb"), QByteArray("just some text, not a database at all"));
    const QByteArray before = readFile(notADatabase);
    struct Case {
        QString path;
        int number;
    };
    const Case cases[] = {
        {dir.file(QStringLiteral("missing.mdb")), Err::CannotFindFile},
        {dir.path(), Err::CannotFindFile},
        {notADatabase, Err::UnrecognizedFormat},
    };
    for (const Case& c : cases) {
        EngineError error;
        EXPECT_FALSE(Database::open(c.path, false, error)) << c.path.toStdString();
        EXPECT_EQ(error.number, c.number) << c.path.toStdString();
    }
    EXPECT_EQ(readFile(notADatabase), before); // never touched
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("missing.mdb")))); // never created
}

TEST_P(DatabaseTest, ReadOnlyDatabaseRefusesWrites)
{
    db.reset();
    EngineError error;
    std::unique_ptr<Database> ro = store.open(QStringLiteral("Journal.mdb"), true, error);
    ASSERT_TRUE(ro) << error.detail.toStdString();
    EXPECT_TRUE(ro->isReadOnly());
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(ro.get(), QStringLiteral("Task"), rs));
    EXPECT_FALSE(rs->edit());
    EXPECT_EQ(rs->lastError().number, Err::ReadOnlyDatabase);
    EXPECT_FALSE(ro->execute(QStringLiteral("DELETE FROM Task"), error));
    EXPECT_FALSE(ro->execute(QStringLiteral("DELETE FROM Task WHERE ID = ?1"), error, {10}));
    EXPECT_EQ(error.number, Err::ReadOnlyDatabase);

    std::unique_ptr<Database> rw = store.open(QStringLiteral("Journal.mdb"), false, error);
    ASSERT_TRUE(rw) << error.detail.toStdString();
    EXPECT_TRUE(rw->execute(QStringLiteral("DELETE FROM Task WHERE ID = 40"), error));
    std::unique_ptr<Recordset> left;
    ASSERT_TRUE(DBOpenRecordset(ro.get(), QStringLiteral("SELECT COUNT(*) AS N FROM Task"), left));
    EXPECT_EQ(DBGetLong(left.get(), QStringLiteral("N")), 5); // the reader sees the other's write
}

TEST_P(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    {
        Transaction outer(*db);
        mustExecute(*db, QStringLiteral("DELETE FROM Task WHERE ID = 10"));
        {
            Transaction inner(*db);
            mustExecute(*db, QStringLiteral("DELETE FROM Task WHERE ID = 20"));
        } // inner rolled back: 20 stays
        EXPECT_TRUE(outer.commit());
    }
    {
        Transaction abandoned(*db);
        mustExecute(*db, QStringLiteral("DELETE FROM Task"));
    }
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Task"), rs, QStringLiteral("IDIndex")));
    EXPECT_EQ(walk(*rs), QList<int>({20, 25, 30, 40, 50}));

    // A statement that fails inside a transaction fails alone: the work before and
    // after it is committed.
    {
        Transaction transaction(*db);
        mustExecute(*db, QStringLiteral("DELETE FROM Task WHERE ID = ?1"), {20});
        EngineError error;
        EXPECT_FALSE(db->execute(QStringLiteral("DELETE FROM NoSuchTable WHERE ID = ?1"), error, {1}));
        EXPECT_FALSE(db->openRecordset(QStringLiteral("SELECT Nope FROM Task"), error));
        ASSERT_TRUE(rs->seek(QStringLiteral("="), 25));
        ASSERT_TRUE(rs->edit());
        EXPECT_FALSE(rs->setValue(QStringLiteral("Score"), QStringLiteral("many")));
        ASSERT_TRUE(rs->setValue(QStringLiteral("Score"), 9));
        ASSERT_TRUE(rs->update());
        EXPECT_TRUE(transaction.commit()) << transaction.error().detail.toStdString();
    }
    EXPECT_EQ(walk(*rs), QList<int>({25, 30, 40, 50}));
    ASSERT_TRUE(rs->moveFirst());
    EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("Score")), 9);
}

// Two processes writing one journal file take turns at the start of a unit of work: once
// a unit has begun, another writer finds the journal taken (here, with a short wait,
// gives up there) rather than meeting it half-way through.
TEST(FileDatabase, AUnitOfWorkTakesItsTurnAtItsStart)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("Journal.mdb"));
    std::unique_ptr<Database> db = createSchemaDatabase(path);
    ASSERT_TRUE(db);
    mustExecute(*db, QStringLiteral("INSERT INTO Task (ID, ParentID, Name, Number) VALUES (10, 1, 'Task 10', 10)"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 50);
    {
        Transaction mine(*db);
        ASSERT_TRUE(mine.active());
        EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_BUSY);
        mustExecute(*db, QStringLiteral("UPDATE Task SET Name = 'mine' WHERE ID = 10"));
        EXPECT_TRUE(mine.commit());
    }
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE Task SET Name = 'theirs' WHERE ID = 10; COMMIT", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
}

TEST_P(DatabaseTest, CursorsOutlivingTheirDatabaseFailCleanly)
{
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Task"), rs, QStringLiteral("IDIndex")));
    db.reset();
    // A walk over it ends at once, with the failure to report.
    int steps = 0;
    for (; !rs->eof() && steps < 10; ++steps)
        EXPECT_FALSE(rs->moveNext());
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(rs->eof());
    EXPECT_FALSE(rs->moveNext());
    EXPECT_EQ(rs->lastError().number, Err::ObjectNotSet);
    EXPECT_FALSE(rs->edit());
    ScriptedScreen screen;
    screen.expectMessage(QStringLiteral("Error 91: Object variable or With block variable not set\r\nUnable to get value from field ID"));
    EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("ID")), 0);
}

// Engine errors carry the same numbers on both engines.
TEST_P(DatabaseTest, EngineErrorsHaveTheSameNumbers)
{
    struct Case {
        const char* sql;
        QVariantList params;
        int number;
    };
    const Case cases[] = {
        {"SELECT * FROM NoSuchTable", {}, Err::NoSuchTable},
        {"SELECT Nope FROM Task", {}, Err::TooFewParameters},
        {"SELECT FROM WHERE", {}, Err::QuerySyntax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EngineError error;
        EXPECT_FALSE(db->openRecordset(QString::fromLatin1(c.sql), error, c.params));
        EXPECT_EQ(error.number, c.number) << error.detail.toStdString();
    }
    // A unique index refuses a second row with its key, and the database goes on.
    mustExecute(*db, QStringLiteral("CREATE UNIQUE INDEX TaskUnique ON Task (ID)"));
    EngineError error;
    EXPECT_FALSE(db->execute(QStringLiteral("INSERT INTO Task (ID) VALUES (?1)"), error, {10}));
    EXPECT_EQ(error.number, Err::DuplicateKey);
    mustExecute(*db, QStringLiteral("INSERT INTO Task (ID) VALUES (?1)"), {11});
}

// Values come back as the type they went in as, and text is bound, never spliced: a
// quote or a placeholder sign inside it is only text.
TEST_P(DatabaseTest, ValuesRoundTripUnchanged)
{
    const QString awkward = QStringLiteral("O'Brien; DROP TABLE Task; -- ?1 $1 \"ü\" \u00e9\u4e2d");
    mustExecute(*db, QStringLiteral("UPDATE Task SET Name = ?1, TaskFile = ?2, Score = ?3, Done = ?4, DoneDate = ?5 WHERE ID = ?6"),
                {awkward, QString(), -7, true, QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)), 10});
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("SELECT * FROM Task WHERE Name = ?1"), rs, {}, {awkward}));
    ASSERT_FALSE(rs->eof());
    QVariant value;
    EXPECT_TRUE(rs->value(QStringLiteral("Name"), value));
    EXPECT_EQ(value.toString(), awkward);
    EXPECT_TRUE(rs->value(QStringLiteral("TaskFile"), value));
    EXPECT_TRUE(value.isNull() || value.toString().isEmpty());
    EXPECT_TRUE(rs->value(QStringLiteral("Score"), value));
    EXPECT_EQ(value.typeId(), QMetaType::LongLong);
    EXPECT_EQ(value.toLongLong(), -7);
    EXPECT_TRUE(rs->value(QStringLiteral("Done"), value));
    EXPECT_EQ(value.toLongLong(), -1);
    EXPECT_EQ(rs->kind(QStringLiteral("Done")), ColumnKind::Flag);
    EXPECT_EQ(DBGetText(rs.get(), QStringLiteral("Done")), QStringLiteral("True"));
    EXPECT_TRUE(rs->value(QStringLiteral("DoneDate"), value));
    EXPECT_EQ(value.toString(), QStringLiteral("2026-12-14T09:30:05"));
    EXPECT_FALSE(rs->hasField(QStringLiteral("rowid"))); // the engine's own row number stays hidden
    rs->moveNext();
    EXPECT_TRUE(rs->eof());

    // The row reader of long walks reads the same values.
    RowReader reader(db.get(), QStringLiteral("SELECT ID, Name FROM Task WHERE ParentID = ?1 ORDER BY ID DESC"), {2});
    QStringList read;
    while (reader.next())
        read.append(QString::number(reader.integer(0)) + QLatin1Char(' ') + reader.text(1));
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(read, QStringList({QStringLiteral("40 Task 40"), QStringLiteral("30 Task 30"), QStringLiteral("25 Task 25")}));

    // Null sorts before every value, on either engine.
    mustExecute(*db, QStringLiteral("UPDATE Task SET Score = ID"));
    mustExecute(*db, QStringLiteral("UPDATE Task SET Score = NULL WHERE ID = 30"));
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("SELECT ID FROM Task ORDER BY Score, ID"), rs));
    EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("ID")), 30);
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("SELECT ID FROM Task ORDER BY Score DESC, ID"), rs));
    EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("ID")), 50);
}

// A column is named as the table declares it, or as the statement spells it, whatever
// letter case the engine keeps names in: a report keyed by name reads the same rows.
TEST_P(DatabaseTest, ColumnsAreNamedAsDeclaredOrAsTheStatementSpellsThem)
{
    QStringList declared;
    for (const ColumnDef& column : CourseSchemaTable(QStringLiteral("Task"))->columns)
        declared.append(column.name);
    ASSERT_TRUE(declared.contains(QStringLiteral("ParentID")));
    struct Case {
        const char* source;
        QStringList names;
    };
    const Case cases[] = {
        {"Task", declared},
        {"SELECT * FROM Task", declared},
        {"SELECT * FROM task WHERE parentid = 2", declared},
        {"SELECT parentid, taskfile AS TaskFile FROM Task", {QStringLiteral("ParentID"), QStringLiteral("TaskFile")}},
        {"SELECT ParentID AS Parent, COUNT(*) AS TaskCount, SUM(Done) AS DoneSum FROM Task GROUP BY ParentID",
         {QStringLiteral("Parent"), QStringLiteral("TaskCount"), QStringLiteral("DoneSum")}},
    };
    const auto namesIn = [](Database& database, const char* source) {
        EngineError error;
        auto rs = database.openRecordset(QString::fromLatin1(source), error);
        EXPECT_TRUE(rs) << source << ": " << error.detail.toStdString();
        return rs ? rs->fieldNames() : QStringList();
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesIn(*db, c.source), c.names) << c.source;
    EngineError tableError;
    std::shared_ptr<const TableInfo> info = db->table(QStringLiteral("task"), tableError);
    ASSERT_TRUE(info) << tableError.detail.toStdString();
    EXPECT_EQ(info->name, QStringLiteral("Task"));
    EXPECT_EQ(info->resolveIndex(QStringLiteral("IDIndex")), QStringLiteral("ID"));

    // A journal copied whole on the server keeps the names.
    if (GetParam() == TestEngine::Server) {
        db.reset();
        EngineError error;
        ASSERT_TRUE(Database::copyOnServer(TestServerConnection(), store.schema(QStringLiteral("Journal.mdb")),
                                           store.schema(QStringLiteral("Copy.mdb")), error))
            << error.detail.toStdString();
        auto copy = store.open(QStringLiteral("Copy.mdb"), true, error);
        ASSERT_TRUE(copy) << error.detail.toStdString();
        for (const Case& c : cases)
            EXPECT_EQ(namesIn(*copy, c.source), c.names) << "copy: " << c.source;
    }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, DatabaseTest, ::testing::Values(TestEngine::File, TestEngine::Server), TestEngineName);

TEST(ServerDatabase, OpeningWhatIsNotThere)
{
    EngineError error;
    EXPECT_FALSE(Database::openOnServer(TestServerConnection(), QStringLiteral("no_such_journal"), false, error));
    EXPECT_EQ(error.number, Err::CannotFindFile);
    // A server nobody runs: the socket directory holds no server.
    TempDir dir;
    EXPECT_FALSE(Database::openOnServer(QStringLiteral("host=%1 port=5432 dbname=centre connect_timeout=2").arg(dir.path()),
                                        QStringLiteral("journal"), false, error));
    EXPECT_EQ(error.number, Err::CannotOpenFile);
    EXPECT_FALSE(error.detail.isEmpty());
}

// A seat whose connection to the server is cut mid-transaction: nothing of the unit of
// work is stored, every later step fails with the disk-or-network error rather than
// running outside the transaction, and a database opened again works.
TEST(ServerDatabase, ALostConnectionLosesNoHalfWrittenWork)
{
    TestStore store(TestEngine::Server);
    std::unique_ptr<Database> db = createSchemaDatabase(store, QStringLiteral("journal"));
    ASSERT_TRUE(db);
    mustExecute(*db, QStringLiteral("INSERT INTO Task (ID, Score) VALUES (?1, ?2)"), {1, 10});
    EngineError error;
    std::unique_ptr<Database> admin = Database::openOnServer(TestServerConnection(), store.schema(QStringLiteral("journal")), false, error);
    ASSERT_TRUE(admin) << error.detail.toStdString();
    std::unique_ptr<Recordset> backend;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("SELECT pg_backend_pid() AS Pid"), backend));
    const int pid = DBGetLong(backend.get(), QStringLiteral("Pid"));
    ASSERT_GT(pid, 0);
    {
        Transaction transaction(*db);
        ASSERT_TRUE(transaction.active());
        mustExecute(*db, QStringLiteral("UPDATE Task SET Score = ?1 WHERE ID = ?2"), {20, 1});
        // The seat's connection is ended, as a server restart or a cut cable would.
        std::unique_ptr<Recordset> ended;
        ASSERT_TRUE(DBOpenRecordset(admin.get(), QStringLiteral("SELECT pg_terminate_backend(?1) AS Ended"), ended, {}, {pid}));
        ASSERT_TRUE(DBGetBool(ended.get(), QStringLiteral("Ended")));
        EXPECT_FALSE(db->execute(QStringLiteral("UPDATE Task SET Score = ?1 WHERE ID = ?2"), error, {30, 1}));
        EXPECT_EQ(error.number, Err::DiskOrNetwork);
        EXPECT_FALSE(db->execute(QStringLiteral("INSERT INTO Task (ID) VALUES (?1)"), error, {2}));
        EXPECT_EQ(error.number, Err::DiskOrNetwork);
        EXPECT_FALSE(transaction.commit());
    }
    db.reset();
    db = store.open(QStringLiteral("journal"), false, error);
    ASSERT_TRUE(db) << error.detail.toStdString();
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("SELECT ID, Score FROM Task"), rs));
    EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("Score")), 10);
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
}

// A course database made by another tool, with plain column types and no index names
// of ours, must work through the same layer.
TEST(ForeignDatabase, BuiltWithTheCommandLineToolOpensAndReads)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("Course.mdb"));
    const QString script = QStringLiteral(
        "CREATE TABLE Course (ID INTEGER, Name VARCHAR(50), Version VARCHAR(10), CourseID VARCHAR(10), Done YESNO, DoneDate DATETIME, Score INTEGER);"
        "INSERT INTO Course VALUES (1, 'Spreadsheets', '1.0', 'SHEETS', 0, NULL, NULL);"
        "CREATE TABLE Goal (ID INTEGER, ParentID INTEGER, Name TEXT, Number INTEGER, Done YESNO);"
        "CREATE INDEX PrimaryKey ON Goal (ID);"
        "INSERT INTO Goal VALUES (12, 1, 'Formulas', 2, -1), (11, 1, 'Cells', 1, 0);");
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {path, script});
    ASSERT_TRUE(sqlite.waitForFinished(10000)) << "sqlite3 command line tool missing";
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();

    std::unique_ptr<Database> db;
    ASSERT_TRUE(DBOpenDatabase(path, db, true));
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Course"), rs, QStringLiteral("IDIndex")));
    EXPECT_EQ(DBGetText(rs.get(), QStringLiteral("CourseID")), QStringLiteral("SHEETS"));
    EXPECT_EQ(rs->fieldSize(QStringLiteral("Name")), 50);
    EXPECT_FALSE(DBGetBool(rs.get(), QStringLiteral("Done")));

    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("Goal"), rs, QStringLiteral("IDIndex")));
    ASSERT_TRUE(rs->seek(QStringLiteral("="), 12));
    ASSERT_FALSE(rs->noMatch());
    EXPECT_EQ(DBGetText(rs.get(), QStringLiteral("Name")), QStringLiteral("Formulas"));
    EXPECT_TRUE(DBGetBool(rs.get(), QStringLiteral("Done")));
    ASSERT_TRUE(rs->setIndex(QStringLiteral("PrimaryKey"))); // an index by its own name
    EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("ID")), 11);

    std::unique_ptr<Recordset> done;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("SELECT SUM(Done) AS NumDone FROM Goal WHERE ParentID = 1"), done));
    EXPECT_EQ(DBGetLong(done.get(), QStringLiteral("NumDone")), -1);
}

} // namespace
