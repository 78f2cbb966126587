#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

struct sqlite3;

// A persistent tree of keys, each holding named values, kept in one SQLite file that
// several workshop processes may use at once. Key paths are absolute, their components
// separated by a backslash ("HKEY_LOCAL_MACHINE\Software\ZKM\Corvantis"); key and value
// names are compared without regard to case and keep the case they were created with.
//
// Every operation returns a result code numbered like the system settings service the
// program's messages speak of: 0 for success, else one of the codes below.
class SettingsStore {
public:
    // A handle on one key: valid until the key is deleted, by this store or another.
    using Key = qint64;
    // The tree's top, above the hives; never a real key.
    static constexpr Key kTop = 0;

    enum Result {
        Success = 0,
        NotFound = 2,      // no such key or value
        AccessDenied = 5,  // the file cannot be written (or opened at all)
        InvalidParameter = 87,
        DiskFull = 112,
        Busy = 170,        // another process held the file past the busy timeout
        MoreData = 234,    // the value or name does not fit the caller's buffer
        NoMoreItems = 259, // enumerated past the last subkey
        BadDatabase = 1009,
        IoFailed = 1016,
        KeyDeleted = 1018,
    };

    static constexpr QChar kSeparator = QLatin1Char('\\');

    // The file at `path`; nothing is opened until the first operation.
    explicit SettingsStore(const QString& path = location());
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // $CORVANTIS_REGISTRY when set, else $XDG_CONFIG_HOME/ZKM/Corvantis/registry.db
    // (~/.config when XDG_CONFIG_HOME is unset), read afresh on every call.
    static QString location();
    QString path() const { return m_path; }

    // How long an operation waits for another process that holds the file.
    void setBusyTimeout(int milliseconds);

    // An existing key; NotFound when any component is missing.
    int openKey(const QString& keyPath, Key& key);
    // Opens the key, creating every missing component; `created` tells whether the last
    // component was new.
    int createKey(const QString& keyPath, Key& key, bool& created);
    // Creates the key together with `values` (name, data) in one transaction, so that
    // another store sees either the key with all of them or no key at all. A key that
    // exists already is opened and left as it is (`created` false).
    int createKeyWithValues(const QString& keyPath, const QList<std::pair<QString, QByteArray>>& values, Key& key,
                            bool& created);

    // The value's bytes as stored. A value larger than `bufferSize` bytes gives MoreData
    // and no data, as a reader with a buffer of that size would see it.
    int queryValue(Key key, const QString& name, QByteArray& data, int bufferSize);
    int setValue(Key key, const QString& name, const QByteArray& data);
    int deleteValue(Key key, const QString& name);

    // The name of subkey `index` (from 0) in order of creation; NoMoreItems past the
    // last. A name that needs more than `bufferSize` bytes with its terminating NUL
    // gives MoreData.
    int enumKey(Key key, int index, QString& name, int bufferSize);
    // Deletes the subkey `name` of `parent` with everything below it.
    int deleteKey(Key parent, const QString& name);
    // Every write is durable once its call returns (each runs in its own committed
    // transaction); flushing confirms that the key still exists.
    int flush(Key key);

private:
    int ensureOpen(bool forWriting);
    int ensureSchema(bool forWriting);
    int findChild(Key parent, const QString& name, Key& child);
    // Within a write transaction: the key, with every missing component made.
    int makeKey(const QString& keyPath, Key& key, bool& created);
    int storeValue(Key key, const QString& name, const QByteArray& data);
    int keyExists(Key key);
    int fromEngine(int rc) const;

    QString m_path;
    sqlite3* m_db = nullptr;
    bool m_schemaReady = false;
    // A database we may read but not write that lacks the tables: an empty tree.
    bool m_emptyReadOnly = false;
    int m_busyTimeout = 5000;
};
