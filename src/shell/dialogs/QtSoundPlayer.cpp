#include "shell/dialogs/QtSoundPlayer.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

QtSoundPlayer::QtSoundPlayer()
    : m_output(std::make_unique<QAudioOutput>())
    , m_player(std::make_unique<QMediaPlayer>())
{
    m_player->setAudioOutput(m_output.get());
}

QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::play(const QString& path)
{
    m_player->stop();
    m_player->setSource(QUrl::fromLocalFile(path));
    m_player->play();
}

void QtSoundPlayer::playToEnd(const QString& path)
{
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
    m_player->stop();
}
