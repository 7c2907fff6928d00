/*
 * Polls an owned environment device on a clock timer and hands each non-empty batch to every bound
 * session still alive, then signals the count. The destructor runs stop(), so the timer and device
 * are stopped before the device is destroyed.
 */
#include "engine/live/SensorBinding.h"

#include "engine/live/LiveSession.h"

namespace zelvane {

SensorBinding::SensorBinding(QString name, std::unique_ptr<Recorder> device, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_device(std::move(device))
    , m_timer(clock)
{
    connect(&m_timer, &ClockTimer::timeout, this, &SensorBinding::pass);
}

SensorBinding::~SensorBinding()
{
    stop();
}

void SensorBinding::bind(LiveSession &session)
{
    m_sessions.append(&session);
}

void SensorBinding::start()
{
    m_device->StartDevice();
    m_timer.start(kPassMs);
}

void SensorBinding::stop()
{
    m_timer.stop();
    m_device->StopDevice();
}

void SensorBinding::pass()
{
    // clear() keeps the vector's capacity, so every pass refills one buffer.
    m_batch.clear();
    m_device->takeEnvironment(m_batch);
    if (m_batch.empty())
        return;
    for (const QPointer<LiveSession> &session : std::as_const(m_sessions))
        if (session)
            session->addEnvironment(m_batch);
    Q_EMIT valuesTaken(int(m_batch.size()));
}

} // namespace zelvane
