#pragma once

#include "labs/LabCheck.h"
#include "labs/LabChecker.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

class Database;

// The checks of a course's tasks (table LabCheck) and each run of them recorded in the
// student's journal (table LabCheckRun). A database without these tables (a course
// built before checks, a journal not yet upgraded) simply has no checks and no runs.
class LabCheckStore {
public:
    // The last recorded run of a task's checks.
    struct Run {
        bool exists = false;
        QDateTime date;
        bool passed = false;
        int checks = 0;
        QStringList failed; // the failed checks' problems
    };

    // The task's checks in their order; empty also when they cannot be read (reported).
    static QList<LabCheck> Load(Database* db, qint32 taskId);
    // Stores one run; false after a reported failure.
    static bool Record(Database* db, qint32 taskId, const QDateTime& when, const QList<LabCheckResult>& results);
    static Run LastRun(Database* db, qint32 taskId);

    // What a progress report says of a task's checks: whether it has any, how their
    // last run went, and the problems that run found, one a line.
    struct Summary {
        bool hasChecks = false;
        QString text;
        QString problems;
    };
    static Summary Summarize(Database* db, qint32 taskId);
};
