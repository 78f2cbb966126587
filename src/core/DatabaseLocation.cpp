/*
 * Decides where each database the program names by its file really lives, and reports why the
 * training centre's server setting cannot be used. CentreServer reads the centre's connection: a
 * CentreActingAs override first, else the environment, else the settings store.
 * DatabaseLocation::Of uses that reading, together with serverPrefixOf, SchemaFor and the
 * seat-only directories, to fix one Kind per path. open, create, exists, remove and copy then
 * branch on that Kind alone. The acting connection and the seat-only set are process-wide state.
 */
#include "core/DatabaseLocation.h"

#include "centre/CentreSetup.h"
#include "centre/CentreSignIn.h"
#include "core/ErrorTexts.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "core/db/ServerConnection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>


namespace {

const QString kTutorKey = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\ZKM\\Corvantis\\Tutor 1.0");
const QString kCentreValue = QStringLiteral("Centre");
// The most bytes storedSetting asks the settings store for when it reads the Centre value.
constexpr int kValueBuffer = 1024;

// The files that live on the centre's server, and the prefix of their schemas.
QString serverPrefixOf(const QString& fileName)
{
    // The match ignores case, so "JOURNAL.MDB" counts too. Any other name gets an empty prefix,
    // which Of takes to mean a plain file.
    if (fileName.compare(QLatin1String("Journal.mdb"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("journal_");
    if (fileName.compare(QLatin1String("Course.mdb"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("course_");
    return {};
}

// Gives empty text when the key or the value cannot be read, which CentreServer treats the same as
// having no centre.
QString storedSetting()
{
    SettingsStore store;
    SettingsStore::Key key = SettingsStore::kTop;
    if (store.openKey(kTutorKey, key) != SettingsStore::Success)
        return {};
    QByteArray data;
    if (store.queryValue(key, kCentreValue, data, kValueBuffer) != SettingsStore::Success)
        return {};
    // SetCentreServer writes the value with a closing NUL, so the text is cut at the first NUL; a
    // value without one is taken whole before trimming.
    const qsizetype end = data.indexOf('\0');
    return QString::fromUtf8(data.constData(), end < 0 ? data.size() : end).trimmed();
}

// Directories whose journal stays a file on this seat even at a centre.
QSet<QString>& seatOnlyDirectories()
{
    // Shared by KeepOnSeat and Of, and read or changed by them only while seatOnlyLock is held.
    static auto* dirs = new QSet<QString>;
    return *dirs;
}

QMutex& seatOnlyLock()
{
    static QMutex lock;
    return lock;
}

// The centre's connection used in place of the seat's for a while (the manager's).
QString& actingConnection()
{
    // Empty while no CentreActingAs lives; each CentreActingAs sets it and puts back what it
    // found.
    static auto* connection = new QString;
    return *connection;
}

} // namespace

// Empty means the connection can be used. The two setting faults get their own wording here; any
// other reason comes from ServerTransportRefusal.
QString CentreConnectionRefusal(const QString& connection)
{
    QString why;
    switch (ServerSettingFaultOf(connection, why)) {
    case ServerSettingFault::Unreadable:
        return QStringLiteral("The training centre's server is not named in a form libpq reads (%1): %2").arg(why, connection);
    case ServerSettingFault::Password:
        return QStringLiteral("The setting that names the training centre's server holds a password. Keep the password "
                              "in libpq's password file (~/.pgpass) or a service file, and name only the server in "
                              "the setting.");
    case ServerSettingFault::None:
        break;
    }
    return ServerTransportRefusal(connection);
}

// Keeping the previous value lets nested acts unwind in reverse order: the inner one's destructor
// brings back the outer connection.
CentreActingAs::CentreActingAs(const QString& connection)
    : m_before(actingConnection())
{
    actingConnection() = connection;
}

CentreActingAs::~CentreActingAs()
{
    // A password given for the act is forgotten with it.
    ServerRememberPassword(actingConnection(), {});
    // Putting the saved value back puts the outer act, or the seat's own setting, in force again.
    actingConnection() = m_before;
}

CentreSetting CentreServer()
{
    CentreSetting setting;
    // An acting connection is used as it stands, without the refusal checks that the seat's
    // setting goes through.
    if (!actingConnection().isEmpty()) {
        setting.connection = actingConnection();
        return setting;
    }
    // A non-empty CORVANTIS_CENTRE hides the stored setting entirely, even when the stored one
    // differs.
    const QByteArray fromEnvironment = qgetenv("CORVANTIS_CENTRE");
    const QString connection = fromEnvironment.isEmpty() ? storedSetting() : QString::fromUtf8(fromEnvironment).trimmed();
    if (connection.isEmpty())
        return setting;
    // A refused setting leaves `connection` empty, yet active() stays true through `refusal`, so
    // Of yields Kind::Refused rather than quietly using files.
    setting.refusal = CentreConnectionRefusal(connection);
    if (setting.refusal.isEmpty())
        setting.connection = connection;
    return setting;
}

// `refusal` is written on every call, and cleared when the text is acceptable. An empty text is
// not checked and means forget the centre.
bool SetCentreServer(const QString& connection, QString* refusal)
{
    const QString why = connection.isEmpty() ? QString() : CentreConnectionRefusal(connection);
    if (refusal)
        *refusal = why;
    if (!why.isEmpty())
        return false;
    SettingsStore store;
    SettingsStore::Key key = SettingsStore::kTop;
    bool created = false;
    if (store.createKey(kTutorKey, key, created) != SettingsStore::Success)
        return false;
    if (connection.isEmpty())
        return store.deleteValue(key, kCentreValue) != SettingsStore::AccessDenied;
    QByteArray data = connection.toUtf8();
    data.append('\0');
    return store.setValue(key, kCentreValue, data) == SettingsStore::Success;
}

DatabaseLocation DatabaseLocation::File(const QString& path)
{
    DatabaseLocation location;
    location.m_kind = Kind::File;
    location.m_path = path;
    return location;
}

DatabaseLocation DatabaseLocation::OnServer(const QString& connection, const QString& schema)
{
    DatabaseLocation location;
    location.m_kind = Kind::Server;
    location.m_connection = connection;
    location.m_schema = schema;
    // The path is built from the connection, so describe() recognises such locations and does not
    // repeat the schema.
    location.m_path = connection + QLatin1Char('#') + schema;
    return location;
}

// Names other than Journal.mdb and Course.mdb never consult the centre setting. Without a centre
// every path is a file. A refused setting keeps the path and the refusal text; otherwise the path
// becomes a schema on the server.
DatabaseLocation DatabaseLocation::Of(const QString& path)
{
    if (serverPrefixOf(QFileInfo(path).fileName()).isEmpty())
        return File(path);
    const CentreSetting centre = CentreServer();
    if (!centre.active())
        return File(path);
    DatabaseLocation location;
    location.m_path = path;
    if (!centre.refusal.isEmpty()) {
        location.m_kind = Kind::Refused;
        location.m_refusal = centre.refusal;
        return location;
    }
    location.m_schema = SchemaFor(path);
    if (location.isJournalSchema()) {
        QMutexLocker locked(&seatOnlyLock());
        // Compared in the cleaned absolute form that KeepOnSeat stores, so "a/./b" and "a/b"
        // match.
        if (seatOnlyDirectories().contains(QDir::cleanPath(QFileInfo(path).absolutePath())))
            return File(path);
    }
    location.m_kind = Kind::Server;
    // A journal is reached as its student, once signed in here.
    location.m_connection =
        location.isJournalSchema() ? CentreConnectionFor(centre.connection, location.m_schema) : centre.connection;
    return location;
}

void DatabaseLocation::KeepOnSeat(const QString& dir)
{
    QMutexLocker locked(&seatOnlyLock());
    // `dir` is the student directory itself (absoluteFilePath), while Of compares the journal
    // file's parent directory; both end up as the same cleaned path.
    seatOnlyDirectories().insert(QDir::cleanPath(QFileInfo(dir).absoluteFilePath()));
}

DatabaseLocation DatabaseLocation::JournalIn(const QString& studentDir)
{
    return Of(UtilsJoinPath(studentDir, QStringLiteral("Journal.mdb")));
}

// For "/srv/st/Ab C/Journal.mdb" the prefix is "journal_" and the readable part is "ab_c", giving
// "journal_ab_c_" followed by the first 12 hex digits of SHA-256 over "journal_/srv/st/Ab C".
QString DatabaseLocation::SchemaFor(const QString& path)
{
    const QFileInfo info(path);
    const QString prefix = serverPrefixOf(info.fileName());
    const QString dir = QDir::cleanPath(info.absolutePath());
    // The directory's own name keeps the schema recognisable to the centre's
    // administrator; the digest of the whole path keeps two students' "ab" apart.
    QString readable;
    // Lowercase ASCII letters and digits are kept; every run of other characters collapses to one
    // "_", so "Ab  C" becomes "ab_c".
    for (const QChar c : QFileInfo(dir).fileName().toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            readable += c;
        else if (!readable.endsWith(QLatin1Char('_')))
            readable += QLatin1Char('_');
    }
    const QByteArray digest =
        QCryptographicHash::hash((prefix + dir).toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
    // Only 32 readable characters are kept. Files other than the two server names get "db_".
    return (prefix.isEmpty() ? QStringLiteral("db_") : prefix) + readable.left(32) + QLatin1Char('_')
           + QString::fromLatin1(digest);
}

bool DatabaseLocation::isJournalSchema() const
{
    // A plain prefix test on "journal_", so course schemas and "db_" schemas never count.
    return m_schema.startsWith(serverPrefixOf(QStringLiteral("Journal.mdb")));
}

bool DatabaseLocation::isJournal() const
{
    return m_kind == Kind::Server && isJournalSchema();
}

QString DatabaseLocation::describe() const
{
    // Only locations made by Of carry a file path here; for those the schema is added to the
    // message.
    if (m_kind == Kind::Server && !m_path.startsWith(m_connection))
        return m_path + QStringLiteral(" (") + m_schema + QStringLiteral(" on the training centre's server)");
    return m_path;
}

std::unique_ptr<Database> DatabaseLocation::open(bool readOnly, EngineError& error) const
{
    switch (m_kind) {
    case Kind::File:
        return Database::open(m_path, readOnly, error);
    case Kind::Server:
        return Database::openOnServer(m_connection, m_schema, readOnly, error);
    case Kind::Refused:
        break;
    }
    // Reached only for Kind::Refused: the refusal text travels as the error, and nothing is
    // opened.
    error = {Err::CannotOpenFile, m_refusal};
    return nullptr;
}

std::unique_ptr<Database> DatabaseLocation::create(EngineError& error) const
{
    switch (m_kind) {
    case Kind::File:
        return Database::create(m_path, error);
    case Kind::Server:
        return Database::createOnServer(m_connection, m_schema, error);
    case Kind::Refused:
        break;
    }
    error = {Err::CannotOpenFile, m_refusal};
    return nullptr;
}

// A server schema counts as existing only if it opens read-only; any failure, including a lost
// connection, reads as missing, and the error is dropped.
bool DatabaseLocation::exists() const
{
    switch (m_kind) {
    case Kind::File: {
        const QFileInfo info(m_path);
        return info.exists() && !info.isDir();
    }
    case Kind::Server: {
        EngineError error;
        return Database::openOnServer(m_connection, m_schema, true, error) != nullptr;
    }
    case Kind::Refused:
        break;
    }
    return false;
}

bool DatabaseLocation::remove(EngineError& error) const
{
    switch (m_kind) {
    case Kind::File:
        // A leftover "-journal" file beside the database is removed first; whether that succeeds
        // is ignored.
        QFile::remove(m_path + QStringLiteral("-journal"));
        // A file that is already gone counts as removed.
        if (!QFileInfo::exists(m_path) || QFile::remove(m_path))
            return true;
        error = {Err::PathFileAccess, m_path};
        return false;
    case Kind::Server:
        // At a centre that was set up a journal leaves only with its student, to the
        // trash, by the manager (RemoveStudentOnCentre).
        if (isJournal() && CentreIsSetUp(m_connection)) {
            error = {Err::ReadOnlyDatabase, describe() + QStringLiteral(": a journal on the training centre's server is "
                                                                        "removed by the centre's manager only")};
            return false;
        }
        // Anything else on the server, course schemas included, is dropped directly.
        return Database::dropOnServer(m_connection, m_schema, error);
    case Kind::Refused:
        break;
    }
    error = {Err::CannotOpenFile, m_refusal};
    return false;
}

bool DatabaseLocation::moveOnServer(const DatabaseLocation& to, EngineError& error) const
{
    // Both ends must be journals on the same connection; anything else is refused before the
    // server is touched.
    if (!isJournal() || !to.isJournal() || to.m_connection != m_connection) {
        error = {Err::InvalidCall, m_path + QStringLiteral(" to ") + to.m_path};
        return false;
    }
    // At a centre that was set up, the manager moves a journal (and its student's login)
    // through the centre's own routine, and nothing else does.
    if (CentreIsSetUp(m_connection))
        return MoveJournalOnCentre(m_connection, m_schema, to.m_schema, error);
    return Database::renameOnServer(m_connection, m_schema, to.m_schema, error);
}

bool UtilsDatabaseExists(const QString& path)
{
    return DatabaseLocation::Of(path).exists();
}

// Three cases are handled: file to file, schema to schema on one connection, and a refused end.
// Every other pairing fails with NotSupported. `error` is cleared first so success leaves it
// empty.
bool UtilsCopyDatabase(const DatabaseLocation& from, const DatabaseLocation& to, EngineError& error)
{
    error = {};
    if (from.kind() == DatabaseLocation::Kind::File && to.kind() == DatabaseLocation::Kind::File) {
        // QFile::copy does not overwrite an existing file, so the destination is removed before
        // copying.
        if (!to.remove(error))
            return false;
        if (!QFile::copy(from.path(), to.path())) {
            // FileNotFound when the source is absent; otherwise the destination is blamed.
            error = {QFileInfo::exists(from.path()) ? Err::PathFileAccess : Err::FileNotFound, to.path()};
            return false;
        }
        // Writable whatever the source was: a course installed read-only gives a journal.
        QFile::setPermissions(to.path(), QFile::permissions(to.path()) | QFile::WriteOwner | QFile::ReadOwner);
        return true;
    }
    // `from` is checked before `to`, so when both are refused the source's reason is the one
    // reported.
    for (const DatabaseLocation* refused : {&from, &to}) {
        if (refused->kind() == DatabaseLocation::Kind::Refused) {
            error = {Err::CannotOpenFile, refused->refusal()};
            return false;
        }
    }
    if (from.onServer() && to.onServer() && from.connection() == to.connection()) {
        // At a centre that was set up a journal is made only with its student
        // (CentreNewStudent), never over another.
        if (to.isJournal() && CentreIsSetUp(to.connection())) {
            error = {Err::ReadOnlyDatabase, to.describe() + QStringLiteral(": a journal on the training centre's server is "
                                                                           "made only with its student")};
            return false;
        }
        return Database::copyOnServer(from.connection(), from.schema(), to.schema(), error);
    }
    // Reached for a file paired with a schema, or for schemas on two different connections.
    error = {Err::NotSupported, QStringLiteral("copying between engines: ") + from.describe() + QStringLiteral(" to ") + to.describe()};
    return false;
}
