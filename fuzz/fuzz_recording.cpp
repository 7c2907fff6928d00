// Recording files: the codec's header and stamp decoding on every record of
// the input, then the file reader and the summary `zelvane-cli info` prints,
// on the input as a file.

#include "ScratchFile.h"

#include "core/RecordingFile.h"
#include "core/RecordingSummary.h"

#include <cmath>
#include <cstring>

using namespace zelvane;
using namespace zelvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Each record of the input as the decoders see it; a short tail is padded
    // with zero bytes, as a record that was never written reads.
    const std::size_t records = (size + kRecordSize - 1) / kRecordSize;
    for (std::size_t r = 0; r < records; ++r) {
        RecordingRecord record;
        const std::size_t at = r * kRecordSize;
        std::memcpy(record.bytes.data(), data + at, std::min<std::size_t>(kRecordSize, size - at));
        if (r == 0) {
            const RecordingHeader header = decodeHeader(record);
            for (const auto &number : {header.readingsPerSecond, header.sessionSeconds, header.secondsPerScreen})
                require(!number || std::isfinite(*number));
            require(header.createdTime.size() <= 8);
        }
        const RecordStamp stamp = decodeStamp(record);
        require(stamp.date.size() <= 10 && stamp.time.size() <= 8);
        require(stamp.marked == (record.field(fieldStamp)[0] == '1'));
        const QDateTime completed = stampDateTime(record);
        require(!completed.isValid() || (completed.date().year() <= 9999 && completed.time().isValid()));
    }

    const QString path = writeScratch("recording.txt", data, size);
    RecordingFileReader reader;
    QString error;
    require(reader.open(path, &error));
    require(reader.fileLength() == qint64(size));
    for (const bool marks : {false, true}) {
        RecordingSummary summary;
        const bool ok = summarizeRecording(reader, path, marks, summary, &error);
        require(ok == (size > 0 && size % kRecordSize == 0));
        if (!ok) {
            require(!error.isEmpty());
            continue;
        }
        require(summary.records == qint64(size / kRecordSize));
        require(summary.readings == (summary.records - 1) * kSamplesPerRecord);
        require(summary.marksRead == marks);
        require(summary.marked.size() <= summary.dataRecords);
    }
    // Nothing past the whole records is ever handed out.
    RecordingRecord record;
    require(!reader.read(reader.recordCount() + 1, record));
    require(!reader.readField(reader.recordCount() + 1, fieldStamp, record));
    return 0;
}
