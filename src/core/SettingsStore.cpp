/*
 * Keeps the settings tree in two SQLite tables. SettingsKeys links each key to its parent by id,
 * with 0 as the top, and SettingsValues holds each key's named values; rows in both are matched on
 * the case-folded name. Key and value operations first pass through ensureOpen, which opens the
 * file lazily and creates the tables once, and then do their work inside one StoreTransaction.
 * Reads begin deferred and writes begin IMMEDIATE. Statement finalizes its prepared statement on
 * scope exit, and an operation that returns early leaves its transaction for the destructor to
 * roll back. fromEngine maps SQLite result codes to the store's Result numbers.
 */
#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

namespace {

// Keys are numbered AUTOINCREMENT so that a number is never given to a new key after
// its key was deleted: another store may still hold the old number as a handle, and
// must then see the key as deleted rather than reach a stranger. The numbers also give
// the order of creation that enumeration follows.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS SettingsKeys ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL,"
    " UNIQUE (parent, folded));"
    "CREATE TABLE IF NOT EXISTS SettingsValues ("
    " keyId INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY (keyId, folded));";

// The folded form is the comparison key stored next to each name, so Software and SOFTWARE find
// the same row while the name column keeps the spelling first given.
QString folded(const QString& name)
{
    return name.toCaseFolded();
}

QStringList components(const QString& keyPath)
{
    return keyPath.split(SettingsStore::kSeparator, Qt::SkipEmptyParts);
}

// Owns one prepared statement. The preparation result is only stored, so every caller checks
// prepared() before binding or stepping; the destructor finalizes the statement on every return
// path.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int prepared() const { return m_rc; }
    void bind(int position, qint64 value) { sqlite3_bind_int64(m_statement, position, value); }
    void bind(int position, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because utf8 is
        // destroyed when this method returns.
        sqlite3_bind_text(m_statement, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int position, const QByteArray& data)
    {
        // The blob is copied as well, so the caller's array need not outlive the bind.
        sqlite3_bind_blob(m_statement, position, data.constData(), int(data.size()), SQLITE_TRANSIENT);
    }
    int step() { return sqlite3_step(m_statement); }
    qint64 int64(int column) const { return sqlite3_column_int64(m_statement, column); }
    QString text(int column) const
    {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        // The byte count is asked for after sqlite3_column_text, so it measures the UTF-8 text
        // just fetched.
        return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
    }
    QByteArray blob(int column) const
    {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        return QByteArray(bytes, sqlite3_column_bytes(m_statement, column));
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_rc = SQLITE_OK;
};

// One unit of work. Writers take the write lock at the start (IMMEDIATE), so two stores
// never both read and then race to upgrade, which SQLite would resolve by failing one
// of them at once instead of letting it wait.
class StoreTransaction {
public:
    StoreTransaction(sqlite3* db, bool write) : m_db(db)
    {
        // A deferred BEGIN takes no lock until the first read, so readers do not shut one another
        // out.
        m_rc = sqlite3_exec(db, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
    }
    ~StoreTransaction()
    {
        // Only a transaction that began and was not committed is rolled back, so any early return
        // on an error undoes the partial writes.
        if (m_rc == SQLITE_OK && !m_done)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    int begun() const { return m_rc; }
    int commit()
    {
        const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        // A failed COMMIT leaves m_done false, so the destructor still issues ROLLBACK.
        m_done = rc == SQLITE_OK;
        return rc;
    }

private:
    sqlite3* m_db;
    int m_rc;
    bool m_done = false;
};

} // namespace

SettingsStore::SettingsStore(const QString& path) : m_path(path) {}

SettingsStore::~SettingsStore()
{
    // sqlite3_close_v2 accepts a null handle, so a store that never opened its file closes
    // nothing.
    sqlite3_close_v2(m_db);
}

QString SettingsStore::location()
{
    const QByteArray explicitPath = qgetenv("CORVANTIS_REGISTRY");
    if (!explicitPath.isEmpty())
        return QFile::decodeName(explicitPath);
    QString config = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    // The base directory rules ignore a relative value.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/ZKM/Corvantis/registry.db");
}

void SettingsStore::setBusyTimeout(int milliseconds)
{
    // The timeout is stored so that ensureOpen applies it to a connection opened later; an open
    // connection gets it at once.
    m_busyTimeout = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

int SettingsStore::fromEngine(int rc) const
{
    // Masking with 0xFF reduces the extended codes turned on in ensureOpen to their primary code,
    // so for example SQLITE_BUSY_SNAPSHOT maps to Busy. Codes not listed, such as SQLITE_ERROR,
    // become IoFailed.
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return Success;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return AccessDenied;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return BadDatabase;
    case SQLITE_FULL:
        return DiskFull;
    default:
        return IoFailed;
    }
}

int SettingsStore::ensureOpen(bool forWriting)
{
    if (!m_db) {
        // An empty path cannot name a file, so it gives AccessDenied without touching the disk.
        if (m_path.isEmpty())
            return AccessDenied;
        const QString directory = QFileInfo(m_path).absolutePath();
        // The parent directories are made so that a first run can create the file. mkpath's result
        // is not checked; a directory that cannot be made surfaces as the open's error.
        QDir().mkpath(directory);
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // sqlite3_open_v2 may return a handle even when it fails, and that handle must still
            // be closed.
            sqlite3_close_v2(db);
            return fromEngine(rc);
        }
        // These extended codes are the ones fromEngine masks back to primary codes.
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, m_busyTimeout);
        m_db = db;
    }
    return ensureSchema(forWriting);
}

int SettingsStore::ensureSchema(bool forWriting)
{
    // Once the tables have been seen they are not checked again. While the file is read-only and
    // empty the query runs on every call, so tables that another store creates later are found.
    if (m_schemaReady)
        return Success;
    Statement check(m_db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"
                          " AND name IN ('SettingsKeys', 'SettingsValues')");
    if (check.prepared() != SQLITE_OK)
        return fromEngine(check.prepared());
    const int rc = check.step();
    if (rc != SQLITE_ROW)
        return fromEngine(rc);
    // Both tables are needed. If only one exists, the CREATE IF NOT EXISTS script below adds the
    // other.
    if (check.int64(0) == 2) {
        m_schemaReady = true;
        m_emptyReadOnly = false;
        return Success;
    }
    // A connection that could open the file only for reading cannot create the tables: readers see
    // an empty tree and writers get AccessDenied.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        m_emptyReadOnly = true;
        return forWriting ? int(AccessDenied) : int(Success);
    }
    // The write lock is taken first, so two stores creating the schema at once run one after the
    // other, and the second one's IF NOT EXISTS finds the tables.
    StoreTransaction transaction(m_db, true);
    if (transaction.begun() != SQLITE_OK)
        return fromEngine(transaction.begun());
    const int created = sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr);
    if (created != SQLITE_OK) {
        // Read-only access may show up only when the CREATE is tried, so a reader falls back to
        // the empty tree here as well.
        if (!forWriting && (created & 0xFF) == SQLITE_READONLY) {
            m_emptyReadOnly = true;
            return Success;
        }
        return fromEngine(created);
    }
    const int committed = transaction.commit();
    if (committed != SQLITE_OK)
        return fromEngine(committed);
    m_schemaReady = true;
    m_emptyReadOnly = false;
    return Success;
}

