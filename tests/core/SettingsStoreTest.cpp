/*
 * Tests a hierarchical key/value store kept in an SQLite file. Keys are addressed by
 * backslash-separated paths below SettingsStore::kTop, and missing parents are created on the way
 * down. Names are matched without regard to case, and results come back as status codes. Small
 * helpers create keys, list subkeys, and read values; ScopedEnv changes environment variables for
 * one scope. startChild and waitChild run checks in a forked process, either to contend for the
 * file or to run as a different user. The tests cover ordering, case folding, persistence, buffer
 * limits, subtree deletion with dead handles, file location, two stores on one file, lock
 * timeouts, and bad or read-only files.
 */
#include "core/SettingsStore.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace {

using Key = SettingsStore::Key;

// Sets an environment variable for one scope, restoring the old value (or its absence).
class ScopedEnv {
public:
    // m_had is taken separately because qgetenv returns an empty array both for an unset variable
    // and for one set to empty.
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        // A null QByteArray means the variable should be absent; an empty but non-null value sets
        // it to the empty string.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Puts back the old value if there was one, otherwise removes the variable, so tests leave the
    // environment as they found it.
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Copies the C string without its terminating NUL, giving the byte form in which values are stored
// and compared.
QByteArray text(const char* value)
{
    return QByteArray(value);
}

// A failed createKey is recorded as a non-fatal failure, so the test carries on with whatever key
// came back.
Key mustCreate(SettingsStore& store, const QString& path)
{
    Key key = SettingsStore::kTop;
    bool created = false;
    EXPECT_EQ(store.createKey(path, key, created), SettingsStore::Success) << path.toStdString();
    return key;
}

// Asks for indices 0, 1, 2… with a 256-character name limit and stops at the first status other
// than Success, whether NoMoreItems, MoreData, or an error.
QStringList subkeys(SettingsStore& store, Key key)
{
    QStringList names;
    QString name;
    for (int i = 0; store.enumKey(key, i, name, 256) == SettingsStore::Success; ++i)
        names.append(name);
    return names;
}

// Gives an empty array when the key or the value is missing, or when the value is empty, so
// callers compare only against expected non-empty data.
QByteArray valueOf(SettingsStore& store, const QString& keyPath, const QString& name)
{
    Key key = SettingsStore::kTop;
    QByteArray data;
    if (store.openKey(keyPath, key) == SettingsStore::Success)
        store.queryValue(key, name, data, 4096);
    return data;
}

// Starts `body` in a child process, which exits with what it returns (0 = all its
// checks held). The child opens stores of its own; it never touches the parent's.
pid_t startChild(const std::function<int()>& body)
{
    // The child runs body and leaves through _exit, which skips atexit handlers and static
    // destructors, so the copied test state is never torn down twice; the parent gets the pid, or
    // -1 if fork failed.
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    return child;
}

int waitChild(pid_t child)
{
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    // A normal exit gives the child's code; death by a signal gives 128 plus its number, so a
    // child killed by signal 9 reports 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class SettingsStoreTest : public ::testing::Test {
protected:
    TempDir m_dir;
    // m_dir is declared first, so it is built before m_file asks it for a path.
    QString m_file = m_dir.file(QStringLiteral("registry.db"));
};

} // namespace

