/*
 * Tests a workshop running as one seat of a training centre whose journals and roster live on a
 * database server. The fixture puts the course on the centre, sets up the centre's roles, opens
 * logins for the seat, teacher and manager, and points CORVANTIS_CENTRE at the seat's connection
 * for the length of each test. Each test drives the real startup, login, roster and preferences
 * routines through dialogs scripted with screen.expect and checked with screen.verify. Connections
 * as a student or as the manager are then built by hand, and asLogin runs one statement under
 * them. It folds the result into a short text, so each check compares plain strings such as
 * "refused", "locked" or a first value.
 */
#include "StartupFixture.h"

#include "centre/CentreSetup.h"
#include "centre/CentreSignIn.h"
#include "core/DBUtils.h"
#include "core/DatabaseLocation.h"
#include "core/ErrorTexts.h"
#include "core/Scrambler.h"
#include "core/db/ServerConnection.h"
#include "core/db/ServerLock.h"
#include "course/CourseSchema.h"
#include "course/Task.h"
#include "students/StudentForms.h"
#include "students/StudentRoster.h"
#include "support/TestCentre.h"
#include "support/TestDatabase.h"

#include <QStandardPaths>

namespace {

// Gives the password in the scrambled form that the login and password dialogs hand to the startup
// routines. Each call scrambles afresh, and the flag is passed to UtilsEncryptText as it stands.
QByteArray scrambled(const QString& password)
{
    QByteArray out;
    UtilsEncryptText(password, out, false);
    return out;
}

// A reply to an ask dialog: OK, with the typed text under the "text" field that the dialog's
// caller reads.
Reply typed(const QString& text)
{
    return Reply{MsgBox::Ok, {{QStringLiteral("text"), text}}};
}

// The prompts must match the shown texts exactly, double spaces included. kAskManager begins with
// two spaces so that it reads as a second sentence after kRemoving and kEditing.
const QString kAskFirst = QStringLiteral("Enter the password for your  journal.");
const QString kAskAgain = QStringLiteral("Incorrect password.  Try again.");
const QString kAskManager = QStringLiteral("  Enter the login of the training centre's manager.");
const QString kRemoving = QStringLiteral("Removing a student at a training centre is the centre manager's act.") + kAskManager;
const QString kEditing = QStringLiteral("Editing a student's entry at a training centre is the centre manager's act.") + kAskManager;

// A centre set up by its administrator, with the course on it, and this workshop a seat
// that reaches the server as a member of the seats' role; its students sign in to the
// server with logins of their own.
class CentreSeatTest : public StartupFixture {
protected:
    // Runs every Database open in these tests against the server engine rather than local files,
    // which is what gives the roles and privileges below any meaning.
    TestEngine engine() const override { return TestEngine::Server; }

    // The order matters: the fixture's SetUp comes first, the course schema is read before
    // centre->setUp() shares it, and the logins can only be made once the roles exist. The old
    // CORVANTIS_CENTRE is kept before the seat's connection replaces it, so that TearDown can put
    // it back.
    void SetUp() override
    {
        // The administrator puts the course on the centre before the setup: the setup
        // shares what is already there.
        StartupFixture::SetUp();
        courseSchema = DatabaseLocation::Of(UtilsJoinPath(courseDir, QStringLiteral("Course.mdb"))).schema();
        roles = centre->setUp();
        seat = centre->loginAs(roles.seat);
        teacher = centre->loginAs(roles.teacher);
        manager = centre->loginAs(roles.manager, QStringLiteral("Manager-Pass1"));
        // An empty value here is taken to mean the variable was unset, so TearDown unsets it again
        // rather than setting it empty.
        savedCentre = qgetenv("CORVANTIS_CENTRE");
        qputenv("CORVANTIS_CENTRE", seat.toUtf8());
        startedOn();
    }

    void TearDown() override
    {
        // Restores the environment before the fixture's TearDown, so nothing torn down after this
        // point still sees this seat as the centre.
        if (savedCentre.isEmpty())
            qunsetenv("CORVANTIS_CENTRE");
        else
            qputenv("CORVANTIS_CENTRE", savedCentre);
        StartupFixture::TearDown();
    }

    // A new student made at this seat through the New Student dialog, with `password`.
    QString newStudent(const QString& id, const QString& name, const QString& password = QStringLiteral("Secret1"))
    {
        // The directory is chosen here under students(), and this, not the one
        // StartupCreateStudent reports, is what the helper returns.
        const QString studentDir = UtilsJoinPath(students(), id);
        // Scripts the two dialogs in the order the startup shows them. The first word of the name
        // becomes the first name, so "Ann Bee" gives "Ann". An empty madeFrom asks for the journal
        // to be made from the course itself.
        screen
            .expect(kNewStudentDialog, {},
                    ok({{QStringLiteral("studentId"), id},
                        {QStringLiteral("fullName"), name},
                        {QStringLiteral("firstName"), name.section(QLatin1Char(' '), 0, 0)},
                        {QStringLiteral("directory"), studentDir},
                        {QStringLiteral("madeFrom"), QString()}}))
            .expect(kNewPasswordDialog, {}, ok({{QStringLiteral("password"), scrambled(password)}}));
        QString madeId;
        QString madeName;
        QString madeDir;
        QByteArray madePassword;
        bool retry = false;
        // The made ID, name, directory and password are discarded. Only the success and the
        // dialogs shown count, and the retry flag is given so that a failure cannot loop back into
        // the dialogs.
        EXPECT_TRUE(StartupCreateStudent(madeId, madeName, madeDir, madePassword, false, &retry));
        screen.verify();
        return studentDir;
    }

