#pragma once

// The long recording the info benches read: a header, then `records` - 1
// data records of 'x' readings, one in 50 of them marked.

#include "acquisition/RecordingFile.h"

#include <QFile>

#include <algorithm>

namespace zelvane::bench {

inline bool writeLongRecording(const QString &path, qint64 records)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray header(kRecordSize, ' ');
    header.replace(kFieldSize, 28, "11/12/2026 10:15:30:100:0:20");
    if (file.write(header) != kRecordSize)
        return false;
    QByteArray block;
    for (int r = 0; r < 256; ++r) {
        QByteArray record(kRecordSize, 'x');
        record.replace(3 * kFieldSize, 20, r % 50 ? "011/12/2026-10:15:35" : "111/12/2026-10:15:35");
        block += record;
    }
    for (qint64 n = 1; n < records; n += 256) {
        const qint64 count = std::min<qint64>(256, records - n);
        if (file.write(block.constData(), count * kRecordSize) != count * kRecordSize)
            return false;
    }
    return true;
}

} // namespace zelvane::bench