// Looks up one level by folded name. Success and NotFound are returned as they are and any other
// outcome is mapped; child is written only when a row is found.
int SettingsStore::findChild(Key parent, const QString& name, Key& child)
{
    Statement select(m_db, "SELECT id FROM SettingsKeys WHERE parent = ?1 AND folded = ?2");
    if (select.prepared() != SQLITE_OK)
        return fromEngine(select.prepared());
    select.bind(1, parent);
    select.bind(2, folded(name));
    const int rc = select.step();
    if (rc == SQLITE_DONE)
        return NotFound;
    if (rc != SQLITE_ROW)
        return fromEngine(rc);
    child = select.int64(0);
    return Success;
}

int SettingsStore::keyExists(Key key)
{
    // kTop has no row but always exists. Any other handle whose row is gone gives KeyDeleted, and
    // because ids are never reused, a stale handle cannot reach a newer key.
    if (key == kTop)
        return Success;
    Statement select(m_db, "SELECT 1 FROM SettingsKeys WHERE id = ?1");
    if (select.prepared() != SQLITE_OK)
        return fromEngine(select.prepared());
    select.bind(1, key);
    const int rc = select.step();
    if (rc == SQLITE_DONE)
        return KeyDeleted;
    // SQLITE_ROW maps to Success here.
    return fromEngine(rc);
}

int SettingsStore::openKey(const QString& keyPath, Key& key)
{
    if (const int rc = ensureOpen(false))
        return rc;
    if (m_emptyReadOnly) {
        // Only the top exists in the empty tree. An empty path, or one made only of separators,
        // opens kTop; anything else is NotFound.
        if (!components(keyPath).isEmpty())
            return NotFound;
        key = kTop;
        return Success;
    }
    StoreTransaction transaction(m_db, false);
    if (transaction.begun() != SQLITE_OK)
        return fromEngine(transaction.begun());
    Key current = kTop;
    for (const QString& name : components(keyPath)) {
        // current is both the parent, passed by value, and the output, so each step goes down one
        // level. The first missing component ends the walk with NotFound, and the read transaction
        // rolls back.
        if (const int rc = findChild(current, name, current))
            return rc;
    }
    if (const int rc = transaction.commit())
        return fromEngine(rc);
    key = current;
    return Success;
}

