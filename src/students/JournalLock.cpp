#include "students/JournalLock.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Screen.h"
#include "core/db/Database.h"
#include "core/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct HeldLock {
    int fd = -1;
    int users = 0;
};

// A flock belongs to one open file: a second open in this process would refuse this
// process's own lock, so each directory is opened once and shared.
QHash<QString, HeldLock>& heldLocks()
{
    // Never destroyed: the workshop's state, itself static, lets its student go (and
    // with it the student's lock) after function statics are gone at exit.
    static auto* locks = new QHash<QString, HeldLock>;
    return *locks;
}

QString keyOf(const QString& studentDir)
{
    const QFileInfo info(studentDir);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Who the journal in `studentDir` belongs to, read without disturbing the workshop that
// has it open; `fallback` when it cannot be read.
QString journalOwner(const QString& studentDir, const QString& fallback)
{
    const QString journal = UtilsFindFile(studentDir, QStringLiteral("Journal.mdb"));
    if (!UtilsFileExists(journal))
        return fallback;
    EngineError error;
    const std::unique_ptr<Database> db = Database::open(journal, true, error);
    if (!db)
        return fallback;
    const std::unique_ptr<Recordset> rs = db->openRecordset(QStringLiteral("SELECT StudentID FROM Student"), error);
    QVariant owner;
    if (!rs || rs->eof() || !rs->value(QStringLiteral("StudentID"), owner) || owner.toString().isEmpty())
        return fallback;
    return owner.toString();
}

} // namespace

JournalLock::JournalLock(QString key)
    : m_key(std::move(key))
{
}

JournalLock::~JournalLock()
{
    if (m_key.isEmpty())
        return;
    auto it = heldLocks().find(m_key);
    if (it == heldLocks().end() || --it->users > 0)
        return;
    ::close(it->fd); // lets go of the flock
    heldLocks().erase(it);
}

std::unique_ptr<JournalLock> JournalLock::Take(const QString& studentDir)
{
    const QString key = keyOf(studentDir);
    auto it = heldLocks().find(key);
    if (it == heldLocks().end()) {
        const QByteArray path = QFile::encodeName(UtilsJoinPath(key, FileName()));
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // A directory not made yet holds no journal to protect, and one that cannot
        // take the file (read-only media, a file system without locks) no journal that
        // can be written: both go on without a lock, and a later Take tries again.
        if (fd < 0)
            return std::unique_ptr<JournalLock>(new JournalLock(QString()));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return nullptr;
            return std::unique_ptr<JournalLock>(new JournalLock(QString()));
        }
        it = heldLocks().insert(key, HeldLock{fd, 0});
    }
    ++it->users;
    return std::unique_ptr<JournalLock>(new JournalLock(key));
}

std::unique_ptr<JournalLock> JournalLock::TakeOrAsk(const QString& studentDir, const QString& studentId)
{
    for (;;) {
        if (auto lock = Take(studentDir))
            return lock;
        const QString journal = UtilsJoinPath(studentDir, QStringLiteral("Journal.mdb"));
        if (UtilsAsk(QStringLiteral("Student ") + journalOwner(studentDir, studentId) + QStringLiteral(" is logged in to another Corvantis Workshop: ")
                         + journal + Globals().lineBreak
                         + QStringLiteral("Close the other workshop or log the student out there, then choose Retry."),
                     MsgBox::RetryCancel | MsgBox::DefaultButton2)
            != MsgBox::Retry)
            return nullptr;
    }
}
