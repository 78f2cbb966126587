#include "core/DBUtils.h"
#include "core/DatabaseLocation.h"
#include "core/db/ServerConnection.h"
#include "core/ErrorTexts.h"
#include "core/SettingsStore.h"
#include "support/ScriptedScreen.h"
#include "support/TempDir.h"
#include "support/TestCentre.h"
#include "support/TestDatabase.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// CORVANTIS_CENTRE for one test, put back as it was afterwards.
class CentreVariable {
public:
    explicit CentreVariable(const QByteArray& value)
        : m_had(qEnvironmentVariableIsSet("CORVANTIS_CENTRE"))
        , m_old(qgetenv("CORVANTIS_CENTRE"))
    {
        qputenv("CORVANTIS_CENTRE", value);
    }
    ~CentreVariable()
    {
        if (m_had)
            qputenv("CORVANTIS_CENTRE", m_old);
        else
            qunsetenv("CORVANTIS_CENTRE");
    }

private:
    bool m_had;
    QByteArray m_old;
};

// The centre setting as an administrator might have typed it into the store, refused or not.
void storeCentreSettingUnchecked(const QString& connection)
{
    SettingsStore store;
    SettingsStore::Key key = SettingsStore::kTop;
    bool created = false;
    ASSERT_EQ(store.createKey(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\ZKM\\Corvantis\\Tutor 1.0"), key, created),
              SettingsStore::Success);
    ASSERT_EQ(store.setValue(key, QStringLiteral("Centre"), connection.toUtf8() + '\0'), SettingsStore::Success);
}

QList<int> taskIds(Database* db)
{
    std::unique_ptr<Recordset> rs;
    QList<int> ids;
    if (!DBOpenRecordset(db, QStringLiteral("SELECT ID FROM Task ORDER BY ID"), rs))
        return ids;
    for (; !rs->eof(); rs->moveNext())
        ids.append(DBGetLong(rs.get(), QStringLiteral("ID")));
    return ids;
}

} // namespace

TEST(CentreSetting, APasswordNeverNamesTheServer)
{
    struct Case {
        const char* connection;
        bool refused;
    };
    const Case cases[] = {
        {"host=/run/centre port=5432 dbname=centre", false},
        {"service=centre", false},
        {"postgresql://seat@centre.example/centre?sslmode=verify-full", false},
        {"host=centre dbname=centre password=secret", true},
        {"host=centre dbname=centre PASSWORD = 'x y'", true},
        {"postgresql://seat:secret@centre.example/centre", true},
        {"postgresql://seat@centre.example/centre?password=secret", true},
        {"host='unterminated", true}, // not libpq's: nothing of it is used
    };
    for (const Case& c : cases) {
        const QString connection = QString::fromLatin1(c.connection);
        EXPECT_EQ(!CentreConnectionRefusal(connection).isEmpty(), c.refused) << c.connection;
        QString refusal;
        EXPECT_EQ(SetCentreServer(connection, &refusal), !c.refused) << c.connection;
        EXPECT_EQ(CentreServer().connection, c.refused ? QString() : connection) << c.connection;
        SetCentreServer(QString());
    }
    EXPECT_FALSE(CentreServer().active());
}

