/*
 * Converts a recording file made of fixed-size records into two 8-bit WAV files, taking one field
 * of each record for each file. WavConversion works in three phases: start opens the recording and
 * writes a header into two QSaveFile temporaries, each step copies a batch of records' samples
 * into both, and finish writes the size fields from each file's length and commits. Any failure
 * calls cancel, which discards both temporaries. CreateRIFF runs these phases in one loop.
 * ConversionEngine runs them from a zero-interval single-shot timer in slices of about 15 ms,
 * emitting progress as it goes and reporting the outcome through Prompts.
 */
#include "wav/Conversion.h"

#include "platform/FileIO.h"
#include "platform/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace zelvane {

namespace {

// kStepSliceMs is the time budget of one timer slice. kRecordsPerCheck is the number of records
// converted between two checks of the clock.
constexpr int kStepSliceMs = 15;
constexpr qint64 kRecordsPerCheck = 256;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// fail stores the text only when a pointer is given and always returns false, so a caller can
// return its result directly.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool writeFailed(QString *error, const QSaveFile &file)
{
    return fail(error, QCoreApplication::translate("zelvane::Conversion", "Impossibile scrivere il file %1: %2").arg(native(file.fileName()),
                                                                               file.errorString()));
}

// Writes the value as 4 little-endian bytes at offset; a failed seek or a short write returns
// false.
bool writeAt(QSaveFile &file, qint64 offset, std::uint32_t value)
{
    char bytes[4];
    qToLittleEndian(static_cast<quint32>(value), bytes);
    return file.seek(offset) && file.write(bytes, 4) == 4;
}

// The sizes as the pair writer fixes them: from the length of the file.
bool fixSizes(QSaveFile &file, QString *error)
{
    // The RIFF size is everything after its first 8 bytes, and the data size is everything after
    // the 44-byte header. For example, a 1044-byte file gets 1036 at offset 4 and 1000 at offset
    // 40.
    const qint64 length = file.size();
    if (length - 8 > std::numeric_limits<std::uint32_t>::max())
        return fail(error, QCoreApplication::translate("zelvane::Conversion", "Impossibile scrivere il file %1: oltre 4 GB non è un file WAV")
                               .arg(native(file.fileName())));
    if (!writeAt(file, 4, std::uint32_t(length - 8)) || !writeAt(file, 40, std::uint32_t(length - kWavHeaderSize)))
        return writeFailed(error, file);
    return true;
}

} // namespace

