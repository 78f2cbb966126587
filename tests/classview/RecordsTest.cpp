#include "ClassFixture.h"

#include "core/Registry.h"
#include "core/SettingsStore.h"
#include "support/TestCentre.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <memory>
#include <vector>

namespace {

const QString kProgram = QStringLiteral(CORVANTIS_RECORDS_PROGRAM);
const QString kClassProgram = QStringLiteral(CORVANTIS_CLASS_PROGRAM);
const QString kTestDir = QStringLiteral(CLASSVIEW_TEST_DIR);
const QByteArray kSecret = "s3cret-Zq9";

struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The class registered as the teacher's machine has it, the centre's address and the
// store's credentials in the settings.
class RecordsTest : public ClassFixture {
protected:
    void SetUp() override
    {
        ClassFixture::SetUp();
        {
            Registry registry;
            ASSERT_TRUE(registry.AddCourse(QStringLiteral("SHEETS"), QStringLiteral("Spreadsheets"), builder->courseDir(),
                                           builder->courseDir(), builder->courseDir()));
            for (const ClassModel::Member& m : members)
                ASSERT_TRUE(registry.AddStudent(m.id, m.name, m.directory));
        }
        credentials = dir.file(QStringLiteral("lrs.key"));
        dir.write(QStringLiteral("lrs.key"), "teacher:" + kSecret + "\n");
        QFile::setPermissions(credentials, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        setting(QStringLiteral("HomePage"), QStringLiteral("https://centre.example.org"));
        setting(QStringLiteral("CredentialsFile"), credentials);
    }
    void TearDown() override
    {
        for (const std::unique_ptr<QProcess>& store : stores) {
            store->kill();
            store->waitForFinished();
        }
        ClassFixture::TearDown();
    }
    void setting(const QString& name, const QString& value)
    {
        SettingsStore settings;
        SettingsStore::Key key = 0;
        bool created = false;
        ASSERT_EQ(settings.createKey(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\ZKM\\Corvantis\\Records"), key, created), 0);
        ASSERT_EQ(settings.setValue(key, name, value.toUtf8()), 0);
    }
    ProgramRun run(const QStringList& arguments, const QString& program = kProgram, const QString& zone = QStringLiteral("UTC"))
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), zone);
        env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + kTestDir + QStringLiteral("/lsan-suppressions.txt"));
        process.setProcessEnvironment(env);
        process.start(program, (program == kProgram ? QStringList{QStringLiteral("--course"), QStringLiteral("SHEETS")}
                                                    : QStringList{QStringLiteral("SHEETS")})
                                   + arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }
    // A record store of the test's, named for its directory, with record_store.py's
    // options; its origin ("http://127.0.0.1:port").
    QString startStore(const QString& name, const QStringList& options = {}, const QString& host = QStringLiteral("127.0.0.1"))
    {
        const QString storeDir = dir.file(name);
        QDir(storeDir).removeRecursively();
        QDir().mkpath(storeDir);
        QProcess& store = *stores.emplace_back(std::make_unique<QProcess>());
        store.start(QStringLiteral("/usr/bin/python3"), QStringList{kTestDir + QStringLiteral("/xapi/record_store.py"), storeDir,
                                                                    QStringLiteral("teacher:") + QString::fromLatin1(kSecret)}
                                                            + options + QStringList{QStringLiteral("--host"), host});
        EXPECT_TRUE(store.waitForStarted(10000)) << "the record store did not start";
        QFile port(storeDir + QStringLiteral("/port"));
        for (int i = 0; i < 200 && !port.exists() && store.state() == QProcess::Running; ++i)
            QThread::msleep(50);
        EXPECT_TRUE(port.open(QIODevice::ReadOnly)) << "the record store did not start: "
                                                    << store.readAllStandardError().toStdString();
        return QStringLiteral("http://%1:%2").arg(host, QString::fromLatin1(port.readAll()));
    }
    // The requests a store took: method, path and status; empty when none came.
    QStringList storeLog(const QString& name = QStringLiteral("store"))
    {
        QFile log(dir.file(name + QStringLiteral("/requests.log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (!line.isEmpty())
                lines.append(QString::fromLatin1(line).section(QLatin1Char(' '), 0, 2));
        }
        return lines;
    }

    QString credentials;
    std::vector<std::unique_ptr<QProcess>> stores;
};

TEST_F(RecordsTest, TheStatementsValidateAndASecondExportIsByteIdentical)
{
    // Eve's clock ran ahead: her record is held back, not dated in the future.
    {
        EngineError error;
        auto db = Database::open(UtilsJoinPath(members[4].directory, QStringLiteral("Journal.mdb")), false, error);
        ASSERT_TRUE(db);
        mustExecute(*db, QStringLiteral("UPDATE Task SET Done = -1, DoneDate = '2099-01-01T00:00:00' WHERE ID = 100"));
    }
    const QString first = dir.file(QStringLiteral("first.json"));
    const ProgramRun one = run({QStringLiteral("--output"), first});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    EXPECT_TRUE(one.err.contains("fay (Fay Fox) left out: no journal")) << one.err.toStdString();
    EXPECT_TRUE(one.err.contains("1 records dated in the future")) << one.err.toStdString();
    const ProgramRun two = run({});
    ASSERT_EQ(two.exitCode, 0);
    QFile written(first);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(two.out, bytes);

    QProcess validator;
    validator.start(QStringLiteral("/usr/bin/python3"), {kTestDir + QStringLiteral("/xapi/validate.py"), first});
    ASSERT_TRUE(validator.waitForFinished(60000));
    EXPECT_EQ(validator.exitCode(), 0) << validator.readAllStandardOutput().toStdString()
                                       << validator.readAllStandardError().toStdString();

    const QJsonArray statements = QJsonDocument::fromJson(bytes).array();
    QMap<QString, int> verbs;
    QSet<QString> ids;
    for (const QJsonValue& s : statements) {
        verbs[s[QStringLiteral("verb")][QStringLiteral("id")].toString().section(QLatin1Char('/'), -1)]++;
        ids.insert(s[QStringLiteral("id")].toString());
    }
    // Answers of finished tasks only: ann 8, ben 4 (the copies his test-out left in the
    // post-test are none of his answers), cat 4, dan 8. Ben's test-out is waived; cat's
    // skipped task is neither completed nor scored.
    EXPECT_EQ(verbs, (QMap<QString, int>{{"answered", 24}, {"completed", 8}, {"passed", 5}, {"failed", 3}, {"waived", 1}}));
    EXPECT_EQ(ids.size(), statements.size()) << "every statement has an ID of its own";

    QJsonObject found;
    for (const QJsonValue& s : statements) {
        if (s[QStringLiteral("verb")][QStringLiteral("id")] == QStringLiteral("https://w3id.org/xapi/adl/verbs/waived"))
            found = s.toObject();
    }
    const QJsonObject& waived = found;
    EXPECT_EQ(waived[QStringLiteral("actor")][QStringLiteral("account")].toObject(),
              (QJsonObject{{"homePage", "https://centre.example.org"}, {"name", "ben"}}));
    EXPECT_EQ(waived[QStringLiteral("object")][QStringLiteral("id")].toString(),
              QStringLiteral("https://centre.example.org/xapi/courses/SHEETS/tasks/100"));
    EXPECT_EQ(waived[QStringLiteral("timestamp")].toString(), QStringLiteral("2026-03-02T09:00:00Z"));
    EXPECT_EQ(waived[QStringLiteral("result")].toObject(),
              (QJsonObject{{"success", true},
                           {"completion", true},
                           {"extensions", QJsonObject{{"https://w3id.org/xapi/cmi5/result/extensions/reason", "Tested Out"}}}}));

    // Ann's wrong pretest choice of blue, as the store will see it.
    bool answerFound = false;
    for (const QJsonValue& s : statements) {
        const QJsonObject o = s.toObject();
        if (o[QStringLiteral("actor")][QStringLiteral("account")][QStringLiteral("name")] == QStringLiteral("ann")
            && o[QStringLiteral("object")][QStringLiteral("id")] == QStringLiteral("https://centre.example.org/xapi/courses/SHEETS/questions/1002")
            && o[QStringLiteral("context")][QStringLiteral("extensions")].toObject().value(
                   QStringLiteral("https://centre.example.org/xapi/extensions/test")) == QStringLiteral("pretest")) {
            answerFound = true;
            EXPECT_EQ(o[QStringLiteral("result")].toObject(), (QJsonObject{{"success", false}, {"response", "choice-3"}}));
            const QJsonObject definition = o[QStringLiteral("object")][QStringLiteral("definition")].toObject();
            EXPECT_EQ(definition[QStringLiteral("interactionType")], QStringLiteral("choice"));
            EXPECT_EQ(definition[QStringLiteral("correctResponsesPattern")].toArray(), QJsonArray{"choice-2"});
            EXPECT_EQ(definition[QStringLiteral("choices")].toArray().size(), 3);
        }
    }
    EXPECT_TRUE(answerFound);
}

// Against the test's record store: a failure on its side is tried again, statements it
// has already are counted as there, refused credentials stop the sending; the secret
// never shows in what the program prints.
TEST_F(RecordsTest, SendingRetriesCountsDuplicatesAsStoredAndStopsAtRefusedCredentials)
{
    const QString url = startStore(QStringLiteral("store"), {QStringLiteral("2")}) + QStringLiteral("/xapi/");
    const ProgramRun first = run({QStringLiteral("--send"), url});
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out.trimmed(), QByteArray("Sent 41, already there 0, refused 0."));
    EXPECT_EQ(storeLog(), QStringList({"POST /xapi/statements 503", "POST /xapi/statements 503", "POST /xapi/statements 200"}));

    const ProgramRun second = run({QStringLiteral("--send"), url});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.out.trimmed(), QByteArray("Sent 0, already there 41, refused 0."));

