/*
 * Tests that running the centre setup a second time leaves the catalogue's grants, routine
 * settings and role flags unchanged, and that a role name holding quotes and SQL stays a plain
 * name. They also check that an older journal schema is brought over: its password hash cleared,
 * its student given a login and the seats' access withdrawn. The helper reads the server catalogue
 * into lines of cells joined by '|', so snapshots taken before and after can be compared as lists
 * and searched for substrings.
 */
#include "centre/CentreSetup.h"
#include "core/DatabaseLocation.h"
#include "core/Registry.h"
#include "core/db/Recordset.h"
#include "support/TestCentre.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Every grant on the centre's schema and on a course's, the routines' grants and how
// they run, and what the roles may do: one line each, in a fixed order.
QStringList grants(const QString& connection, const QString& course, const CentreRoles& roles)
{
    EngineError error;
    // If opening fails, db is null: each query below then yields a null recordset and a failed
    // expectation, and the helper returns whatever lines it has rather than stopping the test.
    auto db = Database::openOnServer(connection, QStringLiteral("centre"), true, error);
    EXPECT_TRUE(db) << error.detail.toStdString();
    QStringList lines;
    // Each query orders by its first column, so two runs over unchanged grants give the same
    // sequence and the lists compare equal; ?1..?4 are bound from the paired list in order.
    const QList<std::pair<QString, QVariantList>> queries = {
        {QStringLiteral("SELECT nspname, CAST(nspacl AS TEXT) FROM pg_namespace WHERE nspname IN (?1, ?2) ORDER BY 1"),
         {QStringLiteral("centre"), course}},
        {QStringLiteral("SELECT c.relname, CAST(c.relacl AS TEXT) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                        "WHERE n.nspname IN (?1, ?2) ORDER BY 1"),
         {QStringLiteral("centre"), course}},
        {QStringLiteral("SELECT p.proname, CAST(p.proacl AS TEXT), CAST(p.prosecdef AS TEXT), CAST(p.proconfig AS TEXT) "
                        "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = ?1 ORDER BY 1"),
         {QStringLiteral("centre")}},
        {QStringLiteral("SELECT rolname, CAST(rolcanlogin AS TEXT), CAST(rolsuper AS TEXT) FROM pg_roles "
                        "WHERE rolname IN (?1, ?2, ?3, ?4) ORDER BY 1"),
         {roles.seat, roles.teacher, roles.manager, roles.student}},
    };
    for (const auto& [sql, params] : queries) {
        auto rs = db ? db->openRecordset(sql, error, params) : nullptr;
        EXPECT_TRUE(rs) << error.detail.toStdString();
        for (; rs && !rs->eof(); rs->moveNext()) {
            QStringList cells;
            // A role row reads as e.g. "name|false|false" (can log in, superuser), the form the
            // checks below search for.
            for (const QString& field : rs->fieldNames()) {
                QVariant value;
                rs->value(field, value);
                cells.append(value.toString());
            }
            lines.append(cells.join(QLatin1Char('|')));
        }
    }
    return lines;
}

} // namespace

// Run again, the setup changes nothing; role names that need quoting are quoted, never
// read as SQL.
TEST(CentreSetup, RunTwiceGivesTheSameGrantsAndOddRoleNamesStayNames)
{
    TestCentre centre;
    const QString course = QStringLiteral("/courses/office/Course.mdb");
    ASSERT_TRUE(centre.createSchemaDatabase(course));
    const QString courseSchema = DatabaseLocation::Of(course).schema();
    // The prefix carries a double quote, a semicolon and a DROP TABLE: if it were pasted into SQL
    // unquoted, the roster table would vanish, which the "students|" check catches.
    const CentreRoles roles = centre.setUp(QStringLiteral("Odd \"role\"; DROP TABLE centre.students; "));

    // setUp has already run the setup once, so this snapshot is the first run's result and the
    // call below is the second run.
    const QStringList first = grants(centre.connection(), courseSchema, roles);
    QString message;
    ASSERT_TRUE(SetUpCentre(centre.connection(), roles, message)) << message.toStdString();
    EXPECT_EQ(grants(centre.connection(), courseSchema, roles), first);

    const QString all = first.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(roles.seat + QStringLiteral("|false|false"))) << "no login of its own, no superuser: " << all.toStdString();
    EXPECT_TRUE(all.contains(roles.teacher + QStringLiteral("|false|false"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("students|"))) << "the roster is still there: " << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("copy_journal|"))) << all.toStdString();
    // The routines' proconfig text shows a pinned search path, so they cannot resolve names from a
    // caller's schemas.
    EXPECT_TRUE(all.contains(QStringLiteral("search_path=pg_catalog, pg_temp"))) << all.toStdString();
    // The course already there is the roles' to read.
    const QStringList courseLine = first.filter(QRegularExpression(QStringLiteral("^") + courseSchema + QStringLiteral("\\|")));
    // The pattern matches only the course schema's own namespace row (its name followed by '|');
    // its ACL text must mention both the seat and teacher roles.
    ASSERT_EQ(courseLine.size(), 1) << all.toStdString();
    EXPECT_TRUE(courseLine[0].contains(QStringLiteral("seat_")) && courseLine[0].contains(QStringLiteral("teacher_")))
        << courseLine[0].toStdString();

    EXPECT_TRUE(all.contains(roles.manager + QStringLiteral("|false|false"))) << all.toStdString();
    EXPECT_TRUE(all.contains(roles.student + QStringLiteral("|false|false"))) << all.toStdString();

    // A role list naming one role twice is refused, whether two of two slots or two of four
    // repeat.
    EXPECT_FALSE(SetUpCentre(centre.connection(), {roles.seat, roles.seat}, message));
    EXPECT_FALSE(SetUpCentre(centre.connection(), {roles.seat, roles.teacher, roles.teacher, roles.student}, message));
}

