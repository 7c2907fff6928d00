#pragma once

#include "fakes/FakeClock.h"
#include "platform/WavePlayer.h"

#include <QStringList>

namespace zelvane::test {

// A wave player that plays on the test's clock: advance() moves the clock,
// reports the position at every update interval and completes at the end of
// the range. Every command is noted in `calls`.
class FakeWavePlayer : public WavePlayer
{
public:
    explicit FakeWavePlayer(FakeClock &clock) : m_clock(clock) {}

    bool soundOutput = true;
    QString openError; // non-empty: open fails with it
    QStringList calls;

    bool open(const QString &path, QString *error) override
    {
        calls << QStringLiteral("open ") + path;
        if (!openError.isEmpty()) {
            if (error)
                *error = openError;
            return false;
        }
        return true;
    }
    bool hasSoundOutput() const override { return soundOutput; }
    void setUpdateInterval(int ms) override { m_interval = ms; }
    void play(qint64 fromMs, qint64 toMs) override
    {
        calls << QStringLiteral("play %1 %2").arg(fromMs).arg(toMs);
        m_position = fromMs;
        m_to = toMs;
        m_running = true;
        m_paused = false;
    }
    void pause() override
    {
        calls << QStringLiteral("pause");
        if (m_running)
            m_running = false, m_paused = true;
    }
    void stop() override
    {
        calls << QStringLiteral("stop");
        if (m_running || m_paused)
            end();
    }
    void close() override
    {
        calls << QStringLiteral("close");
        m_running = m_paused = false;
    }
    qint64 position() const override { return m_position; }

    bool isPlaying() const { return m_running; }
    // Plays on for `ms` of the test clock.
    void advance(qint64 ms)
    {
        while (ms > 0 && m_running) {
            const qint64 step = m_interval > 0 ? std::min<qint64>(ms, m_interval) : ms;
            m_clock.advance(step);
            ms -= step;
            m_position = std::min(m_to, m_position + step);
            if (m_position >= m_to) {
                end();
                continue;
            }
            if (m_interval > 0)
                emit positionChanged(m_position);
        }
    }
    // The sound system gives up in the middle of a play.
    void failNow(const QString &reason)
    {
        emit failed(reason);
        end();
    }

private:
    void end()
    {
        m_running = m_paused = false;
        emit completed();
    }

    FakeClock &m_clock;
    int m_interval = 0;
    qint64 m_position = 0;
    qint64 m_to = 0;
    bool m_running = false;
    bool m_paused = false;
};

} // namespace zelvane::test
