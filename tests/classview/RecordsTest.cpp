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
        if (store.state() != QProcess::NotRunning) {
            store.kill();
            store.waitForFinished();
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
    ProgramRun run(const QStringList& arguments, const QString& program = kProgram)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        process.setProcessEnvironment(env);
        process.start(program, (program == kProgram ? QStringList{QStringLiteral("--course"), QStringLiteral("SHEETS")}
                                                    : QStringList{QStringLiteral("SHEETS")})
                                   + arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }
    // The test's record store on 127.0.0.1, its first `failures` answers 503.
    QString startStore(int failures)
    {
        const QString storeDir = dir.file(QStringLiteral("store"));
        QDir(storeDir).removeRecursively();
        QDir().mkpath(storeDir);
        store.start(QStringLiteral("/usr/bin/python3"), {kTestDir + QStringLiteral("/xapi/record_store.py"), storeDir,
                                                         QStringLiteral("teacher:") + QString::fromLatin1(kSecret),
                                                         QString::number(failures)});
        EXPECT_TRUE(store.waitForStarted(10000)) << "the record store did not start";
        QFile port(storeDir + QStringLiteral("/port"));
        for (int i = 0; i < 200 && !port.exists(); ++i)
            QThread::msleep(50);
        EXPECT_TRUE(port.open(QIODevice::ReadOnly)) << "the record store did not start: "
                                                    << store.readAllStandardError().toStdString();
        return QStringLiteral("http://127.0.0.1:%1/xapi/").arg(QString::fromLatin1(port.readAll()));
    }
    QStringList storeLog()
    {
        QFile log(dir.file(QStringLiteral("store/requests.log")));
        EXPECT_TRUE(log.open(QIODevice::ReadOnly));
        QStringList lines;
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (!line.isEmpty())
                lines.append(QString::fromLatin1(line).section(QLatin1Char(' '), 0, 2));
        }
        return lines;
    }

    QString credentials;
    QProcess store;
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
    // Answers of finished tasks only: ann 8, ben 6, cat 4, dan 8. Ben's test-out is waived;
    // cat's skipped task is neither completed nor scored.
    EXPECT_EQ(verbs, (QMap<QString, int>{{"answered", 26}, {"completed", 8}, {"passed", 5}, {"failed", 3}, {"waived", 1}}));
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
    EXPECT_EQ(waived[QStringLiteral("timestamp")].toString(), QStringLiteral("2026-03-02T09:00:00+00:00"));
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

    // A statement changed in any way is another statement.
    QJsonObject changed = statements[0].toObject();
    changed.remove(QStringLiteral("id"));
    EXPECT_FALSE(bytes.contains(QJsonDocument(changed).toJson(QJsonDocument::Compact)));
}

// Against the test's record store: a failure on its side is tried again, statements it
// has already are counted as there, refused credentials stop the sending; the secret
// never shows in what the program prints.
TEST_F(RecordsTest, SendingRetriesCountsDuplicatesAsStoredAndStopsAtRefusedCredentials)
{
    const QString url = startStore(2);
    const ProgramRun first = run({QStringLiteral("--send"), url});
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out.trimmed(), QByteArray("Sent 43, already there 0, refused 0."));
    EXPECT_EQ(storeLog(), QStringList({"POST /xapi/statements 503", "POST /xapi/statements 503", "POST /xapi/statements 200"}));

    const ProgramRun second = run({QStringLiteral("--send"), url});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.out.trimmed(), QByteArray("Sent 0, already there 43, refused 0."));

    dir.write(QStringLiteral("lrs.key"), "teacher:wrong\n");
    QFile::setPermissions(credentials, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const ProgramRun refused = run({QStringLiteral("--send"), url});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out.trimmed(),
              QByteArray("Sent 0, already there 0, refused 0. Not sent: 43. The record store refused the credentials "
                         "(HTTP 401); nothing more was sent."));
    for (const ProgramRun& r : {first, second, refused}) {
        EXPECT_FALSE(r.out.contains(kSecret) || r.err.contains(kSecret));
        EXPECT_FALSE(r.out.contains("wrong") || r.err.contains("wrong"));
    }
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
