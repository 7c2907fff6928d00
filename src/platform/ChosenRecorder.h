#pragma once

#include "platform/Recorder.h"
#include "platform/RecorderChoice.h"

#include <QObject>

#include <memory>

namespace zelvane {

class Clock;
class SerialRecorder;

// The recorder the user chose, behind one Recorder that the engines keep for
// the whole run: the choice can change between sessions without any engine
// knowing. Starts as the simulated recorder. A serial recorder's failures
// come out of failed().
class ChosenRecorder : public QObject, public Recorder
{
    Q_OBJECT

public:
    explicit ChosenRecorder(const Clock &clock, QObject *parent = nullptr);
    ~ChosenRecorder() override;

    // Puts the recorder `choice` names in place of the present one. When the
    // present one was started it is stopped and the new one started, with
    // the lamp as it was; a serial port that cannot be opened shows in
    // failure() and failed().
    void choose(const RecorderChoice &choice);
    const RecorderChoice &choice() const { return m_choice; }
    // The serial recorder in use, or null.
    SerialRecorder *serial() const { return m_serial; }
    // Why the recorder in use gives no readings; empty while it works.
    QString failure() const;

    void StartDevice() override;
    void StopDevice() override;
    void SetGain(int channel, int gainCode) override;
    void ReadData(SampleSlots &buffer) override;
    void LEDon() override;
    void LEDoff() override;
    bool paced() const override { return m_device->paced(); }
    bool usable() const override { return m_device->usable(); }
    void takeReadings(std::vector<TimedReading> &out) override { m_device->takeReadings(out); }

Q_SIGNALS:
    void failed(const QString &message);
    // A serial device went silent or away, or came back (SerialRecorder).
    void respondingChanged(bool responding, const QString &why);
    void choiceChanged();

private:
    const Clock &m_clock;
    RecorderChoice m_choice;
    std::unique_ptr<Recorder> m_device;
    SerialRecorder *m_serial = nullptr;
    bool m_started = false;
    bool m_led = false;
};

} // namespace zelvane
