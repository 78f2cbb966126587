/*
 * Finds or starts the run's private PostgreSQL server through a helper script, and gives each
 * TestStore its own names there. The connection string is worked out once per process and shared.
 * A TestStore puts each named database either in its temporary directory or in a server schema
 * made from a per-store prefix.
 */
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace {

QString serverDir()
{
    // The environment variable overrides the directory fixed at build time.
    const QByteArray fromEnvironment = qgetenv("CORVANTIS_TEST_SERVER_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(CORVANTIS_TEST_SERVER_DIR) : QString::fromLocal8Bit(fromEnvironment);
}

QString script()
{
    return QStringLiteral(CORVANTIS_SOURCE_DIR "/scripts/centre-server");
}

void stopOwnServer()
{
    QProcess::execute(script(), {QStringLiteral("destroy"), serverDir()});
}

} // namespace

QString TestServerConnection()
{
    // The lambda runs once per process; every later call returns its cached result, even when that
    // result is empty.
    static const QString connection = [] {
        QProcess start;
        // The run's server is thrown away after it, so it may give up durability for speed.
        start.start(script(), {QStringLiteral("start"), serverDir(), QStringLiteral("--fast")});
        // The script is given up to 120 seconds. On failure the empty string is cached, so every
        // later test that needs the server fails rather than retrying.
        if (!start.waitForFinished(120000) || start.exitCode() != 0) {
            ADD_FAILURE() << "the private PostgreSQL server did not start: " << start.readAllStandardError().toStdString();
            return QString();
        }
        // The script prints the connection string on the first line. The second line says
        // "started" only when this call started the server; a server started elsewhere is left for
        // that starter to stop.
        const QStringList lines = QString::fromUtf8(start.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.value(1) == QLatin1String("started"))
            std::atexit(stopOwnServer);
        return lines.value(0);
    }();
    return connection;
}

std::string PrintToString(TestEngine engine)
{
    return engine == TestEngine::File ? "File" : "Server";
}

std::string TestEngineName(const testing::TestParamInfo<TestEngine>& info)
{
    return PrintToString(info.param);
}

TestStore::TestStore(TestEngine engine)
    : m_engine(engine)
{
    // Atomic because stores may be created from several threads; with the process id this gives
    // prefixes such as "t4242_3_".
    static std::atomic<int> stores{0};
    m_prefix = QStringLiteral("t%1_%2_").arg(QCoreApplication::applicationPid()).arg(++stores);
}

TestStore::~TestStore() = default;

QString TestStore::schema(const QString& name) const
{
    // For example, "Journal.mdb" in store "t4242_3_" becomes schema "t4242_3_journal_mdb".
    return m_prefix + name.toLower().replace(QLatin1Char('.'), QLatin1Char('_'));
}

std::unique_ptr<Database> TestStore::create(const QString& name, EngineError& error)
{
    if (m_engine == TestEngine::File)
        return Database::create(m_dir.file(name), error);
    const QString connection = TestServerConnection();
    if (connection.isEmpty()) {
        error = {3051, QStringLiteral("no test server")};
        return nullptr;
    }
    return Database::createOnServer(connection, schema(name), error);
}

std::unique_ptr<Database> TestStore::open(const QString& name, bool readOnly, EngineError& error)
{
    if (m_engine == TestEngine::File)
        return Database::open(m_dir.file(name), readOnly, error);
    return Database::openOnServer(TestServerConnection(), schema(name), readOnly, error);
}