    dir.write(QStringLiteral("lrs.key"), "teacher:wrong\n");
    QFile::setPermissions(credentials, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const ProgramRun refused = run({QStringLiteral("--send"), url});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out.trimmed(),
              QByteArray("Sent 0, already there 0, refused 0. Not sent: 41. The record store refused the credentials "
                         "(HTTP 401); nothing more was sent."));
    for (const ProgramRun& r : {first, second, refused}) {
        EXPECT_FALSE(r.out.contains(kSecret) || r.err.contains(kSecret));
        EXPECT_FALSE(r.out.contains("wrong") || r.err.contains("wrong"));
    }
}

// The same events keep their IDs after the course is renamed, a question's text edited
// and the export made in another zone, so sending again finds every one of them there.
TEST_F(RecordsTest, StatementIdsNameTheEventNotItsWordingOrZone)
{
    const auto ids = [](const QByteArray& document) {
        QStringList list;
        for (const QJsonValue& s : QJsonDocument::fromJson(document).array())
            list.append(s[QStringLiteral("id")].toString());
        return list;
    };
    const QString url = startStore(QStringLiteral("store")) + QStringLiteral("/xapi/");
    const ProgramRun first = run({QStringLiteral("--send"), url});
    ASSERT_EQ(first.exitCode, 0) << first.out.toStdString() << first.err.toStdString();
    EXPECT_EQ(first.out.trimmed(), QByteArray("Sent 41, already there 0, refused 0."));
    const ProgramRun before = run({});
    {
        EngineError error;
        auto db = Database::open(builder->databasePath(), false, error);
        ASSERT_TRUE(db) << error.detail.toStdString();
        mustExecute(*db, QStringLiteral("UPDATE Course SET Name = 'Spreadsheets for beginners'"));
        // The name an older course copied from its task says nothing of the question.
        mustExecute(*db, QStringLiteral("UPDATE Question SET Question = 'Can a cell hold a number?', Name = 'Numbers' WHERE ID = 1001"));
    }
    const QString zone = QStringLiteral("America/New_York");
    const ProgramRun after = run({}, kProgram, zone);
    ASSERT_EQ(after.exitCode, 0) << after.err.toStdString();
    EXPECT_TRUE(after.out.contains("Spreadsheets for beginners") && after.out.contains("Can a cell hold a number?"));
    EXPECT_FALSE(after.out.contains("2026-03-02T09:00:00Z")) << "read in the exporting machine's zone, five hours behind";
    EXPECT_TRUE(after.out.contains("2026-03-02T14:00:00Z"));
    EXPECT_TRUE(after.err.contains("read in this machine's zone (America/New_York")) << after.err.toStdString();
    EXPECT_EQ(ids(after.out), ids(before.out));
    QStringList namesOfA;
    for (const QJsonValue& statement : QJsonDocument::fromJson(after.out).array()) {
        const QJsonObject object = statement[QStringLiteral("object")].toObject();
        if (object[QStringLiteral("id")].toString().endsWith(QLatin1String("/questions/1001")))
            namesOfA.append(object[QStringLiteral("definition")][QStringLiteral("name")][QStringLiteral("en-US")].toString());
    }
    EXPECT_FALSE(namesOfA.isEmpty());
    EXPECT_EQ(namesOfA.filter(QStringLiteral("Can a cell hold a number?")).size(), namesOfA.size()) << namesOfA.join(u'|').toStdString();
    EXPECT_EQ(ids(before.out).size(), 41);

    const ProgramRun again = run({QStringLiteral("--send"), url}, kProgram, zone);
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out.trimmed(), QByteArray("Sent 0, already there 41, refused 0."));
}

