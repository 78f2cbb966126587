#pragma once

#include "labs/LabCheck.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The outcome of one check: passed, or the text the student reads (the check's own
// message, or what is wrong with its file when the file could not be read).
struct LabCheckResult {
    LabCheck check;
    bool passed = false;
    QString problem;
};

// Runs a task's checks on the files in its lab directory. Each file is read once per
// run; a file that is missing, cannot be opened or is not of its kind fails every check
// on it with a message that says so. Nothing here throws or stops at a bad file.
class LabChecker {
public:
    explicit LabChecker(QString labDir);

    QList<LabCheckResult> Run(const QList<LabCheck>& checks) const;
    // The problems of the failed checks, each once, in order.
    static QStringList Problems(const QList<LabCheckResult>& results);
    static bool AllPassed(const QList<LabCheckResult>& results);

    // What a file that a check reads was like at one moment: when it was last written,
    // and a digest of what it held (both empty when it was missing).
    struct FileState {
        QDateTime written;
        QByteArray digest;
    };
    using FileStates = QHash<QString, FileState>;
    // The state of each file that `checks` read.
    FileStates States(const QList<LabCheck>& checks) const;
    // Lets the events run until every file of `beforeKeys` (taken just before the
    // applications were told to save) has been written since, or until `ms` milliseconds
    // have passed: an application saves a moment after its keys. A file that already
    // differs from `settled` (its state when the lab started or was last checked) was
    // saved by the student: an application that has nothing more to write writes nothing,
    // so such a file waits only `settleMs`, for work typed after that save.
    void WaitForSaves(const FileStates& beforeKeys, const FileStates& settled, int ms, int settleMs) const;

private:
    QString m_labDir;
};