    // The student's login on the server: their journal's schema.
    static QString loginOf(const QString& studentDir) { return DatabaseLocation::JournalIn(studentDir).schema(); }

    // The connection as the student of `studentDir`, with their password given in memory,
    // as a hostile student would use it by hand.
    QString asStudent(const QString& studentDir, const QString& password = QStringLiteral("Secret1")) const
    {
        // Connects with the centre's connection but as the student's own login. The password is
        // stored in memory as CentreServerPassword derives it from the scrambled text, so a wrong
        // password shows up as a refused connection, which later tests read as the "no connection"
        // prefix.
        const QString connection = ServerConnectionAs(centre->connection(), loginOf(studentDir));
        ServerRememberPassword(connection, CentreServerPassword(scrambled(password)));
        return connection;
    }

    QString asManager() const
    {
        // Remembers the manager's password before each use, so every case or call made with this
        // connection can sign in as the manager.
        ServerRememberPassword(manager, QByteArrayLiteral("Manager-Pass1"));
        return manager;
    }

    // What `sql` does on the server as `login`: "refused" when the server refused it for
    // want of a privilege, "duplicate" or "locked" for those refusals, "error: …" for any
    // other failure; else, for a query, the first value of its first row ("" when none),
    // and "done" for any other statement.
    static QString asLogin(const QString& login, const QString& sql)
    {
        // Opens the "public" schema of the server as that login. A failure to connect returns a
        // "no connection: " text, whose first 13 characters the password tests compare.
        EngineError error;
        auto db = Database::openOnServer(login, QStringLiteral("public"), false, error);
        if (!db)
            return QStringLiteral("no connection: ") + error.detail;
        // Reads `error` after the failing call. The engine reports a missing privilege as
        // Err::ReadOnlyDatabase, so that number reads "refused". Only the first line of any other
        // detail is kept, so a case can match the server's first message line exactly.
        const auto outcome = [&error]() -> QString {
            switch (error.number) {
            case Err::ReadOnlyDatabase:
                return QStringLiteral("refused");
            case Err::DuplicateKey:
                return QStringLiteral("duplicate");
            case Err::Locked:
                return QStringLiteral("locked");
            default:
                return QStringLiteral("error: ") + error.detail.section(QLatin1Char('\n'), 0, 0);
            }
        };
        // Any statement not starting with SELECT, in any case, is only executed: UPDATE, SET ROLE,
        // ALTER, DROP and CREATE give "done" or a refusal. A statement with leading spaces would
        // take this path too.
        if (!sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
            return db->execute(sql, error) ? QStringLiteral("done") : outcome();
        // A query that the server refuses fails already at opening its recordset, so its refusal
        // is read here, not from a row.
        std::unique_ptr<Recordset> rs = db->openRecordset(sql, error);
        if (!rs)
            return outcome();
        QVariant value;
        // No row, no columns, or an unreadable first value all give the empty text. An aggregate
        // such as count(*) always has a row, so an empty result gives "0", not "".
        if (rs->eof() || rs->fieldNames().isEmpty() || !rs->value(rs->fieldNames().value(0), value))
            return {};
        // Values come back in their text form: booleans are cast to text in the SQL to read
        // "true", and a done task's flag reads "-1".
        return value.toString();
    }

    // Signs in through the real startup login with the scrambled password. The retry flag is
    // discarded. "Guest" with an empty password is how the tests let the previous student go.
    bool login(const QString& id, const QString& password = QStringLiteral("Secret1"))
    {
        bool retry = false;
        return StartupLogin(id, scrambled(password), retry);
    }

    // Filled in by SetUp. seat, teacher and manager are server connection strings, and
    // courseSchema is the schema of the course the journals are made from.
    CentreRoles roles;
    QString seat;
    QString teacher;
    QString manager;
    QString courseSchema;
    QByteArray savedCentre;
};

TEST_F(CentreSeatTest, ANewStudentSignsInWithTheirPasswordCheckedByTheServerAndTakesATask)
{
    // Everything after this rests on the new student: the roster row on the server and a journal
    // made by the centre's routine in that student's directory.
    const QString abDir = newStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    EXPECT_EQ(rosterIds(), QStringList{QStringLiteral("ab")}) << "the roster on the server";
    ASSERT_TRUE(DatabaseLocation::JournalIn(abDir).exists()) << "made from the course by the centre's routine";
    // The coalesce turns a NULL password into "", so "|ab" proves at once that the row exists and
    // that the Password column is empty.
    EXPECT_EQ(asLogin(centre->connection(), QStringLiteral("SELECT coalesce(Password, '') || '|' || StudentID FROM %1.Student")
                                                .arg(loginOf(abDir))),
              QStringLiteral("|ab"))
        << "the journal holds no password nor a hash of one";

    // A wrong password is the server's refusal: asked for again, the right one then.
    screen.expect(kAskDialog, kAskFirst, typed(QStringLiteral("Secret1")));
    // The first password is refused by the server, so the single scripted ask dialog appears and
    // its reply, the right password, lets the login succeed.
    ASSERT_TRUE(login(QStringLiteral("ab"), QStringLiteral("Wrong1")));
    screen.verify();
    ASSERT_TRUE(Workshop().CourseLoaded);
    Course& course = *Workshop().CurrentCourse;
    // Records an answer and marks task 100 done as the student, writing through the student's own
    // connection. The recording arguments are passed as they stand.
    ASSERT_TRUE(course.RecordAnswer(100, 1001, 2, {}, false, true, true, false));
    auto* task = static_cast<Task*>(course.GetObject(OBJ_TASK, 100));
    ASSERT_TRUE(task && course.TaskDone(task, false));
    // Reading the flag as the teacher shows that the write reached the server journal and that the
    // teacher's role may read it.
    EXPECT_EQ(asLogin(teacher, QStringLiteral("SELECT Done FROM %1.Task WHERE ID = 100").arg(loginOf(abDir))), QStringLiteral("-1"))
        << "the teacher reads it on the server";
    // Lists the distinct users, other than the centre's own, connected to this database. Only the
    // student's login should appear, proving that both the journal and the sign-in lock were
    // opened as the student and not as the seat.
    EXPECT_EQ(asLogin(centre->connection(),
                      QStringLiteral("SELECT string_agg(DISTINCT usename, ' ') FROM pg_stat_activity WHERE datname = current_database() "
                                     "AND usename <> current_user")),
              loginOf(abDir))
        << "the journal and the sign-in lock are held as the student";
}

TEST_F(CentreSeatTest, AWrongPasswordFourTimesOpensNothing)
{
    newStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    // Four refusals: the first prompt, three "try again" prompts, then a final message. Starting
    // with an empty password makes the very first prompt appear before any check is made.
    screen.expect(kAskDialog, kAskFirst, typed(QStringLiteral("nope1")))
        .expect(kAskDialog, kAskAgain, typed(QStringLiteral("nope2")))
        .expect(kAskDialog, kAskAgain, typed(QStringLiteral("nope3")))
        .expect(kAskDialog, kAskAgain, typed(QStringLiteral("nope4")))
        .expectMessage(QStringLiteral("Incorrect password.  Unable to open course."));
    bool retry = false;
    // The login fails outright rather than asking to retry, and no student is left signed in.
    EXPECT_FALSE(StartupLogin(QStringLiteral("ab"), {}, retry));
    screen.verify();
    EXPECT_FALSE(Workshop().StudentLoggedIn);
}

TEST_F(CentreSeatTest, APasswordChangedInPreferencesIsTheServersAndAOneTimeOneMustBeReplaced)
{
    const QString abDir = newStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    ASSERT_TRUE(login(QStringLiteral("ab")));
    // Saving a new password through the student's settings must change the server login's password
    // itself. The two checks after this show the old password refused and the new one accepted.
    ASSERT_TRUE(Workshop().CurrentStudent->SaveSettings(Student::PasswordGroup, scrambled(QStringLiteral("Second2"))));
    EXPECT_EQ(asLogin(asStudent(abDir, QStringLiteral("Secret1")), QStringLiteral("SELECT 1")).left(13),
              QStringLiteral("no connection"))
        << "the old password is refused";
    EXPECT_EQ(asLogin(asStudent(abDir, QStringLiteral("Second2")), QStringLiteral("SELECT 1")), QStringLiteral("1"));

    // The manager gives a one-time password: the student must choose their own at once.
    ASSERT_TRUE(login(QStringLiteral("Guest"), {}));
    EngineError error;
    // The `true` argument is what makes the next sign-in demand a password of the student's own,
    // as the message scripted below shows.
    ASSERT_TRUE(SetStudentPasswordOnCentre(asManager(), loginOf(abDir), CentreServerPassword(scrambled(QStringLiteral("Once1"))),
                                           true, error))
        << error.detail.toStdString();
    screen.expectMessage(QStringLiteral("Your password was set by the training centre's manager for your first sign-in.  "
                                        "Choose a password of your own now."))
        .expect(kNewPasswordDialog, {}, ok({{QStringLiteral("password"), scrambled(QStringLiteral("Third3"))}}));
    // Signing in with the one-time password succeeds only after the new password is given.
    // Afterwards Third3 connects and Once1 no longer does.
    ASSERT_TRUE(login(QStringLiteral("ab"), QStringLiteral("Once1")));
    screen.verify();
    EXPECT_EQ(asLogin(asStudent(abDir, QStringLiteral("Third3")), QStringLiteral("SELECT 1")), QStringLiteral("1"));
    EXPECT_EQ(asLogin(asStudent(abDir, QStringLiteral("Once1")), QStringLiteral("SELECT 1")).left(13), QStringLiteral("no connection"));
}

// What each of the centre's real roles may do, tried as a hostile user at a seat would try
// it by hand with the seat's own login or their own.
TEST_F(CentreSeatTest, EachRoleIsRefusedWhatIsNotItsOwn)
{
    const QString abDir = newStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    const QString cdDir = newStudent(QStringLiteral("cd"), QStringLiteral("Cy Dee"), QStringLiteral("Other2"));
    // Leaves this student signed in, so their sign-in lock is held for the "locked" cases below: a
    // second seat, and removal by the manager.
    ASSERT_TRUE(login(QStringLiteral("ab"))); // Ann holds her sign-in lock, here
    const QString a = loginOf(abDir);
    const QString annAs = asStudent(abDir);
    const QString cyAs = asStudent(cdDir, QStringLiteral("Other2"));
    // Spelt with chr(36) for '$': the program's own statements read "$4096" as a value's place.
    const QString verifier = QStringLiteral("SCRAM-SHA-256' || chr(36) || '4096:c2FsdA==' || chr(36) || 'c3RvcmVk:c2VydmVy");
    struct Case {
        const char* what;
        QString login;
        QString sql;
        QString outcome; // "refused", or the first value of the first row
    };
    const QString refused = QStringLiteral("refused");
    // Run in order, with every expected write refused, so the journal and roster they aim at stay
    // intact for the checks after the loop. asManager() is called while the list is built, so the
    // manager's password is remembered before any case runs.
    const QList<Case> cases = {
        // The seat's own login, before anyone signs in.
        {"a seat reads the roster's names and directories", seat, QStringLiteral("SELECT count(Path) FROM centre.Students"), "2"},
        {"a seat reads a journal", seat, QStringLiteral("SELECT Name FROM %1.Student").arg(a), refused},
        {"a seat writes a journal", seat, QStringLiteral("UPDATE %1.Task SET Done = 0").arg(a), refused},
        {"a seat reads who signs in as whom", seat, QStringLiteral("SELECT count(Login) FROM centre.Students"), refused},
        {"a seat empties the roster", seat, QStringLiteral("DELETE FROM centre.Students "), refused},
        {"a seat edits a student's directory", seat, QStringLiteral("UPDATE centre.Students SET Path = '/' "), refused},
        {"a seat adds to the roster itself", seat,
         QStringLiteral("INSERT INTO centre.Students (CourseFolded, StudentID, Folded) VALUES ('sheets', 'x', 'x') "), refused},
        {"a seat makes a student over another's ID", seat,
         QStringLiteral("SELECT centre.new_student('sheets', 'AB', 'ab', 'Mallory', '/tmp/mallory', '%1', '%2')").arg(courseSchema, verifier),
         "duplicate"},
        {"a seat makes a student in another's directory", seat,
         QStringLiteral("SELECT centre.new_student('sheets', 'ef', 'ef', 'Mallory', '%1', '%2', '%3')").arg(abDir, courseSchema, verifier),
         "duplicate"},
        {"a seat makes a student in a relative directory", seat,
         QStringLiteral("SELECT centre.new_student('sheets', 'ef', 'ef', 'Mallory', 'students/ef', '%1', '%2')").arg(courseSchema, verifier),
         "error: ERROR:  a student's directory must be an absolute path, written plainly: students/ef"},
        {"a seat sends a password in clear", seat,
         QStringLiteral("SELECT centre.new_student('sheets', 'ef', 'ef', 'Mallory', '/tmp/ef', '%1', 'secret')").arg(courseSchema),
         "error: ERROR:  a password reaches the centre as its SCRAM-SHA-256 verifier only"},
        {"a seat copies a course over a journal", seat, QStringLiteral("SELECT centre.copy_journal('%1', '%2')").arg(courseSchema, a), refused},
        {"a seat moves a journal", seat, QStringLiteral("SELECT centre.move_journal('%1', 'journal_mine')").arg(a), refused},
        {"a seat removes a student", seat, QStringLiteral("SELECT centre.remove_student('sheets', 'ab')"), refused},
        {"a seat takes a student's sign-in lock", seat,
         QStringLiteral("SELECT 1 FROM centre.Logins WHERE Login = '%1' FOR UPDATE NOWAIT").arg(a), refused},
        {"a seat takes the old, computable lock", seat, QStringLiteral("SELECT pg_try_advisory_lock(17238, hashtext('%1'))::text").arg(a),
         "true"},
        {"a seat ends a student's session", seat,
         QStringLiteral("SELECT bool_or(pg_terminate_backend(pid))::text FROM pg_stat_activity WHERE usename = '%1'").arg(a), refused},
        {"a seat becomes a student", seat, QStringLiteral("SET ROLE %1").arg(a), refused},
        {"a seat reads the passwords' verifiers", seat, QStringLiteral("SELECT count(*) FROM pg_authid"), refused},
        {"a seat makes a schema", seat, QStringLiteral("CREATE SCHEMA journal_mine"), refused},
        {"a seat makes a table of its own", seat, QStringLiteral("CREATE TEMP TABLE mine (x int)"), refused},
        {"a seat makes a table in the roster's schema", seat, QStringLiteral("CREATE TABLE centre.mine (x int)"), refused},
        {"a seat changes a course", seat, QStringLiteral("UPDATE %1.Task SET Name = 'x' ").arg(courseSchema), refused},
        // Another student, signed in with their own password.
        {"a student reads their own journal", cyAs, QStringLiteral("SELECT Name FROM %1.Student").arg(loginOf(cdDir)), "Cy Dee"},
        {"a student reads another's journal", cyAs, QStringLiteral("SELECT Name FROM %1.Student").arg(a), refused},
        {"a student changes another's score", cyAs, QStringLiteral("UPDATE %1.Task SET Done = -1, Score = 100 ").arg(a), refused},
        {"a student deletes another's tasks", cyAs, QStringLiteral("DELETE FROM %1.Task ").arg(a), refused},
        {"a student moves another's counters", cyAs,
         QStringLiteral("SELECT setval(pg_get_serial_sequence('%1.answers', 'rowid'), 1)").arg(a), refused},
        {"a student sees another's sign-in row", cyAs, QStringLiteral("SELECT count(*) FROM centre.Logins WHERE Login = '%1'").arg(a), "0"},
        {"a student changes another's password", cyAs, QStringLiteral("ALTER ROLE %1 PASSWORD 'x'").arg(a), refused},
        {"a student gives another a password", cyAs, QStringLiteral("SELECT centre.set_password('%1', '%2', 1 = 0)").arg(a, verifier), refused},
        {"a student becomes another", cyAs, QStringLiteral("SET ROLE %1").arg(a), refused},
        {"a student ends another's session", cyAs,
         QStringLiteral("SELECT bool_or(pg_terminate_backend(pid))::text FROM pg_stat_activity WHERE usename = '%1'").arg(a), refused},
        {"a student removes another", cyAs, QStringLiteral("SELECT centre.remove_student('sheets', 'ab')"), refused},
        {"a student adds a table to their own journal", cyAs, QStringLiteral("CREATE TABLE %1.mine (x int)").arg(loginOf(cdDir)), refused},
        {"a student signs in at a second seat", annAs, QStringLiteral("SELECT 1 FROM centre.Logins WHERE Login = session_user FOR UPDATE NOWAIT"),
         "locked"},
        // The teacher reads, the manager manages; neither writes a journal.
        {"the teacher reads a journal", teacher, QStringLiteral("SELECT Name FROM %1.Student").arg(a), "Ann Bee"},
        {"the teacher writes a journal", teacher, QStringLiteral("UPDATE %1.Task SET Done = 0").arg(a), refused},
        {"the teacher takes a student's lock", teacher,
         QStringLiteral("SELECT 1 FROM centre.Logins WHERE Login = '%1' FOR UPDATE NOWAIT").arg(a), refused},
        {"the teacher removes a student", teacher, QStringLiteral("SELECT centre.remove_student('sheets', 'ab')"), refused},
        {"the teacher reads the passwords' verifiers", teacher, QStringLiteral("SELECT count(*) FROM pg_authid"), refused},
        {"the manager writes a journal's score", asManager(), QStringLiteral("UPDATE %1.Task SET Score = 0 ").arg(a), refused},
        {"the manager removes a signed-in student", asManager(), QStringLiteral("SELECT centre.remove_student('sheets', 'ab')"), "locked"},
        {"the manager drops a journal", asManager(), QStringLiteral("DROP SCHEMA %1 CASCADE").arg(a), refused},
    };
    // The SCOPED_TRACE names the failing case by its description, since the SQL alone would not
    // tell which rule broke.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(asLogin(c.login, c.sql), c.outcome);
    }
    // After all the attempts, the first student's journal still reads as before and both students
    // are still on the roster.
    EXPECT_EQ(asLogin(teacher, QStringLiteral("SELECT Name FROM %1.Student").arg(a)), QStringLiteral("Ann Bee")) << "nothing was lost";
    EXPECT_EQ(rosterIds(), (QStringList{QStringLiteral("ab"), QStringLiteral("cd")}));
}

TEST_F(CentreSeatTest, ANewStudentOnTheRosterAlreadyIsRefusedAndNothingIsMadeOver)
{
    const QString abDir = newStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    // Gives the first student some progress that a wrongly allowed remake over their journal would
    // wipe out; the checks at the end read it back.
    ASSERT_TRUE(login(QStringLiteral("ab")));
    auto* task = static_cast<Task*>(Workshop().CurrentCourse->GetObject(OBJ_TASK, 100));
    ASSERT_TRUE(task && Workshop().CurrentCourse->TaskDone(task, false));
    ASSERT_TRUE(login(QStringLiteral("Guest"), {}));

    // The ID differs from "ab" only in case, and the directory is a new one. The refusal message
    // names both, because the roster compares IDs regardless of case.
    screen
        .expect(kNewStudentDialog, {},
                ok({{QStringLiteral("studentId"), QStringLiteral("AB")},
                    {QStringLiteral("fullName"), QStringLiteral("Mallory")},
                    {QStringLiteral("firstName"), QStringLiteral("Mallory")},
                    {QStringLiteral("directory"), dir.file(QStringLiteral("elsewhere/ab"))},
                    {QStringLiteral("madeFrom"), QString()}}))
        .expect(kNewPasswordDialog, {}, ok({{QStringLiteral("password"), scrambled(QStringLiteral("Mine1"))}}))
        .expectMessage(QStringLiteral("Student ID AB or the directory ") + dir.file(QStringLiteral("elsewhere/ab"))
                       + QStringLiteral(" is on the training centre's roster already.  Log in as that student, or choose another "
                                        "ID and directory."));
    QString id;
    QString name;
    QString madeDir;
    QByteArray password;
    // With no retry pointer, the refusal simply ends the call as a failure.
    EXPECT_FALSE(StartupCreateStudent(id, name, madeDir, password, false));
    screen.verify();
    // The existing journal's done flag is still -1, so nothing was made over it.
    EXPECT_EQ(asLogin(teacher, QStringLiteral("SELECT Done FROM %1.Task WHERE ID = 100").arg(loginOf(abDir))), QStringLiteral("-1"))
        << "the student's progress is untouched";
    EXPECT_EQ(rosterIds(), QStringList{QStringLiteral("ab")});
}

// The multi-user mode is the centre's: Preferences at a seat shows it as the centre's,
// and its OK leaves it alone instead of trying a write the server refuses.
TEST_F(CentreSeatTest, PreferencesShowTheCentresMultiUserModeAndLeaveItAlone)
{
    newStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    ASSERT_TRUE(login(QStringLiteral("ab")));
    // Preferences read at a seat report the multi-user mode as the centre's, and here it is off.
    StudentPreferences chosen;
    ASSERT_TRUE(PreferencesRead(chosen));
    EXPECT_TRUE(chosen.multiUserIsCentres);
    EXPECT_FALSE(chosen.multiUser);
    chosen.multiUser = true;
    // Any message shown would fail verify() below, since none is scripted.
    PreferencesSave(chosen); // a write refused by the server would be a message here
    screen.verify();
    // Neither the registry nor the workshop took on the change made in `chosen`.
    EXPECT_FALSE(Registry().MultiUser());
    EXPECT_FALSE(Workshop().MultiUserMode);
}

// The New Student window at any seat of a centre, single-user or not: an ID on the
// centre's roster is refused before anything is made or deleted, whatever name is typed.
TEST_F(CentreSeatTest, TheNewStudentWindowRefusesAnIdOnTheRosterWhateverTheName)
{
    const QString abDir = newStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    ASSERT_TRUE(login(QStringLiteral("ab")));
    auto* task = static_cast<Task*>(Workshop().CurrentCourse->GetObject(OBJ_TASK, 100));
    ASSERT_TRUE(task && Workshop().CurrentCourse->TaskDone(task, false));
    ASSERT_TRUE(login(QStringLiteral("Guest"), {}));
    ASSERT_FALSE(Workshop().MultiUserMode);

    // Each pass types a different full name, but the message always names the student already on
    // the roster, showing the ID alone decides the refusal.
    for (const QString& name : {QStringLiteral("Ann Bee"), QStringLiteral("Mallory")}) {
        SCOPED_TRACE(name.toStdString());
        screen.expectMessage(QStringLiteral("Student ID AB is on the training centre's roster already (Ann Bee).  To go on with "
                                            "that student's work, log in as AB; for a new student, choose another ID."));
        StudentFields fields{name, name, QStringLiteral("AB"), dir.file(QStringLiteral("elsewhere/ab"))};
        // Even with an overwrite allowed, the refusal comes first: the directory is never made, as
        // checked after the loop.
        bool overwrite = true;
        QString madeFrom;
        StudentFields::Field focus = StudentFields::FullName;
        // Fails and moves the focus to the Student ID field, where the clash is.
        EXPECT_FALSE(NewStudentOK(fields, overwrite, madeFrom, focus));
        EXPECT_EQ(focus, StudentFields::StudentID);
        screen.verify();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("elsewhere/ab"))));
    EXPECT_EQ(rosterIds(), QStringList{QStringLiteral("ab")});
    EXPECT_EQ(asLogin(teacher, QStringLiteral("SELECT Done FROM %1.Task WHERE ID = 100").arg(loginOf(abDir))), QStringLiteral("-1"))
        << "the student's progress is untouched";
}