int SettingsStore::makeKey(const QString& keyPath, Key& key, bool& created)
{
    created = false;
    Key current = kTop;
    for (const QString& name : components(keyPath)) {
        const int found = findChild(current, name, current);
        // created describes only the latest component. Example: with A and B new but A\B\C already
        // present, created ends false. An empty path leaves created false and yields kTop.
        created = found == NotFound;
        if (found == Success)
            continue;
        if (!created)
            return found;
        Statement insert(m_db, "INSERT INTO SettingsKeys (parent, name, folded) VALUES (?1, ?2, ?3)");
        if (insert.prepared() != SQLITE_OK)
            return fromEngine(insert.prepared());
        insert.bind(1, current);
        insert.bind(2, name);
        insert.bind(3, folded(name));
        if (const int rc = insert.step(); rc != SQLITE_DONE)
            return fromEngine(rc);
        // The row just inserted becomes the parent of the next component.
        current = sqlite3_last_insert_rowid(m_db);
    }
    key = current;
    return Success;
}

int SettingsStore::storeValue(Key key, const QString& name, const QByteArray& data)
{
    // A value written again under another spelling of its name keeps the first spelling.
    Statement upsert(m_db, "INSERT INTO SettingsValues (keyId, name, folded, data) VALUES (?1, ?2, ?3, ?4)"
                           " ON CONFLICT (keyId, folded) DO UPDATE SET data = excluded.data");
    if (upsert.prepared() != SQLITE_OK)
        return fromEngine(upsert.prepared());
    upsert.bind(1, key);
    upsert.bind(2, name);
    upsert.bind(3, folded(name));
    upsert.bindBlob(4, data);
    if (const int rc = upsert.step(); rc != SQLITE_DONE)
        return fromEngine(rc);
    return Success;
}

int SettingsStore::createKey(const QString& keyPath, Key& key, bool& created)
{
    // An empty value list makes this the plain walk that creates missing components.
    return createKeyWithValues(keyPath, {}, key, created);
}

int SettingsStore::createKeyWithValues(const QString& keyPath, const QList<std::pair<QString, QByteArray>>& values,
                                       Key& key, bool& created)
{
    created = false;
    if (const int rc = ensureOpen(true))
        return rc;
    StoreTransaction transaction(m_db, true);
    if (transaction.begun() != SQLITE_OK)
        return fromEngine(transaction.begun());
    Key made = kTop;
    bool madeLast = false;
    if (const int rc = makeKey(keyPath, made, madeLast))
        return rc;
    // Values are stored only when the last component is new, so an existing key keeps its values
    // untouched.
    if (madeLast) {
        for (const auto& [name, data] : values) {
            if (const int rc = storeValue(made, name, data))
                return rc;
        }
    }
    if (const int rc = transaction.commit())
        return fromEngine(rc);
    // key and created change only after the commit succeeds. On any failure created stays false
    // and the caller's key is left as it was.
    key = made;
    created = madeLast;
    return Success;
}

int SettingsStore::queryValue(Key key, const QString& name, QByteArray& data, int bufferSize)
{
    // Clearing data first means a caller sees no data on every failure path.
    data.clear();
    if (const int rc = ensureOpen(false))
        return rc;
    if (m_emptyReadOnly)
        return key == kTop ? int(NotFound) : int(KeyDeleted);
    StoreTransaction transaction(m_db, false);
    if (transaction.begun() != SQLITE_OK)
        return fromEngine(transaction.begun());
    // The key is checked in the same read transaction as the value, so a key deleted between the
    // two reads cannot look present.
    if (const int rc = keyExists(key))
        return rc;
    Statement select(m_db, "SELECT data FROM SettingsValues WHERE keyId = ?1 AND folded = ?2");
    if (select.prepared() != SQLITE_OK)
        return fromEngine(select.prepared());
    select.bind(1, key);
    select.bind(2, folded(name));
    const int rc = select.step();
    if (rc == SQLITE_DONE)
        return NotFound;
    if (rc != SQLITE_ROW)
        return fromEngine(rc);
    const QByteArray stored = select.blob(0);
    // Example: a 10-byte value read with bufferSize 8 gives MoreData and empty data; bufferSize 10
    // returns it.
    if (stored.size() > bufferSize)
        return MoreData;
    data = stored;
    return Success;
}

int SettingsStore::setValue(Key key, const QString& name, const QByteArray& data)
{
    // kTop holds no values, so it is refused before the file is even opened.
    if (key == kTop)
        return InvalidParameter;
    if (const int rc = ensureOpen(true))
        return rc;
    StoreTransaction transaction(m_db, true);
    if (transaction.begun() != SQLITE_OK)
        return fromEngine(transaction.begun());
    if (const int rc = keyExists(key))
        return rc;
    if (const int rc = storeValue(key, name, data))
        return rc;
    // A COMMIT that fails leaves the transaction for the destructor to roll back, and its code is
    // mapped.
    return fromEngine(transaction.commit());
}

