#pragma once

#include "core/RecordingFile.h"
#include "core/RecordingNames.h"
#include "core/WavFile.h"
#include "platform/FileIO.h"
#include "platform/Prompts.h"
#include "platform/StagedFiles.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace zelvane {

// The two WAV files a recording is converted into, next to it: the pair a
// recording is written with (wavPairFor).
using ConversionPaths = WavPairPaths;
inline ConversionPaths wavPathsFor(const QString &recordingPath)
{
    return wavPairFor(recordingPath);
}

// How a recording's WAV pair stands: neither file, one of the two, both
// from one run, or a mix of a newer and an older file that a run killed
// between its renames left (the next conversion or WAV reader of the pair
// puts it right).
enum class WavPairState { None, Partial, Mixed, Whole };
WavPairState wavPairState(const WavPairPaths &pair);
// "none", "partial", "mixed" or "complete", as the command line prints it.
QString wavPairStateName(WavPairState state);

// The format the conversion window's option groups stand for; the groups are
// fixed at 8000 Hz, mono, 8 bits.
WavFormat conversionFormat(int sampleRate = 8000, int channels = 1, int bitsPerSample = 8);

inline const QString kConversionDone = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts","Registrazione file wav completa: output wav files => "));

// One conversion of a recording into its WAV pair, record by record. Both
// WAV files are built under hidden names beside their final ones through the
// checked file layer, and put in place together only when both are whole
// and synced: a failure never leaves a cut file under a final name, and an
// older pair is replaced whole or not at all. A recording that is still
// being written is refused.
class WavConversion
{
public:
    explicit WavConversion(FileIO &io = FileIO::system()) : m_io(&io) {}
    ~WavConversion();

    void setFileIO(FileIO &io) { m_io = &io; }

    bool start(const QString &recordingPath, const ConversionPaths &paths, const WavFormat &format,
               QString *error);
    // Converts up to `records` further data records; false on a failure,
    // after which the conversion is abandoned.
    bool step(qint64 records, QString *error);
    bool atEnd() const { return m_next > m_last; }
    // Fixes both sizes and puts both files in place.
    bool finish(QString *error);
    void cancel();

    qint64 recordsDone() const { return m_next - 2; }
    qint64 dataRecords() const { return m_last - 1; }

private:
    bool failWrite(int index, QString *error);

    FileIO *m_io;
    // Whole records are read in blocks straight from the file: one call per
    // few hundred records instead of one per record.
    RecordingFileReader m_recording;
    QString m_path;
    std::unique_ptr<StagedFiles> m_staged;
    OutputFile *m_files[2] = {nullptr, nullptr}; // increspature, marea
    QString m_finalPaths[2];
    qint64 m_length = 0; // of each WAV file so far
    qint64 m_next = 2;
    qint64 m_last = 1;
};

// The whole conversion in one call, for the command line. The result is
// true when both files are in place.
bool convertToWavPair(const QString &increspaturePath, const QString &mareaPath, const QString &recordingPath,
                const WavFormat &format, QString *error, FileIO &io = FileIO::system());

// The conversion as the window runs it: in short steps on a timer, so the
// other windows stay responsive, reporting progress and telling the user how
// it ended through `prompts`.
class ConversionEngine : public QObject
{
    Q_OBJECT

public:
    explicit ConversionEngine(Prompts &prompts, QObject *parent = nullptr);

    bool isRunning() const { return m_running; }
    void setFileIO(FileIO &io) { m_conversion.setFileIO(io); }

public slots:
    // Starts converting `recordingPath` into its pair; false when it cannot start.
    bool start(const QString &recordingPath);

signals:
    void progress(qint64 done, qint64 total);
    void finished(bool ok);

private:
    void runStep();
    void end(bool ok, const QString &text);

    Prompts &m_prompts;
    WavConversion m_conversion;
    ConversionPaths m_paths;
    QTimer m_timer;
    bool m_running = false;
};

} // namespace zelvane
