#include "StartupFixture.h"

#include "core/DBUtils.h"
#include "core/DatabaseLocation.h"
#include "core/ErrorTexts.h"
#include "course/CourseSchema.h"
#include "course/Task.h"
#include "students/StudentRoster.h"
#include "support/TestCentre.h"
#include "support/TestDatabase.h"

#include <QStandardPaths>

namespace {

// A centre set up by its administrator, with the course on it, and this workshop a seat
// that logs in to the server as a member of the seats' role and nothing more.
class CentreSeatTest : public StartupFixture {
protected:
    TestEngine engine() const override { return TestEngine::Server; }

    void SetUp() override
    {
        // The administrator puts the course on the centre before the setup: the setup
        // shares what is already there.
        StartupFixture::SetUp();
        courseSchema = DatabaseLocation::Of(UtilsJoinPath(courseDir, QStringLiteral("Course.mdb"))).schema();
        roles = centre->setUp();
        seat = centre->loginAs(roles.seat);
        savedCentre = qgetenv("CORVANTIS_CENTRE");
        qputenv("CORVANTIS_CENTRE", seat.toUtf8());
        startedOn();
    }

    void TearDown() override
    {
        if (savedCentre.isEmpty())
            qunsetenv("CORVANTIS_CENTRE");
        else
            qputenv("CORVANTIS_CENTRE", savedCentre);
        StartupFixture::TearDown();
    }

    // A new student made at this seat through the New Student dialog.
    QString newStudent(const QString& id, const QString& name)
    {
        const QString studentDir = UtilsJoinPath(students(), id);
        screen.expect(kNewStudentDialog, {},
                      ok({{QStringLiteral("studentId"), id},
                          {QStringLiteral("fullName"), name},
                          {QStringLiteral("firstName"), name.section(QLatin1Char(' '), 0, 0)},
                          {QStringLiteral("directory"), studentDir},
                          {QStringLiteral("madeFrom"), QString()}}));
        QString madeId;
        QString madeName;
        QString madeDir;
        QByteArray password;
        bool retry = false;
        EXPECT_TRUE(StartupCreateStudent(madeId, madeName, madeDir, password, false, &retry));
        screen.verify();
        return studentDir;
    }

    // What `sql` does on the server as `login`: empty when it ran, else the refusal.
    static QString asLogin(const QString& login, const QString& schema, const QString& sql)
    {
        EngineError error;
        auto db = Database::openOnServer(login, schema, false, error);
        if (db)
            db->execute(sql, error);
        return error.failed() ? QStringLiteral("%1: %2").arg(error.number).arg(error.detail) : QString();
    }

    CentreRoles roles;
    QString seat;
    QString courseSchema;
    QByteArray savedCentre;
};

TEST_F(CentreSeatTest, ASeatMakesAStudentLogsInAndTakesATaskUnderTheSeatsRoleAlone)
{
    const QString abDir = newStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    EXPECT_EQ(rosterIds(), QStringList{QStringLiteral("ab")}) << "the roster on the server";
    const DatabaseLocation journal = DatabaseLocation::JournalIn(abDir);
    ASSERT_TRUE(journal.onServer());
    ASSERT_TRUE(journal.exists()) << "made from the course by the centre's routine";

    bool retry = false;
    ASSERT_TRUE(StartupLogin(QStringLiteral("ab"), {}, retry));
    ASSERT_TRUE(Workshop().CourseLoaded);
    Course& course = *Workshop().CurrentCourse;
    ASSERT_TRUE(course.RecordAnswer(100, 1001, 2, {}, false, true, true, false));
    auto* task = static_cast<Task*>(course.GetObject(OBJ_TASK, 100));
    ASSERT_TRUE(task);
    ASSERT_TRUE(course.TaskDone(task, false));

    // The administrator sees it in the journal on the server.
    qputenv("CORVANTIS_CENTRE", centre->connection().toUtf8());
    std::unique_ptr<Database> db;
    ASSERT_TRUE(DBOpenDatabase(UtilsJoinPath(abDir, QStringLiteral("Journal.mdb")), db));
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(db.get(), QStringLiteral("SELECT Done, StudentID FROM Task, Student WHERE ID = 100"), rs));
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(DBGetText(rs.get(), QStringLiteral("StudentID")), QStringLiteral("ab"));
    EXPECT_EQ(DBGetText(rs.get(), QStringLiteral("Done")), QStringLiteral("True"));
}

