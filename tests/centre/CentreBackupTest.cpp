/*
 * Tests backing up and restoring a centre database on a test server. The first test snapshots
 * every table, role membership and grant, backs up, drops the database and its roles, and
 * restores. It then compares the snapshots and checks that only re-passworded logins sign in. The
 * second test restores one student's journal from a backup taken earlier: the newer journal goes
 * to the trash and the other journal stays as it was. The helpers scramble passwords, read one
 * column as text, take a snapshot and add a course to the roster.
 */
#include "centre/CentreBackup.h"
#include "centre/CentreSetup.h"
#include "centre/CentreSignIn.h"
#include "core/DatabaseLocation.h"
#include "core/Scrambler.h"
#include "core/db/ServerConnection.h"
#include "core/db/Recordset.h"
#include "support/TempDir.h"
#include "support/TestCentre.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

namespace {

// Returns the password as UtilsEncryptText scrambles it, the byte form that CentreNewStudent and
// CentreSignStudentIn take in these tests.
QByteArray scrambled(const QString& password)
{
    QByteArray out;
    UtilsEncryptText(password, out, false);
    return out;
}

// Reads the first column of every row as text. A query that fails records a test failure and
// yields an empty list, so later comparisons fail instead of crashing.
QStringList texts(Database& db, const QString& sql, const QVariantList& params = {})
{
    EngineError error;
    std::unique_ptr<Recordset> rs = db.openRecordset(sql, error, params);
    EXPECT_TRUE(rs) << sql.toStdString() << ": " << error.detail.toStdString();
    QStringList out;
    for (; rs && !rs->eof(); rs->moveNext()) {
        QVariant value;
        rs->value(rs->fieldNames().value(0), value);
        out.append(value.toString());
    }
    return out;
}

// Every row of every table in the centre's database, table by table, and who is a member
// of whom among `roles`' groups: what a backup must bring back.
QMap<QString, QStringList> everything(const QString& connection, const CentreRoles& roles)
{
    EngineError error;
    auto db = Database::openOnServer(connection, QStringLiteral("public"), true, error);
    EXPECT_TRUE(db) << error.detail.toStdString();
    QMap<QString, QStringList> out;
    if (!db)
        return out;
    // Lists every ordinary table as a schema-qualified name quoted by format('%I.%I'). System
    // schemas and any schema whose name starts with pg_ are skipped; the backslash makes the
    // underscore literal in LIKE. ORDER BY keeps the key order the same between snapshots.
    const QStringList tables = texts(*db, QStringLiteral("SELECT format('%I.%I', n.nspname, c.relname) FROM pg_class c "
                                                         "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'r' "
                                                         "AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
                                                         "AND n.nspname NOT LIKE 'pg\\_%' ORDER BY 1"));
    // Each row is cast to its text form and sorted, so two snapshots compare row by row whatever
    // order the server stores them in.
    for (const QString& table : tables)
        out[table] = texts(*db, QStringLiteral("SELECT CAST(t AS TEXT) FROM %1 t ORDER BY 1").arg(table));
    // Each membership in the centre's four groups, as "member in group", so that restored roles
    // are compared as well as rows.
    out[QStringLiteral("memberships")] =
        texts(*db, QStringLiteral("SELECT m.rolname || ' in ' || g.rolname FROM pg_auth_members a JOIN pg_roles m ON m.oid = a.member "
                                  "JOIN pg_roles g ON g.oid = a.roleid WHERE g.rolname IN (?1, ?2, ?3, ?4) ORDER BY 1"),
              {roles.seat, roles.teacher, roles.manager, roles.student});
    // The access lists of the tables in the centre schema and in every course_ or journal_ schema.
    // coalesce turns a null list into an empty string, because concatenating with NULL would make
    // the whole line NULL.
    out[QStringLiteral("grants")] =
        texts(*db, QStringLiteral("SELECT n.nspname || ' ' || CAST(c.relname AS TEXT) || ' ' || coalesce(CAST(c.relacl AS TEXT), '') "
                                  "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                  "WHERE n.nspname = 'centre' OR n.nspname ~ '^(course|journal)_' ORDER BY 1"));
    return out;
}

// Puts the OFFICE course on the centre's roster through an administrator connection to the centre
// schema, so that students can be created in it.
void putCourseOnRoster(const TestCentre& centre)
{
    EngineError error;
    auto admin = Database::openOnServer(centre.connection(), QStringLiteral("centre"), false, error);
    ASSERT_TRUE(admin) << error.detail.toStdString();
    ASSERT_TRUE(admin->execute(QStringLiteral("INSERT INTO Courses (CourseID, Folded, Name, CoursePath) "
                                              "VALUES ('OFFICE', 'office', 'Office Basics', '/courses/office')"),
                               error))
        << error.detail.toStdString();
}

} // namespace

// A centre with students part way through a course, one of them in the trash, backed up,
// dropped whole with its roles, and restored onto an empty database: every row of every
// table, every membership and grant is back. No password came with it: the students sign
// in once the manager has given them new ones, and reach their own journals again.
TEST(CentreBackup, ACentreBackedUpDestroyedAndRestoredHasEveryRowBack)
{
    TempDir dir;
    TestCentre centre;
    const QString course = QStringLiteral("/courses/office/Course.mdb");
    ASSERT_TRUE(centre.createSchemaDatabase(course));
    // The course database's schema name, which CentreNewStudent takes for each new student.
    const QString courseSchema = DatabaseLocation::Of(course).schema();
    const CentreRoles roles = centre.setUp(QStringLiteral("bk"));
    const QString seat = centre.loginAs(roles.seat, QStringLiteral("Seat-Pass1"));
    ServerRememberPassword(seat, QByteArrayLiteral("Seat-Pass1"));
    const QString manager = centre.loginAs(roles.manager);
    putCourseOnRoster(centre);
    EngineError error;

    QStringList logins;
    // Each student is created, signs in and writes one PreAnswers row into their own journal, then
    // signs out. The text holds a single quote, double quotes and a non-ASCII letter, so the
    // backup must keep escaping and encoding intact.
    for (const QString& id : {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("ef")}) {
        QString login;
        ASSERT_TRUE(CentreNewStudent(seat, QStringLiteral("OFFICE"), id, QStringLiteral("Student ") + id,
                                     dir.file(QStringLiteral("students/") + id), courseSchema, scrambled(QStringLiteral("Pw") + id), login, error))
            << error.detail.toStdString();
        QString detail;
        ASSERT_EQ(CentreSignStudentIn(seat, login, scrambled(QStringLiteral("Pw") + id), detail), CentreSignInResult::SignedIn)
            << detail.toStdString();
        auto journal = Database::openOnServer(CentreConnectionFor(seat, login), login, false, error);
        ASSERT_TRUE(journal) << error.detail.toStdString();
        // In the SQL literal, '' stands for one quote, so student ab's row reads it's "ab", ü.
        ASSERT_TRUE(journal->execute(QStringLiteral("INSERT INTO PreAnswers (ID, TaskID, Answered, Correct, AnswerText) "
                                                    "VALUES (7, 3, 1, 1, 'it''s \"%1\", ü')").arg(id),
                                     error))
            << error.detail.toStdString();
        journal.reset();
        CentreSignStudentOut(seat, login);
        logins.append(login);
    }
    // Removing ef puts that student in the trash, so the centre.trash table exists in the snapshot
    // taken before the backup (checked at 872).
    QString trashed;
    ASSERT_TRUE(RemoveStudentOnCentre(manager, QStringLiteral("office"), QStringLiteral("ef"), trashed, error))
        << error.detail.toStdString();
    ASSERT_FALSE(trashed.isEmpty());

    const QMap<QString, QStringList> before = everything(centre.connection(), roles);
    ASSERT_TRUE(before.contains(QStringLiteral("centre.trash")));
    // The first student's journal schema holds exactly the one PreAnswers row written above.
    ASSERT_EQ(before.value(QStringLiteral("%1.preanswers").arg(logins[0])).size(), 1);

    const QString file = dir.file(QStringLiteral("centre.backup"));
    QString message;
    ASSERT_TRUE(BackUpCentre(centre.connection(), file, message)) << message.toStdString();

    // The centre destroyed: its database, every student's login and the centre's roles.
    const QString database = centre.connection().section(QStringLiteral("dbname="), -1).section(QLatin1Char(' '), 0, 0);
    // A connection to the server itself, used to drop the centre's database and create it again
    // empty; FORCE ends connections that are still open to it.
    auto server = Database::openOnServer(TestServerConnection(), QStringLiteral("public"), false, error);
    ASSERT_TRUE(server) << error.detail.toStdString();
    ASSERT_TRUE(server->execute(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(database), error)) << error.detail.toStdString();
    ASSERT_TRUE(server->execute(QStringLiteral("CREATE DATABASE %1").arg(database), error)) << error.detail.toStdString();
    // The member logins are read before any group is dropped, because once the groups are gone
    // pg_auth_members no longer links those logins to them.
    const QStringList members = texts(*server, QStringLiteral("SELECT m.rolname FROM pg_auth_members a JOIN pg_roles m ON m.oid = a.member "
                                                              "JOIN pg_roles g ON g.oid = a.roleid WHERE g.rolname IN (?1, ?2, ?3, ?4)"),
                                      {roles.seat, roles.teacher, roles.manager, roles.student});
    // A login can belong to several groups and so appear twice; IF EXISTS makes the second drop do
    // nothing.
    for (const QString& role : members + QStringList{roles.seat, roles.teacher, roles.manager, roles.student})
        ASSERT_TRUE(server->execute(QStringLiteral("DROP ROLE IF EXISTS ") + Database::quoteIdentifier(role), error))
            << error.detail.toStdString();

    QStringList needPassword;
    // needPassword receives the logins that came back without a password.
    ASSERT_TRUE(RestoreCentre(centre.connection(), file, message, &needPassword)) << message.toStdString();
    QMap<QString, QStringList> after = everything(centre.connection(), roles);
    // Every password's state reads "none" now: no login came back with its password.
    EXPECT_EQ(after.value(QStringLiteral("centre.passwords")).filter(QStringLiteral(",none)")).size(), 3);
    after.remove(QStringLiteral("centre.passwords"));
    QMap<QString, QStringList> expected = before;
    expected.remove(QStringLiteral("centre.passwords"));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    // Comparing the key lists as well makes sure the restore added no table and lost none.
    EXPECT_EQ(after.keys(), expected.keys());
    // Only ab and cd are listed under office: ef was in the trash. The manager's login, the text
    // after user= in its connection string, needs a password as well.
    EXPECT_EQ(needPassword.filter(QStringLiteral("office ")), (QStringList{QStringLiteral("office ab"), QStringLiteral("office cd")}));
    EXPECT_TRUE(needPassword.contains(manager.section(QStringLiteral("user="), -1))) << needPassword.join(QLatin1Char(' ')).toStdString();

    // A restore onto a centre that is not empty is refused and changes nothing.
    EXPECT_FALSE(RestoreCentre(centre.connection(), file, message));
    EXPECT_TRUE(message.contains(QStringLiteral("not empty"))) << message.toStdString();

    // The administrator gives the seat's login and a student a password again; the
    // student reaches their own journal.
    const QString seatLogin = seat.section(QStringLiteral("user="), -1);
    ASSERT_TRUE(server->execute(QStringLiteral("ALTER ROLE %1 PASSWORD 'Seat-Pass1'").arg(Database::quoteIdentifier(seatLogin)), error))
        << error.detail.toStdString();
    // Only the first student gets a new password; CentreServerPassword turns the scrambled form
    // into the one the server stores.
    ASSERT_TRUE(SetStudentPasswordOnCentre(centre.connection(), logins[0], CentreServerPassword(scrambled(QStringLiteral("Newab1"))),
                                           false, error))
        << error.detail.toStdString();
    ASSERT_TRUE(CentreIsSetUp(seat));
    QString detail;
    // Student cd still has no password, so the old one is rejected.
    EXPECT_EQ(CentreSignStudentIn(seat, logins[1], scrambled(QStringLiteral("Pwcd")), detail), CentreSignInResult::WrongPassword);
    ASSERT_EQ(CentreSignStudentIn(seat, logins[0], scrambled(QStringLiteral("Newab1")), detail), CentreSignInResult::SignedIn)
        << detail.toStdString();
    auto journal = Database::openOnServer(CentreConnectionFor(seat, logins[0]), logins[0], true, error);
    ASSERT_TRUE(journal) << error.detail.toStdString();
    EXPECT_EQ(texts(*journal, QStringLiteral("SELECT AnswerText FROM PreAnswers")), QStringList{QStringLiteral("it's \"ab\", ü")});
    // A student signed in to their own journal must not be able to open another student's journal
    // schema.
    EXPECT_FALSE(journal->openRecordset(QStringLiteral("SELECT AnswerText FROM %1.PreAnswers").arg(logins[1]), error))
        << "another student's journal was readable";
    journal.reset();
    CentreSignStudentOut(seat, logins[0]);
}

// One student's journal brought back from a backup: the journal as it was then replaces
// today's, which goes to the trash; the other students' journals are untouched.
TEST(CentreBackup, OneJournalComesBackAndTheOneItReplacesGoesToTheTrash)
{
    TempDir dir;
    TestCentre centre;
    const QString course = QStringLiteral("/courses/office/Course.mdb");
    ASSERT_TRUE(centre.createSchemaDatabase(course));
    const QString courseSchema = DatabaseLocation::Of(course).schema();
    const CentreRoles roles = centre.setUp(QStringLiteral("bj"));
    const QString seat = centre.loginAs(roles.seat);
    putCourseOnRoster(centre);
    EngineError error;
    QStringList logins;
    for (const QString& id : {QStringLiteral("ab"), QStringLiteral("cd")}) {
        QString login;
        ASSERT_TRUE(CentreNewStudent(seat, QStringLiteral("OFFICE"), id, id, dir.file(QStringLiteral("students/") + id), courseSchema,
                                     scrambled(QStringLiteral("Pw") + id), login, error))
            << error.detail.toStdString();
        logins.append(login);
    }
    // An administrator connection writes straight into each journal's Answers table, with no
    // student signed in.
    auto admin = Database::openOnServer(centre.connection(), QStringLiteral("public"), false, error);
    ASSERT_TRUE(admin) << error.detail.toStdString();
    const auto write = [&](const QString& login, int id) {
        ASSERT_TRUE(admin->execute(QStringLiteral("INSERT INTO %1.Answers (ID, TaskID) VALUES (%2, 1)").arg(login).arg(id), error))
            << error.detail.toStdString();
    };
    write(logins[0], 1);
    write(logins[1], 1);
    // The backup is taken while each journal holds only row 1; both then get row 2.
    const QString file = dir.file(QStringLiteral("centre.backup"));
    QString message;
    ASSERT_TRUE(BackUpCentre(centre.connection(), file, message)) << message.toStdString();
    write(logins[0], 2);
    write(logins[1], 2);

    // A name that no journal in the backup has is refused, and the message says so.
    EXPECT_FALSE(RestoreJournalFromBackup(centre.connection(), file, QStringLiteral("journal_nobody_0"), message));
    EXPECT_TRUE(message.contains(QStringLiteral("holds no journal"))) << message.toStdString();
    ASSERT_TRUE(RestoreJournalFromBackup(centre.connection(), file, logins[0], message)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("in the trash as trash_"))) << message.toStdString();
    // The schema the replaced journal went to is named after "in the trash as " in the message.
    const QString trashed = message.section(QStringLiteral("in the trash as "), -1);
    // The restored journal holds only row 1. The trashed one keeps rows 1 and 2, and the other
    // student's journal still has both rows.
    EXPECT_EQ(texts(*admin, QStringLiteral("SELECT CAST(ID AS TEXT) FROM %1.Answers ORDER BY 1").arg(logins[0])), QStringList{QStringLiteral("1")});
    EXPECT_EQ(texts(*admin, QStringLiteral("SELECT CAST(ID AS TEXT) FROM %1.Answers ORDER BY 1").arg(trashed)),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(texts(*admin, QStringLiteral("SELECT CAST(ID AS TEXT) FROM %1.Answers ORDER BY 1").arg(logins[1])),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Still its student's: they sign in and read it.
    QString detail;
    // The login is kept by a journal restore, so the student's original password still signs them
    // in.
    ASSERT_EQ(CentreSignStudentIn(seat, logins[0], scrambled(QStringLiteral("Pwab")), detail), CentreSignInResult::SignedIn)
        << detail.toStdString();
    auto journal = Database::openOnServer(CentreConnectionFor(seat, logins[0]), logins[0], true, error);
    ASSERT_TRUE(journal) << error.detail.toStdString();
    EXPECT_EQ(texts(*journal, QStringLiteral("SELECT CAST(ID AS TEXT) FROM Answers")), QStringList{QStringLiteral("1")});
    journal.reset();
    CentreSignStudentOut(seat, logins[0]);
}
