/*
 * Reads a task's checks and its recorded runs through the DBUtils helpers, and writes one run per
 * Record call. Load and LastRun first make sure their table exists, so an older database yields no
 * checks and no runs. Summarize builds on both and uses Load only to learn whether the task has
 * any checks.
 */
#include "labs/LabCheckStore.h"

#include "core/DBUtils.h"

namespace {

bool hasTable(Database* db, const QString& name)
{
    // The error detail is discarded; only whether the table is found matters.
    EngineError ignored;
    return db && db->table(name, ignored) != nullptr;
}

} // namespace

QList<LabCheck> LabCheckStore::Load(Database* db, qint32 taskId)
{
    QList<LabCheck> checks;
    if (!hasTable(db, QStringLiteral("LabCheck")))
        return checks;
    std::unique_ptr<Recordset> rs;
    if (!DBOpenRecordset(db, QStringLiteral("SELECT * FROM LabCheck WHERE TaskID = %1 ORDER BY Number").arg(taskId), rs))
        return checks;
    while (!rs->eof()) {
        LabCheck check;
        check.taskId = taskId;
        check.number = DBGetLong(rs.get(), QStringLiteral("Number"));
        check.file = DBGetText(rs.get(), QStringLiteral("File"));
        check.kind = LabCheck::KindFromName(DBGetText(rs.get(), QStringLiteral("Kind")));
        check.locator = DBGetText(rs.get(), QStringLiteral("Locator"));
        check.expected = DBGetText(rs.get(), QStringLiteral("Expected"));
        check.message = DBGetText(rs.get(), QStringLiteral("Message"));
        check.required = DBGetBool(rs.get(), QStringLiteral("Required"));
        checks.append(check);
        // The loop ends at the last record or when a move fails, keeping the checks read so far.
        if (!DBMoveNext(rs.get()))
            break;
    }
    return checks;
}

bool LabCheckStore::Record(Database* db, qint32 taskId, const QDateTime& when, const QList<LabCheckResult>& results)
{
    const bool passed = LabChecker::AllPassed(results);
    // Passed is stored as -1 when every result passed and 0 otherwise. The date and the problems,
    // one a line, go in as the bound parameters ?1 and ?2.
    return DBExecute(db,
                     QStringLiteral("INSERT INTO LabCheckRun (TaskID, RunDate, Passed, Checks, Failed) VALUES (%1, ?1, %2, %3, ?2)")
                         .arg(taskId)
                         .arg(passed ? -1 : 0)
                         .arg(results.size()),
                     {storedDate(when), LabChecker::Problems(results).join(QLatin1Char('\n'))});
}

LabCheckStore::Run LabCheckStore::LastRun(Database* db, qint32 taskId)
{
    Run run;
    if (!hasTable(db, QStringLiteral("LabCheckRun")))
        return run;
    std::unique_ptr<Recordset> rs;
    // rowid breaks ties between runs stored with the same date, so the run inserted last is the
    // one taken.
    if (!DBOpenRecordset(db,
                         QStringLiteral("SELECT * FROM LabCheckRun WHERE TaskID = %1 ORDER BY RunDate DESC, rowid DESC").arg(taskId),
                         rs)
        || rs->eof())
        return run;
    run.exists = true;
    run.date = DBGetDateTime(rs.get(), QStringLiteral("RunDate"));
    run.passed = DBGetBool(rs.get(), QStringLiteral("Passed"));
    run.checks = DBGetLong(rs.get(), QStringLiteral("Checks"));
    const QString failed = DBGetText(rs.get(), QStringLiteral("Failed"));
    // An empty Failed column gives an empty list, not a list holding one empty string.
    run.failed = failed.isEmpty() ? QStringList() : failed.split(QLatin1Char('\n'));
    return run;
}

LabCheckStore::Summary LabCheckStore::Summarize(Database* db, qint32 taskId)
{
    Summary summary;
    summary.hasChecks = db && !Load(db, taskId).isEmpty();
    if (!summary.hasChecks)
        return summary;
    const Run run = LastRun(db, taskId);
    const QString date = run.date.toString(QStringLiteral("MM/dd/yy"));
    if (!run.exists) {
        summary.text = QStringLiteral("Not checked yet");
    } else if (run.passed) {
        summary.text = QStringLiteral("Passed on %1").arg(date);
    } else {
        // One problem reads "1 thing"; otherwise the count is shown, so 3 problems give "3 things
        // to put right".
        summary.text = run.failed.size() == 1 ? QStringLiteral("Not passed on %1: 1 thing to put right").arg(date)
                                              : QStringLiteral("Not passed on %1: %2 things to put right").arg(date).arg(run.failed.size());
        summary.problems = run.failed.join(QLatin1Char('\n'));
    }
    return summary;
}