// Every way a sending fails ends with a non-zero exit and a reason of its own on one
// line; a redirect is not followed, so the address it names hears nothing; neither the
// store's secret nor a password written into the address is ever shown.
TEST_F(RecordsTest, EveryFailedSendingSaysWhyOnOneLineSendsNothingElsewhereAndExitsNonZero)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                              QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                                              QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                              QStringLiteral("-keyout"), dir.file(QStringLiteral("key.pem")),
                                              QStringLiteral("-out"), dir.file(QStringLiteral("cert.pem"))});
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0) << "no certificate for the TLS store";

    const QString elsewhere = startStore(QStringLiteral("elsewhere"), {}, QStringLiteral("127.0.0.2"));
    struct Case {
        const char* name;
        QString url;
        int exitCode;
        QString reason;
    };
    const Case cases[] = {
        {"a redirect to another address", startStore(QStringLiteral("redirecting"), {QStringLiteral("--redirect"), elsewhere}) + "/xapi/",
         2, QStringLiteral("redirected to %1/xapi/statements (HTTP 307)").arg(elsewhere)},
        {"a wrong address", startStore(QStringLiteral("wrong")) + QStringLiteral("/lrs/"), 2,
         QStringLiteral("no statements at this address (HTTP 404)")},
        {"a store failing on its side", startStore(QStringLiteral("failing"), {QStringLiteral("--status"), QStringLiteral("500")}) + "/xapi/",
         2, QStringLiteral("The record store failed (HTTP 500)")},
        {"a certificate nobody vouches for",
         startStore(QStringLiteral("tls"), {QStringLiteral("--tls"), dir.file(QStringLiteral("cert.pem")), dir.file(QStringLiteral("key.pem"))})
                 .replace(QStringLiteral("http:"), QStringLiteral("https:"))
             + "/xapi/",
         2, QStringLiteral("the TLS connection failed: The certificate is self-signed, and untrusted")},
        {"a password in the address", QStringLiteral("http://teacher:hunter2@127.0.0.1:9/xapi/"), 1,
         QStringLiteral("--send http://127.0.0.1:9/xapi/: the address may not hold a user name or password")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun r = run({QStringLiteral("--send"), c.url});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out.toStdString() << r.err.toStdString();
        const QByteArray said = c.exitCode == 2 ? r.out.trimmed() : r.err.trimmed();
        EXPECT_TRUE(said.contains(c.reason.toUtf8())) << said.toStdString();
        EXPECT_FALSE(said.contains('\n')) << said.toStdString();
        for (const QByteArray& secret : {kSecret, QByteArray("hunter2")})
            EXPECT_FALSE(r.out.contains(secret) || r.err.contains(secret)) << secret.toStdString();
    }
    EXPECT_EQ(storeLog(QStringLiteral("redirecting")), QStringList{"POST /xapi/statements 307"});
    EXPECT_EQ(storeLog(QStringLiteral("elsewhere")), QStringList()) << "the redirect was followed";
    EXPECT_EQ(storeLog(QStringLiteral("failing")).size(), 5) << "tried again while the store failed on its side";
}

