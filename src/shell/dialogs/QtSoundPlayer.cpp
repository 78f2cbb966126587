#include "shell/dialogs/QtSoundPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

QtSoundPlayer::QtSoundPlayer() = default;

QtSoundPlayer::~QtSoundPlayer() = default;

bool QtSoundPlayer::ready()
{
    // Without an audio device there is nothing to play to, and the media back end, asked
    // all the same, can hang the program in its failed pipeline: the files stay silent.
    // Asked at every sound, so that a device plugged in later is used.
    if (QMediaDevices::defaultAudioOutput().isNull())
        return false;
    if (!m_player) {
        m_output = std::make_unique<QAudioOutput>();
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_output.get());
    }
    return true;
}

void QtSoundPlayer::play(const QString& path)
{
    if (!ready())
        return;
    m_player->stop();
    m_player->setSource(QUrl::fromLocalFile(path));
    m_player->play();
}

void QtSoundPlayer::playToEnd(const QString& path)
{
    if (!ready())
        return;
    play(path);
    QEventLoop loop;
    const auto finishIfDone = [this, &loop] {
        const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::NoMedia
            || m_player->playbackState() == QMediaPlayer::StoppedState)
            loop.quit();
    };
    QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, &loop, finishIfDone);
    QObject::connect(m_player.get(), &QMediaPlayer::playbackStateChanged, &loop, finishIfDone);
    QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
    // A recording never runs for minutes; a stuck back end must not hang the program.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (m_player->playbackState() == QMediaPlayer::PlayingState && m_player->error() == QMediaPlayer::NoError)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void QtSoundPlayer::stop()
{
    if (m_player)
        m_player->stop();
}
