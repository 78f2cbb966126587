/*
 * Builds each dialog as a Prompt and passes it through UtilsScreen().show, with the pointer reset
 * just before. Answers are read from the Reply's button and outputs. Most dialogs record the
 * pressed button in Globals().dialogResult; the file dialogs and the progress window do not. Only
 * the OK button (1) lets outputs reach the caller's variables. The progress window keeps one
 * percentage that is shared by Show, Step and Close.
 */
#include "core/Dialogs.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Screen.h"

#include <algorithm>

namespace {

// The bar's current value: Show sets it to 0, Step only raises it, and Close sets it to 100.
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

// Progress updates carry no title; only DialogsProgressShow gives one.
void showProgress(const QString& action, const QString& text, int percent)
{
    showDialog(kProgressDialog, QString(), text, {{QStringLiteral("action"), action}, {QStringLiteral("percent"), percent}});
}

} // namespace

QString DialogsLocatePrompt(const QString& location, const QString& description)
{
    // Example: a location whose mount point is "/media/cdrom" and a current course named "X" give
    // "Please place the Corvantis X CD in drive /media/cdrom or provide the location of …".
    const QString drive = UtilsCdromMountPoint(location);
    if (drive.isEmpty())
        return QStringLiteral("Please provide the location of ") + description + QLatin1Char('.');
    const QString courseName = Globals().currentCourseName;
    const QString disc = courseName.isEmpty() ? QStringLiteral("Corvantis Workshop")
                                              : QStringLiteral("Corvantis ") + courseName;
    return QStringLiteral("Please place the ") + disc + QStringLiteral(" CD in drive ") + drive
        + QStringLiteral(" or provide the location of ") + description + QLatin1Char('.');
}

QString DialogsLocateFilter(const QString& file)
{
    QString directory;
    QString baseName;
    QString extension;
    // A path that cannot be split is treated as an "exe" file.
    if (!UtilsSplitPath(file, directory, baseName, extension))
        extension = QStringLiteral("exe");
    extension = extension.toLower();
    static const QList<QPair<QString, QString>> kinds = {
        {QStringLiteral("exe"), QStringLiteral("App")},
        {QStringLiteral("mdb"), QStringLiteral("Database")},
        {QStringLiteral("ini"), QStringLiteral("Ini File")},
        {QStringLiteral("doc"), QStringLiteral("Document")},
        {QStringLiteral("xls"), QStringLiteral("Spreadsheet")},
        {QStringLiteral("bmp"), QStringLiteral("Bitmap")},
        {QStringLiteral("wav"), QStringLiteral("Wave File")},
    };
    QString kind = QStringLiteral("Special");
    // Example: "data.MDB" gives "All Files (*.*)|*.*|Database (*.mdb)|*.mdb"; an unlisted
    // extension keeps "Special".
    for (const auto& [known, name] : kinds) {
        if (extension == known)
            kind = name;
    }
    return QStringLiteral("All Files (*.*)|*.*|") + kind + QStringLiteral(" (*.") + extension + QStringLiteral(")|*.")
        + extension;
}

bool DialogsLocate(QString& location, const QString& file, const QString& description, int helpContext)
{
    const Reply reply = showDialog(kLocateDialog, QStringLiteral("Locate File"), DialogsLocatePrompt(location, description),
                                   {{QStringLiteral("location"), location},
                                    {QStringLiteral("file"), file},
                                    {QStringLiteral("description"), description},
                                    {QStringLiteral("helpContext"), helpContext}});
    Globals().dialogResult = reply.button;
    // Only OK replaces `location`; any other button leaves the caller's value as it was.
    if (reply.button != 1)
        return false;
    location = reply.outputs.value(QStringLiteral("location")).toString();
    return true;
}

QList<int> DialogsRequestButtons(int buttons)
{
    // The low byte picks the set and the 256/512 bits are ignored here; for example 3+512 still
    // gives Yes, No, Cancel. 0 and unknown values give OK alone.
    switch (buttons & 0xFF) {
    case 1:
        return {1, 2};
    case 2:
        return {3, 4, 5};
    case 3:
        return {6, 7, 2};
    case 4:
        return {6, 7};
    case 5:
        return {4, 2};
    case 8:
        return {8, 9, 10};
    case 9:
        return {9, 10};
    default:
        return {1};
    }
}

int DialogsRequestDefault(int buttons)
{
    const qsizetype count = DialogsRequestButtons(buttons).size();
    // Example: 3+512 has three buttons, so it returns 2 (Cancel). 256 is tested first, so 256+512
    // gives 1. With a single button the bits change nothing.
    if (count > 1 && (buttons & 256))
        return 1;
    if (count > 2 && (buttons & 512))
        return 2;
    return 0;
}