// Removing a student is the manager's act, asked for at the seat; the journal goes to the
// centre's trash whole and comes back whole.
TEST_F(CentreSeatTest, TheManagerRemovesAStudentToTheTrashAndRestoresTheirJournalWhole)
{
    const QString abDir = newStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    ASSERT_TRUE(login(QStringLiteral("ab")));
    Course& course = *Workshop().CurrentCourse;
    ASSERT_TRUE(course.RecordAnswer(100, 1001, 2, {}, false, true, true, false));
    auto* task = static_cast<Task*>(course.GetObject(OBJ_TASK, 100));
    ASSERT_TRUE(task && course.TaskDone(task, false));
    // One text holding the answers' count, task 100's score and the answers sequence's last value,
    // separated by spaces. Each %1 is filled with the same schema, and comparing the text before
    // and after a restore checks all three at once.
    const QString counts = QStringLiteral("SELECT (SELECT count(*) FROM %1.Answers) || ' ' || (SELECT Score FROM %1.Task WHERE ID = 100) "
                                          "|| ' ' || (SELECT last_value FROM %1.answers_rowid_seq)");
    const QString before = asLogin(centre->connection(), counts.arg(loginOf(abDir)));
    ASSERT_TRUE(login(QStringLiteral("Guest"), {}));
    // The manager's login name is taken as the text after the last "user=" in the manager's
    // connection string.
    const QString managerLogin = manager.section(QStringLiteral("user="), -1);

    const QString askPassword = QStringLiteral("Enter the password of ") + managerLogin + QLatin1Char('.');
    const QString sure = QStringLiteral("Are you sure you want to remove Ann Bee from the student roster?");

    // A wrong manager's password: refused by the server, and nothing happens.
    screen.expectMessage(sure, MsgBox::Yes)
        .expect(kAskDialog, kRemoving, typed(managerLogin))
        .expect(kAskDialog, askPassword, typed(QStringLiteral("guess")));
    screen.allow(kMessageBox);
    EXPECT_FALSE(RosterDelete(1));
    screen.verify();
    EXPECT_TRUE(screen.shownTexts().last().startsWith(QStringLiteral("The training centre's server did not accept the manager's login: ")))
        << screen.shownTexts().last().toStdString();
    EXPECT_EQ(rosterIds(), QStringList{QStringLiteral("ab")});

    // The same steps with the right password. Cancel in the journal and lab files dialog still
    // lets the removal go ahead, and the checks after it show the journal gone and the login
    // refused.
    screen.expectMessage(sure, MsgBox::Yes)
        .expect(kAskDialog, kRemoving, typed(managerLogin))
        .expect(kAskDialog, askPassword, typed(QStringLiteral("Manager-Pass1")))
        .expect(kRequestDialog, QStringLiteral("What would you like done with the journal and lab files for Ann Bee?"),
                Reply{MsgBox::Cancel, {}});
    EXPECT_TRUE(RosterDelete(1));
    screen.verify();
    EXPECT_TRUE(rosterIds().isEmpty());
    EXPECT_FALSE(DatabaseLocation::JournalIn(abDir).exists());
    EXPECT_EQ(asLogin(asStudent(abDir), QStringLiteral("SELECT 1")).left(13), QStringLiteral("no connection"))
        << "a removed student signs in no more";

    // The removal leaves a row in the centre's trash naming the renamed schema, which starts with
    // "trash_".
    const QString trashed = asLogin(centre->connection(), QStringLiteral("SELECT Trashed FROM centre.Trash"));
    ASSERT_TRUE(trashed.startsWith(QStringLiteral("trash_"))) << trashed.toStdString();
    EngineError error;
    int purged = -1;
    // A purge of entries at least one day old leaves this just-removed one. The restore then
    // brings the schema back under its old name, so the student's login and journal match again.
    ASSERT_TRUE(PurgeTrashOnCentre(asManager(), 1, purged, error)) << error.detail.toStdString();
    EXPECT_EQ(purged, 0) << "removed just now: younger than a day";
    QString journal;
    ASSERT_TRUE(RestoreJournalOnCentre(asManager(), trashed, journal, error)) << error.detail.toStdString();
    EXPECT_EQ(journal, loginOf(abDir));
    EXPECT_EQ(asLogin(centre->connection(), counts.arg(journal)), before) << "answers, roll-ups and counters as they were";
    EXPECT_EQ(rosterIds(), QStringList{QStringLiteral("ab")});
    EXPECT_EQ(asLogin(asStudent(abDir), QStringLiteral("SELECT 1")), QStringLiteral("1")) << "she signs in again";

    // Removed again and purged: gone, login and all.
    QString again;
    // Removed again and purged with no age limit: exactly one entry goes. Afterwards neither its
    // role nor any trash schema is left on the server.
    ASSERT_TRUE(RemoveStudentOnCentre(asManager(), QStringLiteral("sheets"), QStringLiteral("ab"), again, error)) << error.detail.toStdString();
    ASSERT_TRUE(PurgeTrashOnCentre(asManager(), 0, purged, error)) << error.detail.toStdString();
    EXPECT_EQ(purged, 1);
    EXPECT_EQ(asLogin(centre->connection(), QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '%1'").arg(journal)),
              QStringLiteral("0"));
    EXPECT_EQ(asLogin(centre->connection(), QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname LIKE 'trash%'")),
              QStringLiteral("0"));
}

// A student is signed in at one seat at a time: the lock is a row of their own that only
// their login may lock, let go of the moment the seat lets go.
TEST_F(CentreSeatTest, TheSignInLockIsTheStudentsOwnAndFreedWhenTheSeatLetsGo)
{
    const QString abDir = newStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    ASSERT_TRUE(login(QStringLiteral("ab")));
    const QString annAs = asStudent(abDir);
    ServerLock::Outcome outcome = ServerLock::Outcome::Failed;
    EngineError error;
    // While the seat holds the lock under the signed-in student, a second attempt under the same
    // login cannot take it and reports it as held elsewhere.
    EXPECT_FALSE(ServerLock::Take(annAs, loginOf(abDir), outcome, error));
    EXPECT_EQ(outcome, ServerLock::Outcome::HeldElsewhere) << error.detail.toStdString();

    ASSERT_TRUE(login(QStringLiteral("Guest"), {}));
    // Once the student is let go, the lock can be taken at once. `lock` keeps it held until the
    // test ends.
    auto lock = ServerLock::Take(annAs, loginOf(abDir), outcome, error);
    EXPECT_EQ(outcome, ServerLock::Outcome::Taken) << "let go with the student, at once: " << error.detail.toStdString();
    // Over the test server's Unix socket the kernel's settings read as 0; that the seat
    // asked for them is what shows here (over TCP a silent seat lets go within a minute).
    EXPECT_EQ(asLogin(annAs, QStringLiteral("SELECT string_agg(name || '=' || source, ' ' ORDER BY name) FROM pg_settings "
                                            "WHERE name IN ('tcp_keepalives_idle', 'tcp_user_timeout')")),
              QStringLiteral("tcp_keepalives_idle=client tcp_user_timeout=client"));
}

// Moving a student's directory is the manager's: the journal and the login follow it.
TEST_F(CentreSeatTest, TheManagerMovesAStudentsDirectoryAndTheirJournalAndLoginFollow)
{
    const QString abDir = newStudent(QStringLiteral("ab"), QStringLiteral("Ann Bee"));
    ASSERT_TRUE(login(QStringLiteral("ab")));
    auto* task = static_cast<Task*>(Workshop().CurrentCourse->GetObject(OBJ_TASK, 100));
    ASSERT_TRUE(task && Workshop().CurrentCourse->TaskDone(task, false));
    ASSERT_TRUE(login(QStringLiteral("Guest"), {}));
    const QString managerLogin = manager.section(QStringLiteral("user="), -1);
    const QString moved = dir.file(QStringLiteral("moved/ab"));
    // The manager's login and password are asked for before the edit window opens. The window's
    // reply moves the directory and keeps the name.
    screen.expect(kAskDialog, kEditing, typed(managerLogin))
        .expect(kAskDialog, QStringLiteral("Enter the password of ") + managerLogin + QLatin1Char('.'), typed(QStringLiteral("Manager-Pass1")))
        .expect(kEditStudentDialog, {}, ok({{QStringLiteral("fullName"), QStringLiteral("Ann Bee")},
                                            {QStringLiteral("firstName"), QStringLiteral("Ann")},
                                            {QStringLiteral("directory"), moved}}));
    // After the edit, no journal is left in the old directory.
    ASSERT_TRUE(RosterEdit(1));
    screen.verify();
    EXPECT_FALSE(DatabaseLocation::JournalIn(abDir).exists());

    // Signing in again finds the student in the new directory, with task 100 still done, so the
    // journal and login followed the move.
    ASSERT_TRUE(login(QStringLiteral("ab")));
    EXPECT_EQ(Student::Path(), moved);
    const auto* done = static_cast<const Task*>(Workshop().CurrentCourse->GetObject(OBJ_TASK, 100));
    EXPECT_TRUE(done && done->Done()) << "the progress went with the directory";
}

} // namespace
