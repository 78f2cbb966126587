#pragma once

#include "core/Globals.h"
#include "shell/QtScreen.h"
#include "shell/dialogs/GeneralDialogs.h"
#include "shell/dialogs/SoundPlayer.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// The real windows behind the screen seam, with message boxes (the debug messages of
// debug mode among them) recorded and answered with their default button instead, and
// the kinds a test scripts answered without a window.
class WindowScreen final : public Screen {
public:
    explicit WindowScreen(SoundPlayer* sound)
    {
        ShellRegisterGeneralDialogs(windows, sound);
        UtilsSetScreen(this);
    }
    ~WindowScreen() override { UtilsSetScreen(nullptr); }

    Reply show(const Prompt& prompt) override
    {
        if (prompt.kind == kMessageBox) {
            messages.append(prompt.text);
            return Reply{UtilsDefaultButton(prompt.buttons), {}};
        }
        if (scripted.contains(prompt.kind))
            return scripted.value(prompt.kind);
        return windows.show(prompt);
    }

    QtScreen windows;
    QHash<QString, Reply> scripted;
    QStringList messages;
};

// Sounds the assistant asked for, in order: "play:", "end:" (played to its end) or "stop".
class RecordedSound final : public SoundPlayer {
public:
    void play(const QString& path) override { calls.append(QStringLiteral("play:") + path); }
    void playToEnd(const QString& path) override
    {
        calls.append(QStringLiteral("end:") + path);
        if (whilePlaying)
            whilePlaying();
    }
    void stop() override { calls.append(QStringLiteral("stop")); }

    QStringList calls;
    std::function<void()> whilePlaying;
};

// Runs `act` on the window of type T once it shows: the way a test answers a modal
// dialog, whose exec() returns only after the student acted.
template <class T>
void WhenShown(std::function<void(T*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, act, tries] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = dynamic_cast<T*>(widget); window && window->isVisible()) {
                poll->stop();
                poll->deleteLater();
                act(window);
                return;
            }
        }
        // Never shown: close whatever waits, so a failing test does not hang.
        if (++*tries > 1000) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "the expected window never showed";
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    poll->start();
}

// The visible window of type T, if any.
template <class T>
T* ShownWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<T*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}