TEST_F(SettingsStoreTest, KeysAreCreatedOnTheWayAndEnumeratedInOrderOfCreation)
{
    SettingsStore store(m_file);
    Key key = SettingsStore::kTop;
    EXPECT_EQ(store.openKey(QStringLiteral("Root\\Courses"), key), SettingsStore::NotFound);

    bool created = false;
    // Creating the deepest path also creates the missing Root and Courses, and created reports
    // that the last key is new.
    ASSERT_EQ(store.createKey(QStringLiteral("Root\\Courses\\Zeta"), key, created), SettingsStore::Success);
    EXPECT_TRUE(created);
    mustCreate(store, QStringLiteral("Root\\Courses\\alpha"));
    mustCreate(store, QStringLiteral("Root\\Courses\\M"));

    Key again = SettingsStore::kTop;
    // Creating an existing path succeeds, reports created as false, and yields the same handle as
    // before.
    ASSERT_EQ(store.createKey(QStringLiteral("Root\\Courses\\Zeta"), again, created), SettingsStore::Success);
    EXPECT_FALSE(created);
    EXPECT_EQ(again, key);

    Key courses = SettingsStore::kTop;
    ASSERT_EQ(store.openKey(QStringLiteral("Root\\Courses"), courses), SettingsStore::Success);
    // The order is creation order: sorted by code it would be M, Zeta, alpha, and sorted without
    // case it would be alpha, M, Zeta.
    EXPECT_EQ(subkeys(store, courses), QStringList({"Zeta", "alpha", "M"}));
    QString name;
    EXPECT_EQ(store.enumKey(courses, 3, name, 128), SettingsStore::NoMoreItems);
    // Both an index one past the end and a negative index end the enumeration rather than failing.
    EXPECT_EQ(store.enumKey(courses, -1, name, 128), SettingsStore::NoMoreItems);
    EXPECT_EQ(subkeys(store, SettingsStore::kTop), QStringList({"Root"}));
}

TEST_F(SettingsStoreTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    SettingsStore store(m_file);
    const Key key = mustCreate(store, QStringLiteral("Students\\Übung"));
    Key found = SettingsStore::kTop;
    // Case folding also covers non-ASCII letters, since Ü and ü match.
    ASSERT_EQ(store.openKey(QStringLiteral("STUDENTS\\üBUNG"), found), SettingsStore::Success);
    EXPECT_EQ(found, key);

    ASSERT_EQ(store.setValue(key, QStringLiteral("Name"), text("first")), SettingsStore::Success);
    // NAME names the same value as Name, so this overwrites it rather than adding a second value.
    ASSERT_EQ(store.setValue(found, QStringLiteral("NAME"), text("second")), SettingsStore::Success);
    QByteArray data;
    ASSERT_EQ(store.queryValue(key, QStringLiteral("name"), data, 1024), SettingsStore::Success);
    EXPECT_EQ(data, text("second"));

    bool created = true;
    store.createKey(QStringLiteral("students\\ÜBUNG"), found, created);
    EXPECT_FALSE(created);
    Key students = SettingsStore::kTop;
    ASSERT_EQ(store.openKey(QStringLiteral("students"), students), SettingsStore::Success);
    // The subkey keeps the spelling it was first created with, whatever casing later calls use.
    EXPECT_EQ(subkeys(store, students), QStringList({"Übung"}));
}

TEST_F(SettingsStoreTest, ValuesOutliveTheStoreAndCanBeDeleted)
{
    {
        SettingsStore store(m_file);
        const Key key = mustCreate(store, QStringLiteral("A\\B"));
        ASSERT_EQ(store.setValue(key, QStringLiteral("Path"), text("/srv/course")), SettingsStore::Success);
        ASSERT_EQ(store.setValue(key, QStringLiteral("Empty"), QByteArray()), SettingsStore::Success);
    }
    // The first store has been destroyed by now, so these reads come from the file alone.
    SettingsStore store(m_file);
    EXPECT_EQ(valueOf(store, QStringLiteral("a\\b"), QStringLiteral("path")), text("/srv/course"));

    Key key = SettingsStore::kTop;
    ASSERT_EQ(store.openKey(QStringLiteral("A\\B"), key), SettingsStore::Success);
    QByteArray data = "x";
    // A stored empty value reads as Success with empty data, which differs from the NotFound of a
    // missing value; the "x" set above shows that the data is cleared.
    EXPECT_EQ(store.queryValue(key, QStringLiteral("Empty"), data, 1024), SettingsStore::Success);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(store.deleteValue(key, QStringLiteral("PATH")), SettingsStore::Success);
    EXPECT_EQ(store.queryValue(key, QStringLiteral("Path"), data, 1024), SettingsStore::NotFound);
    EXPECT_EQ(store.deleteValue(key, QStringLiteral("Path")), SettingsStore::NotFound);
    // Values cannot be set on kTop itself, only on keys below it.
    EXPECT_EQ(store.setValue(SettingsStore::kTop, QStringLiteral("x"), text("y")), SettingsStore::InvalidParameter);
}

