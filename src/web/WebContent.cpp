/*
 * Builds what the browser view asks for: the recording list, a recording's min/max overview and
 * its events, an export file, and the polled state with disk figures and alarms, plus the check on
 * which files may be downloaded. Each builder reads through the program's readers, assembles Qt
 * JSON objects and serializes them compactly. On failure it returns an empty byte array or string,
 * with error passed on to the reader. DiskWatch keeps a sliding window of free-space samples, and
 * the first and last of these give the shrink rate that stateJson reports and turns into an alarm.
 */
#include "web/WebContent.h"
#include "core/FullScale.h"

#include "core/RecordingNames.h"
#include "core/RecordingSummary.h"
#include "engine/review/Events.h"
#include "engine/export/RecordingExport.h"
#include "engine/overview/RecordingOverview.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace zelvane::web {

namespace {

QString relativeTo(const QDir &root, const QString &path)
{
    return root.relativeFilePath(path);
}

// A listed recording with the time it is sorted by: the header's creation time, or the file's
// modification time when the header has none.
struct Listed
{
    QDateTime when;
    QJsonObject json;
};

void listFolder(const QDir &root, const QString &folder, std::vector<Listed> &out, std::size_t limit)
{
    QDir dir(folder);
    // Files come back in name order, which the later stable sort keeps among equal times.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.txt"), QStringLiteral("*.TXT")},
                                                  QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &info : files) {
        // out is shared across folders, so the cap applies in visiting order (root first, then
        // folders by name) before the newest-first sort.
        if (out.size() >= limit)
            return;
        // Links and hidden files are skipped. A file the reader cannot open or summarize is left
        // out rather than listed with blanks.
        if (info.isSymLink() || info.fileName().startsWith(u'.'))
            continue;
        RecordingFileReader reader;
        RecordingSummary summary;
        if (!reader.open(info.filePath()) || !summarizeRecording(reader, info.filePath(), false, summary, nullptr))
            continue;
        QJsonObject o;
        o[QStringLiteral("name")] = relativeTo(root, info.filePath());
        o[QStringLiteral("comment")] = summary.header.comment;
        o[QStringLiteral("created")] = summary.header.created.isValid()
                                           ? summary.header.created.toString(Qt::ISODate)
                                           : QString();
        o[QStringLiteral("first")] = summary.firstTime;
        o[QStringLiteral("last")] = summary.lastTime;
        o[QStringLiteral("records")] = double(summary.dataRecords);
        o[QStringLiteral("readings")] = double(summary.readings);
        o[QStringLiteral("rate")] = summary.header.readingsPerSecond.value_or(0);
        o[QStringLiteral("bytes")] = double(info.size());
        QJsonArray wavs;
        const WavPairPaths pair = wavPairFor(info.filePath());
        for (const QString &w : {pair.increspature, pair.marea})
            if (QFileInfo(w).isFile())
                wavs.append(relativeTo(root, w));
        // A scheduled cycle's pair carries the number after the channel's name.
        const QString stem = recordingStem(info.filePath());
        const int at = stem.lastIndexOf(u'@');
        // Tried only when the plain pair is absent. A stem "sea@3" asks cycleWavPair for stem
        // "sea" and number 3; at > 0 ignores a stem that starts with '@'.
        if (wavs.isEmpty() && at > 0) {
            const WavPairPaths cycle = cycleWavPair(stem.left(at), stem.mid(at + 1).toInt());
            for (const QString &w : {cycle.increspature, cycle.marea})
                if (QFileInfo(w).isFile())
                    wavs.append(relativeTo(root, w));
        }
        o[QStringLiteral("wav")] = wavs;
        const QDateTime when = summary.header.created.isValid() ? summary.header.created : info.lastModified();
        out.push_back({when, o});
    }
}

} // namespace

QByteArray recordingsJson(const QString &root, int limit)
{
    const QDir base(QFileInfo(root).canonicalFilePath());
    std::vector<Listed> found;
    // A negative limit is treated as zero, which lists nothing.
    const std::size_t cap = std::size_t(std::max(limit, 0));
    listFolder(base, base.path(), found, cap);
    // Only one level of subfolders is scanned, and links and hidden folders are skipped.
    const QFileInfoList folders = base.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
    for (const QFileInfo &f : folders)
        if (!f.isSymLink() && !f.fileName().startsWith(u'.'))
            listFolder(base, f.filePath(), found, cap);
    // stable_sort keeps folder and name order among recordings with equal times.
    std::stable_sort(found.begin(), found.end(), [](const Listed &a, const Listed &b) { return a.when > b.when; });
    QJsonArray list;
    for (const Listed &l : found)
        list.append(l.json);
    return QJsonDocument(QJsonObject{{QStringLiteral("recordings"), list}}).toJson(QJsonDocument::Compact);
}