TEST_F(RecordsTest, CredentialsComeOnlyFromAFileOfTheOwnerAndGoOnlyToASafeAddress)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QStringList arguments;
        const char* message;
    };
    const Case cases[] = {
        {"a file others may read", [&] { QFile::setPermissions(credentials, QFile::permissions(credentials) | QFileDevice::ReadOther); },
         {QStringLiteral("--send"), QStringLiteral("http://127.0.0.1:9/xapi/")}, "may be read by others"},
        {"no file named", [&] { setting(QStringLiteral("CredentialsFile"), QString()); },
         {QStringLiteral("--send"), QStringLiteral("http://127.0.0.1:9/xapi/")}, "names no file"},
        {"plain http to another machine", [] {}, {QStringLiteral("--send"), QStringLiteral("http://lrs.example.org/xapi/")},
         "needs an https address"},
        {"no centre address", [&] { setting(QStringLiteral("HomePage"), QString()); }, {}, "must be an http or https address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const ProgramRun r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        QFile::setPermissions(credentials, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        setting(QStringLiteral("CredentialsFile"), credentials);
        setting(QStringLiteral("HomePage"), QStringLiteral("https://centre.example.org"));
    }
}

} // namespace

// The class program from a teacher's script, on a machine without a display: --help
// answers, and --export writes whichever view is asked for.
TEST_F(RecordsTest, TheClassProgramHelpsAndExportsAnyViewWithoutADisplay)
{
    QMap<QByteArray, QByteArray> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        saved.insert(name, qgetenv(name));
        qunsetenv(name);
    }
    const ProgramRun help = run({QStringLiteral("--help")}, kClassProgram);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith("Usage: corvantis-class")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--view <VIEW>") && help.out.contains("confidence")) << help.out.toStdString();

    const QString file = dir.file(QStringLiteral("confidence.csv"));
    const ProgramRun exported = run({QStringLiteral("--export"), file, QStringLiteral("--view"), QStringLiteral("confidence")},
                                    kClassProgram);
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readLine().startsWith("Student ID,Name,Test,When sure,When unsure,")) << "the confidence view";

    const ProgramRun wrong = run({QStringLiteral("--export"), file, QStringLiteral("--view"), QStringLiteral("everything")},
                                 kClassProgram);
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.contains("unknown --view")) << wrong.err.toStdString();
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        if (!it.value().isEmpty())
            qputenv(it.key().constData(), it.value());
    }
}

