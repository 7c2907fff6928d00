#pragma once

#include <QMap>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelvane::web {

// Readings of one recorder taken one after another, as its outlet hands them
// over (about ten times a second).
struct ReadingBatch
{
    int recorder = 0;
    std::int64_t first = 0;           // the session's count of readings before the first of these
    std::int64_t startMs = 0;         // ms since the epoch when the first was taken
    std::vector<std::uint8_t> increspature;
    std::vector<std::uint8_t> marea;
    std::vector<std::int32_t> offsetsMs; // of each reading from startMs
    std::int64_t missed = 0;          // readings the device's numbering says never came, among these
};

// What the page shows of a recorder besides its trace.
struct RecorderStatus
{
    QString name;
    QString state = QStringLiteral("stopped"); // live, recording, paused, stopped
    std::int64_t readings = 0;
    std::int64_t losses = 0;
    bool responding = true;
    QString why;              // why it does not respond
    QString file;             // the recording being written
    QString stopReason;       // a recording that ended on a failure, until the next starts
    std::int64_t lastReadingMs = 0;
    QMap<QString, double> environment;
};

// The live stream's events of the last minutes, numbered one after another
// across every recorder, so a viewer that comes back with the number of the
// last event it had gets every later one and nothing twice. Owned by the
// server's thread; not shared.
class LiveFeed
{
public:
    static constexpr std::int64_t kDefaultKeepMs = 11 * 60 * 1000; // the strip's 10 minutes and a margin

    explicit LiveFeed(std::int64_t keepMs = kDefaultKeepMs) : m_keepMs(keepMs) {}

    // Adds a batch that arrived at `nowMs` (a steady clock); events older
    // than the window are let go. The event's text.
    std::shared_ptr<const std::string> add(const ReadingBatch &batch, std::int64_t nowMs);
    // The events after number `lastId`, in order; every one held when none.
    std::vector<std::shared_ptr<const std::string>> since(std::optional<std::uint64_t> lastId) const;
    std::uint64_t lastId() const { return m_next - 1; }
    std::size_t size() const { return m_events.size(); }

    // "id: N\nevent: r\ndata: {...}\n\n" for a batch.
    static std::string eventText(std::uint64_t id, const ReadingBatch &batch);

private:
    struct Event
    {
        std::uint64_t id;
        std::int64_t arrivedMs;
        std::shared_ptr<const std::string> text;
    };
    std::int64_t m_keepMs;
    std::uint64_t m_next = 1;
    std::deque<Event> m_events;
};

} // namespace zelvane::web
