#include "core/CentreSetup.h"
#include "core/DatabaseLocation.h"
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
    auto db = Database::openOnServer(connection, QStringLiteral("centre"), true, error);
    EXPECT_TRUE(db) << error.detail.toStdString();
    QStringList lines;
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
                        "WHERE rolname IN (?1, ?2) ORDER BY 1"),
         {roles.seat, roles.teacher}},
    };
    for (const auto& [sql, params] : queries) {
        auto rs = db ? db->openRecordset(sql, error, params) : nullptr;
        EXPECT_TRUE(rs) << error.detail.toStdString();
        for (; rs && !rs->eof(); rs->moveNext()) {
            QStringList cells;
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
    const CentreRoles roles = centre.setUp(QStringLiteral("Odd \"role\"; DROP TABLE centre.students; "));

    const QStringList first = grants(centre.connection(), courseSchema, roles);
    QString message;
    ASSERT_TRUE(SetUpCentre(centre.connection(), roles, message)) << message.toStdString();
    EXPECT_EQ(grants(centre.connection(), courseSchema, roles), first);

    const QString all = first.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(roles.seat + QStringLiteral("|false|false"))) << "no login of its own, no superuser: " << all.toStdString();
    EXPECT_TRUE(all.contains(roles.teacher + QStringLiteral("|false|false"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("students|"))) << "the roster is still there: " << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("copy_journal|"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("search_path=pg_catalog, pg_temp"))) << all.toStdString();
    // The course already there is the roles' to read.
    const QStringList courseLine = first.filter(QRegularExpression(QStringLiteral("^") + courseSchema + QStringLiteral("\\|")));
    ASSERT_EQ(courseLine.size(), 1) << all.toStdString();
    EXPECT_TRUE(courseLine[0].contains(QStringLiteral("seat_")) && courseLine[0].contains(QStringLiteral("teacher_")))
        << courseLine[0].toStdString();

    EXPECT_FALSE(SetUpCentre(centre.connection(), {roles.seat, roles.seat}, message));
}