ConversionPaths wavPathsFor(const QString &recordingPath)
{
    // Only the ".txt" extension is taken off; any other name keeps its whole
    // text, so the pair never lands under a shortened name or another folder.
    QString base = recordingPath;
    // The match ignores case, so "prova.TXT" gives "prova_Increspatura.wav", while "prova.dat"
    // gives "prova.dat_Increspatura.wav".
    if (base.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        base.chop(4);
    return {base + QStringLiteral("_Increspatura.wav"), base + QStringLiteral("_Marea.wav")};
}

WavFormat conversionFormat(int sampleRate, int channels, int bitsPerSample)
{
    WavFormat f;
    f.sampleRate = sampleRate;
    f.channels = channels;
    f.bitsPerSample = bitsPerSample;
    // With the defaults, the block align is 1 and the byte rate is 1 × 8000 = 8000.
    f.byteRate = blockAlignFor(bitsPerSample, channels) * sampleRate;
    return f;
}

WavConversion::~WavConversion()
{
    // An unfinished conversion is cancelled here, so its temporaries are dropped and the final
    // names are left untouched.
    cancel();
}

bool WavConversion::start(const QString &recordingPath, const ConversionPaths &paths, const WavFormat &format,
                          QString *error)
{
    // A previous conversion in progress is abandoned before the new one begins.
    cancel();
    // A folder or a FIFO is not a recording (and opening a FIFO would wait for ever).
    const QFileInfo info(recordingPath);
    // A path that does not exist passes this check, and openRegularFile then reports the error.
    if (info.exists() && !info.isFile())
        return fail(error, QCoreApplication::translate("zelvane::Conversion", "Impossibile aprire il file %1: non è un file normale")
                               .arg(native(recordingPath)));
    QString why;
    if (!openRegularFile(recordingPath, m_recording, &why, QIODevice::Unbuffered))
        return fail(error, QCoreApplication::translate("zelvane::Conversion", "Impossibile aprire il file %1: %2").arg(native(recordingPath), why));
    m_path = recordingPath;
    // Records are numbered from 1, and conversion begins at record 2, so record 1 is never
    // written. For example, a file of 10 whole records gives m_last 10 and dataRecords() 9, and
    // records 2 to 10 are converted.
    m_next = 2;
    // A partial record at the end is not a record: only whole ones are converted.
    m_last = m_recording.size() / kRecordSize;
    const QByteArray header = wavHeader(format);
    for (auto *slot : {&m_increspature, &m_marea}) {
        const QString &path = slot == &m_increspature ? paths.increspature : paths.marea;
        *slot = std::make_unique<QSaveFile>(path);
        QSaveFile &file = **slot;
        if (!file.open(QIODevice::WriteOnly)) {
            // The text is built before cancel, because cancel destroys the QSaveFile whose
            // errorString it needs; the same order is kept at 273.
            const QString text = QCoreApplication::translate("zelvane::Conversion", "Impossibile creare il file %1: %2").arg(native(path), file.errorString());
            cancel();
            return fail(error, text);
        }
        if (file.write(header) != header.size()) {
            writeFailed(error, file);
            cancel();
            return false;
        }
    }
    return true;
}

bool WavConversion::step(qint64 records, QString *error)
{
    if (!m_increspature)
        return fail(error, QCoreApplication::translate("zelvane::Conversion", "Nessuna conversione in corso"));
    // The batch is clamped to m_last. For example, with m_next 2, 256 records and m_last 100, end
    // is 100. When the conversion is at its end or records is 0 or less, end < m_next, and the
    // call returns true without doing anything.
    const qint64 end = std::min(m_last, m_next + records - 1);
    if (end < m_next)
        return true;
    QByteArray increspature;
    QByteArray marea;
    increspature.reserve((end - m_next + 1) * kSamplesPerRecord);
    marea.reserve(increspature.capacity());
    QByteArray block((end - m_next + 1) * kRecordSize, Qt::Uninitialized);
    // Record n starts at byte (n - 1) × kRecordSize, and the whole batch is read in one call; a
    // short read abandons the conversion.
    if (!m_recording.seek((m_next - 1) * kRecordSize)
        || m_recording.read(block.data(), block.size()) != block.size()) {
        const QString text =
            QCoreApplication::translate("zelvane::Conversion", "Impossibile leggere il record %1 del file %2").arg(m_next).arg(native(m_path));
        cancel();
        return fail(error, text);
    }
    RecordingRecord record;
    // m_next moves forward one record at a time, so after a successful step it already points at
    // the first record of the next batch, while i indexes records inside the block.
    for (qint64 i = 0; m_next <= end; ++m_next, ++i) {
        // Each record is copied into a RecordingRecord so that its fields can be reached through
        // field().
        std::memcpy(record.bytes.data(), block.constData() + i * kRecordSize, kRecordSize);
        // The 513th byte of each field is the end mark, not a sample.
        increspature.append(record.field(fieldIncrespature), kSamplesPerRecord);
        marea.append(record.field(fieldMarea), kSamplesPerRecord);
    }
    for (auto [file, bytes] : {std::pair{m_increspature.get(), &increspature}, std::pair{m_marea.get(), &marea}}) {
        if (file->write(*bytes) != bytes->size()) {
            writeFailed(error, *file);
            cancel();
            return false;
        }
    }
    return true;
}

bool WavConversion::finish(QString *error)
{
    if (!m_increspature)
        return fail(error, QCoreApplication::translate("zelvane::Conversion", "Nessuna conversione in corso"));
    for (QSaveFile *file : {m_increspature.get(), m_marea.get()}) {
        // writeFailed always returns false, so a failed commit makes ok false and also sets the
        // message. The commit is what renames the temporary into place.
        const bool ok = fixSizes(*file, error) && (file->commit() || writeFailed(error, *file));
        if (!ok) {
            cancel();
            return false;
        }
    }
    // With both slots empty, any later step or finish reports that no conversion is in progress.
    m_increspature.reset();
    m_marea.reset();
    m_recording.close();
    return true;
}

void WavConversion::cancel()
{
    // Dropping an uncommitted QSaveFile removes its temporary file.
    for (auto *slot : {&m_increspature, &m_marea}) {
        // cancelWriting is called before the reset, so the drop discards the temporary instead of
        // committing it.
        if (*slot)
            (*slot)->cancelWriting();
        slot->reset();
    }
    m_recording.close();
}

bool CreateRIFF(const QString &increspaturePath, const QString &mareaPath, const QString &recordingPath,
                const WavFormat &format, QString *error)
{
    WavConversion conversion;
    if (!conversion.start(recordingPath, {increspaturePath, mareaPath}, format, error))
        return false;
    while (!conversion.atEnd()) {
        if (!conversion.step(256, error))
            return false;
    }
    return conversion.finish(error);
}

ConversionEngine::ConversionEngine(Prompts &prompts, QObject *parent)
    : QObject(parent)
    , m_prompts(prompts)
{
    // A single-shot timer with zero interval runs each slice as soon as the event loop is free. It
    // is restarted only while work remains, so at most one slice is ever pending.
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ConversionEngine::runStep);
}

bool ConversionEngine::start(const QString &recordingPath)
{
    // A second start while one is running is refused without a message and without a finished
    // signal.
    if (m_running)
        return false;
    m_paths = wavPathsFor(recordingPath);
    QString error;
    if (!m_conversion.start(recordingPath, m_paths, conversionFormat(), &error)) {
        m_prompts.message(error, {}, Prompts::Icon::Critical);
        // When the start fails, finished(false) is emitted without any progress signal before it.
        emit finished(false);
        return false;
    }
    m_running = true;
    // progress(0, total) is emitted before the first slice.
    emit progress(0, m_conversion.dataRecords());
    m_timer.start();
    return true;
}

void ConversionEngine::runStep()
{
    QString error;
    QElapsedTimer slice;
    slice.start();
    // Records in small batches until the time slice is used, then yield.
    while (!m_conversion.atEnd() && slice.elapsed() < kStepSliceMs) {
        if (!m_conversion.step(kRecordsPerCheck, &error))
            return end(false, error);
    }
    emit progress(m_conversion.recordsDone(), m_conversion.dataRecords());
    if (!m_conversion.atEnd()) {
        m_timer.start();
        return;
    }
    if (!m_conversion.finish(&error))
        return end(false, error);
    // The success message lists both output paths, each on its own line.
    end(true, translatedText(kConversionDone) + QLatin1Char('\n') + m_paths.increspature + QLatin1Char('\n') + m_paths.marea);
}

void ConversionEngine::end(bool ok, const QString &text)
{
    // The flag is cleared first, so isRunning() is already false when the message shows and when
    // finished is emitted.
    m_running = false;
    m_prompts.message(text, {}, ok ? Prompts::Icon::None : Prompts::Icon::Critical);
    emit finished(ok);
}

} // namespace zelvane