TEST_F(SettingsStoreTest, ReadersGetNoMoreThanTheirBufferHolds)
{
    SettingsStore store(m_file);
    const Key parent = mustCreate(store, QStringLiteral("P"));
    ASSERT_EQ(store.setValue(parent, QStringLiteral("v"), QByteArray(1024, 'x')), SettingsStore::Success);
    QByteArray data;
    EXPECT_EQ(store.queryValue(parent, QStringLiteral("v"), data, 1024), SettingsStore::Success);
    EXPECT_EQ(data.size(), 1024);
    // A 1024-byte value fits a 1024-byte buffer exactly; one byte less gives MoreData and empty
    // data instead of a truncated value.
    EXPECT_EQ(store.queryValue(parent, QStringLiteral("v"), data, 1023), SettingsStore::MoreData);
    EXPECT_TRUE(data.isEmpty());

    // A name needs room for its terminating NUL as well.
    mustCreate(store, QStringLiteral("P\\") + QString(127, QLatin1Char('n')));
    mustCreate(store, QStringLiteral("P\\") + QString(128, QLatin1Char('m')));
    QString name;
    EXPECT_EQ(store.enumKey(parent, 0, name, 128), SettingsStore::Success);
    EXPECT_EQ(name.size(), 127);
    // The 128-character name needs 129 units with its NUL, so a 128 limit gives MoreData, while
    // the 127-character name fits.
    EXPECT_EQ(store.enumKey(parent, 1, name, 128), SettingsStore::MoreData);
    EXPECT_TRUE(name.isEmpty());
}

TEST_F(SettingsStoreTest, DeletingAKeyTakesItsSubtreeAndLeavesHandlesDead)
{
    SettingsStore store(m_file);
    const Key root = mustCreate(store, QStringLiteral("R"));
    mustCreate(store, QStringLiteral("R\\Other"));
    mustCreate(store, QStringLiteral("Elsewhere\\Course"));
    // Made last, so that a store reusing freed numbers would hand them out again.
    const Key doomed = mustCreate(store, QStringLiteral("R\\Course\\Student"));
    ASSERT_EQ(store.setValue(doomed, QStringLiteral("Name"), text("Ann")), SettingsStore::Success);

    // Deletion takes a name relative to the given key, matches it without case, and removes Course
    // together with Student below it.
    EXPECT_EQ(store.deleteKey(root, QStringLiteral("COURSE")), SettingsStore::Success);
    EXPECT_EQ(subkeys(store, root), QStringList({"Other"}));
    Key key = SettingsStore::kTop;
    // A key of the same name under another parent is untouched.
    EXPECT_EQ(store.openKey(QStringLiteral("Elsewhere\\Course"), key), SettingsStore::Success);
    EXPECT_EQ(store.deleteKey(root, QStringLiteral("Course")), SettingsStore::NotFound);

    QByteArray data;
    // A handle into the deleted subtree now answers KeyDeleted for reads, writes, and flush alike.
    EXPECT_EQ(store.queryValue(doomed, QStringLiteral("Name"), data, 1024), SettingsStore::KeyDeleted);
    EXPECT_EQ(store.setValue(doomed, QStringLiteral("Name"), text("Bob")), SettingsStore::KeyDeleted);
    EXPECT_EQ(store.flush(doomed), SettingsStore::KeyDeleted);

    // A key made again starts empty, and the old handle does not come back to life.
    bool created = false;
    Key reborn = SettingsStore::kTop;
    ASSERT_EQ(store.createKey(QStringLiteral("R\\Course\\Student"), reborn, created), SettingsStore::Success);
    EXPECT_TRUE(created);
    // The recreated key gets a new handle, and the old handle stays dead even though the path
    // exists again.
    EXPECT_NE(reborn, doomed);
    EXPECT_EQ(store.queryValue(reborn, QStringLiteral("Name"), data, 1024), SettingsStore::NotFound);
    EXPECT_EQ(store.flush(doomed), SettingsStore::KeyDeleted);
    EXPECT_EQ(store.flush(root), SettingsStore::Success);
}

