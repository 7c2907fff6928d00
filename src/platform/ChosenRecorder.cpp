/*
 * Wraps whichever recorder the user chose behind one Recorder, passing each call through to the
 * device in use. It remembers whether the device was started and whether its lamp was on, so
 * choose() can put a new device in the same state. It also forwards the signals of a serial
 * device.
 */
#include "platform/ChosenRecorder.h"

#include "platform/SerialRecorder.h"

namespace zelvane {

ChosenRecorder::ChosenRecorder(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_device(makeRecorder(m_choice, clock))
{
}

ChosenRecorder::~ChosenRecorder() = default;

void ChosenRecorder::choose(const RecorderChoice &choice)
{
    if (m_started)
        m_device->StopDevice();
    // The pointer is cleared before the old device is replaced, because replacing it destroys the
    // device the pointer refers to.
    m_serial = nullptr;
    m_device = makeRecorder(choice, m_clock);
    m_choice = choice;
    if (auto *serial = dynamic_cast<SerialRecorder *>(m_device.get())) {
        m_serial = serial;
        connect(serial, &SerialRecorder::failed, this, &ChosenRecorder::failed);
        connect(serial, &SerialRecorder::respondingChanged, this, &ChosenRecorder::respondingChanged);
    }
    Q_EMIT choiceChanged();
    if (m_started) {
        m_device->StartDevice();
        if (m_led)
            m_device->LEDon();
    }
}

QString ChosenRecorder::failure() const
{
    return m_serial ? m_serial->failure() : QString();
}

void ChosenRecorder::StartDevice()
{
    m_started = true;
    // A device that is not usable before starting is being opened now; the lamp is lit again only
    // then, and only if opening worked.
    const bool reopened = !m_device->usable();
    m_device->StartDevice();
    // A device opened anew has its lamp as the user left it.
    if (reopened && m_led && m_device->usable())
        m_device->LEDon();
}

void ChosenRecorder::StopDevice()
{
    m_started = false;
    m_device->StopDevice();
}

void ChosenRecorder::SetGain(int channel, int gainCode)
{
    m_device->SetGain(channel, gainCode);
}

void ChosenRecorder::ReadData(SampleSlots &buffer)
{
    m_device->ReadData(buffer);
}

void ChosenRecorder::LEDon()
{
    // The lamp state is remembered so that choose() and StartDevice() can restore it on another
    // device.
    m_led = true;
    m_device->LEDon();
}

void ChosenRecorder::LEDoff()
{
    m_led = false;
    m_device->LEDoff();
}

} // namespace zelvane