QString DialogsRequestCaption(int type)
{
    static const QStringList captions = {
        QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("&Abort"), QStringLiteral("&Retry"),
        QStringLiteral("&Ignore"), QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("&Recycle Bin"),
        QStringLiteral("&Delete"), QStringLiteral("&Leave"),
    };
    // Types 1 to 10 index the list; anything else gives no caption.
    return type >= 1 && type <= captions.size() ? captions[type - 1] : QString();
}

int DialogsRequest(const QString& prompt, int buttons, bool flag, const QString& title)
{
    // The flag is set only while the request window is showing, so a request raised while another
    // waits is detected.
    static bool requestUp = false;
    if (prompt.contains(QLatin1Char('\r')))
        UtilsDebugMessage(QStringLiteral("Message text contains CR chars."));
    const QString caption = title.isEmpty() ? Globals().appTitle : title;
    // The request window cannot show two requests at once; a second one, asked while
    // the first waits for its answer, gets the standard message box.
    if (requestUp)
        return UtilsMessageBox(prompt, buttons, caption);

    requestUp = true;
    Prompt request;
    request.kind = kRequestDialog;
    request.title = caption;
    request.text = prompt;
    request.buttons = buttons;
    request.inputs = {{QStringLiteral("buttons"), buttons}, {QStringLiteral("flag"), flag}};
    UtilsScreen().resetPointer();
    const Reply reply = UtilsScreen().show(request);
    requestUp = false;
    // A reply naming a button that the set does not contain, such as a closed window, becomes
    // MsgBox::Cancel.
    const int result = DialogsRequestButtons(buttons).contains(reply.button) ? reply.button : MsgBox::Cancel;
    Globals().dialogResult = result;
    return result;
}

void DialogsMessage(const QString& prompt, bool flag, const QString& title)
{
    // Buttons 0 fall to the default case: OK alone.
    DialogsRequest(prompt, 0, flag, title);
}

bool DialogsAsk(const QString& title, const QString& prompt, int maxLength, bool masked, QString& text)
{
    // `text` is offered as the starting entry and is overwritten only on OK.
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
    // The value never drops: at 40, a step to 30 stays at 40; 150 clamps to 100.
    progressPercent() = std::clamp(std::max(percent, progressPercent()), 0, 100);
    showProgress(QStringLiteral("step"), text, progressPercent());
}

void DialogsProgressClose(const QString& text, int milliseconds)
{
    progressPercent() = 100;
    showProgress(QStringLiteral("step"), text, 100);
    // The full bar and `text` stay visible for the pause before the window closes.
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
    // Outputs missing from the reply keep the caller's value instead of becoming false.
    done = reply.outputs.value(QStringLiteral("done"), done).toBool();
    answers = reply.outputs.value(QStringLiteral("answers"), answers).toBool();
    files = reply.outputs.value(QStringLiteral("files"), files).toBool();
    return true;
}

bool DialogsFileDialog(int action, const QString& title, const QString& filter, int filterIndex, QString& fileName,
                       QString& directory)
{
    const Reply reply = showDialog(kFileDialog, title, QString(),
                                   {{QStringLiteral("action"), action},
                                    {QStringLiteral("filter"), filter},
                                    {QStringLiteral("filterIndex"), filterIndex},
                                    {QStringLiteral("fileName"), fileName},
                                    {QStringLiteral("directory"), directory}});
    const QString chosen = reply.outputs.value(QStringLiteral("fileName")).toString();
    // An empty choice counts as cancelling even when the button was OK; the caller's variables are
    // left alone.
    if (reply.button != 1 || chosen.isEmpty())
        return false;
    fileName = chosen;
    directory = reply.outputs.value(QStringLiteral("directory")).toString();
    return true;
}

bool DialogsOpenFile(const QString& title, const QString& filter, int filterIndex, QString& fileName, QString& directory)
{
    return DialogsFileDialog(FILE_DIALOG_OPEN, title, filter, filterIndex, fileName, directory);
}

bool DialogsSaveFile(const QString& title, const QString& filter, int filterIndex, QString& fileName, QString& directory)
{
    return DialogsFileDialog(FILE_DIALOG_SAVE, title, filter, filterIndex, fileName, directory);
}

bool DialogsBrowse(QString& fileName, QString& directory, const QString& filter)
{
    // Copies are used so that a cancelled dialog leaves `fileName` and `directory` as they were.
    QString chosen = fileName;
    QString start = directory;
    if (!DialogsOpenFile(QStringLiteral("Browse"), filter, 2, chosen, start))
        return false;
    QString baseName;
    QString extension;
    // `directory` receives the chosen file's directory from the split; `fileName` changes only
    // after the split succeeds.
    if (!UtilsSplitPath(chosen, directory, baseName, extension))
        return false;
    fileName = chosen;
    return true;
}
