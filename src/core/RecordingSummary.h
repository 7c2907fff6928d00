#pragma once

#include "core/RecordingFile.h"

#include <QStringList>

namespace zelvane {

// What `zelvane-cli info` tells about a recording. The counts come from the
// file's length; only the header and the first and last data records are
// read, so a recording of any size is described at once. The marked records
// are found only when asked, by reading the flag of every data record.
struct RecordingSummary
{
    RecordingHeader header;
    qint64 records = 0;
    qint64 dataRecords = 0;
    qint64 readings = 0;
    QString firstTime; // of the first data record; empty with none
    QString lastTime;  // of the last data record
    bool marksRead = false;
    QStringList marked; // record numbers, when marksRead
};

// False with a one-line reason when the file is not a whole run of records
// or a record cannot be read. `path` only names the file in the reason.
bool summarizeRecording(RecordingFileReader &reader, const QString &path, bool readMarks, RecordingSummary &summary,
                        QString *error);

} // namespace zelvane