// A server on another machine is reached over a certificate libpq verifies, or not at
// all: refused before any connection is tried.
TEST(CentreSetting, AServerOnAnotherMachineIsReachedOnlyOverAVerifiedCertificate)
{
    struct Case {
        const char* connection;
        bool refused;
    };
    const Case cases[] = {
        {"host=/run/centre dbname=centre", false},
        {"dbname=centre", false},
        {"host=localhost sslmode=disable", false},
        {"host=127.0.0.1 sslmode=disable", false},
        {"hostaddr=::1", false},
        {"host=db.centre.example dbname=centre", true},
        {"host=db.centre.example sslmode=require", true},
        {"host=db.centre.example sslmode=verify-ca", false},
        {"host=192.0.2.7 sslmode=verify-full", false},
        {"host=/run/centre,db.centre.example sslmode=prefer", true},
        {"postgresql://seat@centre.example/centre?sslmode=disable", true},
        {"postgresql://seat@127.0.0.1/centre", false},
    };
    for (const Case& c : cases) {
        const QString connection = QString::fromLatin1(c.connection);
        const QString refusal = CentreConnectionRefusal(connection);
        EXPECT_EQ(!refusal.isEmpty(), c.refused) << c.connection;
        if (c.refused) {
            EXPECT_TRUE(refusal.contains(QStringLiteral("sslmode=verify-full"))) << refusal.toStdString();
        }
    }
    // Refused before connecting: nothing is sent to that address.
    QString failure;
    EXPECT_EQ(ServerConnect(QStringLiteral("host=192.0.2.7 sslmode=disable connect_timeout=30"), failure), nullptr);
    EXPECT_TRUE(failure.contains(QStringLiteral("192.0.2.7"))) << failure.toStdString();
}

