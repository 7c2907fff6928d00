#pragma once

#include "engine/live/CurrentRecording.h"
#include "platform/Prompts.h"

#include <QString>

#include <optional>

namespace zelvane {

class LiveSession;
class Playback;
class Scheduler;

// A recording as asked for, complete before the session starts: the window
// builds it with its dialogs (below), the command line from its options. The
// recording start itself asks nothing.
struct RecordingRequest
{
    QString path;         // the file chosen; a new recording gets a dated name beside it
    QString comment;      // the header's comment
    bool wavPair = false; // write the companion WAV pair too
    bool replace = false; // the chosen file may be replaced if it exists
};

// The dialogs before a recording, in their order: the save dialog, the
// question before an existing file is replaced, the comment, the WAV pair.
// The choice becomes the current recording, as every
// choice in the main window's dialog. nullopt when the user cancelled or
// the name was refused (its message shown).
std::optional<RecordingRequest> askRecordingRequest(CurrentRecording &current, Prompts &prompts);

// The save dialog of the scheduler's Start: the name every cycle's files
// are made from. It opens on the name chosen for the scheduler's last run
// (`lastChosen`): after a run the current file is its last cycle's, and
// offering that would nest the names ("serra_13-12-2026@3_13-12-2026@1.txt").
// Empty when cancelled; the choice becomes the current recording as above.
QString askScheduleName(CurrentRecording &current, Prompts &prompts, const QString &lastChosen = {});

// The questions of "Start": whether to record and, when so, the recording's
// request (askRecordingRequest). `cancelled` when the user gave up on the
// request; `recording` empty to watch without recording.
struct StartAnswer
{
    bool cancelled = false;
    std::optional<RecordingRequest> recording;
};
StartAnswer askStartQuestions(CurrentRecording &current, Prompts &prompts);

// Click of "Start": refused while `scheduler` (if any) is active, then asks
// whether to record and, if so, the recording's request, and starts the
// session. A cancelled request runs the Stop action instead.
void startClicked(LiveSession &session, const Scheduler *scheduler, CurrentRecording &current, Prompts &prompts);

// Click of "Play": asks for the recording to play (opening on the current
// one) while no live session runs, then hands the answer to the playback.
void playClicked(Playback &playback, const LiveSession &session, const CurrentRecording &current, Prompts &prompts);

} // namespace zelvane
