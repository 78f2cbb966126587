#pragma once

#include "core/Screen.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <ostream>

// Readable failure messages for the Qt types tests compare.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral("|")).toStdString() << ']';
}

// A screen for tests: handed the prompts a test expects, in order, with the answer to
// each. Any prompt it was not told about fails the test; prompts expected but never
// shown fail it when the script is checked or destroyed.
class ScriptedScreen final : public Screen {
public:
    struct Step {
        QString kind;
        QString text;
        Reply reply;
        QString title; // checked only when not empty
        // What the student does while the prompt is up, before answering it.
        std::function<void()> meanwhile;
    };

    ScriptedScreen();
    ~ScriptedScreen() override;

    ScriptedScreen& expectMessage(const QString& text, int button = MsgBox::Ok, const QString& title = {});
    ScriptedScreen& expect(const QString& kind, const QString& text, Reply reply);
    // Prompts of this kind are recorded but need not be scripted (progress, for one).
    ScriptedScreen& allow(const QString& kind);
    // Gives the last expected prompt something the student does before answering it.
    ScriptedScreen& meanwhile(std::function<void()> action);

    Reply show(const Prompt& prompt) override;

    // Everything shown, in order, scripted or allowed.
    const QList<Prompt>& shown() const { return m_shown; }
    QStringList shownTexts() const;
    // Fails the test for each expected prompt not yet shown; clears the script.
    void verify();

private:
    QList<Step> m_steps;
    QStringList m_allowed;
    QList<Prompt> m_shown;
};
