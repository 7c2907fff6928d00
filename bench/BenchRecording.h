#pragma once

// The two-day recording the benches measure (33 750 data records at 100
// readings a second: a ripple of +-60 around the centre line, a slow tide,
// a pause of an hour in the middle and a mark flag every thousand records),
// and the figures they print it against.

#include "core/RecordingFile.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace zelvane::bench {

constexpr int kDataRecords = 33750; // 48 hours at 100 readings a second

// Peak resident memory of the process so far, in MB (VmHWM).
inline double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Lets the peak be measured again for the next export.
inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

inline bool makeRecording(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QDateTime created(QDate(2026, 12, 11), QTime(10, 15, 30), Qt::UTC);
    RecordingRecord record = makeHeaderRecord(QStringLiteral("48 ore"), headerInfoText(created, 100, 0, 20));
    if (file.write(record.bytes.data(), kRecordSize) != kRecordSize)
        return false;
    record = RecordingRecord{};
    qint64 readings = 0;
    for (int r = 0; r < kDataRecords; ++r) {
        for (int p = 0; p < kSamplesPerRecord; ++p, ++readings) {
            record.field(fieldIncrespature)[p] = char(storedReading(int(128 + 60 * std::sin(readings / 700.0))));
            record.field(fieldMarea)[p] = char(storedReading(int(128 + 90 * std::sin(readings / 90000.0))));
        }
        record.field(fieldIncrespature)[kSamplesPerRecord] = '-';
        record.field(fieldMarea)[kSamplesPerRecord] = '-';
        // Stamped when the next reading arrives; the second half comes after
        // a pause of an hour.
        const QDateTime stamp = created.addMSecs(readings * 10).addSecs(r >= kDataRecords / 2 ? 3600 : 0);
        record.setFieldText(fieldStamp, stampText(r % 1000 == 999, stamp));
        if (file.write(record.bytes.data(), kRecordSize) != kRecordSize)
            return false;
    }
    return file.flush();
}

// One read of every record in order, the least any reader of the file does.
inline double sequentialReadMs(const QString &path)
{
    QElapsedTimer t;
    t.start();
    RecordingFileReader reader;
    RecordingRecord record;
    reader.open(path);
    qint64 sum = 0;
    for (qint64 n = 1; n <= reader.recordCount(); ++n) {
        reader.read(n, record);
        sum += record.bytes[100];
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::fprintf(stderr, "(checksum %lld)\n", static_cast<long long>(sum));
    return ms;
}

// The recording made in `dir` and read once, so the page cache holds it for
// every run alike; its path, or empty when it could not be made.
inline QString makeTwoDays(const QTemporaryDir &dir)
{
    const QString recording = dir.filePath(QStringLiteral("48ore.txt"));
    if (!dir.isValid() || !makeRecording(recording)) {
        std::fprintf(stderr, "cannot make the recording\n");
        return {};
    }
    std::printf("recording: %d data records, %.1f MB\n", kDataRecords, QFileInfo(recording).size() / 1048576.0);
    sequentialReadMs(recording);
    return recording;
}

} // namespace zelvane::bench
