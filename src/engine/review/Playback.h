#pragma once

#include "engine/live/ChartTrace.h"
#include "engine/live/LiveSession.h"
#include "engine/live/CurrentRecording.h"
#include "engine/SessionActivity.h"
#include "engine/live/TimeScale.h"
#include "engine/Stepper.h"
#include "core/RecordingFile.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <QObject>

#include <array>

namespace zelvane {

class Database;

// Playback of a recording onto the main chart, and the peak search ("Cerca >")
// that runs inside a paused playback.
//
// How it runs: timer-driven steps on the window's thread, like LiveSession.
// One pass draws one point (boundary, zoom, decode, plot, duration); after each
// pass the next one is due 2v ms later for speed v, counted on the monotonic
// clock from the previous due time so the pace does not drift. With v = 0,
// passes run back to back in slices of a few milliseconds between turns of
// the event loop. The search likewise examines whole records in slices and
// shows its progress a few times a second. Neither ever sleeps or spins a
// nested event loop.
//
// Who steers it: the window forwards clicks to the slots; other controls act
// only through the session's activity (a Stop asked for, a pause), the time scale's settings
// and the chart trace's endSweep(), read at the next pass.
//
// The playback owns its place in the file, apart from any recording:
// recordNumber() is the next record to read and posInRecord() the position
// drawn in record(). On the chart it draws, the trace's displayedRecord() is the
// record that was next to read when the screen was last cleared (1 at the
// start); recordCount() holds the whole records of the file.
//
// Hooks for other parts of the window (connect after construction):
//  - screenShown(displayedRecord): a new chart screen has begun and its first
//    record has been read; displayedRecord is already set. Mark notes are
//    looked up here (when the mark comments are shown).
//  - spectrumCleared(): the spectrum picture must be cleared (scale 1024).
//  - spectrumRecordRead(record, bothChannels): a record for the test
//    spectrum. At the start it is the last record of the file and only its
//    increspature samples count (bothChannels false); during playback it is
//    each record read after the previous one was drawn to its end (both
//    channels). The record is only valid during the call.
class Playback : public QObject
{
    Q_OBJECT

public:
    using Knobs = std::array<int, 4>; // G1, G2, R1, R2

    Playback(SessionActivity &activity, ScaleSettings &settings, CurrentRecording &current, Clock &clock, Prompts &prompts, ChartTrace &chart, LiveSession &session,
             QObject *parent = nullptr);

    void setDatabase(Database *database) { m_database = database; }

    bool isPlaying() const { return m_playing; }
    bool isSearching() const { return m_searching; }
    std::int32_t scrollMaximum() const { return m_scrollMax; }
    std::int32_t scrollValue() const { return m_scrollValue; }
    // The records in the file: its length / 2052 as a number.
    double fileRecords() const { return m_fileRecords; }
    // Ends a running playback or search without a word, as when the program ends.
    void abandon() { abortSilently(); }
    // A scheduler's cycle is starting: a running playback or search ends as
    // its Stop would end it, without the closing message. True when one ran.
    bool endForCycle();
    // The record last read, and the playback's place; see the class comment.
    const RecordingRecord &record() const { return m_record; }
    std::int32_t recordNumber() const { return m_recordNumber; }
    std::int16_t posInRecord() const { return m_posInRecord; }
    // Readings drawn since the playback began.
    std::int64_t sampleCount() const { return m_sampleCount; }
    // Whole records of the file played; 0 once a live session has started.
    std::int32_t recordCount() const { return m_recordCount; }
    // A jump (scroll bar, Avanti, Indietro, a mark, "Vai a") waits for the
    // next pass, which starts a new screen there.
    bool jumpPending() const { return m_jumpPending; }

    // The time the next step is due, for tests and benches on their own clock.
    std::int64_t nextDue() const { return m_due; }

public Q_SLOTS:
    // "Play" once its file dialog was answered: the file chosen becomes the
    // current recording and plays; a cancelled dialog (no name) changes nothing.
    void play(const zelvane::FileChoice &chosen);
    void replayClicked(); // "RePlay": plays the current recording again
    // Plays the current recording from the start. A
    // playback already running ends silently first.
    void playRecording();
    // Runs the passes that are due. Called by the timer; tests call it on a fake clock.
    void step();

