#pragma once

#include "platform/Clock.h"
#include "platform/Recorder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

namespace zelvane {

class LiveSession;

// A device of the surroundings only (temperature, humidity, light; no plant
// readings) bound to the sessions of one or more plant recorders. Every
// kPassMs on the clock it takes what the device sent and hands it to each
// bound session, which keeps it as if its own recorder had sent it: in the
// ledger of the recording it is writing (with the time the values came),
// and as its latest values.
//
// The binding owns the device. A device that goes away stops nothing: it
// gives no values until it is back (a serial device tries itself again),
// and the plant recordings go on. Driven from the thread that made it.
class SensorBinding : public QObject
{
    Q_OBJECT

public:
    static constexpr std::int64_t kPassMs = 250;

    SensorBinding(QString name, std::unique_ptr<Recorder> device, const Clock &clock, QObject *parent = nullptr);
    ~SensorBinding() override;

    const QString &name() const { return m_name; }
    Recorder &device() { return *m_device; }
    // Sessions that outlive the binding or not: one that is gone is skipped.
    void bind(LiveSession &session);
    int boundCount() const { return int(m_sessions.size()); }

    // Starts the device and the passes; stop() ends both.
    void start();
    void stop();
    // Hands what the device sent since the last pass to the bound sessions.
    // The timer calls it; tests call it on a fake clock.
    void pass();

Q_SIGNALS:
    // Values came and were handed on.
    void valuesTaken(int count);

private:
    QString m_name;
    std::unique_ptr<Recorder> m_device;
    ClockTimer m_timer;
    QList<QPointer<LiveSession>> m_sessions;
    std::vector<EnvironmentReading> m_batch;
};

} // namespace zelvane
