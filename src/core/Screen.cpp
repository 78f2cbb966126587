/*
 * Routes every message box through one replaceable Screen. UtilsMessageBox fills a Prompt, resets
 * the pointer and returns the button the installed screen reports. With no screen installed, a
 * message box is answered with the default button of its set.
 */
#include "core/Screen.h"

#include "core/Globals.h"

namespace {

// Answers like a user who presses Enter at once; used when no screen is installed.
class DefaultScreen final : public Screen {
public:
    Reply show(const Prompt& prompt) override
    {
        Reply reply;
        // Only a message box has a default button to answer with; any other dialog comes back as
        // Cancel.
        reply.button = prompt.kind == kMessageBox ? UtilsDefaultButton(prompt.buttons) : MsgBox::Cancel;
        return reply;
    }
};

Screen* installedScreen = nullptr;

} // namespace

Screen& UtilsScreen()
{
    static DefaultScreen defaultScreen;
    return installedScreen ? *installedScreen : defaultScreen;
}

void UtilsSetScreen(Screen* screen)
{
    installedScreen = screen;
}

int UtilsDefaultButton(int buttons)
{
    const int set = buttons & 0xF;
    // Example: YesNoCancel | DefaultButton2 is 259, which gives set 3 and position 2, so the
    // answer is No. With both default flags set, the third button wins.
    const int position = (buttons & MsgBox::DefaultButton3) ? 3 : (buttons & MsgBox::DefaultButton2) ? 2 : 1;
    static const int sets[6][3] = {
        {MsgBox::Ok, MsgBox::Ok, MsgBox::Ok},
        {MsgBox::Ok, MsgBox::Cancel, MsgBox::Cancel},
        {MsgBox::Abort, MsgBox::Retry, MsgBox::Ignore},
        {MsgBox::Yes, MsgBox::No, MsgBox::Cancel},
        {MsgBox::Yes, MsgBox::No, MsgBox::No},
        {MsgBox::Retry, MsgBox::Cancel, MsgBox::Cancel},
    };
    if (set < 0 || set > 5)
        return MsgBox::Ok;
    return sets[set][position - 1];
}

int UtilsMessageBox(const QString& prompt, int buttons, const QString& title)
{
    Screen& screen = UtilsScreen();
    screen.resetPointer();
    Prompt p;
    p.kind = kMessageBox;
    p.title = title;
    p.text = prompt;
    p.buttons = buttons;
    return screen.show(p).button;
}

void UtilsMessage(const QString& prompt)
{
    UtilsMessageBox(prompt, MsgBox::OkOnly, Globals().appTitle);
}

int UtilsAsk(const QString& prompt, int buttons)
{
    return UtilsMessageBox(prompt, buttons, Globals().appTitle);
}