// A centre of the older design (every seat wrote every journal, the password's hash in
// it) is brought over by the setup: the journal given to a login of its student's, the
// hash gone, the student listed for a password from the manager.
TEST(CentreSetup, AnOlderCentresJournalsGoToTheirStudentsAndLoseTheirPasswords)
{
    TestCentre centre;
    const QString journal = QStringLiteral("/students/ab/Journal.mdb");
    const QString schema = DatabaseLocation::Of(journal).schema();
    {
        // The older journal's connection lives only in this block, so it is closed before the
        // setup migrates the schema.
        auto older = centre.createSchemaDatabase(journal);
        ASSERT_TRUE(older);
        EngineError error;
        ASSERT_TRUE(older->execute(QStringLiteral("INSERT INTO Student (StudentID, Password) VALUES ('ab', '$argon2id$v=19$m=65536,t=2,p=1$x$y')"),
                                   error))
            << error.detail.toStdString();
    }
    {
        // The student's directory /students/ab matches the journal's path, which is how the setup
        // finds that student's journal.
        Registry registry;
        ASSERT_TRUE(registry.AddCourse(QStringLiteral("SHEETS"), QStringLiteral("Spreadsheets"), QStringLiteral("/courses/sheets"),
                                       QStringLiteral("/courses/sheets"), QStringLiteral("/courses/sheets")));
        registry.LetCourseID(QStringLiteral("SHEETS"));
        ASSERT_TRUE(registry.AddStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"), QStringLiteral("/students/ab")));
    }
    const CentreRoles roles = centre.setUp(QStringLiteral("old_"));
    QString message;
    QStringList needPassword;
    ASSERT_TRUE(SetUpCentre(centre.connection(), roles, message, &needPassword)) << message.toStdString();
    // Each entry is the course, in lower case, and the student ID separated by a space.
    EXPECT_EQ(needPassword, QStringList{QStringLiteral("sheets ab")});

    EngineError error;
    auto db = Database::openOnServer(centre.connection(), schema, true, error);
    ASSERT_TRUE(db) << error.detail.toStdString();
    // One row answers three checks: coalesce turns a cleared password into an empty string, then
    // membership of the schema's login in the students' role, then the seats' usage of the schema.
    auto rs = db->openRecordset(QStringLiteral("SELECT coalesce(Password, '') AS Kept, pg_has_role(?1, ?2, 'member') AS Member, "
                                               "has_schema_privilege(?3, ?1, 'usage') AS Seat FROM Student"),
                                error, {schema, roles.student, roles.seat});
    ASSERT_TRUE(rs && !rs->eof()) << error.detail.toStdString();
    QVariant kept;
    QVariant member;
    QVariant seatReaches;
    rs->value(QStringLiteral("Kept"), kept);
    rs->value(QStringLiteral("Member"), member);
    rs->value(QStringLiteral("Seat"), seatReaches);
    EXPECT_EQ(kept.toString(), QString()) << "the password's hash left the journal";
    EXPECT_TRUE(member.toBool()) << "the journal's student has a login among the students";
    EXPECT_FALSE(seatReaches.toBool()) << "the seats' role no longer reaches the journal";
}
