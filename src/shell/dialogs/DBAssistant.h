#pragma once

#include "core/Screen.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QVBoxLayout;
class SoundPlayer;

// The assistant's window: its picture, the message and, for a request, one reply
// button per code. A message without buttons stays up for its reading time (or its
// recording) and closes by itself.
class DBAssistant final : public QDialog {
public:
    DBAssistant(const QString& message, const QList<int>& codes, QWidget* parent = nullptr);

    // Shows the prompt of Assistant::ShowAssistant and gives the reply code (590 when
    // closed without a button). Voices come from `waveDir` ("" for none).
    static Reply Open(const Prompt& prompt, SoundPlayer& sound, const QString& waveDir);

    // The caption of a reply code; "" for a code the window does not know.
    static QString CaptionOf(int code);
    // Milliseconds a student needs to read `message`.
    static int ReadingTime(const QString& message);

    const QList<QPushButton*>& Response() const { return m_response; }

private:
    QLabel* m_message = nullptr;
    QList<QPushButton*> m_response;
};
