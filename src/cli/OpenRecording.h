#pragma once

#include "core/RecordingFile.h"

#include <QString>

namespace zelvane::cli {

// What a command needs of the file beyond being one it can read.
struct RecordingChecks
{
    // Every record whole, and at least the header: a command that reads
    // every record refuses a file it would read past the end of.
    bool wholeRecords = false;
    // A header and a second record that a recorder could have written. The
    // marks need only the file's name and whatever stamps can be read.
    bool recordingHeader = true;
};

// Opens `path` into `reader` for a command, or prints on stderr why it
// cannot (missing, a folder or other non-file, unreadable, and whatever
// `checks` asks) and returns false: the command then exits kExitFailure.
bool openRecording(const QString &path, RecordingFileReader &reader, RecordingChecks checks = {});

} // namespace zelvane::cli
