/*
 * Starts the external help viewer from the program directory on a document, with the topic number
 * as an extra argument when it is not 0. kShowNoActivate and the viewer's document window class
 * are passed to UtilsLaunch. The process id and window it fills in are not used further, and only
 * UtilsLaunch's success is returned.
 */
#include "shell/help/HelpLaunch.h"

#include "core/Globals.h"
#include "core/Paths.h"
#include "core/desktop/OtherPrograms.h"

namespace {
// Shown without taking the focus from the window the student works in.
constexpr int kShowNoActivate = 4;
} // namespace

QString HelpViewerProgram()
{
    return UtilsJoinPath(Globals().programDir, QStringLiteral("CVHelp"));
}

QString HelpUserGuide()
{
    return UtilsJoinPath(Globals().programDir, QStringLiteral("UsrGHlp.hlp"));
}

bool HelpOpenWindow(const QString& sFile, int lContextID)
{
    QStringList arguments{sFile};
    // Topic 0 adds no argument, so the viewer opens at the document's contents.
    if (lContextID != 0)
        arguments.append(QString::number(lContextID));
    qint64 processId = 0;
    WindowHandle window = 0;
    return UtilsLaunch(HelpViewerProgram(), arguments, kShowNoActivate, QString::fromLatin1(kHelpDocumentClass),
                       QString(), processId, window);
}
