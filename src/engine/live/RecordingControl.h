#pragma once

#include "engine/live/CurrentRecording.h"
#include "engine/live/LedgerWriter.h"
#include "engine/live/RecordWriter.h"
#include "engine/live/TimeScale.h"
#include "engine/live/StartDialogs.h"
#include "core/RecordingNames.h"
#include "core/TakenReading.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/Language.h"
#include "platform/Prompts.h"
#include "platform/Recorder.h"
#include "core/WavFile.h"

#include "Version.h"

#include <QObject>

namespace zelvane {

class Database;

// The main window's title; a recording or playback appends " [file title]".
inline const char *const kTitlePattern =
    QT_TRANSLATE_NOOP("zelvane::Texts", "Zelvane - Ver. %1.%2.%3 - Progetto per lo studio del comportamento delle piante ");
inline const QString kTitleText =
    QString::fromUtf8(kTitlePattern).arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
// The title in the language of the windows.
inline QString programTitle()
{
    return translatedText(QString::fromUtf8(kTitlePattern)).arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision);
}

// Starting and ending a recording: the name with its date, the comment and
// header, the optional companion WAV pair, the recorder's lamp and the "REC
// on" indicator, all as the request asks. The readings themselves go
// through the writer.
class RecordingControl : public QObject
{
    Q_OBJECT

public:
    RecordingControl(const ScaleSettings &settings, Recorder &recorder, Clock &clock, Prompts &prompts,
                     QObject *parent = nullptr);

    void setDatabase(Database *database) { m_database = database; }
    // The file layer of the recording and its pair; tests put a failing one.
    void setFileIO(FileIO &io);

    // The recording start. True when the recording file is open and recording
    // is on; false, with a message, when the name is refused or the file
    // could not be written. A chosen file that exists is replaced only when
    // the request says so; otherwise the recording takes a dated name beside it.
    bool recordingStart(const RecordingRequest &request);
    // The recording of a scheduler's cycle at `path`, a name no file has,
    // with `comment` in its header and its WAV pair at `wav`; the same
    // header, file info and lamp as every recording. False, with a message,
    // when the file cannot be made.
    // `seconds` is the cycle's length, stated in the header.
    bool cycleRecordingStart(const QString &path, const QString &comment, const WavPairPaths &wav, double seconds);
    // Recording on: the lamp and "REC on". The scheduler's wait shows it too.
    void recordingOn();
    // While a schedule holds them, the lamp and "REC on" stay as they are
    // when a recording ends (a cycle, or the Stop of a playback beside the
    // wait); only the schedule's own Stop releases them.
    void holdForSchedule(bool held) { m_scheduleHeld = held; }
    // One reading, taken at `taken` (now when not given):
    // a record is stamped with the time its next reading was taken. A failed
    // write ends the recording; everything written before it stays in the
    // file. Its message is shown from the event loop, after the reading's
    // pass, so the live session goes on drawing behind it.
    void writeReading(const Reading &reading, const QDateTime &taken = {});
    // A reading a live session handed out: written while recording, let go otherwise.
    void takeReading(const TakenReading &reading)
    {
        if (m_recording)
            writeReading(reading.reading, reading.taken);
    }
    // The recording end ("REC off", unless a schedule holds it). The
    // readings of the record being filled are not written.
    void recordingEnd();
    // Fixes the sizes of the companion pair and closes it.
    void finishWavPair();
    // The recording's readings go into its WAV pair too.
    bool isWavRecording() const { return m_wavRecording; }
    bool isFileOpen() const { return m_writer.isOpen(); }
    // Recording is on: "REC on" and the lamp.
    bool isRecording() const { return m_recording; }

    // The path a recording chosen as `chosen` would get on `day`: the name
    // itself when it exists (it is replaced once the user agrees), else the
    // dated name with the first number that neither a recording nor a WAV
    // file of its pair uses yet; empty when every number of the day is used.
    static QString recordingPathFor(const QString &chosen, const QDate &day);
    // The question asked before an existing file is replaced: the save
    // dialog's own, as it reads in Italian.
    static QString replaceQuestion(const QString &fileTitle);
    // Why a chosen name cannot become a recording (too long, a file of the
    // program, something other than a file); empty when it can.
    static QString nameRefusal(const QString &chosen);
    // Whether the chosen name is taken, so that recording there replaces it.
    static bool chosenExists(const QString &chosen);

    // The recording being written, or the one last chosen to play or mark.
    CurrentRecording &current() { return m_current; }
    const CurrentRecording &current() const { return m_current; }
    RecordWriter &writer() { return m_writer; }
    // Puts `event` with `fields` into the ledger of the recording being
    // written, at `at` (now when not given); nothing while none is.
    void noteInLedger(const QString &event, const QJsonObject &fields = {}, const QDateTime &at = {});
    WavPair &wavPair() { return m_wav; }
    // The recorder's name when the set-up names its recorders ("Pianta A"):
    // each ledger's start line carries it, so its recording can be told apart
    // from the others' later.
    void setRecorderName(const QString &name) { m_recorderName = name; }

Q_SIGNALS:
    void recIndicatorChanged(bool on);       // "REC on" on red / "REC off" on yellow
    void recordNumberChanged(int number);    // records written so far
    void captionChanged(const QString &);    // the main window's caption
    void fileInfoChanged(const QString &);   // the recording's description the notes window shows
    void recordCompleted();                  // a data record and its WAV bytes are on the disk
    void writeFailed(const QString &message); // the recording ended on a failed write
    void knobWindowRequested();

private:
    void setLamp(bool on);
    void failWrite(const QString &error);
    bool refuseStart(const QString &message);
    bool createRecordingFile(const QDate &day, bool replace, QString *error);
    void openWavPair(bool replaced, bool wanted);
    void openWavPairAt(const WavPairPaths &pair);
    bool writeHeader(const QString &comment, double seconds, QString *error);
    void indicatorOff();

    const ScaleSettings &m_settings; // the rate and screen written into each header
    Recorder &m_recorder;
    Clock &m_clock;
    Prompts &m_prompts;
    Database *m_database = nullptr;
    void openLedger();
    void closeLedger();

    CurrentRecording m_current;
    RecordWriter m_writer;
    WavPair m_wav;
    bool m_wavRecording = false;
    bool m_recording = false;
    LedgerWriter m_ledger;
    long long m_skippedBefore = 0; // the recorder's skipped lines when the record began
    bool m_scheduleHeld = false;
    QString m_recorderName;
};

} // namespace zelvane
