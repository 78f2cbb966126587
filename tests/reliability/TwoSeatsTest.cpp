#include "core/DBUtils.h"
#include "core/DatabaseLocation.h"
#include "course/CourseSchema.h"
#include "students/JournalLock.h"
#include "students/StartupFixture.h"
#include "support/TestCentre.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <iostream>
#include <string>

namespace {

// The other seat: this test program again, run as a helper that logs the student's
// journal in through the workshop's own lock, over a connection of its own to the same
// centre, and holds it until told to let go.
const char* const kHoldVariable = "CORVANTIS_TEST_HOLD_STUDENT";

class TwoSeatsTest : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        centre = std::make_unique<TestCentre>();
        courseKey = QStringLiteral("SHEETS%1").arg(QCoreApplication::applicationPid());
        // The course database and its registration go to the centre.
        const auto onServer = courseOnCentre();
        ASSERT_TRUE(onServer);
        // Its own ID: tests running beside it share the centre's registrations.
        mustExecute(*onServer, QStringLiteral("UPDATE Course SET CourseID = ?1"), {courseKey});
        ASSERT_TRUE(Registry().AddCourse(courseKey, QStringLiteral("Spreadsheets"), courseDir,
                                         UtilsJoinPath(courseDir, QStringLiteral("LabFiles")),
                                         UtilsJoinPath(courseDir, QStringLiteral("Answers"))));
        // The other seat names the same centre; its own settings are its own.
        savedCentre = qgetenv("CORVANTIS_CENTRE");
        qputenv("CORVANTIS_CENTRE", centre->connection().toUtf8());
    }

    void TearDown() override
    {
        for (QProcess* seat : {&other, &third}) {
            if (seat->state() != QProcess::NotRunning) {
                seat->kill();
                seat->waitForFinished();
            }
        }
        Registry().DelCourse(courseKey);
        StartupFixture::TearDown();
        if (savedCentre.isEmpty())
            qunsetenv("CORVANTIS_CENTRE");
        else
            qputenv("CORVANTIS_CENTRE", savedCentre);
    }

    // A student on the centre's roster with a journal on its server.
    QString centreStudent(const QString& id, const QString& name)
    {
        const QString studentDir = UtilsJoinPath(students(), id);
        QDir().mkpath(studentDir);
        const QString journal = UtilsJoinPath(studentDir, QStringLiteral("Journal.mdb"));
        EngineError error;
        EXPECT_TRUE(UtilsCopyDatabase(DatabaseLocation::Of(UtilsJoinPath(courseDir, QStringLiteral("Course.mdb"))),
                                      DatabaseLocation::Of(journal), error))
            << error.detail.toStdString();
        std::unique_ptr<Database> db;
        EXPECT_TRUE(DBOpenDatabase(journal, db));
        if (db)
            mustExecute(*db, QStringLiteral("UPDATE Student SET StudentID = ?1, Name = ?2, Inited = -1, Password = ''"), {id, name});
        Registry registry;
        registry.LetCourseID(courseKey);
        EXPECT_TRUE(registry.AddStudent(id, name, studentDir));
        return studentDir;
    }

    // Starts the other seat on `studentDir`; what it said first: "held" or "refused".
    QString seatOn(QProcess& seat, const QString& studentDir)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kHoldVariable), studentDir);
        seat.setProcessEnvironment(environment);
        seat.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=OtherSeat.DISABLED_HoldsTheStudent")});
        QString said;
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            said += QString::fromUtf8(seat.readAllStandardOutput());
            const QStringList lines = said.split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                if (line == QLatin1String("held") || line == QLatin1String("refused"))
                    return line;
            }
            if (waited.elapsed() > 60000 || (seat.state() == QProcess::NotRunning && !seat.bytesAvailable()))
                break;
            seat.waitForReadyRead(1000);
        }
        ADD_FAILURE() << "the other seat said: " << said.toStdString() << seat.readAllStandardError().toStdString();
        return {};
    }

    void startedOnCentre()
    {
        startedOn();
        Globals().commandLineCourseKey = courseKey;
    }

    // Named by the seat that holds the student: here another process on this host.
    QString inUse() const
    {
        return QStringLiteral("Student ab is logged in to another Corvantis Workshop: at ") + QSysInfo::machineHostName()
               + QStringLiteral(" Corvantis Workshop " CORVANTIS_VERSION ".\r\nClose the other workshop or log the student out there, then choose Retry.");
    }

    QString courseKey;
    QByteArray savedCentre;
    QProcess other;
    QProcess third;
};

} // namespace

