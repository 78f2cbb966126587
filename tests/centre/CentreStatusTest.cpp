#include "centre/CentreSetup.h"
#include "centre/CentreSignIn.h"
#include "centre/CentreStatus.h"
#include "core/DatabaseLocation.h"
#include "core/ErrorTexts.h"
#include "core/Scrambler.h"
#include "core/db/Recordset.h"
#include "support/TempDir.h"
#include "support/TestCentre.h"

#include <QJsonArray>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

QByteArray scrambled(const QString& password)
{
    QByteArray out;
    UtilsEncryptText(password, out, false);
    return out;
}

// A centre set up with the course on its roster and two students on it.
struct StatusCentre {
    TempDir dir; // the students' directories, which name their logins: this test's own
    TestCentre centre;
    CentreRoles roles;
    QString seat;
    QString manager;
    QStringList logins;

    StatusCentre()
    {
        const QString course = QStringLiteral("/courses/office/Course.mdb");
        EXPECT_TRUE(centre.createSchemaDatabase(course));
        roles = centre.setUp(QStringLiteral("st"));
        seat = centre.loginAs(roles.seat);
        manager = centre.loginAs(roles.manager);
        EngineError error;
        auto admin = Database::openOnServer(centre.connection(), QStringLiteral("centre"), false, error);
        EXPECT_TRUE(admin && admin->execute(QStringLiteral("INSERT INTO Courses (CourseID, Folded, Name) VALUES ('OFFICE', 'office', 'Office')"), error))
            << error.detail.toStdString();
        for (const QString& id : {QStringLiteral("ab"), QStringLiteral("cd")}) {
            QString login;
            EXPECT_TRUE(CentreNewStudent(seat, QStringLiteral("OFFICE"), id, id, dir.file(QStringLiteral("students/") + id),
                                         DatabaseLocation::Of(course).schema(), scrambled(QStringLiteral("Pw") + id), login, error))
                << error.detail.toStdString();
            logins.append(login);
        }
    }

    bool execute(const QString& sql)
    {
        EngineError error;
        auto admin = Database::openOnServer(centre.connection(), QStringLiteral("centre"), false, error);
        const bool done = admin && admin->execute(sql, error);
        EXPECT_TRUE(done) << sql.toStdString() << ": " << error.detail.toStdString();
        return done;
    }
};

} // namespace

// The administrator's view: the seat connected by its host's name, the signed-in student
// and where, a journal whose roster row is gone, the trash and the setup's version; a
// stuck sign-in released by the manager, who can end nothing but a student's sessions.
TEST(CentreStatus, ListsSeatsSignedInStudentsOrphansAndTheTrash)
{
    StatusCentre c;
    QString detail;
    ASSERT_EQ(CentreSignStudentIn(c.seat, c.logins[0], scrambled(QStringLiteral("Pwab")), detail), CentreSignInResult::SignedIn)
        << detail.toStdString();
    EngineError error;
    auto journal = Database::openOnServer(CentreConnectionFor(c.seat, c.logins[0]), c.logins[0], false, error);
    ASSERT_TRUE(journal) << error.detail.toStdString();
    // An orphan: a journal schema nobody's roster row names, as an old roster edit left one.
    ASSERT_TRUE(c.execute(QStringLiteral("CREATE SCHEMA journal_lost_0123456789ab")));
    QString trashed;
    ASSERT_TRUE(RemoveStudentOnCentre(c.manager, QStringLiteral("office"), QStringLiteral("cd"), trashed, error)) << error.detail.toStdString();

    CentreStatus status;
    QString failure;
    ASSERT_TRUE(ReadCentreStatus(c.centre.connection(), status, failure)) << failure.toStdString();
    EXPECT_EQ(status.setupVersion, kCentreSetupVersion);
    const QString host = QSysInfo::machineHostName() + QStringLiteral(" Corvantis Workshop");
    bool seatSeen = false;
    for (const CentreStatus::Seat& seat : std::as_const(status.seats))
        seatSeen = seatSeen || (seat.application.startsWith(host) && seat.login == c.logins[0]);
    EXPECT_TRUE(seatSeen) << status.toText().toStdString();
    ASSERT_EQ(status.signedIn.size(), 1) << status.toText().toStdString();
    EXPECT_EQ(status.signedIn[0].studentId, QStringLiteral("ab"));
    EXPECT_TRUE(status.signedIn[0].at.startsWith(host)) << status.signedIn[0].at.toStdString();
    EXPECT_EQ(status.orphans, QStringList{QStringLiteral("journal_lost_0123456789ab")});
    ASSERT_EQ(status.trash.size(), 1);
    EXPECT_EQ(status.trash[0].trashed, trashed);
    EXPECT_EQ(status.toJson()[QStringLiteral("signedIn")].toArray().size(), 1);
    EXPECT_TRUE(status.toText().contains(QStringLiteral("Signed in: 1 student"))) << status.toText().toStdString();

    // Released by the manager: the student's session ends, and nothing else of anybody's.
    int ended = 0;
    ASSERT_TRUE(ReleaseStudentOnCentre(c.manager, c.logins[0], ended, error)) << error.detail.toStdString();
    EXPECT_GE(ended, 1);
    ASSERT_TRUE(ReleaseStudentOnCentre(c.manager, c.seat.section(QStringLiteral("user="), -1), ended, error));
    EXPECT_EQ(ended, 0) << "the manager ended a session that is not a student's";
    EXPECT_FALSE(ReleaseStudentOnCentre(c.seat, c.logins[0], ended, error)) << "a seat released a student";
    ASSERT_TRUE(ReadCentreStatus(c.centre.connection(), status, failure)) << failure.toStdString();
    EXPECT_TRUE(status.signedIn.isEmpty()) << status.toText().toStdString();
    journal.reset();
    CentreSignStudentOut(c.seat, c.logins[0]);
}

