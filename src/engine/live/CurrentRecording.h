#pragma once

#include "core/RecordingNames.h"
#include "platform/Prompts.h"

#include <QString>

namespace zelvane {

// The recording the window works on: the one being written, or the one last
// chosen in a file dialog (to play, to mark, to note). Marks and notes are
// kept under its title, so whoever chooses a recording sets both. The
// recording control owns it; the playback, the marks and the dialogs ask it.
class CurrentRecording
{
public:
    const QString &path() const { return m_path; }
    const QString &title() const { return m_title; }
    bool isEmpty() const { return m_path.isEmpty(); }

    void set(const QString &path, const QString &title)
    {
        m_path = path;
        m_title = title;
    }
    void set(const FileChoice &choice) { set(choice.fileName, choice.fileTitle); }
    void setPath(const QString &path) { m_path = path; }
    void clear() { set({}, {}); }

    // Its name, creation time and comment, as the notes window shows them;
    // set by whoever opened it, to record or to play.
    const QString &description() const { return m_description; }
    void setDescription(const QString &text) { m_description = text; }

    // The WAV pair last opened beside a recording.
    const WavPairPaths &wavPair() const { return m_wavPair; }
    void setWavPair(const WavPairPaths &pair) { m_wavPair = pair; }

private:
    QString m_path;
    QString m_title;
    QString m_description;
    WavPairPaths m_wavPair;
};

} // namespace zelvane
