#include "core/desktop/Waits.h"

#include "core/Clock.h"
#include "core/Screen.h"

void UtilsStartTimeout(std::int64_t& deadline, int ms)
{
    deadline = UtilsClock().tickCount() + ms;
}

bool UtilsTimedOut(std::int64_t& deadline, int ms, QString& text)
{
    if (UtilsClock().tickCount() < deadline)
        return false;
    if (ms <= 0)
        return true;
    text = text.isEmpty() ? QStringLiteral("Timed out.  Continue waiting?")
                          : text + QStringLiteral(".  Continue waiting?");
    // The question box runs the event loop, so the program's timers go on meanwhile.
    if (UtilsAsk(text, MsgBox::YesNo) != MsgBox::Yes)
        return true;
    UtilsStartTimeout(deadline, ms);
    return false;
}

bool UtilsTimedOut(std::int64_t& deadline, int ms, const QString& text)
{
    QString question = text;
    return UtilsTimedOut(deadline, ms, question);
}