TEST(OtherSeat, DISABLED_HoldsTheStudent)
{
    const QString studentDir = qEnvironmentVariable(kHoldVariable);
    ASSERT_FALSE(studentDir.isEmpty());
    std::unique_ptr<JournalLock> lock = JournalLock::Take(studentDir);
    std::cout << (lock ? "held" : "refused") << std::endl;
    if (!lock)
        return;
    // Held until the first seat says "release" (the student logs out there).
    std::string line;
    while (std::getline(std::cin, line) && line != "release") {
    }
    lock.reset();
    std::cout << "released" << std::endl;
}

TEST_F(TwoSeatsTest, ASecondSeatIsRefusedAndRetryWorksOnceTheFirstLogsOut)
{
    startedOnCentre();
    const QString studentDir = centreStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    ASSERT_EQ(seatOn(other, studentDir), QStringLiteral("held"));

    screen.expectMessage(inUse(), MsgBox::Retry).meanwhile([&] {
        other.write("release\n");
        other.closeWriteChannel();
        ASSERT_TRUE(other.waitForFinished(30000));
        EXPECT_TRUE(other.readAllStandardOutput().contains("released"));
    });
    bool retry = false;
    ASSERT_TRUE(StartupLogin(QStringLiteral("ab"), {}, retry));
    screen.verify();
    EXPECT_TRUE(Workshop().CourseLoaded);
    EXPECT_EQ(studentId(), QStringLiteral("ab"));

    // Now this seat holds the student: a third one is refused.
    EXPECT_EQ(seatOn(third, studentDir), QStringLiteral("refused"));

    // The bar's place is this seat's, not the journal's that goes with the student.
    Workshop().CurrentStudent->SaveSettings(Student::WindowState);
    EXPECT_EQ(Registry().SeatAppBar(), QStringLiteral("%1,%2,%3,%4").arg(bar.Left()).arg(bar.Top()).arg(bar.Width()).arg(bar.TutorHeight()));
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(Workshop().CurrentCourse->DB(), QStringLiteral("SELECT AppBar FROM Student"), rs));
    EXPECT_EQ(DBGetText(rs.get(), QStringLiteral("AppBar")), QString());
}

TEST_F(TwoSeatsTest, ASeatKilledLetsGoOfItsStudentWithoutAnyonesHelp)
{
    startedOnCentre();
    const QString studentDir = centreStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    ASSERT_EQ(seatOn(other, studentDir), QStringLiteral("held"));
    screen.expectMessage(inUse(), MsgBox::Cancel);
    bool retry = false;
    EXPECT_FALSE(StartupLogin(QStringLiteral("ab"), {}, retry));
    screen.verify();
    EXPECT_FALSE(Workshop().CourseLoaded);

    other.kill(); // SIGKILL: nothing of the seat's own runs
    ASSERT_TRUE(other.waitForFinished(30000));
    // The server lets go once it sees the connection gone.
    QElapsedTimer waited;
    waited.start();
    bool free = false;
    while (!free && waited.elapsed() < 30000) {
        free = JournalLock::Take(studentDir) != nullptr;
        if (!free)
            QThread::msleep(20);
    }
    ASSERT_TRUE(free) << "the killed seat's lock was still held after 30 s";
    ASSERT_TRUE(StartupLogin(QStringLiteral("ab"), {}, retry));
    EXPECT_TRUE(Workshop().CourseLoaded);
    EXPECT_EQ(studentId(), QStringLiteral("ab"));
}
