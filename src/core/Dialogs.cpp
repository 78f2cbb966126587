#include "core/Dialogs.h"

#include "core/Clock.h"
#include "core/Globals.h"
#include "core/Screen.h"

#include <algorithm>

namespace {

int& progressPercent()
{
    static int percent = 0;
    return percent;
}

Reply showDialog(const QString& kind, const QString& title, const QString& text, const QVariantMap& inputs)
{
    Prompt prompt;
    prompt.kind = kind;
    prompt.title = title;
    prompt.text = text;
    prompt.inputs = inputs;
    UtilsScreen().resetPointer();
    return UtilsScreen().show(prompt);
}

void showProgress(const QString& action, const QString& text, int percent)
{
    showDialog(kProgressDialog, QString(), text, {{QStringLiteral("action"), action}, {QStringLiteral("percent"), percent}});
}

} // namespace

QString DialogsLocatePrompt(const QString& location, const QString& description)
{
    Q_UNUSED(location);
    return QStringLiteral("Please provide the location of ") + description + QLatin1Char('.');
}

bool DialogsLocate(QString& location, const QString& file, const QString& description, int helpContext)
{
    const Reply reply = showDialog(kLocateDialog, QStringLiteral("Locate File"), DialogsLocatePrompt(location, description),
                                   {{QStringLiteral("location"), location},
                                    {QStringLiteral("file"), file},
                                    {QStringLiteral("description"), description},
                                    {QStringLiteral("helpContext"), helpContext}});
    Globals().dialogResult = reply.button;
    if (reply.button != 1)
        return false;
    location = reply.outputs.value(QStringLiteral("location")).toString();
    return true;
}

bool DialogsAsk(const QString& title, const QString& prompt, int maxLength, bool masked, QString& text)
{
    const Reply reply = showDialog(kAskDialog, title, prompt,
                                   {{QStringLiteral("maxLength"), maxLength},
                                    {QStringLiteral("masked"), masked},
                                    {QStringLiteral("text"), text}});
    Globals().dialogResult = reply.button;
    if (reply.button != 1)
        return false;
    text = reply.outputs.value(QStringLiteral("text")).toString();
    return true;
}

void DialogsProgressShow(const QString& title)
{
    progressPercent() = 0;
    showDialog(kProgressDialog, title.isEmpty() ? QStringLiteral("Progress") : title, QString(),
               {{QStringLiteral("action"), QStringLiteral("show")}, {QStringLiteral("percent"), 0}});
}

void DialogsProgressStep(const QString& text, int percent)
{
    progressPercent() = std::clamp(std::max(percent, progressPercent()), 0, 100);
    showProgress(QStringLiteral("step"), text, progressPercent());
}

void DialogsProgressClose(const QString& text, int milliseconds)
{
    progressPercent() = 100;
    showProgress(QStringLiteral("step"), text, 100);
    UtilsClock().sleep(milliseconds);
    showProgress(QStringLiteral("close"), text, 100);
}

bool DialogsResetOptions(bool& done, bool& answers, bool& files)
{
    const Reply reply = showDialog(kResetOptionsDialog, QStringLiteral("Reset Options"), QString(),
                                   {{QStringLiteral("done"), done},
                                    {QStringLiteral("answers"), answers},
                                    {QStringLiteral("files"), files}});
    Globals().dialogResult = reply.button;
    if (reply.button != 1)
        return false;
    done = reply.outputs.value(QStringLiteral("done"), done).toBool();
    answers = reply.outputs.value(QStringLiteral("answers"), answers).toBool();
    files = reply.outputs.value(QStringLiteral("files"), files).toBool();
    return true;
}