// What the README tells the administrator to do, done: a server with a certificate from
// the centre's own authority, reached over TCP with sslmode=verify-full and that
// authority's certificate; a certificate from another authority is refused.
TEST(CentreSetting, AServerWithTheCentresCertificateIsReachedOverVerifiedTls)
{
    TempDir dir;
    const auto run = [&](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        const bool done = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        EXPECT_TRUE(done) << program.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                          << process.readAll().toStdString();
        return done;
    };
    const QString openssl = QStringLiteral("openssl");
    for (const QString& ca : {QStringLiteral("ca"), QStringLiteral("other")}) {
        ASSERT_TRUE(run(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                                  QStringLiteral("-nodes"), QStringLiteral("-keyout"), ca + QStringLiteral(".key"), QStringLiteral("-out"),
                                  ca + QStringLiteral(".crt"), QStringLiteral("-subj"), QStringLiteral("/CN=Test CA ") + ca,
                                  QStringLiteral("-days"), QStringLiteral("2")}));
    }
    dir.write(QStringLiteral("ext"), "subjectAltName=IP:127.0.0.1\n");
    ASSERT_TRUE(run(openssl, {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                              QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"), QStringLiteral("server.csr"),
                              QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")}));
    ASSERT_TRUE(run(openssl, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                              QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                              QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.crt"),
                              QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("ext")}));
    // A port of this run's own, on this machine alone.
    const QString port = QString::number(20000 + QCoreApplication::applicationPid() % 20000);
    const QString script = QStringLiteral(CORVANTIS_SOURCE_DIR "/scripts/centre-server");
    const QString serverDir = dir.file(QStringLiteral("server"));
    ASSERT_TRUE(run(script, {QStringLiteral("start"), serverDir, QStringLiteral("--tls"), dir.path(), port, QStringLiteral("--fast")}));
    struct Stop {
        QString script;
        QString serverDir;
        ~Stop() { QProcess::execute(script, {QStringLiteral("destroy"), serverDir}); }
    } stop{script, serverDir};

    const QString server = QStringLiteral("host=127.0.0.1 port=%1 dbname=centre user=cvadmin sslrootcert=%2").arg(port);
    QString failure;
    EXPECT_TRUE(CentreConnectionRefusal(server.arg(dir.file(QStringLiteral("ca.crt"))) + QStringLiteral(" sslmode=verify-full")).isEmpty());
    {
        EngineError error;
        auto db = Database::openOnServer(server.arg(dir.file(QStringLiteral("ca.crt"))) + QStringLiteral(" sslmode=verify-full"),
                                         QStringLiteral("public"), true, error);
        ASSERT_TRUE(db) << error.detail.toStdString();
        auto rs = db->openRecordset(QStringLiteral("SELECT CAST(ssl AS TEXT) AS Tls FROM pg_stat_ssl WHERE pid = pg_backend_pid()"), error);
        QVariant tls;
        ASSERT_TRUE(rs && !rs->eof() && rs->value(QStringLiteral("Tls"), tls)) << error.detail.toStdString();
        EXPECT_EQ(tls.toString(), QStringLiteral("true"));
    }
    EngineError error;
    EXPECT_FALSE(Database::openOnServer(server.arg(dir.file(QStringLiteral("other.crt"))) + QStringLiteral(" sslmode=verify-full"),
                                        QStringLiteral("public"), true, error));
    EXPECT_TRUE(error.detail.contains(QStringLiteral("certificate"))) << error.detail.toStdString();
}

TEST(DatabaseLocation, JournalsAndCoursesLiveOnTheCentreByTheirPath)
{
    TempDir dir;
    const QString journal = dir.file(QStringLiteral("ab/Journal.mdb"));
    EXPECT_EQ(DatabaseLocation::Of(journal).kind(), DatabaseLocation::Kind::File);

    ASSERT_TRUE(SetCentreServer(QStringLiteral("host=/nowhere dbname=centre")));
    const DatabaseLocation onCentre = DatabaseLocation::Of(journal);
    EXPECT_TRUE(onCentre.onServer());
    EXPECT_EQ(onCentre.connection(), QStringLiteral("host=/nowhere dbname=centre"));
    EXPECT_TRUE(onCentre.schema().startsWith(QLatin1String("journal_ab_"))) << onCentre.schema().toStdString();
    // The same database however the path is spelt; another student's "ab" is another.
    EXPECT_EQ(DatabaseLocation::Of(dir.file(QStringLiteral("ab/./journal.MDB"))).schema(), onCentre.schema());
    EXPECT_EQ(DatabaseLocation::Of(dir.file(QStringLiteral("x/../ab/Journal.mdb"))).schema(), onCentre.schema());
    EXPECT_NE(DatabaseLocation::Of(dir.file(QStringLiteral("other/ab/Journal.mdb"))).schema(), onCentre.schema());
    const DatabaseLocation course = DatabaseLocation::Of(dir.file(QStringLiteral("Office Basics/Course.mdb")));
    EXPECT_TRUE(course.schema().startsWith(QLatin1String("course_office_basics_"))) << course.schema().toStdString();
    // The server's names are at most 63 bytes.
    EXPECT_LE(DatabaseLocation::Of(dir.file(QString(200, QLatin1Char('n')) + QStringLiteral("/Journal.mdb"))).schema().size(), 63);
    // Lab files, answers and everything else stay files on the seat.
    EXPECT_EQ(DatabaseLocation::Of(dir.file(QStringLiteral("ab/Task1/Letter.odt"))).kind(), DatabaseLocation::Kind::File);

    {
        // The variable names the centre over the store.
        CentreVariable variable("service=centre");
        EXPECT_EQ(DatabaseLocation::Of(journal).connection(), QStringLiteral("service=centre"));
    }
    SetCentreServer(QString());
    EXPECT_EQ(DatabaseLocation::Of(journal).kind(), DatabaseLocation::Kind::File);
}

// A refused setting must not send the seat back to its files: its journals would part
// from the centre's without a word.
TEST(DatabaseLocation, ARefusedSettingOpensNothingAndSaysWhy)
{
    TempDir dir;
    const QString journal = dir.file(QStringLiteral("ab/Journal.mdb"));
    QDir().mkpath(dir.file(QStringLiteral("ab")));
    createSchemaDatabase(journal);
    storeCentreSettingUnchecked(QStringLiteral("host=centre dbname=centre password=secret"));
    EXPECT_EQ(DatabaseLocation::Of(journal).kind(), DatabaseLocation::Kind::Refused);
    EXPECT_FALSE(UtilsDatabaseExists(journal));
    {
        ScriptedScreen screen;
        screen.expectMessage(CentreConnectionRefusal(QStringLiteral("password=x")));
        std::unique_ptr<Database> db;
        EXPECT_FALSE(DBOpenDatabase(journal, db));
        EXPECT_FALSE(db);
    }
    SetCentreServer(QString());
    std::unique_ptr<Database> db;
    EXPECT_TRUE(DBOpenDatabase(journal, db));
}

// A new student's journal is the course copied on the server: rows, indexes and counters
// of its own, opened afterwards by the path the program knows it by.
TEST(CentreJournal, CopiedFromTheCourseOnTheServerAndOpenedByItsPath)
{
    TempDir dir;
    TestCentre centre;
    const QString coursePath = dir.file(QStringLiteral("course/Course.mdb"));
    const QString journalPath = dir.file(QStringLiteral("ab/Journal.mdb"));
    {
        auto course = centre.createSchemaDatabase(coursePath);
        ASSERT_TRUE(course);
        for (int id : {30, 10, 20})
            mustExecute(*course, QStringLiteral("INSERT INTO Task (ID, ParentID, Name, Done) VALUES (?1, 1, ?2, ?3)"),
                        {id, QStringLiteral("Task %1").arg(id), id == 20});
    }
    EXPECT_TRUE(UtilsDatabaseExists(coursePath));
    EXPECT_FALSE(UtilsDatabaseExists(journalPath));
    // No file is made on the seat for either.
    EXPECT_FALSE(QFileInfo::exists(coursePath));

    EngineError error;
    ASSERT_TRUE(UtilsCopyDatabase(DatabaseLocation::Of(coursePath), DatabaseLocation::Of(journalPath), error))
        << error.detail.toStdString();
    EXPECT_TRUE(UtilsDatabaseExists(journalPath));
    EXPECT_FALSE(QFileInfo::exists(journalPath));

    std::unique_ptr<Database> journal;
    ASSERT_TRUE(DBOpenDatabase(journalPath, journal));
    EXPECT_TRUE(journal->onServer());
    EXPECT_EQ(taskIds(journal.get()), QList<int>({10, 20, 30}));
    // The copy's flags are flags, its index an index, its counter past the rows copied.
    std::unique_ptr<Recordset> rs;
    ASSERT_TRUE(DBOpenRecordset(journal.get(), QStringLiteral("SELECT SUM(Done) AS Sum FROM Task WHERE Done = True"), rs));
    EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("Sum")), -1);
    ASSERT_TRUE(DBOpenRecordset(journal.get(), QStringLiteral("Task"), rs, QStringLiteral("IDIndex")));
    ASSERT_TRUE(rs->seek(QStringLiteral(">="), {15}));
    EXPECT_EQ(DBGetLong(rs.get(), QStringLiteral("ID")), 20);
    ASSERT_TRUE(rs->addNew());
    DBSetLong(rs.get(), QStringLiteral("ID"), 40);
    ASSERT_TRUE(rs->update()) << rs->lastError().detail.toStdString();
    rs.reset();
    EXPECT_EQ(taskIds(journal.get()), QList<int>({10, 20, 30, 40}));

    // The journal is the student's own: the course keeps its rows, and going away
    // leaves the journal whole.
    std::unique_ptr<Database> course;
    ASSERT_TRUE(DBOpenDatabase(coursePath, course, true));
    EXPECT_EQ(taskIds(course.get()), QList<int>({10, 20, 30}));
    course.reset();
    ASSERT_TRUE(DatabaseLocation::Of(coursePath).remove(error)) << error.detail.toStdString();
    EXPECT_FALSE(UtilsDatabaseExists(coursePath));
    journal.reset();
    ASSERT_TRUE(DBOpenDatabase(journalPath, journal));
    EXPECT_EQ(taskIds(journal.get()), QList<int>({10, 20, 30, 40}));

    // Copying over an existing journal replaces it; a missing course copies nothing.
    EXPECT_FALSE(UtilsCopyDatabase(DatabaseLocation::Of(coursePath), DatabaseLocation::Of(journalPath), error));
    EXPECT_EQ(error.number, Err::CannotFindFile);
    EXPECT_TRUE(UtilsDatabaseExists(journalPath));
}