// A seat and a setup of different versions: the seat says which and what to do, before
// anything is written.
TEST(CentreStatus, ASetupOfAnotherVersionIsNamedAtTheSeat)
{
    StatusCentre c;
    EXPECT_TRUE(CentreSetupMismatch(c.seat).isEmpty());
    struct Case {
        int version;
        const char* says;
    };
    for (const Case& sample : {Case{kCentreSetupVersion - 1, "set up by an older version"}, Case{kCentreSetupVersion + 1, "older than the training centre's setup"}}) {
        ASSERT_TRUE(c.execute(QStringLiteral("UPDATE centre.setup SET version = %1").arg(sample.version)));
        const QString mismatch = CentreSetupMismatch(c.seat);
        EXPECT_TRUE(mismatch.contains(QString::fromLatin1(sample.says))) << mismatch.toStdString();
        EXPECT_TRUE(mismatch.contains(QStringLiteral("setup %1").arg(sample.version))) << mismatch.toStdString();
    }
    // The setup run again brings the centre to this program's version.
    QString message;
    ASSERT_TRUE(SetUpCentre(c.centre.connection(), c.roles, message)) << message.toStdString();
    EXPECT_TRUE(CentreSetupMismatch(c.seat).isEmpty());
}

// The centre's own settings of a course, changed by command; a seat cannot change them.
TEST(CentreStatus, TheCentresCourseSettingsChangeByCommandAlone)
{
    StatusCentre c;
    EngineError error;
    ASSERT_TRUE(SetCourseOnCentre(c.centre.connection(), QStringLiteral("office"), CentreCourseSetting::MultiUser, QStringLiteral("True"), error))
        << error.detail.toStdString();
    ASSERT_TRUE(SetCourseOnCentre(c.centre.connection(), QStringLiteral("office"), CentreCourseSetting::DefaultStudentPath,
                                  QStringLiteral("/srv/students"), error));
    auto seat = Database::openOnServer(c.seat, QStringLiteral("centre"), true, error);
    ASSERT_TRUE(seat) << error.detail.toStdString();
    auto row = seat->openRecordset(QStringLiteral("SELECT MultiUser, DefaultStudentPath FROM Courses WHERE Folded = 'office'"), error);
    ASSERT_TRUE(row && !row->eof()) << error.detail.toStdString();
    QVariant multiUser;
    QVariant path;
    row->value(QStringLiteral("MultiUser"), multiUser);
    row->value(QStringLiteral("DefaultStudentPath"), path);
    EXPECT_EQ(multiUser.toString(), QStringLiteral("True"));
    EXPECT_EQ(path.toString(), QStringLiteral("/srv/students"));
    row.reset();
    EXPECT_FALSE(SetCourseOnCentre(c.seat, QStringLiteral("office"), CentreCourseSetting::MultiUser, QStringLiteral("False"), error));
    EXPECT_FALSE(SetCourseOnCentre(c.centre.connection(), QStringLiteral("nosuch"), CentreCourseSetting::MultiUser, QStringLiteral("True"), error));
    EXPECT_EQ(error.number, Err::CannotFindFile);
}