TEST_F(SettingsStoreTest, LocationFollowsTheEnvironment)
{
    {
        // The registry variable, when set, is used verbatim as the file path.
        ScopedEnv registry("CORVANTIS_REGISTRY", "/data/reg.db");
        EXPECT_EQ(SettingsStore::location(), QStringLiteral("/data/reg.db"));
    }
    // From here on the registry variable is unset, so location falls back to the config directory.
    ScopedEnv registry("CORVANTIS_REGISTRY", QByteArray());
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(SettingsStore::location(), QStringLiteral("/cfg/ZKM/Corvantis/registry.db"));
    }
    const QString underHome = QDir::homePath() + QStringLiteral("/.config/ZKM/Corvantis/registry.db");
    {
        ScopedEnv config("XDG_CONFIG_HOME", QByteArray());
        EXPECT_EQ(SettingsStore::location(), underHome);
    }
    // A relative XDG_CONFIG_HOME is ignored in the same way as an unset one, giving the path under
    // the home directory.
    ScopedEnv config("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(SettingsStore::location(), underHome);
}

TEST_F(SettingsStoreTest, MissingDirectoriesOfTheFileAreCreated)
{
    // Three directory levels below the temporary directory do not exist until the store writes its
    // first key.
    const QString nested = m_dir.file(QStringLiteral("config/ZKM/Corvantis/registry.db"));
    SettingsStore store(nested);
    mustCreate(store, QStringLiteral("K"));
    EXPECT_TRUE(QFile::exists(nested));
}

TEST_F(SettingsStoreTest, TwoStoresOnOneFileInterleaveWithoutLosingWrites)
{
    SettingsStore first(m_file);
    SettingsStore second(m_file);
    const Key a = mustCreate(first, QStringLiteral("Shared"));
    bool created = true;
    Key b = SettingsStore::kTop;
    // The second store sees the key created through the first, so createKey reports it as
    // existing.
    ASSERT_EQ(second.createKey(QStringLiteral("shared"), b, created), SettingsStore::Success);
    EXPECT_FALSE(created);

    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(first.setValue(a, QStringLiteral("first%1").arg(i), QByteArray::number(i)), SettingsStore::Success);
        ASSERT_EQ(second.setValue(b, QStringLiteral("second%1").arg(i), QByteArray::number(i)), SettingsStore::Success);
        // Subkeys are created alternately through each store, so both add entries under the same
        // parent.
        mustCreate(i % 2 ? first : second, QStringLiteral("Shared\\Sub%1").arg(i));
    }
    EXPECT_EQ(subkeys(first, a).size(), 50);
    for (int i = 0; i < 50; ++i) {
        // Each store reads values written through the other, so neither works from a stale private
        // copy.
        EXPECT_EQ(valueOf(second, QStringLiteral("Shared"), QStringLiteral("first%1").arg(i)), QByteArray::number(i));
        EXPECT_EQ(valueOf(first, QStringLiteral("Shared"), QStringLiteral("second%1").arg(i)), QByteArray::number(i));
    }

    // A key deleted through one store is gone for the other's handle too.
    ASSERT_EQ(first.deleteKey(SettingsStore::kTop, QStringLiteral("Shared")), SettingsStore::Success);
    // The handle held by the second store is reported as deleted after the first store removes its
    // key.
    EXPECT_EQ(second.setValue(b, QStringLiteral("late"), text("x")), SettingsStore::KeyDeleted);
}

