#pragma once

#include <QString>
#include <QVariantMap>

// Button sets and answers of message boxes, numbered as stored files and callers expect.
struct MsgBox {
    static constexpr int OkOnly = 0;
    static constexpr int OkCancel = 1;
    static constexpr int AbortRetryIgnore = 2;
    static constexpr int YesNoCancel = 3;
    static constexpr int YesNo = 4;
    static constexpr int RetryCancel = 5;
    static constexpr int DefaultButton2 = 256;
    static constexpr int DefaultButton3 = 512;

    static constexpr int Ok = 1;
    static constexpr int Cancel = 2;
    static constexpr int Abort = 3;
    static constexpr int Retry = 4;
    static constexpr int Ignore = 5;
    static constexpr int Yes = 6;
    static constexpr int No = 7;
};

// One thing the program puts in front of the user: a message box, or one of the
// dialogs (kind names the dialog, inputs carry what the dialog is handed).
struct Prompt {
    QString kind;
    QString title;
    QString text;
    int buttons = MsgBox::OkOnly;
    QVariantMap inputs;
};

// What the user did: the button (or dialog result) and the dialog's outputs.
struct Reply {
    int button = MsgBox::Cancel;
    QVariantMap outputs;
};

inline const QString kMessageBox = QStringLiteral("MessageBox");

// The seam between the logic and the screen. The program installs real windows;
// tests install a script that answers each prompt.
class Screen {
public:
    virtual ~Screen() = default;
    virtual Reply show(const Prompt& prompt) = 0;
    // The mouse pointer goes back to the arrow before anything asks the user.
    virtual void resetPointer() {}
};

Screen& UtilsScreen();
// Installs `screen` for the whole program (nullptr: a screen that answers every
// prompt with its default button, for runs without a display). Caller keeps ownership.
void UtilsSetScreen(Screen* screen);

// The default answer of a message box: the preselected button of its set.
int UtilsDefaultButton(int buttons);

// Shows `prompt` with an OK button under the application title.
void UtilsMessage(const QString& prompt);
// Shows `prompt` with the button set `buttons` under the application title and returns
// the button chosen (MsgBox::Yes, MsgBox::No, ...).
int UtilsAsk(const QString& prompt, int buttons);
// A message box with its own title.
int UtilsMessageBox(const QString& prompt, int buttons, const QString& title);
