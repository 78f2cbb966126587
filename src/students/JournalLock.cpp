#include "students/JournalLock.h"

#include "core/DatabaseLocation.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Screen.h"
#include "core/db/Database.h"
#include "core/db/Recordset.h"
#include "core/db/ServerLock.h"

#include <QFile>

#include <cerrno>
#include <map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct HeldLock {
    int fd = -1;
    int users = 0;
};

// A flock belongs to one open file: a second open in this process would refuse this
// process's own lock, so each lock file is opened once and shared. Lock files are told
// apart by what they are, not by their path: a student directory moved or reached by
// another path while its student is logged in is still the one this process holds.
using LockFileId = std::pair<dev_t, ino_t>;

std::map<LockFileId, HeldLock>& heldLocks()
{
    // Never destroyed: the workshop's state, itself static, lets its student go (and
    // with it the student's lock) after function statics are gone at exit.
    static auto* locks = new std::map<LockFileId, HeldLock>;
    return *locks;
}

// Who the journal in `studentDir` belongs to, read without disturbing the workshop that
// has it open; `fallback` when it cannot be read.
QString journalOwner(const QString& studentDir, const QString& fallback)
{
    const QString journal = UtilsFindFile(studentDir, QStringLiteral("Journal.mdb"));
    if (!UtilsDatabaseExists(journal))
        return fallback;
    EngineError error;
    const std::unique_ptr<Database> db = DatabaseLocation::Of(journal).open(true, error);
    if (!db)
        return fallback;
    const std::unique_ptr<Recordset> rs = db->openRecordset(QStringLiteral("SELECT StudentID FROM Student"), error);
    QVariant owner;
    if (!rs || rs->eof() || !rs->value(QStringLiteral("StudentID"), owner) || owner.toString().isEmpty())
        return fallback;
    return owner.toString();
}

struct HeldServerLock {
    std::unique_ptr<ServerLock> lock;
    int users = 0;
};

// By the journal's connection and schema: one server lock per journal in this process.
std::map<QString, HeldServerLock>& heldServerLocks()
{
    static auto* locks = new std::map<QString, HeldServerLock>;
    return *locks;
}

} // namespace

JournalLock::JournalLock(std::optional<std::pair<dev_t, ino_t>> file, QString serverJournal)
    : m_file(file)
    , m_serverJournal(std::move(serverJournal))
{
}

JournalLock::~JournalLock()
{
    if (!m_serverJournal.isEmpty()) {
        auto it = heldServerLocks().find(m_serverJournal);
        if (it != heldServerLocks().end() && --it->second.users == 0)
            heldServerLocks().erase(it); // its connection ends, and the lock with it
        return;
    }
    if (!m_file)
        return;
    auto it = heldLocks().find(*m_file);
    if (it == heldLocks().end() || --it->second.users > 0)
        return;
    ::close(it->second.fd); // lets go of the flock
    heldLocks().erase(it);
}

std::unique_ptr<JournalLock> JournalLock::Take(const QString& studentDir, QString* heldAt)
{
    const DatabaseLocation journal = DatabaseLocation::JournalIn(studentDir);
    if (journal.onServer()) {
        const QString key = journal.connection() + QLatin1Char('#') + journal.schema();
        auto it = heldServerLocks().find(key);
        if (it == heldServerLocks().end()) {
            ServerLock::Outcome outcome = ServerLock::Outcome::Failed;
            EngineError error;
            std::unique_ptr<ServerLock> lock = ServerLock::Take(journal.connection(), journal.schema(), outcome, error, heldAt);
            if (outcome == ServerLock::Outcome::HeldElsewhere)
                return nullptr;
            // A server out of reach has no journal to open either: the open says so.
            if (!lock)
                return std::unique_ptr<JournalLock>(new JournalLock(std::nullopt));
            it = heldServerLocks().emplace(key, HeldServerLock{std::move(lock), 0}).first;
        }
        ++it->second.users;
        return std::unique_ptr<JournalLock>(new JournalLock(std::nullopt, key));
    }

    const QByteArray path = QFile::encodeName(UtilsJoinPath(studentDir, FileName()));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A directory not made yet holds no journal to protect, and one that cannot take
    // the file (read-only media, a file system without locks) no journal that can be
    // written: both go on without a lock, and a later Take tries again.
    const auto unlocked = [] { return std::unique_ptr<JournalLock>(new JournalLock(std::nullopt)); };
    if (fd < 0)
        return unlocked();
    struct stat file {};
    if (::fstat(fd, &file) != 0) {
        ::close(fd);
        return unlocked();
    }
    const LockFileId id{file.st_dev, file.st_ino};
    auto it = heldLocks().find(id);
    if (it != heldLocks().end()) {
        // Closing this second open file leaves the flock of the first one alone.
        ::close(fd);
    } else {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return nullptr;
            return unlocked();
        }
        it = heldLocks().emplace(id, HeldLock{fd, 0}).first;
    }
    ++it->second.users;
    return std::unique_ptr<JournalLock>(new JournalLock(id));
}

std::unique_ptr<JournalLock> JournalLock::TakeOrAsk(const QString& studentDir, const QString& studentId)
{
    for (;;) {
        QString heldAt;
        if (auto lock = Take(studentDir, &heldAt))
            return lock;
        // A centre's journal has no file to name; the seat that holds it says more.
        const QString where = DatabaseLocation::JournalIn(studentDir).onServer()
                                  ? (heldAt.isEmpty() ? QStringLiteral("at another seat of the training centre.")
                                                      : QStringLiteral("at ") + heldAt + QLatin1Char('.'))
                                  : UtilsJoinPath(studentDir, QStringLiteral("Journal.mdb"));
        if (UtilsAsk(QStringLiteral("Student ") + journalOwner(studentDir, studentId) + QStringLiteral(" is logged in to another Corvantis Workshop: ")
                         + where + Globals().lineBreak
                         + QStringLiteral("Close the other workshop or log the student out there, then choose Retry."),
                     MsgBox::RetryCancel | MsgBox::DefaultButton2)
            != MsgBox::Retry)
            return nullptr;
    }
}