TEST_F(SettingsStoreTest, AWriterWaitsForAnotherProcessWriting)
{
    SettingsStore parentStore(m_file);
    mustCreate(parentStore, QStringLiteral("Race"));
    constexpr int kWrites = 150;
    // file is copied into the lambda, so the forked child uses its own store on that path; kWrites
    // is constexpr, so it needs no capture.
    const QString file = m_file;
    const pid_t child = startChild([file] {
        SettingsStore store(file);
        Key key = SettingsStore::kTop;
        bool created = false;
        int failures = 0;
        for (int i = 0; i < kWrites; ++i) {
            if (store.createKey(QStringLiteral("Race\\child%1").arg(i), key, created) != SettingsStore::Success
                || store.setValue(key, QStringLiteral("n"), QByteArray::number(i)) != SettingsStore::Success)
                ++failures;
        }
        // The child's exit code is 0 only if all 150 creates and writes succeeded, and 1
        // otherwise.
        return failures == 0 ? 0 : 1;
    });
    // Every write must land whichever way the two processes interleave.
    int failures = 0;
    for (int i = 0; i < kWrites; ++i) {
        Key key = SettingsStore::kTop;
        bool created = false;
        if (parentStore.createKey(QStringLiteral("Race\\parent%1").arg(i), key, created) != SettingsStore::Success
            || parentStore.setValue(key, QStringLiteral("n"), QByteArray::number(i)) != SettingsStore::Success)
            ++failures;
    }
    EXPECT_EQ(failures, 0);
    // 0 here means the child exited normally with every write done; -1 means waiting failed.
    EXPECT_EQ(waitChild(child), 0);
    Key race = SettingsStore::kTop;
    ASSERT_EQ(parentStore.openKey(QStringLiteral("Race"), race), SettingsStore::Success);
    // 150 keys from each process give 300 subkeys, so no create was lost to the other process.
    EXPECT_EQ(subkeys(parentStore, race).size(), 2 * kWrites);
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(valueOf(parentStore, QStringLiteral("Race\\child%1").arg(i), QStringLiteral("n")), QByteArray::number(i));
        EXPECT_EQ(valueOf(parentStore, QStringLiteral("Race\\parent%1").arg(i), QStringLiteral("n")), QByteArray::number(i));
    }
}

TEST_F(SettingsStoreTest, AFileHeldPastTheTimeoutGivesBusyAndLosesNothing)
{
    SettingsStore store(m_file);
    const Key key = mustCreate(store, QStringLiteral("Held"));
    ASSERT_EQ(store.setValue(key, QStringLiteral("v"), text("before")), SettingsStore::Success);
    // A short busy timeout makes the store give up quickly while the other connection holds the
    // lock.
    store.setBusyTimeout(50);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(m_file).constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock and holds it, so other writers must wait while
    // readers still proceed.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(store.setValue(key, QStringLiteral("v"), text("during")), SettingsStore::Busy);
    // The failed write changed nothing, and reading still works while the lock is held.
    EXPECT_EQ(valueOf(store, QStringLiteral("Held"), QStringLiteral("v")), text("before"));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Once the other connection commits and closes, the same write goes through.
    EXPECT_EQ(store.setValue(key, QStringLiteral("v"), text("after")), SettingsStore::Success);
    EXPECT_EQ(valueOf(store, QStringLiteral("Held"), QStringLiteral("v")), text("after"));
}

