#pragma once

#include "core/RecordingFile.h"
#include "engine/overview/RecordingTimeline.h"

#include <QString>

#include <optional>

namespace zelvane {

// One pass over the data records of a recording in file order, with the
// timeline of its readings: what the overview and the event search read.
// The pass ends at the last whole record, or before the first record whose
// stamp is not a date and time (a damaged tail), as the research export
// does. A recording still being written is followed by calling next() again
// after reopen(): the records added since are read, nothing twice.
class RecordingScan
{
public:
    enum class Step { Record, End, Failed };

    // Reads the header; false with a one-line Italian reason (translated
    // where a translator is installed) when the file is no recording.
    bool open(const QString &path, QString *error);
    // Looks at the file's length again, for records written since.
    bool reopen(QString *error);

    double rate() const { return m_rate; }
    const RecordingHeader &header() const { return m_header; }
    const QString &path() const { return m_path; }
    // Why the pass stopped early, or empty.
    const QString &warning() const { return m_warning; }

    // The next data record into `record`; End when there is none (yet),
    // Failed with the reason when it cannot be read.
    Step next(RecordingRecord &record, QString *error);
    // Of the record next() returned last.
    qint64 recordNumber() const { return m_next - 1; }
    bool startsPause() const { return m_pause; }
    double pauseSeconds() const { return m_pauseSeconds; }
    const RecordingTimeline &timeline() const { return *m_timeline; }
    // Data records read so far.
    qint64 dataRecords() const { return m_next - 2; }

    // The reason given when a record of `path` cannot be read.
    static QString unreadableText(qint64 record, const QString &path);

private:
    QString m_path;
    RecordingFileReader m_reader;
    RecordingHeader m_header;
    double m_rate = 0;
    std::optional<RecordingTimeline> m_timeline;
    qint64 m_next = 2;
    bool m_pause = false;
    double m_pauseSeconds = 0;
    bool m_stopped = false;
    QString m_warning;
};

} // namespace zelvane
