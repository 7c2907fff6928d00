/*
 * Plays a span of a sound file through QMediaPlayer and keeps its own clock rather than trusting
 * the player's position. m_clock and m_playedBeforePause give position(), m_end pauses the player
 * when the span is used up, and m_updates reports the position at the chosen interval. m_running
 * and m_paused track the state. finish() is where completed is emitted, while close() resets
 * everything without it.
 */
#include "platform/MultimediaWavePlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>

namespace zelvane {

MultimediaWavePlayer::MultimediaWavePlayer(QObject *parent)
    : WavePlayer(parent)
    , m_player(new QMediaPlayer(this))
    , m_output(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_output);
    m_updates.setTimerType(Qt::PreciseTimer);
    m_end.setTimerType(Qt::PreciseTimer);
    m_end.setSingleShot(true);
    connect(&m_updates, &QTimer::timeout, this, [this] { emit positionChanged(position()); });
    connect(&m_end, &QTimer::timeout, this, [this] {
        m_player->pause();
        finish();
    });
    // A seek made before the media has loaded can be ignored, so it is repeated at the player's
    // first position report or when it starts playing.
    connect(m_player, &QMediaPlayer::positionChanged, this, [this] { seekWhenStarted(); });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::PlayingState)
            seekWhenStarted();
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        // Errors outside playback are not reported, so a failing source stays silent until play().
        if (!m_running && !m_paused)
            return;
        emit failed(text);
        finish();
    });
}

MultimediaWavePlayer::~MultimediaWavePlayer()
{
    close();
}

bool MultimediaWavePlayer::open(const QString &path, QString *error)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        if (error)
            *error = QCoreApplication::translate("zelvane::MultimediaWavePlayer", "Impossibile aprire il file %1").arg(path);
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    // Setting the same source again is skipped, so reopening the file keeps the loaded media.
    if (m_player->source() != url)
        m_player->setSource(url);
    return true;
}

bool MultimediaWavePlayer::hasSoundOutput() const
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

void MultimediaWavePlayer::setUpdateInterval(int ms)
{
    if (ms <= 0) {
        m_updates.stop();
        m_updates.setInterval(0);
        return;
    }
    m_updates.setInterval(ms);
    if (m_running)
        m_updates.start();
}

void MultimediaWavePlayer::play(qint64 fromMs, qint64 toMs)
{
    m_from = fromMs;
    // m_to is clamped to at least m_from: play(5000, 2000) plays nothing, and its end timer fires
    // at 0 ms, ending the span at once.
    m_to = std::max(fromMs, toMs);
    m_playedBeforePause = 0;
    m_paused = false;
    m_running = true;
    m_seekPending = true;
    m_clock.start();
    // Ignored until the media has started; tried again at its first report.
    m_player->setPosition(m_from);
    m_player->play();
    if (m_updates.interval() > 0)
        m_updates.start();
    m_end.start(int(m_to - m_from));
}

void MultimediaWavePlayer::seekWhenStarted()
{
    if (!m_seekPending || !m_running)
        return;
    m_seekPending = false;
    // position() rather than m_from, so time the clock ran while the media loaded is skipped over
    // too.
    m_player->setPosition(position());
}

void MultimediaWavePlayer::pause()
{
    if (!m_running)
        return;
    m_playedBeforePause += m_clock.elapsed();
    m_running = false;
    m_paused = true;
    m_updates.stop();
    m_end.stop();
    m_player->pause();
}

void MultimediaWavePlayer::stop()
{
    if (!m_running && !m_paused)
        return;
    m_player->pause();
    finish();
}

void MultimediaWavePlayer::finish()
{
    if (m_running)
        m_playedBeforePause += m_clock.elapsed();
    // completed is emitted only when something was playing or paused, so a second finish() stays
    // silent.
    const bool wasPlaying = m_running || m_paused;
    m_running = false;
    m_paused = false;
    m_updates.stop();
    m_end.stop();
    if (wasPlaying)
        emit completed();
}

void MultimediaWavePlayer::close()
{
    m_running = false;
    m_paused = false;
    m_updates.stop();
    m_end.stop();
    m_player->stop();
    m_player->setSource(QUrl());
}

qint64 MultimediaWavePlayer::position() const
{
    const qint64 played = m_playedBeforePause + (m_running ? m_clock.elapsed() : 0);
    // Running play(1000, 4000) for 300 ms gives 1300; after 5 s it stays at 4000.
    return std::min(m_to, m_from + played);
}

} // namespace zelvane
