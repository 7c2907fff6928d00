#pragma once

#include "acquisition/RecordingFile.h"
#include "platform/Prompts.h"
#include "wav/WavFile.h"

#include <QObject>
#include <QSaveFile>
#include <QTimer>

#include <memory>

namespace zelvane {

// The two WAV files a recording is converted into, next to it:
// "prova.txt" gives "prova_Increspatura.wav" and "prova_Marea.wav".
struct ConversionPaths
{
    QString increspature;
    QString marea;
};
ConversionPaths wavPathsFor(const QString &recordingPath);

// The format the conversion window's option groups stand for; the groups are
// fixed at 8000 Hz, mono, 8 bits.
WavFormat conversionFormat(int sampleRate = 8000, int channels = 1, int bitsPerSample = 8);

inline const QString kConversionDone = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts","Registrazione file wav completa: output wav files => "));

// One conversion of a recording into its WAV pair, record by record. Each WAV
// is written to a temporary file beside it and renamed into place only when
// complete, so a failure never leaves a half-written file under the final
// name and never harms an existing one.
class WavConversion
{
public:
    ~WavConversion();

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
    // Whole records are read in blocks straight from the file: one call per
    // few hundred records instead of one per record.
    QFile m_recording;
    QString m_path;
    std::unique_ptr<QSaveFile> m_increspature;
    std::unique_ptr<QSaveFile> m_marea;
    qint64 m_next = 2;
    qint64 m_last = 1;
};

// The whole conversion in one call, for the command line. The result is
// true when both files are in place.
bool CreateRIFF(const QString &increspaturePath, const QString &mareaPath, const QString &recordingPath,
                const WavFormat &format, QString *error);

// The conversion as the window runs it: in short steps on a timer, so the
// other windows stay responsive, reporting progress and telling the user how
// it ended through `prompts`.
class ConversionEngine : public QObject
{
    Q_OBJECT

public:
    explicit ConversionEngine(Prompts &prompts, QObject *parent = nullptr);

    bool isRunning() const { return m_running; }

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