// A seat keeps to journals, the roster's students and reading courses; the teacher reads
// everything and writes nothing.
TEST_F(CentreSeatTest, EachRoleIsRefusedWhatIsNotItsOwn)
{
    const QString abDir = newStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    const QString journal = DatabaseLocation::JournalIn(abDir).schema();
    const QString teacher = centre->loginAs(roles.teacher);
    struct Case {
        const char* what;
        QString login;
        QString schema;
        QString sql;
        bool refused;
    };
    const QString centreSchema = QStringLiteral("centre");
    const QList<Case> cases = {
        {"a seat writes a journal", seat, journal, QStringLiteral("UPDATE Student SET Name = 'Ann B'"), false},
        {"a seat adds to the roster", seat, centreSchema,
         QStringLiteral("INSERT INTO Students (CourseFolded, StudentID, Folded) VALUES ('sheets', 'cd', 'cd')"), false},
        {"a seat drops the roster", seat, centreSchema, QStringLiteral("DROP TABLE Students"), true},
        {"a seat empties the courses", seat, centreSchema, QStringLiteral("DELETE FROM Courses"), true},
        {"a seat moves a course", seat, centreSchema, QStringLiteral("UPDATE Courses SET CoursePath = '/tmp'"), true},
        {"a seat reads the setup's own table", seat, centreSchema, QStringLiteral("SELECT * FROM Roles"), true},
        {"a seat changes a course", seat, courseSchema, QStringLiteral("UPDATE Task SET Name = 'x'"), true},
        {"a seat drops a journal itself", seat, journal, QStringLiteral("DROP SCHEMA %1 CASCADE").arg(journal), true},
        {"a seat makes a schema", seat, centreSchema, QStringLiteral("CREATE SCHEMA journal_mine"), true},
        {"a seat removes a course through the journals' routine", seat, centreSchema,
         QStringLiteral("SELECT centre.drop_journal('%1')").arg(courseSchema), true},
        {"a seat copies the roster into a journal", seat, centreSchema,
         QStringLiteral("SELECT centre.copy_journal('centre', 'journal_roster')"), true},
        {"a seat shares a schema", seat, centreSchema, QStringLiteral("SELECT centre.share('%1')").arg(journal), true},
        {"a seat renames a journal itself", seat, journal,
         QStringLiteral("ALTER SCHEMA %1 RENAME TO journal_elsewhere").arg(journal), true},
        {"a seat moves a course through the journals' routine", seat, centreSchema,
         QStringLiteral("SELECT centre.move_journal('%1', 'journal_course')").arg(courseSchema), true},
        {"a seat moves a journal onto a course's name", seat, centreSchema,
         QStringLiteral("SELECT centre.move_journal('%1', 'course_mine')").arg(journal), true},
        {"the teacher reads a journal", teacher, journal, QStringLiteral("SELECT * FROM Answers"), false},
        {"the teacher reads the setup's own table", teacher, centreSchema, QStringLiteral("SELECT * FROM Roles"), false},
        {"the teacher writes a journal", teacher, journal, QStringLiteral("UPDATE Student SET Name = 'x'"), true},
        {"the teacher adds to the roster", teacher, centreSchema,
         QStringLiteral("INSERT INTO Students (CourseFolded, StudentID, Folded) VALUES ('sheets', 'ef', 'ef')"), true},
        {"the teacher removes a journal", teacher, centreSchema, QStringLiteral("SELECT centre.drop_journal('%1')").arg(journal),
         true},
        {"the teacher moves a journal", teacher, centreSchema,
         QStringLiteral("SELECT centre.move_journal('%1', 'journal_elsewhere')").arg(journal), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString outcome = asLogin(c.login, c.schema, c.sql);
        if (c.refused)
            EXPECT_TRUE(outcome.startsWith(QString::number(Err::ReadOnlyDatabase))) << outcome.toStdString();
        else
            EXPECT_EQ(outcome, QString());
    }
    EXPECT_TRUE(DatabaseLocation::JournalIn(abDir).exists());
}

// On a centre the journal is the server's: the roster's "delete the files" takes the
// journal's schema with the directory.
TEST_F(CentreSeatTest, DeletingAStudentWithTheirFilesDropsTheirJournalFromTheServer)
{
    const QString abDir = newStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    const QString cdDir = newStudent(QStringLiteral("cd"), QStringLiteral("Cy Dee"));
    dir.write(QStringLiteral("students/ab/lab.txt"), "work");
    ASSERT_TRUE(DatabaseLocation::JournalIn(abDir).exists());
    screen.expectMessage(QStringLiteral("Are you sure you want to remove Ann Bee from the student roster?"), MsgBox::Yes)
        .expect(kRequestDialog, QStringLiteral("What would you like done with the journal and lab files for Ann Bee?"), Reply{9, {}})
        .expectMessage(QStringLiteral("Are you sure you want to permanently delete ") + abDir + QStringLiteral(" and everything in it?"),
                       MsgBox::Yes);

    EXPECT_TRUE(RosterDelete(1));
    screen.verify();

    EXPECT_EQ(rosterIds(), QStringList{QStringLiteral("cd")});
    EXPECT_FALSE(QFileInfo::exists(abDir));
    EXPECT_FALSE(DatabaseLocation::JournalIn(abDir).exists());
    EXPECT_TRUE(DatabaseLocation::JournalIn(cdDir).exists()) << "another student's journal stays";
}

// Keeping the files keeps the journal on the server too.
TEST_F(CentreSeatTest, DeletingAStudentButKeepingTheFilesKeepsTheirJournal)
{
    const QString abDir = newStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    screen.expectMessage(QStringLiteral("Are you sure you want to remove Ann Bee from the student roster?"), MsgBox::Yes)
        .expect(kRequestDialog, QStringLiteral("What would you like done with the journal and lab files for Ann Bee?"),
                Reply{MsgBox::Cancel, {}});

    EXPECT_TRUE(RosterDelete(1));
    screen.verify();

    EXPECT_TRUE(rosterIds().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(abDir));
    EXPECT_TRUE(DatabaseLocation::JournalIn(abDir).exists());
}

// On a centre the journal is found by the student's directory: a directory changed in
// the roster, by the logged-in student or for another, takes the journal along with its
// progress, where a journal file would have had to be moved by hand.
TEST_F(CentreSeatTest, ADirectoryChangedInTheRosterTakesTheJournalOnTheServerAlong)
{
    const QString abDir = newStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    newStudent(QStringLiteral("cd"), QStringLiteral("Cy Dee"));
    bool retry = false;
    ASSERT_TRUE(StartupLogin(QStringLiteral("ab"), {}, retry));
    auto* task = static_cast<Task*>(Workshop().CurrentCourse->GetObject(OBJ_TASK, 100));
    ASSERT_TRUE(task && Workshop().CurrentCourse->TaskDone(task, false));
    const auto editTo = [this](const QString& directory) {
        screen.expect(kEditStudentDialog, {}, ok({{QStringLiteral("fullName"), QStringLiteral("Ann Bee")},
                                                  {QStringLiteral("firstName"), QStringLiteral("Ann")},
                                                  {QStringLiteral("directory"), directory}}));
    };
    const auto doneIn = [](const QString& studentDir) {
        const auto* done = static_cast<const Task*>(Workshop().CurrentCourse->GetObject(OBJ_TASK, 100));
        return Student::Path() == studentDir && done && done->Done();
    };

    // Logged in.
    const QString first = dir.file(QStringLiteral("moved/ab"));
    editTo(first);
    ASSERT_TRUE(RosterEdit(1));
    screen.verify();
    EXPECT_TRUE(doneIn(first)) << "the journal opened where it went, with its progress";
    EXPECT_FALSE(DatabaseLocation::JournalIn(abDir).exists());
    EXPECT_TRUE(DatabaseLocation::JournalIn(first).exists());

    // Another student logged in.
    ASSERT_TRUE(StartupLogin(QStringLiteral("cd"), {}, retry));
    const QString second = dir.file(QStringLiteral("again/ab"));
    editTo(second);
    ASSERT_TRUE(RosterEdit(1));
    screen.verify();
    EXPECT_FALSE(DatabaseLocation::JournalIn(first).exists());
    ASSERT_TRUE(StartupLogin(QStringLiteral("ab"), {}, retry));
    screen.verify(); // no new-student dialog: the journal was found
    EXPECT_TRUE(doneIn(second));
}

// The trash keeps the student's directory with the journal in it as a file, so that the
// student can be brought back onto the server from there.
TEST_F(CentreSeatTest, DeletingAStudentToTheTrashTakesTheirJournalAlongAsAFile)
{
    // The trash of a home of the test's own, on the students' disk.
    struct HomeBack {
        QByteArray saved = qgetenv("HOME");
        ~HomeBack() { qputenv("HOME", saved); }
    } homeBack;
    qputenv("HOME", QFile::encodeName(dir.file(QStringLiteral("home"))));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    ASSERT_TRUE(data.startsWith(dir.file(QStringLiteral("home")))) << data.toStdString();
    ASSERT_TRUE(QDir().mkpath(data));
    const QString abDir = newStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    dir.write(QStringLiteral("students/ab/lab.txt"), "work");
    screen.expectMessage(QStringLiteral("Are you sure you want to remove Ann Bee from the student roster?"), MsgBox::Yes)
        .expect(kRequestDialog, QStringLiteral("What would you like done with the journal and lab files for Ann Bee?"), Reply{8, {}});

    EXPECT_TRUE(RosterDelete(1));
    screen.verify();

    EXPECT_TRUE(rosterIds().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(abDir));
    EXPECT_FALSE(DatabaseLocation::JournalIn(abDir).exists());
    const QString trashed = UtilsJoinPath(data, QStringLiteral("Trash/files/ab"));
    EXPECT_TRUE(QFileInfo::exists(UtilsJoinPath(trashed, QStringLiteral("lab.txt"))));
    EngineError error;
    auto journal = Database::open(UtilsJoinPath(trashed, QStringLiteral("Journal.mdb")), true, error);
    ASSERT_TRUE(journal) << error.detail.toStdString();
    auto rs = journal->openRecordset(QStringLiteral("SELECT StudentID FROM Student"), error);
    QVariant id;
    ASSERT_TRUE(rs && !rs->eof() && rs->value(QStringLiteral("StudentID"), id));
    EXPECT_EQ(id.toString(), QStringLiteral("ab"));
}

} // namespace