TEST_F(SettingsStoreTest, AFileThatIsNoStoreGivesErrorsNotCrashes)
{
    // The file holds 200 lines of plain text, so it is not an SQLite database, and each call below
    // reports BadDatabase.
    const QString garbage = m_dir.write(QStringLiteral("garbage.db"), QByteArray("not a database at all\n").repeated(200));
    SettingsStore store(garbage);
    Key key = SettingsStore::kTop;
    bool created = false;
    QByteArray data;
    QString name;
    EXPECT_EQ(store.openKey(QStringLiteral("A"), key), SettingsStore::BadDatabase);
    EXPECT_EQ(store.createKey(QStringLiteral("A"), key, created), SettingsStore::BadDatabase);
    EXPECT_EQ(store.queryValue(SettingsStore::kTop, QStringLiteral("v"), data, 1024), SettingsStore::BadDatabase);
    EXPECT_EQ(store.enumKey(SettingsStore::kTop, 0, name, 128), SettingsStore::BadDatabase);
    // The store leaves a file that is not a database exactly as it was instead of overwriting it.
    EXPECT_EQ(readFile(garbage), QByteArray("not a database at all\n").repeated(200));

    SettingsStore directory(m_dir.path());
    // A directory given as the file path gives AccessDenied, not BadDatabase.
    EXPECT_EQ(directory.createKey(QStringLiteral("A"), key, created), SettingsStore::AccessDenied);

    // An empty file is a store with nothing in it yet.
    const QString empty = m_dir.write(QStringLiteral("empty.db"), QByteArray());
    SettingsStore fresh(empty);
    // An empty file is not treated as bad: the store sets itself up inside it and the create
    // succeeds.
    EXPECT_EQ(fresh.createKey(QStringLiteral("A"), key, created), SettingsStore::Success);
}

TEST_F(SettingsStoreTest, AReadOnlyFileIsReadButNotWritten)
{
    {
        SettingsStore store(m_file);
        const Key key = mustCreate(store, QStringLiteral("Tutor"));
        ASSERT_EQ(store.setValue(key, QStringLiteral("WavePath"), text("/waves")), SettingsStore::Success);
    }
    const QString emptyFile = m_dir.write(QStringLiteral("empty-ro.db"), QByteArray());
    // Both files become read-only for everyone.
    QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::setPermissions(emptyFile, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The directory is left readable and searchable by others but writable only by its owner, so
    // the child can read the files but can create nothing beside them.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther);

    // The superuser may write any file, so the checks run as nobody.
    const QString file = m_file;
    const int status = waitChild(startChild([file, emptyFile] {
        // The child drops from root before any check and returns 2 if it cannot. Codes 3 to 7 each
        // name the check that failed, and 0 means all held.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return 2;
        SettingsStore store(file);
        Key key = SettingsStore::kTop;
        bool created = false;
        QByteArray data;
        if (store.openKey(QStringLiteral("Tutor"), key) != SettingsStore::Success)
            return 3;
        if (store.queryValue(key, QStringLiteral("WavePath"), data, 1024) != SettingsStore::Success || data != "/waves")
            return 4;
        // Reading works on the read-only file, but both a value write and a key creation give
        // AccessDenied.
        if (store.setValue(key, QStringLiteral("WavePath"), "/elsewhere") != SettingsStore::AccessDenied)
            return 5;
        if (store.createKey(QStringLiteral("Tutor\\New"), key, created) != SettingsStore::AccessDenied)
            return 6;
        // A read-only file without the tables reads as an empty store.
        SettingsStore empty(emptyFile);
        QString name;
        // On the empty read-only file, lookups behave as on an empty store, while creating gives
        // AccessDenied because the tables cannot be written.
        if (empty.openKey(QStringLiteral("Tutor"), key) != SettingsStore::NotFound
            || empty.enumKey(SettingsStore::kTop, 0, name, 128) != SettingsStore::NoMoreItems
            || empty.createKey(QStringLiteral("Tutor"), key, created) != SettingsStore::AccessDenied)
            return 7;
        return 0;
    }));
    EXPECT_EQ(status, 0);
    // Takes back the read and search access that others were given for the child.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
