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

    // When each file that `checks` read was last written (invalid when it is missing),
    // taken before the applications are told to save.
    QHash<QString, QDateTime> Stamps(const QList<LabCheck>& checks) const;
    // Lets the events run until every file of `before` has been written since, or until
    // `ms` milliseconds have passed: an application saves a moment after its keys.
    void WaitForSaves(const QHash<QString, QDateTime>& before, int ms) const;

private:
    QString m_labDir;
};