    void pauseClicked(); // "Pause" and a click on the chart frame
    void nextClicked();  // "Avanti  >"
    void backClicked();  // "<  Indietro"
    void scrollChanged(int value); // the user moved the position scroll bar
    // The bar now shows the playback's place: its next move is the user's.
    void scrollPositionShown();
    bool scrollFromUser() const { return m_scrollFromUser; }
    // "< Mark" / " Mark >" found the mark of `record`: a running playback
    // starts a new screen at its next pass and reads on from there.
    void showMarkRecord(std::int32_t record);
    // "Vai a": jumps to the first data record stamped at or after the date
    // and time typed ("dd/mm/yyyy hh:mm:ss"), as the scroll bar does. An idle
    // playback starts the current recording there, unless the scheduler is
    // on, as "Play" would.
    void goToTime(const QString &text);

    void searchClicked(); // "Cerca >"
    void searchStep();    // one slice of the search; called by its timer or a test

Q_SIGNALS:
    void playingChanged(bool playing);
    void captionChanged(const QString &caption);
    void tideChartRequested(bool show);
    void elapsedVisibleChanged(bool visible);
    void elapsedChanged(qint64 ms);               // time played so far
    void startTimeChanged(const QString &text);   // time the recording began
    void recordTimeChanged(const QString &text);  // time of the record shown
    void recordNumberChanged(std::int32_t number);// record now shown
    void scrollEnabled(bool enabled);
    void scrollMoved(std::int32_t maximum, std::int32_t value);
    void startEnabledChanged(bool enabled);       // whether a session may start
    void pauseChanged(bool paused);
    void settingsChanged();                       // a box the loops read was written
    void chartChanged();
    void lampsChanged();
    void countersChanged();
    void knobSettingsLoaded(const zelvane::Playback::Knobs &knobs, bool found);
    void fileInfoChanged(const QString &text);
    void flyNoteCleared();                        // "RePlay" empties the mark comment
    void waitWindowChanged(bool visible);
    void playbackEnded();

    // Hooks; see the class comment.
    void screenShown(std::int32_t displayedRecord);
    void spectrumCleared();
    void spectrumRecordRead(const zelvane::RecordingRecord &record, bool bothChannels);

private:
    enum class PassResult { Drawn, Leave, Error };
    enum class SearchEnd { Peak, NoPeak, Error };

    PassResult pass();
    bool readRecord(std::int32_t n);
    void decodeAt(int position);
    void finish(PassResult how);
    void abortSilently();
    void fail(const QString &reason);
    void flush();
    void schedule(std::int64_t delayMs);
    void endSearch(SearchEnd how);
    void showElapsed();

    SessionActivity &m_activity;
    ScaleSettings &m_settings;
    CurrentRecording &m_current;
    Clock &m_clock;
    Prompts &m_prompts;
    ChartTrace &m_chart;
    LiveSession &m_session;
    Database *m_database = nullptr;
    RecordingFileReader m_file;
    RecordingRecord m_record;
    std::int32_t m_recordNumber = 0;
    std::int16_t m_posInRecord = 0;
    Reading m_reading{}; // the reading at m_posInRecord, as drawn
    std::int64_t m_sampleCount = 0;
    std::int32_t m_recordCount = 0;
    bool m_jumpPending = false;
    // False from a record read until the bar has been moved to show it.
    bool m_scrollFromUser = true;

    // Records the search examines in one slice at most.
    static constexpr int kSearchRecordsPerSlice = 64;
    Stepper m_stepper;
    Stepper m_searchStepper;
    ClockTimer m_timer1; // the time played, once a second
    bool m_playing = false;
    bool m_newScreen = false;
    std::int64_t m_playStart = 0;
    std::int64_t m_due = 0;
    std::int32_t m_scrollMax = 1;
    std::int32_t m_scrollValue = 1;
    double m_fileRecords = 0;
    QString m_recordTime;
    QString m_error;

    // What a step changed, pushed to the window once at its end.
    bool m_recordDirty = false;
    bool m_scrollDirty = false;
    bool m_settingsDirty = false;

    bool m_searching = false;
    int m_searchSquares = 0;
    std::int64_t m_lastProgress = 0;
    // The record on screen when the search began and the next one then, and
    // whether the search has read a record of its own yet.
    std::int32_t m_searchScreen = 0;
    std::int32_t m_searchNext = 0;
    bool m_searchReadRecord = false;
    // The last peak found, so the next search starts after it.
    std::int32_t m_lastPeakRecord = 0;
    int m_lastPeakPosition = 0;
};

} // namespace zelvane
