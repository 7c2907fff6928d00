#pragma once

#include "platform/WavePlayer.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

class QAudioOutput;
class QMediaPlayer;

namespace zelvane {

// The wave player on Qt Multimedia. Position reports and the end of a range
// come from timers of its own: the media player reports only about every
// 100 ms and ignores seeks until the media has started, and a silent output
// without a sound card must still end on time. The end timer also ends a
// play whose media never starts, so a caller never waits for ever.
class MultimediaWavePlayer : public WavePlayer
{
    Q_OBJECT

public:
    explicit MultimediaWavePlayer(QObject *parent = nullptr);
    ~MultimediaWavePlayer() override;

    bool open(const QString &path, QString *error = nullptr) override;
    bool hasSoundOutput() const override;
    void setUpdateInterval(int ms) override;
    void play(qint64 fromMs, qint64 toMs) override;
    void pause() override;
    void stop() override;
    void close() override;
    qint64 position() const override;

private:
    void finish();
    void seekWhenStarted();

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    QTimer m_updates;
    QTimer m_end;
    QElapsedTimer m_clock; // wall time since the range began, pauses excluded
    qint64 m_from = 0;
    qint64 m_to = 0;
    qint64 m_playedBeforePause = 0;
    bool m_running = false;
    bool m_paused = false;
    bool m_seekPending = false;
};

} // namespace zelvane
