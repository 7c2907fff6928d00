#pragma once

#include "acquisition/MainState.h"
#include "acquisition/RecordWriter.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/Language.h"
#include "platform/Prompts.h"
#include "platform/Recorder.h"
#include "wav/WavFile.h"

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

// Starting and ending a recording: the file dialog, the name with its date,
// the comment and header, the optional companion WAV pair, the recorder's lamp
// and the "REC on" indicator. The readings themselves go through the writer.
class RecordingControl : public QObject
{
    Q_OBJECT

public:
    RecordingControl(MainState &state, Recorder &recorder, Clock &clock, Prompts &prompts,
                     QObject *parent = nullptr);

    void setDatabase(Database *database) { m_database = database; }
    // The file layer of the recording and its pair; tests put a failing one.
    void setFileIO(FileIO &io);

    // The recording start. True when the recording file is open and recording
    // is on; false when the user cancelled (the Stop action has then run),
    // the name was too long or the file could not be written.
    bool recordingStart();
    // One reading from sampleBuffer, taken at `taken` (now when not given):
    // a record is stamped with the time its next reading was taken. A failed
    // write ends the recording; everything written before it stays in the
    // file. Its message is shown from the event loop, after the reading's
    // pass, so the live session goes on drawing behind it.
    void writeReading(const QDateTime &taken = {});
    // The recording end ("REC off"). The readings of the record being filled
    // are not written.
    void recordingEnd();
    // Fixes the sizes of the companion pair and closes it.
    void finishWavPair();
    bool isFileOpen() const { return m_writer.isOpen(); }

    // Name given to a new recording: base + "_" + d-m-yyyy + "@" + number + ".txt".
    static QString datedName(const QString &chosen, const QDate &day, int number = 0);
    // The path a recording chosen as `chosen` would get on `day`: the name
    // itself when it exists (it is replaced once the user agrees), else the
    // dated name with the first number that neither a recording nor a WAV
    // file of its pair uses yet; empty when every number of the day is used.
    static QString recordingPathFor(const QString &chosen, const QDate &day);
    // The question asked before an existing file is replaced: the save
    // dialog's own, as it reads in Italian.
    static QString replaceQuestion(const QString &fileTitle);

    RecordWriter &writer() { return m_writer; }
    WavPair &wavPair() { return m_wav; }

Q_SIGNALS:
    void stopRequested();                    // the Stop action must run
    void recIndicatorChanged(bool on);       // "REC on" on red / "REC off" on yellow
    void recordNumberChanged(int number);    // tx_recordN
    void captionChanged(const QString &);    // the main window's caption
    void fileInfoChanged(const QString &);   // lb_FileInfo of the notes window
    void recordCompleted();                  // a data record and its WAV bytes are on the disk
    void writeFailed(const QString &message); // the recording ended on a failed write
    void knobWindowRequested();

private:
    void setLamp(bool on);
    void failWrite(const QString &error);
    bool refuseStart(const QString &message);
    bool createRecordingFile(const QDate &day, bool replace, QString *error);
    void openWavPair(bool replaced);

    MainState &m_state;
    Recorder &m_recorder;
    Clock &m_clock;
    Prompts &m_prompts;
    Database *m_database = nullptr;
    RecordWriter m_writer;
    WavPair m_wav;
};

} // namespace zelvane
