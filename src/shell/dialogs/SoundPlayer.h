#pragma once

#include <QString>

// Plays wave files for the assistant. A new sound cuts off the one playing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Starts `path` and returns at once.
    virtual void play(const QString& path) = 0;
    // Plays `path` to its end (or until it fails) before returning.
    virtual void playToEnd(const QString& path) = 0;
    virtual void stop() = 0;
};