// The teacher's two programs on a centre, logged in to its server as a member of the
// teacher's role: the records and the class matrix are those the files gave.
TEST_F(RecordsTest, OnACentreTheTeachersRoleReadsTheSameClassAsTheFilesGave)
{
    const auto classMatrix = [&](const QString& name) {
        const QString file = dir.file(name);
        const ProgramRun exported = run({QStringLiteral("--export"), file}, kClassProgram);
        EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
        EXPECT_TRUE(exported.err.contains("left out: fay")) << exported.err.toStdString();
        QFile written(file);
        EXPECT_TRUE(written.open(QIODevice::ReadOnly)) << exported.err.toStdString();
        return written.readAll();
    };
    const ProgramRun fromFiles = run({});
    ASSERT_EQ(fromFiles.exitCode, 0) << fromFiles.err.toStdString();
    const QByteArray matrixFromFiles = classMatrix(QStringLiteral("files.csv"));
    ASSERT_TRUE(matrixFromFiles.contains("ann")) << matrixFromFiles.toStdString();

    // The administrator puts the course, the journals and the roster on the centre.
    TestCentre centre;
    QStringList paths = {builder->databasePath()};
    for (const ClassModel::Member& member : std::as_const(members)) {
        if (QFile::exists(UtilsJoinPath(member.directory, QStringLiteral("Journal.mdb"))))
            paths.append(UtilsJoinPath(member.directory, QStringLiteral("Journal.mdb")));
    }
    for (const QString& path : std::as_const(paths)) {
        copyOntoServer(path);
        ASSERT_TRUE(QFile::remove(path)) << "only the server has it now";
    }
    {
        Registry registry;
        ASSERT_TRUE(registry.AddCourse(QStringLiteral("SHEETS"), QStringLiteral("Spreadsheets"), builder->courseDir(),
                                       builder->courseDir(), builder->courseDir()));
        for (const ClassModel::Member& m : std::as_const(members))
            ASSERT_TRUE(registry.AddStudent(m.id, m.name, m.directory));
    }
    const CentreRoles roles = centre.setUp();
    const QByteArray saved = qgetenv("CORVANTIS_CENTRE");
    qputenv("CORVANTIS_CENTRE", centre.loginAs(roles.teacher).toUtf8());

    const ProgramRun fromServer = run({});
    EXPECT_EQ(fromServer.exitCode, 0) << fromServer.err.toStdString();
    EXPECT_TRUE(fromServer.err.contains("fay (Fay Fox) left out")) << fromServer.err.toStdString();
    EXPECT_EQ(fromServer.out, fromFiles.out);
    EXPECT_EQ(classMatrix(QStringLiteral("server.csv")), matrixFromFiles);

    if (saved.isEmpty())
        qunsetenv("CORVANTIS_CENTRE");
    else
        qputenv("CORVANTIS_CENTRE", saved);
}
