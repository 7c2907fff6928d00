/*
 * Writes several recordings as one CSV on a shared time axis, or hands the EDF+ format to
 * aligned::exportEdf. The streams from openStreams give each reading its host time, in file order.
 * The CSV loop walks rows one step of the fastest measured rate apart and takes, from each stream,
 * the reading within half a step of the row's time. Text is gathered in a buffer and written into
 * a staged file that is committed only after the last row, and the summary is filled only on
 * success.
 */
#include "engine/export/AlignedExport.h"
#include "engine/export/AlignedStream.h"

#include "core/Ledger.h"
#include "engine/export/RecordingExport.h"
#include "engine/overview/RecordingScan.h"
#include "platform/StagedFiles.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zelvane {

namespace {

using aligned::openStreams;
using aligned::Stream;

// Formats a UTC millisecond time with its milliseconds, so rows less than a second apart stay
// distinct.
void appendClock(std::string &line, qint64 ms)
{
    line += QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toStdString();
}

} // namespace

bool exportAligned(const QStringList &recordings, const QString &out, double fullScaleVolt, AlignedSummary *summary,
                   QString *error)
{
    // This check comes before any stream is opened, because writing over an input would destroy it
    // while it is still being read.
    for (const QString &recording : recordings)
        if (isSameFile(out, recording)) {
            *error = QCoreApplication::translate("zelvane::RecordingExport", "Il file di destinazione %1 è la registrazione stessa: scegliere un altro nome.")
                         .arg(QDir::toNativeSeparators(out));
            return false;
        }
    AlignedSummary result;
    std::vector<std::unique_ptr<Stream>> streams;
    if (!openStreams(recordings, result.sources, streams, error))
        return false;
    // The step follows the fastest measured rate, so that recording gets one row per reading; at
    // 100 readings per second the step is 10 ms.
    double fastest = 0;
    for (const AlignedSource &source : result.sources)
        fastest = std::max(fastest, source.measuredRate);
    const double step = 1000.0 / fastest;
    result.stepMs = step;
    // The start is the earliest first reading of any stream, floored to a whole millisecond for
    // startMs.
    double start = 1e300;
    for (const auto &s : streams)
        start = std::min(start, s->time());
    result.startMs = qint64(std::floor(start));

    StagedFiles staged;
    OutputFile *file = staged.add(out, error);
    if (!file)
        return false;
    // Readings are bytes 0..255, so the voltage text of each byte is made once; with a full scale
    // of 5 V, byte 128 becomes 2.5.
    std::array<std::string, 256> volts;
    for (int b = 0; b < 256; ++b) {
        char text[64];
        char *end = std::to_chars(text, text + sizeof text, b * fullScaleVolt / 256.0, std::chars_format::fixed).ptr;
        volts[std::size_t(b)].assign(text, end);
    }

    std::string buffer;
    qint64 offset = 0;
    // Writes the buffer at the running offset and then empties it; a failed write sets an error
    // that names out.
    const auto flush = [&]() {
        if (!file->writeAt(offset, buffer.data(), qint64(buffer.size()))) {
            *error = fileFailureText("scrivere", out, file->error());
            return false;
        }
        offset += qint64(buffer.size());
        buffer.clear();
        return true;
    };
    // A recording without a ledger is said on the first line, as a comment
    // that CSV readers can be told to skip.
    std::string header = "clock_utc,elapsed_s";
    // Each source gets two voltage columns and one column per environment quantity, in the same
    // order as the cells written below.
    for (int i = 0; i < result.sources.size(); ++i) {
        const std::string name = result.sources[i].name.toStdString();
        header += ',' + name + "_increspatura_V," + name + "_marea_V";
        for (const QString &q : result.sources[i].environment)
            header += ',' + name + '_' + environmentColumn(q).toStdString();
    }
    QStringList withoutLedger;
    for (const AlignedSource &s : result.sources)
        if (!s.ledger)
            withoutLedger << QFileInfo(s.path).fileName();
    if (!withoutLedger.isEmpty())
        buffer += "# aligned by the whole-second stamps (no ledger): " + withoutLedger.join(u' ').toStdString() + '\n';
    buffer += header + '\n';

    // The row count has no bound of its own: only the break, once every stream is at its end,
    // stops the loop.
    for (qint64 row = 0;; ++row) {
        const double t = double(result.startMs) + double(row) * step;
        bool any = false;
        bool live = false;
        std::string cells;
        for (std::size_t i = 0; i < streams.size(); ++i) {
            Stream &s = *streams[i];
            AlignedSource &source = result.sources[int(i)];
            // Readings before this row's reach had no row of their own.
            while (!s.atEnd() && s.time() < t - step / 2) {
                ++source.unplaced;
                if (!s.advance(error))
                    return false;
            }
            live = live || !s.atEnd();
            // With a 10 ms step, row 3 lies at start+30 and takes a reading from 25 ms up to, but
            // not including, 35 ms. A stream advances only when its reading is taken, so no
            // reading fills more than one row.
            if (!s.atEnd() && s.time() < t + step / 2) {
                any = true;
                cells += ',' + volts[std::size_t(s.increspatura())] + ',' + volts[std::size_t(s.marea())];
                for (const std::string &held : s.environment())
                    cells += ',' + held;
                if (s.byStamps())
                    result.stampsOnly = source.byStamps = true;
                if (!s.advance(error))
                    return false;
            } else {
                // One comma per empty column: the two voltages plus each environment quantity.
                cells += std::string(2 + source.environment.size(), ',');
            }
        }
        if (!live)
            break;
        if (!any) {
            // Nobody read at that time (a pause of all of them): on to the
            // row of the next reading.
            double next = 1e300;
            for (const auto &s : streams)
                if (!s->atEnd())
                    next = std::min(next, s->time());
            // Jumps to the row whose window holds the next reading; the loop's ++row adds back the
            // one subtracted here. With the next reading 47 ms after the start and a 10 ms step,
            // 47/10+0.5 floors to 5, so row becomes 4 and then 5, whose window is 45..55. The max
            // keeps row from going back.
            row = std::max(row, qint64(std::floor((next - double(result.startMs)) / step + 0.5)) - 1);
            continue;
        }
        std::string line;
        appendClock(line, qint64(std::llround(t)));
        char text[64];
        line += ',';
        // Elapsed seconds since the first row, with three decimals: row 250 at a 10 ms step is
        // 2.500.
        line.append(text, std::to_chars(text, text + sizeof text, double(row) * step / 1000.0,
                                        std::chars_format::fixed, 3)
                              .ptr);
        buffer += line + cells + '\n';
        ++result.rows;
        // The buffer is written out once it passes 1 MiB, so memory stays bounded however long the
        // export runs.
        if (buffer.size() > (1 << 20) && !flush())
            return false;
    }
    // The last partial buffer is written before the commit; any failure here returns before the
    // summary is touched.
    if (!flush() || !staged.commit(error))
        return false;
    if (summary)
        *summary = result;
    return true;
}

bool exportAligned(ExportFormat format, const QStringList &recordings, const QString &out, double fullScaleVolt,
                   AlignedSummary *summary, QString *error)
{
    // Any format other than Edf gets the CSV.
    if (format == ExportFormat::Edf)
        return aligned::exportEdf(recordings, out, fullScaleVolt, summary, error);
    return exportAligned(recordings, out, fullScaleVolt, summary, error);
}

} // namespace zelvane
