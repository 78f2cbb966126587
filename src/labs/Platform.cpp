/*
 * Fills a Platform from one course table row: its key texts, window class and title, its program's
 * directory, and the flags given in the comma-separated "Special" field, with both instances
 * cleared.
 */
#include "labs/Platform.h"

#include "core/DBUtils.h"
#include "core/ErrorLog.h"
#include "core/Registry.h"
#include "core/TextFields.h"

bool Platform::Init(Recordset* row)
{
    // Field reads report failure through a counter, not their result; a changed count means some
    // field failed, and Init returns false before touching the directory or instance state.
    const int failuresBefore = DBFailureCount();
    Name = DBGetText(row, QStringLiteral("Name"));
    ID = DBGetLong(row, QStringLiteral("ID"));
    File = DBGetText(row, QStringLiteral("File"));
    OpenKeys = DBGetText(row, QStringLiteral("OpenKeys"));
    CloseKeys = DBGetText(row, QStringLiteral("CloseKeys"));
    SaveKeys = DBGetText(row, QStringLiteral("SaveKeys"));
    QuitKeys = DBGetText(row, QStringLiteral("QuitKeys"));
    ClassMain = DBGetText(row, QStringLiteral("ClassMain"));
    AppTitle = DBGetText(row, QStringLiteral("AppTitle"));
    IsMDI = DBGetBool(row, QStringLiteral("IsMDI"));
    const QString defaultDirectory = DBGetText(row, QStringLiteral("DefPath"));
    const QString special = DBGetText(row, QStringLiteral("Special"));
    if (DBFailureCount() != failuresBefore)
        return false;

    directory = Registry().Path(Name);
    // "<no entry>" means no path is stored for this platform's name, so the course's default is
    // used.
    if (directory == QLatin1String("<no entry>"))
        directory = defaultDirectory;
    hMain = hAnswerMain = 0;
    mainProcess = answerProcess = 0;
    registerOnly = programInTaskDir = false;
    const int items = UtilsCountFields(special, QStringLiteral(","));
    // Fields are numbered from 1 and matched in any letter case: "TaskDir, RegOLEApp" sets both
    // flags, and an unknown item is only logged.
    for (int i = 1; i <= items; ++i) {
        const QString item = UtilsGetField(special, QStringLiteral(","), i).trimmed();
        if (item.compare(QLatin1String("RegOLEApp"), Qt::CaseInsensitive) == 0)
            registerOnly = true;
        else if (item.compare(QLatin1String("TaskDir"), Qt::CaseInsensitive) == 0)
            programInTaskDir = true;
        else
            UtilsDebugMessage(QStringLiteral("Unknown special instruction: ") + item);
    }
    return true;
}
