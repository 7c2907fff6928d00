#pragma once

#include "core/Ledger.h"
#include "engine/overview/LightSteps.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace zelvane {

// A place in a recording where readings went missing or the reading path
// stood still, from its ledger.
struct LedgerMark
{
    enum Kind { Loss, Stall };
    Kind kind = Loss;
    QString event;      // the ledger's name: jump, port_lost, port_back, stall
    QDateTime time;     // UTC
    qint64 reading = 0; // 0-based along the recording; == its readings: past the end
    // Readings missing: a jump's count (-1 when the counter went back), or
    // for port_back what the device's absence took at the rate set; 0 for
    // the rest.
    qint64 lost = 0;
    qint64 ms = 0; // how long a stall or an absence lasted

    // What the windows say of it, e.g. "letture perse: 100".
    QString text() const;
};

// One quantity of the plant's surroundings along the recording.
struct EnvironmentTrace
{
    QString name;
    std::vector<std::pair<qint64, double>> points; // (reading, value), in reading order
    double lowest = 0;
    double highest = 0;
};

// The ledger beside a recording as the windows show it: the losses and
// stalls placed on the readings, and the environment values as one trace per
// quantity (T, H, L first, then others as they came). update() reads only
// what the ledger gained since the last call, so a recording being written
// can be followed once a second; a line that is no entry ends the reading
// there for good, as a damaged ledger is read elsewhere.
class RecordingLedger
{
public:
    // Reads the ledger of the recording at `recordingPath` (again from the
    // start when the path changed) and places it on `readings` readings at
    // `rate`. True when what it shows may have changed.
    bool update(const QString &recordingPath, double rate, qint64 readings);
    // The same for a recording file on disk, its rate and readings read from
    // it; false with a one-line reason when it is no readable recording.
    bool updateFromFile(const QString &recordingPath, QString *error);

    bool exists() const { return m_contents.exists; }
    int damagedLine() const { return m_contents.damagedLine; }
    const LedgerContents &contents() const { return m_contents; }

    const std::vector<LedgerMark> &marks() const { return m_marks; }
    const std::vector<EnvironmentTrace> &environment() const { return m_environment; }
    struct PlacedLightStep
    {
        LightStep step;
        qint64 reading = 0;
    };
    const std::vector<PlacedLightStep> &lightSteps() const { return m_lightSteps; }
    double rate() const { return m_rate; }
    qint64 readings() const { return std::max<qint64>(m_readings, 0); }

    int losses() const;            // jumps, and the times the device went away
    qint64 lostReadings() const;   // their readings, as far as known
    bool lostUnknown() const;      // some jump does not tell how many
    int stalls() const;

private:
    bool readMore();
    void place();

    QString m_path;
    qint64 m_offset = 0;
    int m_lines = 0;
    bool m_stopped = false;
    double m_rate = 0;
    qint64 m_readings = -1;
    LedgerContents m_contents;
    std::vector<LedgerMark> m_marks;
    std::vector<EnvironmentTrace> m_environment;
    std::vector<PlacedLightStep> m_lightSteps;
};

// "T 21.5 °C", "H 55 %", "L 830 lx", "CO2 410": a value as the windows show it.
QString environmentValueText(const QString &name, double value);
// The unit the windows show after a quantity's values, empty when unknown.
QString environmentDisplayUnit(const QString &name);

} // namespace zelvane
