/*
 * Holds the single ProgramGlobals instance and fills its start-up values, among them where the
 * error log is written.
 */
#include "core/Globals.h"

#include "core/Paths.h"

#include <QCoreApplication>
#include <QDir>

ProgramGlobals& Globals()
{
    // Made on first use; every caller shares this one instance.
    static ProgramGlobals globals;
    return globals;
}

QString UtilsStateDirectory()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // With XDG_STATE_HOME unset, the base is .local/state under the home directory.
    if (base.isEmpty())
        base = UtilsJoinPath(QDir::homePath(), QStringLiteral(".local/state"));
    const QString dir = UtilsJoinPath(base, QStringLiteral("ZKM/Corvantis"));
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(dir))
        return {};
    return dir;
}

bool UtilsInitGlobals()
{
    ProgramGlobals& g = Globals();
    g.lineBreak = QStringLiteral("\r\n");
    g.tab = QStringLiteral("\t");
    // A directory set earlier is kept; without an application object it stays empty.
    if (g.programDir.isEmpty() && QCoreApplication::instance())
        g.programDir = QCoreApplication::applicationDirPath();
    const QString stateDir = UtilsStateDirectory();
    // Without a state directory the log goes to the current directory, as a last resort.
    g.errorLogPath = stateDir.isEmpty() ? QStringLiteral("CVErrors.txt")
                                        : UtilsJoinPath(stateDir, QStringLiteral("CVErrors.txt"));
    return true;
}
