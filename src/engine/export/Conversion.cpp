/*
 * Converts a recording into a pair of WAV files, one per channel, and reports the state of an
 * existing pair. WavConversion works in three stages. start checks the input, opens the recording
 * and writes a header into each staged output. step appends the samples of a batch of whole
 * records to both files. finish writes the sizes into the headers and commits both files together,
 * while a failure or cancel drops the staged files. convertToWavPair drives this in one call, and
 * ConversionEngine drives it from the event loop in short time slices, reporting progress and the
 * outcome through Prompts and signals.
 */
#include "engine/export/Conversion.h"

#include "platform/FileIO.h"
#include "platform/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstring>
#include <limits>

namespace zelvane {

WavPairState wavPairState(const WavPairPaths &pair)
{
    const bool incr = QFileInfo::exists(pair.increspature);
    const bool marea = QFileInfo::exists(pair.marea);
    if (!incr && !marea)
        return WavPairState::None;
    // A pair touched by an interrupted conversion counts as Mixed even when both files exist;
    // otherwise one file alone is Partial and both files are Whole.
    if (inInterruptedSet(pair.increspature) || inInterruptedSet(pair.marea))
        return WavPairState::Mixed;
    return incr && marea ? WavPairState::Whole : WavPairState::Partial;
}

QString wavPairStateName(WavPairState state)
{
    switch (state) {
    case WavPairState::None: return QStringLiteral("none");
    case WavPairState::Partial: return QStringLiteral("partial");
    case WavPairState::Mixed: return QStringLiteral("mixed");
    // Whole leaves the switch to reach the return below, so each enumerator is named in the switch
    // and still has a name.
    case WavPairState::Whole: break;
    }
    return QStringLiteral("complete");
}

namespace {

constexpr int kStepSliceMs = 15;
constexpr qint64 kRecordsPerCheck = 256;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

WavFormat conversionFormat(int sampleRate, int channels, int bitsPerSample)
{
    WavFormat f;
    f.sampleRate = sampleRate;
    f.channels = channels;
    f.bitsPerSample = bitsPerSample;
    // byteRate is the bytes of one frame of all channels times the frames per second.
    f.byteRate = blockAlignFor(bitsPerSample, channels) * sampleRate;
    return f;
}

WavConversion::~WavConversion()
{
    // A conversion destroyed before finish removes its unfinished files.
    cancel();
}

bool WavConversion::start(const QString &recordingPath, const ConversionPaths &paths, const WavFormat &format,
                          QString *error)
{
    // Any earlier conversion is dropped first, so one object can be started again.
    cancel();
    // A folder or a FIFO is not a recording (and opening a FIFO would wait for ever).
    const QFileInfo info(recordingPath);
    // A path that does not exist falls through to open, which gives its own reason.
    if (info.exists() && !info.isFile())
        return fail(error, QCoreApplication::translate("zelvane::Conversion", "Impossibile aprire il file %1: non è un file normale")
                               .arg(native(recordingPath)));
    QString why;
    if (!m_recording.open(recordingPath, &why))
        return fail(error, why);
    // Its records are still coming, and its own WAV pair is open under the
    // names the conversion would replace.
    if (isBeingWritten(recordingPath)) {
        m_recording.close();
        return fail(error, QCoreApplication::translate("zelvane::Conversion", "Impossibile convertire il file %1: la registrazione è ancora in corso. "
                                          "Convertirla dopo averla fermata.")
                               .arg(native(recordingPath)));
    }
    m_path = recordingPath;
    // The conversion begins at record 2 and runs to the last whole record, so m_last - 1 records
    // are written, which is what the size check counts.
    m_next = 2;
    // A partial record at the end is not a record: only whole ones are converted.
    m_last = m_recording.recordCount();
    m_finalPaths[0] = paths.increspature;
    m_finalPaths[1] = paths.marea;
    // The RIFF size field is 32 bits and counts the file less its first 8 bytes. Each channel file
    // holds the header plus kSamplesPerRecord bytes per record.
    if (kWavHeaderSize + (m_last - 1) * kSamplesPerRecord - 8 > std::numeric_limits<std::uint32_t>::max()) {
        m_recording.close();
        return fail(error, QCoreApplication::translate("zelvane::Conversion", "Impossibile scrivere il file %1: oltre 4 GB non è un file WAV")
                               .arg(native(paths.increspature)));
    }
    const QByteArray header = wavHeader(format);
    m_staged = std::make_unique<StagedFiles>(*m_io);
    for (int i = 0; i < 2; ++i) {
        // Both files are staged and get their headers first; from then on m_length is the byte
        // length of each file, and the two grow alike.
        m_files[i] = m_staged->add(m_finalPaths[i], error);
        if (!m_files[i]) {
            cancel();
            return false;
        }
        if (!m_files[i]->writeAt(0, header.constData(), header.size()))
            return failWrite(i, error);
    }
    m_length = kWavHeaderSize;
    return true;
}

bool WavConversion::failWrite(int index, QString *error)
{
    // The error text is read before cancel, because cancel nulls m_files.
    const QString text = fileFailureText("scrivere", m_finalPaths[index], m_files[index]->error());
    cancel();
    return fail(error, text);
}

bool WavConversion::step(qint64 records, QString *error)
{
    if (!m_staged)
        return fail(error, QCoreApplication::translate("zelvane::Conversion", "Nessuna conversione in corso"));
    // A batch stops at m_last: from record 2 of 10 with 256 asked, end is 10 and 9 records are
    // read in one call. Once m_next has passed m_last, nothing is done.
    const qint64 end = std::min(m_last, m_next + records - 1);
    if (end < m_next)
        return true;
    const qint64 count = end - m_next + 1;
    QByteArray channel[2];
    for (QByteArray &bytes : channel)
        bytes.reserve(count * kSamplesPerRecord);
    QByteArray block;
    if (!m_recording.readRecords(m_next, count, block)) {
        const QString text =
            QCoreApplication::translate("zelvane::Conversion", "Impossibile leggere il record %1 del file %2").arg(m_next).arg(native(m_path));
        cancel();
        return fail(error, text);
    }
    RecordingRecord record;
    for (qint64 i = 0; m_next <= end; ++m_next, ++i) {
        // Each record is copied into a RecordingRecord so its fields can be picked out; each
        // channel takes kSamplesPerRecord bytes from it.
        std::memcpy(record.bytes.data(), block.constData() + i * kRecordSize, kRecordSize);
        // The 513th byte of each field is the end mark, not a sample.
        channel[0].append(record.field(fieldIncrespature), kSamplesPerRecord);
        channel[1].append(record.field(fieldMarea), kSamplesPerRecord);
    }
    for (int i = 0; i < 2; ++i) {
        if (!m_files[i]->writeAt(m_length, channel[i].constData(), channel[i].size()))
            return failWrite(i, error);
    }
    // Both channel buffers have the same size, so one length serves as the write offset for both
    // files.
    m_length += channel[0].size();
    return true;
}

bool WavConversion::finish(QString *error)
{
    if (!m_staged)
        return fail(error, QCoreApplication::translate("zelvane::Conversion", "Nessuna conversione in corso"));
    // Every write was whole, so the length is the count of bytes written.
    for (int i = 0; i < 2; ++i) {
        // Only now are the data lengths known, so they are patched into both headers before the
        // commit.
        if (!writeWavSizes(*m_files[i], m_length))
            return failWrite(i, error);
    }
    if (!m_staged->commit(error)) {
        cancel();
        return false;
    }
    // Releasing the staged set after the commit leaves the files in place, and a later cancel
    // finds nothing left to remove.
    m_staged.reset();
    m_files[0] = m_files[1] = nullptr;
    m_recording.close();
    return true;
}

void WavConversion::cancel()
{
    m_staged.reset(); // removes the hidden files of an unfinished pair
    m_files[0] = m_files[1] = nullptr;
    m_recording.close();
}

bool convertToWavPair(const QString &increspaturePath, const QString &mareaPath, const QString &recordingPath,
                const WavFormat &format, QString *error, FileIO &io)
{
    WavConversion conversion(io);
    if (!conversion.start(recordingPath, {increspaturePath, mareaPath}, format, error))
        return false;
    // Steps through batches of 256 records until the last whole record is written; the caller
    // waits for the whole conversion.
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
    // A single-shot timer with a zero interval runs each step from the event loop once it is idle,
    // and runStep restarts it while work remains.
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ConversionEngine::runStep);
}

bool ConversionEngine::start(const QString &recordingPath)
{
    // A second start while a conversion runs is refused without a message.
    if (m_running)
        return false;
    m_paths = wavPathsFor(recordingPath);
    QString error;
    if (!m_conversion.start(recordingPath, m_paths, conversionFormat(), &error)) {
        m_prompts.message(error, {}, Prompts::Icon::Critical);
        // The failure is shown and finished(false) is still emitted, so listeners see the end of a
        // start that failed.
        emit finished(false);
        return false;
    }
    m_running = true;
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
        // The clock is checked only between batches of kRecordsPerCheck records, so a slice can
        // run past 15 ms by one batch.
        if (!m_conversion.step(kRecordsPerCheck, &error))
            return end(false, error);
    }
    emit progress(m_conversion.recordsDone(), m_conversion.dataRecords());
    if (!m_conversion.atEnd()) {
        // Rearming the timer returns control to the event loop, letting other events run between
        // slices.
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
    // m_running is cleared before the message and the signal, so a listener may start a new
    // conversion at once.
    m_running = false;
    m_prompts.message(text, {}, ok ? Prompts::Icon::None : Prompts::Icon::Critical);
    emit finished(ok);
}

} // namespace zelvane
