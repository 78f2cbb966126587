#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <utility>

#include <sys/types.h>

// Keeps other workshop processes away from a student directory while this one works on
// its journal. The lock is the kernel's (flock on "Journal.lock" beside the journal):
// a workshop that ends, however it ends, lets go of it, so a killed one never locks the
// student out. A journal on a training centre's server is locked there instead, by a
// connection of this workshop's that the server lets go of when the workshop ends or
// its network does: one login per student across every seat.
class JournalLock {
public:
    ~JournalLock();
    JournalLock(const JournalLock&) = delete;
    JournalLock& operator=(const JournalLock&) = delete;

    // The lock of `studentDir`, shared with whatever in this process holds it already;
    // nullptr when another process holds it. A directory where the lock file cannot be
    // made (read-only media) is not locked: nothing can be written there either. At a
    // centre `heldAt` names the seat that holds it, where the server tells.
    static std::unique_ptr<JournalLock> Take(const QString& studentDir, QString* heldAt = nullptr);
    // Take, asking the student to retry while another workshop holds the directory;
    // nullptr when the student cancels. The question names the student whose journal
    // is there, or `studentId` when there is none to read.
    static std::unique_ptr<JournalLock> TakeOrAsk(const QString& studentDir, const QString& studentId);

    static QString FileName() { return QStringLiteral("Journal.lock"); }

private:
    // The lock file's device and inode; none when the directory could not be locked.
    explicit JournalLock(std::optional<std::pair<dev_t, ino_t>> file, QString serverJournal = {});
    std::optional<std::pair<dev_t, ino_t>> m_file;
    // The journal's location on the server, when locked there.
    QString m_serverJournal;
};