int SettingsStore::deleteValue(Key key, const QString& name)
{
    if (const int rc = ensureOpen(true))
        return rc;
    StoreTransaction transaction(m_db, true);
    if (transaction.begun() != SQLITE_OK)
        return fromEngine(transaction.begun());
    if (const int rc = keyExists(key))
        return rc;
    Statement remove(m_db, "DELETE FROM SettingsValues WHERE keyId = ?1 AND folded = ?2");
    if (remove.prepared() != SQLITE_OK)
        return fromEngine(remove.prepared());
    remove.bind(1, key);
    remove.bind(2, folded(name));
    if (const int rc = remove.step(); rc != SQLITE_DONE)
        return fromEngine(rc);
    // sqlite3_changes counts the rows this DELETE removed. If none was removed, the value never
    // existed; NotFound is returned and the empty transaction is rolled back.
    if (sqlite3_changes(m_db) == 0)
        return NotFound;
    return fromEngine(transaction.commit());
}

int SettingsStore::enumKey(Key key, int index, QString& name, int bufferSize)
{
    name.clear();
    if (const int rc = ensureOpen(false))
        return rc;
    if (m_emptyReadOnly)
        return key == kTop ? int(NoMoreItems) : int(KeyDeleted);
    if (index < 0)
        return NoMoreItems;
    StoreTransaction transaction(m_db, false);
    if (transaction.begun() != SQLITE_OK)
        return fromEngine(transaction.begun());
    if (const int rc = keyExists(key))
        return rc;
    // Ordering by id is the order of creation, because AUTOINCREMENT ids only grow. A subkey
    // deleted between two calls shifts the later indexes down by one.
    Statement select(m_db, "SELECT name FROM SettingsKeys WHERE parent = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
    if (select.prepared() != SQLITE_OK)
        return fromEngine(select.prepared());
    select.bind(1, key);
    select.bind(2, qint64(index));
    const int rc = select.step();
    if (rc == SQLITE_DONE)
        return NoMoreItems;
    if (rc != SQLITE_ROW)
        return fromEngine(rc);
    const QString found = select.text(0);
    // The limit counts UTF-8 bytes plus the terminating NUL: a 5-byte name needs a bufferSize of 6
    // or more.
    if (found.toUtf8().size() + 1 > bufferSize)
        return MoreData;
    name = found;
    return Success;
}

int SettingsStore::deleteKey(Key parent, const QString& name)
{
    // Only one direct child can be named. Empty names and paths containing a separator are refused
    // before the file is opened.
    if (name.isEmpty() || name.contains(kSeparator))
        return InvalidParameter;
    if (const int rc = ensureOpen(true))
        return rc;
    StoreTransaction transaction(m_db, true);
    if (transaction.begun() != SQLITE_OK)
        return fromEngine(transaction.begun());
    if (const int rc = keyExists(parent))
        return rc;
    Key doomed = kTop;
    if (const int rc = findChild(parent, name, doomed))
        return rc;
    // The recursive query collects the key bound to ?1 and every key below it, at any depth.
    static const char* const subtree = "WITH RECURSIVE subtree(id) AS ("
                                       " SELECT ?1 UNION ALL"
                                       " SELECT k.id FROM SettingsKeys k JOIN subtree s ON k.parent = s.id)";
    const QByteArray deleteValues =
        QByteArray(subtree) + " DELETE FROM SettingsValues WHERE keyId IN (SELECT id FROM subtree)";
    const QByteArray deleteKeys = QByteArray(subtree) + " DELETE FROM SettingsKeys WHERE id IN (SELECT id FROM subtree)";
    // Values are deleted first, while the keys that lead down to them still exist. Once the keys
    // are gone, the recursion would find nothing below the doomed key.
    for (const QByteArray& sql : {deleteValues, deleteKeys}) {
        Statement remove(m_db, sql.constData());
        if (remove.prepared() != SQLITE_OK)
            return fromEngine(remove.prepared());
        remove.bind(1, doomed);
        if (const int rc = remove.step(); rc != SQLITE_DONE)
            return fromEngine(rc);
    }
    return fromEngine(transaction.commit());
}

int SettingsStore::flush(Key key)
{
    if (const int rc = ensureOpen(false))
        return rc;
    // In the empty tree only the top exists.
    if (m_emptyReadOnly)
        return key == kTop ? int(Success) : int(KeyDeleted);
    StoreTransaction transaction(m_db, false);
    if (transaction.begun() != SQLITE_OK)
        return fromEngine(transaction.begun());
    if (const int rc = keyExists(key))
        return rc;
    // The read transaction only confirms that the key is there; nothing is buffered that needs
    // writing out.
    return fromEngine(transaction.commit());
}
