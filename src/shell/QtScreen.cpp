/*
 * Shows prompts on screen. A message-box prompt becomes a modal QMessageBox, built from bit fields
 * in the prompt's button word. Any other kind goes to the handler registered for that kind. A kind
 * with no handler is logged and answered with Cancel. A kind reaches its window only after
 * registerDialog has run for it, and registering a kind again replaces the earlier handler.
 */
#include "shell/QtScreen.h"

#include "core/ErrorLog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

struct ButtonChoice {
    int answer;
    QMessageBox::StandardButton standard;
};

// Pairs each answer code with its Qt button, in the order the buttons are added to the box. When
// the box is closed without a click, the last pair of a set of two or more is the answer.
QList<ButtonChoice> buttonsOf(int set)
{
    switch (set) {
    case MsgBox::OkCancel:
        return {{MsgBox::Ok, QMessageBox::Ok}, {MsgBox::Cancel, QMessageBox::Cancel}};
    case MsgBox::AbortRetryIgnore:
        return {{MsgBox::Abort, QMessageBox::Abort}, {MsgBox::Retry, QMessageBox::Retry}, {MsgBox::Ignore, QMessageBox::Ignore}};
    case MsgBox::YesNoCancel:
        return {{MsgBox::Yes, QMessageBox::Yes}, {MsgBox::No, QMessageBox::No}, {MsgBox::Cancel, QMessageBox::Cancel}};
    case MsgBox::YesNo:
        return {{MsgBox::Yes, QMessageBox::Yes}, {MsgBox::No, QMessageBox::No}};
    case MsgBox::RetryCancel:
        return {{MsgBox::Retry, QMessageBox::Retry}, {MsgBox::Cancel, QMessageBox::Cancel}};
    default:
        return {{MsgBox::Ok, QMessageBox::Ok}};
    }
}

} // namespace

Reply QtScreen::show(const Prompt& prompt)
{
    if (prompt.kind == kMessageBox)
        return showMessageBox(prompt);
    const auto handler = m_dialogs.constFind(prompt.kind);
    if (handler == m_dialogs.constEnd()) {
        UtilsDebugMessage(QStringLiteral("No window for the dialog ") + prompt.kind);
        return Reply{MsgBox::Cancel, {}};
    }
    return (*handler)(prompt);
}

void QtScreen::resetPointer()
{
    // Override cursors stack, so one restore is needed for each set; the loop ends only when none
    // is left.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void QtScreen::registerDialog(const QString& kind, DialogHandler handler)
{
    m_dialogs.insert(kind, std::move(handler));
}

Reply QtScreen::showMessageBox(const Prompt& prompt)
{
    QMessageBox box;
    box.setWindowTitle(prompt.title);
    // Texts use CR LF line breaks; the box wants plain line feeds.
    box.setText(QString(prompt.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Any of the 0x30 bits gives the warning icon. The low four bits choose the button set, and a
    // value the switch does not know gives a lone OK.
    box.setIcon(prompt.buttons & 0x30 ? QMessageBox::Warning : QMessageBox::NoIcon);
    const QList<ButtonChoice> choices = buttonsOf(prompt.buttons & 0xF);
    const int defaultAnswer = UtilsDefaultButton(prompt.buttons);
    QHash<QAbstractButton*, int> answers;
    for (const ButtonChoice& choice : choices) {
        QPushButton* button = box.addButton(choice.standard);
        answers.insert(button, choice.answer);
        if (choice.answer == defaultAnswer)
            box.setDefaultButton(button);
    }
    box.exec();
    Reply reply;
    // Closing the box with Escape or its close control counts as its cancel button.
    reply.button = answers.value(box.clickedButton(), choices.size() == 1 ? MsgBox::Ok : choices.last().answer);
    return reply;
}
