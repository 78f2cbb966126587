#include "syllabus/StoredSyllabi.h"

#include "core/DBUtils.h"
#include "core/ErrorLog.h"
#include "core/ErrorTexts.h"
#include "core/db/Database.h"
#include "core/db/Recordset.h"
#include "course/Course.h"

bool SyllabusListStored(Course* course, QList<StoredSyllabus>& syllabi)
{
    syllabi.clear();
    if (!course || !course->DB()) {
        UtilsReportError(Err::ObjectNotSet);
        return false;
    }
    std::unique_ptr<Recordset> rs;
    if (!DBOpenRecordset(course->DB(), QStringLiteral("Syllabus"), rs))
        return false;
    for (; !rs->eof(); rs->moveNext())
        syllabi.append({DBGetLong(rs.get(), QStringLiteral("ID")), DBGetText(rs.get(), QStringLiteral("Name"))});
    return true;
}

bool SyllabusDelete(Course* course, qint32 id)
{
    if (!course || !course->DB()) {
        UtilsReportError(Err::ObjectNotSet);
        return false;
    }
    Database* db = course->DB();
    // Where the centre's server went away, done whole once it is back (Retry).
    return DBRunAgainAfterLoss(db, [&] {
        Transaction transaction(*db);
        if (!transaction.active()) {
            UtilsReportError(transaction.error().number);
            return false;
        }
        // Both statements run in one transaction; a failed statement returns before commit is
        // reached.
        if (!DBExecute(db, QStringLiteral("DELETE FROM Syllabus WHERE ID = %1").arg(id))
            || !DBExecute(db, QStringLiteral("DELETE FROM ToDo WHERE SyllabusID = %1").arg(id)))
            return false;
        if (!transaction.commit()) {
            UtilsReportError(transaction.error().number);
            return false;
        }
        return true;
    });
}

// Names are compared trimmed and case-blind, so "entire course " counts as taken; a list that
// cannot be read gives false, the same as not taken.
bool SyllabusNameTaken(Course* course, const QString& name, qint32 exceptId)
{
    const QString wanted = name.trimmed();
    if (wanted.compare(QStringLiteral("Entire Course"), Qt::CaseInsensitive) == 0)
        return true;
    QList<StoredSyllabus> stored;
    if (!SyllabusListStored(course, stored))
        return false;
    for (const StoredSyllabus& syllabus : stored) {
        if (syllabus.ID != exceptId && syllabus.Name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
