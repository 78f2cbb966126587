/*
 * Fills a datafile from one database row and logs each entry of its Special field as unknown.
 */
#include "labs/Datafile.h"

#include "core/DBUtils.h"
#include "core/ErrorLog.h"
#include "core/TextFields.h"

bool Datafile::Init(Recordset* row)
{
    // If DBFailureCount changes across the six reads, Init fails. The fields already read stay
    // set.
    const int failuresBefore = DBFailureCount();
    ID = DBGetLong(row, QStringLiteral("ID"));
    PlatformID = DBGetLong(row, QStringLiteral("PlatformID"));
    File = DBGetText(row, QStringLiteral("File"));
    Name = DBGetText(row, QStringLiteral("Name"));
    LocateBy = qint16(DBGetLong(row, QStringLiteral("LocateBy")));
    const QString special = DBGetText(row, QStringLiteral("Special"));
    if (DBFailureCount() != failuresBefore)
        return false;
    InUse = false;
    // No instruction is defined for datafiles: every one is unknown.
    const int items = UtilsCountFields(special, QStringLiteral(","));
    // Fields are fetched by position from 1 through the count, each trimmed before it is logged.
    for (int i = 1; i <= items; ++i)
        UtilsDebugMessage(QStringLiteral("Unknown special instruction: ") + UtilsGetField(special, QStringLiteral(","), i).trimmed());
    return true;
}
