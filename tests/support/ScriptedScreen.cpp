#include "support/ScriptedScreen.h"

#include "core/Globals.h"

#include <gtest/gtest.h>

ScriptedScreen::ScriptedScreen()
{
    UtilsSetScreen(this);
}

ScriptedScreen::~ScriptedScreen()
{
    verify();
    UtilsSetScreen(nullptr);
}

ScriptedScreen& ScriptedScreen::expectMessage(const QString& text, int button, const QString& title)
{
    Reply reply;
    reply.button = button;
    m_steps.append({kMessageBox, text, reply, title});
    return *this;
}

ScriptedScreen& ScriptedScreen::expect(const QString& kind, const QString& text, Reply reply)
{
    m_steps.append({kind, text, std::move(reply), {}});
    return *this;
}

ScriptedScreen& ScriptedScreen::allow(const QString& kind)
{
    m_allowed.append(kind);
    return *this;
}

ScriptedScreen& ScriptedScreen::meanwhile(std::function<void()> action)
{
    if (m_steps.isEmpty())
        ADD_FAILURE() << "meanwhile() without an expected prompt";
    else
        m_steps.last().meanwhile = std::move(action);
    return *this;
}

namespace {

// An error logged in debug mode says what failed, then on a line of its own the engine's
// or the server's own words, which differ between engines and their versions: a script
// that names the error alone takes it with whatever words follow.
bool sameText(const QString& expected, const Prompt& prompt)
{
    return prompt.text == expected
        || (prompt.title == QLatin1String("Debug Error") && prompt.text.startsWith(expected + Globals().lineBreak));
}

} // namespace

Reply ScriptedScreen::show(const Prompt& prompt)
{
    m_shown.append(prompt);
    if (!m_steps.isEmpty() && m_steps.first().kind == prompt.kind && sameText(m_steps.first().text, prompt)) {
        const Step step = m_steps.takeFirst();
        if (step.meanwhile)
            step.meanwhile();
        if (!step.title.isEmpty()) {
            EXPECT_EQ(step.title.toStdString(), prompt.title.toStdString()) << "title of: " << prompt.text.toStdString();
        }
        return step.reply;
    }
    if (m_allowed.contains(prompt.kind))
        return Reply{MsgBox::Ok, {}};
    ADD_FAILURE() << "Unexpected " << prompt.kind.toStdString() << " \"" << prompt.text.toStdString() << "\""
                  << (m_steps.isEmpty() ? std::string(" (nothing more expected)")
                                        : " (expected " + m_steps.first().kind.toStdString() + " \""
                                              + m_steps.first().text.toStdString() + "\")");
    // As if the student pressed the default button of a message box or closed a dialog:
    // a routine that asks again after OK would otherwise never end.
    return Reply{prompt.kind == kMessageBox ? UtilsDefaultButton(prompt.buttons) : int(MsgBox::Cancel), {}};
}

QStringList ScriptedScreen::shownTexts() const
{
    QStringList texts;
    for (const Prompt& p : m_shown)
        texts.append(p.text);
    return texts;
}

void ScriptedScreen::verify()
{
    for (const Step& step : m_steps)
        ADD_FAILURE() << "Expected " << step.kind.toStdString() << " \"" << step.text.toStdString()
                      << "\" was never shown";
    m_steps.clear();
}
