#pragma once

#include "web/LiveFeed.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>

namespace zelvane::web {

// The answers the page asks for, built from the program's own readers. Each
// runs on the server's worker thread, never on a recorder's.

// The recordings of `root` and of its folders one level down, newest first:
// name (relative to root), times, counts, and the WAV pair found beside each.
QByteArray recordingsJson(const QString &root, int limit = 500);

// The overview of a recording in `columns` columns: for each, the lowest and
// highest reading of each channel, with the marked records and pauses as
// fractions of the width. Empty with `error` set when it cannot be read.
QByteArray overviewJson(const QString &path, int columns, QString *error);

// The excursions of `channel` (0 increspatura, 1 marea) beyond `squares`
// squares, as the events window lists them; at most `limit`, with the total.
QByteArray eventsJson(const QString &path, int channel, int squares, int limit, QString *error);

// The recording exported as CSV or EDF+ into a file of `folder`, exactly as
// `zelvane-cli export` writes it. The file's path, or empty with `error`.
QString exportInto(const QString &folder, const QString &recording, bool edf, QString *error);

// Whether `path` is one the page may offer for download: a recording or a
// WAV file. The settings, the database and the rest of the folder are not.
bool isDownloadable(const QString &path);

// Free space on the data folder's disk and how fast it shrinks, from
// samples taken every few seconds.
class DiskWatch
{
public:
    struct Reading
    {
        std::int64_t freeBytes = -1;
        std::int64_t totalBytes = -1;
        double bytesPerSecond = 0;          // shrinking; 0 when not measured yet
        std::optional<double> daysLeft;     // at that rate
        bool alarm = false;                 // less than two days left, or under 2 % free
    };
    static constexpr std::int64_t kWindowMs = 30 * 60 * 1000;
    static constexpr std::int64_t kLeastSpanMs = 60 * 1000;

    void sample(std::int64_t nowMs, std::int64_t freeBytes, std::int64_t totalBytes);
    Reading reading() const;

private:
    std::deque<std::pair<std::int64_t, std::int64_t>> m_samples; // time, free
    std::int64_t m_total = -1;
};

// The state the page polls: recorders, the disk and the alarms.
QByteArray stateJson(const std::map<int, RecorderStatus> &recorders, const DiskWatch::Reading &disk,
                     std::int64_t nowMs);

} // namespace zelvane::web
