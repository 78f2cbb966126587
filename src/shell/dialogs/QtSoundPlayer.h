#pragma once

#include "shell/dialogs/SoundPlayer.h"

#include <memory>

class QAudioOutput;
class QMediaPlayer;

// The desktop's sound output through QtMultimedia. Without an audio device the files
// simply do not sound, and the media back end is never started; nothing waits for them.
class QtSoundPlayer final : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;

    void play(const QString& path) override;
    void playToEnd(const QString& path) override;
    void stop() override;

private:
    // True, with the player made, when there is a device to play to.
    bool ready();

    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
};
