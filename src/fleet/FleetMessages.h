#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace zelvane::fleet {

// What a message is, for the queue: summaries may give way when the queue is
// full; a newer status replaces an older one not yet sent; events and losses
// are never dropped.
enum class MessageKind : std::uint8_t { Summary = 0, Status = 1, Event = 2, Loss = 3, Other = 4 };

struct OutMessage
{
    MessageKind kind = MessageKind::Other;
    QString topic;       // full topic
    QByteArray payload;  // compact JSON, one line
    bool retain = false;
};

// Volts of a reading 0..255: full scale is 6 V over 256 steps.
inline double readingVolts(double reading) { return 6.0 * reading / 256.0; }
// ISO 8601 in UTC with milliseconds ("2026-12-13T18:00:00.120Z"), or whole
// seconds when `seconds` is true.
QString isoUtc(const QDateTime &t, bool seconds = false);

// One second of readings: min, mean and max per channel.
struct SecondSummary
{
    QDateTime second; // UTC, the start of the second described
    int count = 0;
    std::array<int, 2> min{255, 255};
    std::array<int, 2> max{0, 0};
    std::array<std::int64_t, 2> sum{0, 0};
    // The newest value of each quantity of the surroundings the device sent
    // by then ("T", "H", "L", ...); none when it sends none.
    QMap<QString, double> environment;
};

// Folds readings into whole seconds of UTC time. A second is complete when a
// reading of a later second comes, or when the session ends (flush).
class SummaryBuilder
{
public:
    // The second that this reading closed, if any.
    std::optional<SecondSummary> add(int increspature, int marea, const QDateTime &taken)
    {
        return add(increspature, marea, taken.toMSecsSinceEpoch());
    }
    // The same with the time as milliseconds since the epoch: no date
    // arithmetic per reading, only per second.
    std::optional<SecondSummary> add(int increspature, int marea, std::int64_t takenMs);
    std::optional<SecondSummary> flush();

private:
    std::optional<SecondSummary> m_open;
    std::int64_t m_openSecond = 0;
};

// Payloads (JSON, times in UTC).
// The summary's time is its key: a subscriber that sees one twice (QoS 1 is at
// least once) keeps one.
QByteArray summaryPayload(const SecondSummary &s);
struct StatusInfo
{
    QString state;          // "live", "recording", "paused", "stopped", "offline"
    QString file;           // the recording, empty when not recording
    std::int64_t readings = 0;
    std::int64_t losses = 0; // readings known lost
    QDateTime lastReading;
    QDateTime time;
};
QByteArray statusPayload(const StatusInfo &s);
QByteArray offlinePayload();
// `fields` is a JSON object's members already written, such as "\"record\":12".
QByteArray eventPayload(const QString &kind, const QDateTime &time, const QJsonObject &fields = {});

// The Home Assistant discovery messages for one recorder: its channels' mean,
// min and max, its state, readings and losses, grouped as one device.
struct DiscoveryNames
{
    QString discoveryPrefix;  // "homeassistant"
    QString topicPrefix;      // "zelvane/serra/simulato/"
    QString machine;
    QString recorder;
    QString version;
};
QList<OutMessage> discoveryMessages(const DiscoveryNames &names);

} // namespace zelvane::fleet