QByteArray overviewJson(const QString &path, int columns, QString *error)
{
    RecordingOverview overview;
    if (!overview.load(path, error))
        return {};
    const qint64 n = overview.readings();
    QJsonArray inc, mar;
    if (n > 0) {
        // Columns are capped at the reading count, so each column spans at least one reading. With
        // n = 10 and columns = 4, the first/last pairs are 0–2, 2–5, 5–7 and 7–10.
        const int w = int(std::min<qint64>(columns, n));
        for (int c = 0; c < w; ++c) {
            const qint64 first = n * c / w;
            const qint64 last = std::max(first + 1, n * (c + 1) / w);
            const auto a = overview.span(RecordingOverview::Increspatura, first, last);
            const auto b = overview.span(RecordingOverview::Marea, first, last);
            // Each channel's array interleaves lo and hi, giving two numbers per column.
            inc.append(a.lo);
            inc.append(a.hi);
            mar.append(b.lo);
            mar.append(b.hi);
        }
    }
    // Record r is placed at reading (r − 2) × kSamplesPerRecord and divided by n, so record 2 maps
    // to 0. With no readings, every mark maps to 0.
    const auto along = [n](qint64 record) { return n > 0 ? double((record - 2) * kSamplesPerRecord) / double(n) : 0.0; };
    QJsonArray marks, pauses;
    for (qint64 r : overview.markedRecords())
        marks.append(along(r));
    for (const auto &p : overview.pauses())
        pauses.append(along(p.record));
    QJsonObject o{{QStringLiteral("readings"), double(n)},
                  {QStringLiteral("rate"), overview.rate()},
                  {QStringLiteral("i"), inc},
                  {QStringLiteral("a"), mar},
                  {QStringLiteral("marks"), marks},
                  {QStringLiteral("pauses"), pauses}};
    if (n > 0) {
        // Start and end are given only when there are readings; clockMs is asked for position 0
        // and position n.
        o[QStringLiteral("start")] = double(overview.clockMs(0));
        o[QStringLiteral("end")] = double(overview.clockMs(double(n)));
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray eventsJson(const QString &path, int channel, int squares, int limit, QString *error)
{
    EventRule rule;
    // Any channel other than 1 is treated as Increspatura.
    rule.channel = channel == 1 ? RecordingOverview::Marea : RecordingOverview::Increspatura;
    rule.squares = squares;
    rule.fullScaleVolt = kFullScaleVolt;
    QJsonArray list;
    qint64 total = 0;
    double rate = 0;
    const bool ok = findEvents(
        path, rule,
        [&](const OverviewEvent &e) {
            ++total;
            // Every event is counted in total, but only the first limit are listed.
            if (list.size() >= limit)
                return;
            list.append(QJsonObject{{QStringLiteral("start"), eventTimeText(e.startMs)},
                                    {QStringLiteral("end"), eventTimeText(e.endMs)},
                                    {QStringLiteral("record"), double(e.record)},
                                    {QStringLiteral("extreme"), int(e.extreme)},
                                    {QStringLiteral("sign"), e.sign > 0 ? QStringLiteral("+") : QStringLiteral("-")},
                                    {QStringLiteral("first"), double(e.firstReading)},
                                    {QStringLiteral("readings"), double(e.endReading - e.firstReading)}});
        },
        &rate, error);
    if (!ok)
        return {};
    return QJsonDocument(QJsonObject{{QStringLiteral("total"), double(total)},
                                     {QStringLiteral("rate"), rate},
                                     {QStringLiteral("events"), list}})
        .toJson(QJsonDocument::Compact);
}

QString exportInto(const QString &folder, const QString &recording, bool edf, QString *error)
{
    // The output is named after the recording's stem with .edf or .csv, so exporting the same
    // recording twice into one folder targets the same path.
    const QString out = folder + u'/' + recordingStem(QFileInfo(recording).fileName())
                        + (edf ? QStringLiteral(".edf") : QStringLiteral(".csv"));
    ExportSummary summary;
    if (!exportRecording(edf ? ExportFormat::Edf : ExportFormat::Csv, recording, out, kFullScaleVolt, {},
                         &summary, error))
        return {};
    return out;
}

bool isDownloadable(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // A WAV file is accepted by name alone. A .txt file is accepted only if it opens and
    // summarizes as a recording, so other text files are refused.
    if (name.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive))
        return true;
    if (!name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        return false;
    RecordingFileReader reader;
    RecordingSummary summary;
    return reader.open(path) && summarizeRecording(reader, path, false, summary, nullptr);
}

void DiskWatch::sample(std::int64_t nowMs, std::int64_t freeBytes, std::int64_t totalBytes)
{
    m_total = totalBytes;
    m_samples.emplace_back(nowMs, freeBytes);
    // At least two samples are always kept, even when both are older than the window, so a rate
    // can still be formed after a gap in sampling.
    while (m_samples.size() > 2 && m_samples.front().first < nowMs - kWindowMs)
        m_samples.pop_front();
}

DiskWatch::Reading DiskWatch::reading() const
{
    Reading r;
    if (m_samples.empty())
        return r;
    r.freeBytes = m_samples.back().second;
    r.totalBytes = m_total;
    const auto &[t0, free0] = m_samples.front();
    const auto &[t1, free1] = m_samples.back();
    // A rate needs at least a minute between the oldest and newest sample and a fall in free
    // space; otherwise the rate stays 0 and there are no days. Example: 600 MB lost over 1 800 000
    // ms gives about 333 333 B/s, and 57.6 GB free then lasts 2 days.
    if (t1 - t0 >= kLeastSpanMs && free0 > free1) {
        r.bytesPerSecond = double(free0 - free1) * 1000.0 / double(t1 - t0);
        r.daysLeft = double(free1) / r.bytesPerSecond / 86400.0;
    }
    // Raised when fewer than two days remain at the measured rate, or when free space is under 2 %
    // of a known total, e.g. under 20 GB of 1 TB.
    r.alarm = (r.daysLeft && *r.daysLeft < 2.0) || (m_total > 0 && double(r.freeBytes) < 0.02 * double(m_total));
    return r;
}

QByteArray stateJson(const std::map<int, RecorderStatus> &recorders, const DiskWatch::Reading &disk,
                     std::int64_t nowMs)
{
    QJsonArray list, alarms;
    for (const auto &[index, s] : recorders) {
        QJsonObject env;
        for (auto it = s.environment.begin(); it != s.environment.end(); ++it)
            env[it.key()] = it.value();
        list.append(QJsonObject{{QStringLiteral("id"), index},
                                {QStringLiteral("name"), s.name},
                                {QStringLiteral("state"), s.state},
                                {QStringLiteral("readings"), double(s.readings)},
                                {QStringLiteral("losses"), double(s.losses)},
                                {QStringLiteral("responding"), s.responding},
                                {QStringLiteral("file"), QFileInfo(s.file).fileName()},
                                {QStringLiteral("environment"), env}});
        // One recorder can raise both a silent and a stopped alarm at once.
        if (!s.responding)
            alarms.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("silent")},
                                      {QStringLiteral("recorder"), s.name},
                                      {QStringLiteral("detail"), s.why}});
        if (!s.stopReason.isEmpty())
            alarms.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("stopped")},
                                      {QStringLiteral("recorder"), s.name},
                                      {QStringLiteral("detail"), s.stopReason}});
    }
    QJsonObject d{{QStringLiteral("free"), double(disk.freeBytes)},
                  {QStringLiteral("total"), double(disk.totalBytes)},
                  {QStringLiteral("rate"), disk.bytesPerSecond}};
    if (disk.daysLeft)
        d[QStringLiteral("days")] = *disk.daysLeft;
    if (disk.alarm)
        alarms.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("disk")},
                                  {QStringLiteral("free"), double(disk.freeBytes)},
                                  {QStringLiteral("days"), disk.daysLeft ? QJsonValue(*disk.daysLeft) : QJsonValue()}});
    return QJsonDocument(QJsonObject{{QStringLiteral("now"), double(nowMs)},
                                     {QStringLiteral("recorders"), list},
                                     {QStringLiteral("disk"), d},
                                     {QStringLiteral("alarms"), alarms}})
        .toJson(QJsonDocument::Compact);
}

} // namespace zelvane::web
