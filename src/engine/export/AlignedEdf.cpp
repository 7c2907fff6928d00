// Several recordings as one EDF+ file on one time axis (see AlignedExport.h).
// Two passes over the recordings: the first finds how many data records and
// annotations the file needs (EDFlib wants the number of annotation signals
// before the first data record), the second writes them, by the same code.

#include "engine/export/AlignedStream.h"
#include "engine/export/EdfParts.h"
#include "engine/export/ExportSink.h"

#include "core/Numbers.h"
#include "platform/StagedFiles.h"

#include <QFile>

#include <edflib.h>

#include <cerrno>
#include <limits>

namespace zelvane::aligned {

namespace {

// A channel's value where its recording has no reading: below every reading.
constexpr short kNoReading = -256;
// Two readings at most this many steps apart are a stretch without a stop:
// a sample between them takes the nearer, however far, so that a device a
// little slow leaves no holes. Elsewhere (before a stop or after one) a
// reading is taken within half a step only, never twice for one stop.
constexpr double kSteady = 1.5;

// One EDF+ annotation as it will be written: onset, optional duration and text.
struct Annotation
{
    qint64 onset;    // 100 microsecond units from the start
    qint64 duration; // the same units, -1 when it has none
    QByteArray text;
};

qint64 units(double seconds)
{
    // For example, 2.5 s becomes 25000 units.
    return roundHalfEven(seconds * 10000.0);
}

// One recording's samples along the axis.
class Track
{
public:
    // At 100 readings a second and 2-second records, each step is 10 ms and each record holds 200
    // samples.
    Track(Stream &stream, const AlignedSource &source, double startMs, int seconds)
        : m_stream(stream),
          m_name(source.name),
          m_rate(source.rate),
          m_stepMs(1000.0 / source.rate),
          m_perRecord(int(std::llround(source.rate * seconds))),
          m_seconds(seconds),
          m_startMs(startMs)
    {
        // Each environment quantity gets a scale sized to the largest absolute value it takes
        // anywhere in this recording, so no value overflows its digital range.
        const LedgerPlacement &placement = stream.placement();
        std::vector<double> largest(std::size_t(placement.quantities.size()), 0.0);
        for (const LedgerPlacement::Environment &e : placement.environment)
            for (const auto &[name, value] : e.values) {
                double &l = largest[std::size_t(placement.quantities.indexOf(name))];
                l = std::max(l, std::abs(value));
            }
        for (const double l : largest)
            m_scales.push_back(edf::EnvironmentScale::of(l));
        m_incr.resize(std::size_t(m_perRecord));
        m_marea.resize(std::size_t(m_perRecord));
        // Each quantity has one value per second of the record, not one per sample.
        m_environment.assign(m_scales.size(), std::vector<short>(std::size_t(seconds)));
    }

    int perRecord() const { return m_perRecord; }
    const std::vector<edf::EnvironmentScale> &scales() const { return m_scales; }
    bool byStamps() const { return m_byStamps; }
    qint64 unplaced() const { return m_unplaced; }

    // Readings are still to be placed.
    bool pending() const
    {
        if (!m_stream.atEnd())
            return true;
        // Once the stream is used up, one more record is due only if the last reading was never
        // placed and lies within half a step of the next sample's time.
        return m_havePrev && !m_prevUsed && timeOf(m_next) <= m_prevTime + m_stepMs / 2;
    }

    // The samples of data record `record` (0-based), into the buffers below.
    bool fill(qint64 record, QString *error)
    {
        std::size_t second = 0;
        for (int i = 0; i < m_perRecord; ++i) {
            // Samples are counted across the whole file. Record 3, sample 5 of 200 is sample 605,
            // at startMs + 605 × stepMs.
            m_next = record * m_perRecord + i;
            const Sample s = take(timeOf(m_next), error);
            if (s.failed)
                return false;
            m_incr[std::size_t(i)] = s.has ? s.increspatura : kNoReading;
            m_marea[std::size_t(i)] = s.has ? s.marea : kNoReading;
            // A stretch without readings opens at its first empty sample and is closed, with an
            // annotation, at the next sample that has a reading.
            if (!s.has && m_runStart < 0)
                m_runStart = m_next;
            if (s.has && m_runStart >= 0)
                endRun(m_next);
            // A quantity's value for each second: the one held at the
            // second's first sample.
            if (second < std::size_t(m_seconds)
                && double(i) >= double(second) * m_perRecord / m_seconds - 1e-9) {
                for (std::size_t q = 0; q < m_scales.size(); ++q) {
                    const std::optional<double> value = s.has ? (*s.environment)[q] : std::nullopt;
                    // A missing reading, or a quantity with no value at that moment, is written as
                    // the scale's "none" value.
                    m_environment[q][second] = value ? m_scales[q].digital(*value) : edf::EnvironmentScale::kNone;
                }
                ++second;
            }
        }
        // Points pending() at the first sample of the next record.
        m_next = (record + 1) * m_perRecord;
        return true;
    }

    // After the last data record: the stretch without readings at the end
    // is named, and readings never placed are counted.
    void finish(qint64 records, QString *error)
    {
        // A stretch still open at the end is closed at the file's last sample.
        if (m_runStart >= 0)
            endRun(records * m_perRecord);
        if (m_havePrev && !m_prevUsed)
            ++m_unplaced;
        // Every reading left in the stream that was not taken as "next" is counted as unplaced. A
        // failing advance returns with the error set for run() to find.
        while (!m_stream.atEnd()) {
            if (!m_nextUsed)
                ++m_unplaced;
            m_nextUsed = false;
            if (!m_stream.advance(error))
                return;
        }
    }

    std::vector<Annotation> &annotations() { return m_annotations; }
    std::vector<short> &increspatura() { return m_incr; }
    std::vector<short> &marea() { return m_marea; }
    std::vector<std::vector<short>> &environment() { return m_environment; }

private:
    struct Sample
    {
        bool has = false; // the recording has a reading here
        const std::vector<std::optional<double>> *environment = nullptr;
        short increspatura = 0;
        short marea = 0;
        bool failed = false;
    };

    double timeOf(qint64 k) const { return m_startMs + double(k) * m_stepMs; }

    void endRun(qint64 end)
    {
        // Sample indices become seconds through the rate. A stretch from sample 250 to 300 at 100
        // a second gives onset 25000 and duration 5000 units.
        m_annotations.push_back({units(double(m_runStart) / m_rate), units(double(end - m_runStart) / m_rate),
                                 edf::annotationText(QStringLiteral("senza letture ") + m_name)});
        m_runStart = -1;
    }

    // The reading for `t`: the latest at or before it, or the first after
    // it, whichever is nearer; within half a step unless both are there
    // and steady.
    Sample take(double t, QString *error)
    {
        // Every reading at or before t moves into "prev". A prev that was never placed is counted
        // before it is replaced.
        while (!m_stream.atEnd() && m_stream.time() <= t) {
            if (m_havePrev && !m_prevUsed)
                ++m_unplaced;
            m_prevTime = m_stream.time();
            m_prevIncr = short(m_stream.increspatura());
            m_prevMarea = short(m_stream.marea());
            m_prevEnvironment = m_stream.environmentValues();
            m_prevByStamps = m_stream.byStamps();
            // The reading that becomes prev may already have been taken as "next" by an earlier
            // sample, so its used flag moves along with it.
            m_prevUsed = m_nextUsed;
            m_nextUsed = false;
            m_havePrev = true;
            if (!m_stream.advance(error))
                return Sample{false, nullptr, 0, 0, true};
        }
        // A missing side is infinitely far away, so it can never win or count as steady.
        const double before = m_havePrev ? t - m_prevTime : std::numeric_limits<double>::infinity();
        const double after = m_stream.atEnd() ? std::numeric_limits<double>::infinity() : m_stream.time() - t;
        // With 10 ms steps, a prev at 100 and a next at 112 are 12 ≤ 15 apart, so either may be
        // used up to 15 ms away. If the next is at 130 instead, only readings within 5 ms count.
        const double reach = before + after <= kSteady * m_stepMs ? kSteady * m_stepMs : m_stepMs / 2;
        // On a tie the earlier reading wins.
        if (before <= after && before <= reach) {
            m_prevUsed = true;
            // Once any placed reading was aligned by stamps, the track reports it for good.
            m_byStamps = m_byStamps || m_prevByStamps;
            return Sample{true, &m_prevEnvironment, m_prevIncr, m_prevMarea};
        }
        if (after <= reach) {
            m_nextUsed = true;
            m_byStamps = m_byStamps || m_stream.byStamps();
            return Sample{true, &m_stream.environmentValues(), short(m_stream.increspatura()), short(m_stream.marea())};
        }
        // Neither reading is close enough, so the sample has no reading.
        return Sample{};
    }

    Stream &m_stream;
    QString m_name;
    double m_rate;
    double m_stepMs;
    int m_perRecord;
    int m_seconds;
    double m_startMs;
    std::vector<edf::EnvironmentScale> m_scales;

    bool m_havePrev = false;
    double m_prevTime = 0;
    short m_prevIncr = 0;
    short m_prevMarea = 0;
    // A copy, because the stream's own values change when it advances.
    std::vector<std::optional<double>> m_prevEnvironment;
    bool m_prevByStamps = false;
    bool m_prevUsed = false;
    bool m_nextUsed = false; // the stream's current reading was taken
    qint64 m_next = 0;       // the next sample
    qint64 m_runStart = -1;  // of the stretch without readings going on
    // Readings that no sample took; reported in the summary.
    qint64 m_unplaced = 0;
    bool m_byStamps = false;

    std::vector<short> m_incr;
    std::vector<short> m_marea;
    std::vector<std::vector<short>> m_environment; // [quantity][second]
    std::vector<Annotation> m_annotations;
};

// A label of 16 characters at most that ends in `suffix`.
QByteArray label(const QString &name, const QString &suffix)
{
    // Keeps as much of the name as fits. "Stazione" with " Incr" keeps 11 characters of the name
    // and then adds the suffix.
    return (name.left(16 - suffix.size()) + suffix).toLatin1();
}

// One pass: the recordings opened again and placed on the axis, record by
// record; `write` is called with each data record's tracks filled.
struct Pass
{
    QList<AlignedSource> sources;
    std::vector<std::unique_ptr<Stream>> streams;
    std::vector<std::unique_ptr<Track>> tracks;
    qint64 startMs = 0;
    int seconds = 0;
    qint64 records = 0;

    // Each pass opens its own streams, so the counting pass and the writing pass read the
    // recordings separately.
    bool open(const QStringList &recordings, QString *error)
    {
        if (!openStreams(recordings, sources, streams, error))
            return false;
        // The axis starts at the earliest first reading of all recordings, floored to a whole
        // millisecond.
        double start = std::numeric_limits<double>::infinity();
        std::vector<double> rates;
        for (int i = 0; i < sources.size(); ++i) {
            start = std::min(start, streams[std::size_t(i)]->time());
            rates.push_back(sources[i].rate);
        }
        startMs = qint64(std::floor(start));
        for (const AlignedSource &s : sources) {
            const QString refusal = edfRefusal(s.rate, startMs);
            if (!refusal.isEmpty()) {
                *error = refusal;
                return false;
            }
        }
        // The record length is a number of whole seconds that holds a whole number of samples for
        // each rate. 0 means no such length was found.
        seconds = edf::wholeSeconds(rates);
        if (seconds == 0) {
            QStringList listed;
            for (const double r : rates)
                listed << formatNumber(r);
            *error = QCoreApplication::translate("zelvane::AlignedExport",
                                                 "Registrazioni a %1 letture al secondo non si possono scrivere "
                                                 "insieme in EDF+: nessun blocco di secondi interi (fino a un "
                                                 "minuto) contiene letture intere di ciascuna.")
                         .arg(listed.join(QStringLiteral(", ")));
            return false;
        }
        // Every track shares the same start and record length, so sample k of every recording
        // falls at the same time.
        for (std::size_t i = 0; i < streams.size(); ++i)
            tracks.push_back(std::make_unique<Track>(*streams[i], sources[int(i)], double(startMs), seconds));
        return true;
    }

    template<typename Write>
    bool run(Write &&write, QString *error)
    {
        for (records = 0;; ++records) {
            // Records are added until no track has readings left, so the slowest-ending recording
            // sets the length.
            if (std::none_of(tracks.begin(), tracks.end(), [](const auto &t) { return t->pending(); }))
                break;
            for (const auto &t : tracks)
                if (!t->fill(records, error))
                    return false;
            if (!write())
                return false;
        }
        for (const auto &t : tracks) {
            // finish() reports only through `error`, so it is cleared first and a non-empty error
            // afterwards means failure.
            error->clear();
            t->finish(records, error);
            if (!error->isEmpty())
                return false;
        }
        return true;
    }

    // Every annotation of the file, in time order.
    std::vector<Annotation> annotations() const
    {
        std::vector<Annotation> all;
        // The file's end in 100-µs units; event onsets are held within 0 to this end.
        const qint64 end = units(double(records * seconds));
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const QString &name = sources[int(i)].name;
            if (tracks[i]->byStamps())
                all.push_back({0, -1, edf::annotationText(name + QStringLiteral(": allineata dai timbri"))});
            for (const Stream::LedgerEvent &e : streams[i]->events())
                all.push_back({std::clamp<qint64>((e.ms - startMs) * 10, 0, end), -1,
                               edf::annotationText(name + QStringLiteral(": ") + e.text)});
            all.insert(all.end(), tracks[i]->annotations().begin(), tracks[i]->annotations().end());
        }
        // A stable sort keeps the order above among equal onsets.
        std::stable_sort(all.begin(), all.end(), [](const Annotation &a, const Annotation &b) { return a.onset < b.onset; });
        return all;
    }
};

} // namespace

bool exportEdf(const QStringList &recordings, const QString &out, double fullScaleVolt, AlignedSummary *summary,
               QString *error)
{
    for (const QString &recording : recordings)
        if (isSameFile(out, recording)) {
            *error = QCoreApplication::translate("zelvane::RecordingExport", "Il file di destinazione %1 è la registrazione stessa: scegliere un altro nome.")
                         .arg(QDir::toNativeSeparators(out));
            return false;
        }
    // The first pass counts.
    Pass count;
    // The counting pass writes nothing. It only fixes the record count and the annotations that
    // the header needs.
    if (!count.open(recordings, error) || !count.run([] { return true; }, error))
        return false;
    const std::vector<Annotation> annotations = count.annotations();
    // The written pass must come to this same count; otherwise a recording changed between the
    // passes.
    const qint64 records = count.records;
    // EDFlib keeps one annotation per annotation signal and data record and
    // drops the rest without a word: refuse rather than lose some.
    if (qint64(annotations.size()) > edf::kMostAnnotationSignals * records) {
        *error = QCoreApplication::translate("zelvane::EdfExport",
                                            "Il file EDF+ %1 può contenere al massimo %2 annotazioni, ne "
                                            "servirebbero %3: troppi eventi (alzare la soglia o la durata minima).")
                     .arg(out)
                     .arg(edf::kMostAnnotationSignals * records)
                     .arg(annotations.size());
        return false;
    }

    Pass pass;
    // A fresh pass, because the counting pass has used up its streams.
    if (!pass.open(recordings, error))
        return false;
    StagedFiles staged;
    // The data is written to a staged path. `out` is replaced only when commit() runs at the end.
    const OutputFile *file = staged.add(out, error);
    if (!file)
        return false;
    const QString temp = file->path();
    int signalCount = 0;
    for (const auto &t : pass.tracks)
        signalCount += 2 + int(t->scales().size());
    int handle = edfopen_file_writeonly(QFile::encodeName(temp).constData(), EDFLIB_FILETYPE_EDFPLUS, signalCount);
    if (handle < 0) {
        *error = fileFailureText("creare", out, errno);
        return false;
    }
    int cause = 0;
    // Keeps the last non-zero errno, so a later call that clears it does not hide the cause.
    const auto noteErrno = [&cause] {
        if (errno != 0)
            cause = errno;
    };
    const auto closeFile = [&handle] {
        if (handle >= 0)
            edfclose_file(handle);
        handle = -1;
    };

    const QDateTime start = QDateTime::fromMSecsSinceEpoch(pass.startMs, Qt::UTC);
    // The annotation signals needed are the annotations per record, rounded up. For 25 annotations
    // over 10 records that is 3, held between 1 and the EDF+ limit.
    const qint64 annotationSignals = std::clamp<qint64>(
        (qint64(annotations.size()) + records - 1) / std::max<qint64>(records, 1), 1, edf::kMostAnnotationSignals);
    // Each call runs only if the ones before it succeeded, and the first failure leaves ok false.
    bool ok = edf_set_datarecord_duration(handle, pass.seconds * int(edf::kUnitsPerSecond)) == 0
              && edf_set_number_of_annotation_signals(handle, int(annotationSignals)) == 0
              && edf_set_startdatetime(handle, start.date().year(), start.date().month(), start.date().day(),
                                       start.time().hour(), start.time().minute(), start.time().second())
                     == 0
              && edf_set_subsecond_starttime(handle, start.time().msec() * 10000) == 0
              && edf_set_equipment(handle, "Zelvane") == 0
              && edf_set_recording_additional(handle, "ore UTC") == 0;
    QList<QByteArray> labels;
    int signal = 0;
    const auto setSignal = [&](const QString &name, const QString &suffix, int samples, const QByteArray &unit,
                               int digitalMin, int digitalMax, double physicalMin, double physicalMax) {
        QByteArray text = label(name, suffix);
        // Two long names alike: the later is told by its place.
        if (labels.contains(text))
            text = label(QStringLiteral("R%1").arg(signal), suffix);
        labels << text;
        const QByteArray transducer = QStringLiteral("registratore %1").arg(name).toLatin1();
        // The chain continues from the header's ok, so a single failure anywhere marks the whole
        // header as failed.
        ok = ok && edf_set_samplefrequency(handle, signal, samples) == 0
             && edf_set_label(handle, signal, text.constData()) == 0
             && edf_set_transducer(handle, signal, transducer.constData()) == 0
             && edf_set_physical_dimension(handle, signal, unit.constData()) == 0
             && edf_set_digital_minimum(handle, signal, digitalMin) == 0
             && edf_set_digital_maximum(handle, signal, digitalMax) == 0
             && edf_set_physical_minimum(handle, signal, physicalMin) == 0
             && edf_set_physical_maximum(handle, signal, physicalMax) == 0;
        ++signal;
    };
    for (std::size_t i = 0; i < pass.tracks.size(); ++i) {
        const Track &t = *pass.tracks[i];
        const QString &name = pass.sources[int(i)].name;
        // -256..256 for -full scale..+full scale: a unit of exactly
        // fullScale / 256, as in the export of one recording.
        setSignal(name, QStringLiteral(" Incr"), t.perRecord(), "V", kNoReading, 256, -fullScaleVolt, fullScaleVolt);
        setSignal(name, QStringLiteral(" Marea"), t.perRecord(), "V", kNoReading, 256, -fullScaleVolt, fullScaleVolt);
        const QStringList &quantities = pass.streams[i]->placement().quantities;
        for (int q = 0; q < quantities.size(); ++q) {
            const double step = t.scales()[std::size_t(q)].step;
            // One value per second of the record, with a physical range of the digital range times
            // the quantity's step.
            setSignal(name, u' ' + quantities[q], pass.seconds, environmentUnit(quantities[q]).toLatin1(), -32768,
                      32767, -32768 * step, 32767 * step);
        }
    }
    if (!ok) {
        closeFile();
        *error = QCoreApplication::translate("zelvane::EdfExport", "Impossibile preparare l'intestazione EDF+ del file %1.").arg(out);
        return false;
    }

    const auto writeRecord = [&]() {
        // errno is cleared first so that noteErrno sees only what these writes set.
        errno = 0;
        bool written = true;
        // Signals must be written in the same order they were declared: per track, first
        // increspatura, then marea, then each quantity.
        for (const auto &t : pass.tracks) {
            written = written && edfwrite_digital_short_samples(handle, t->increspatura().data()) == 0
                      && edfwrite_digital_short_samples(handle, t->marea().data()) == 0;
            for (std::vector<short> &values : t->environment())
                written = written && edfwrite_digital_short_samples(handle, values.data()) == 0;
        }
        noteErrno();
        if (!written)
            *error = fileFailureText("scrivere", out, cause);
        return written;
    };
    // The error is either one set by a failed write or the record-count mismatch named below.
    if (!pass.run(writeRecord, error) || pass.records != records) {
        closeFile();
        if (error->isEmpty())
            *error = QCoreApplication::translate("zelvane::RecordingExport", "Il record %1 del file %2 è cambiato durante l'esportazione.")
                         .arg(pass.records)
                         .arg(QDir::toNativeSeparators(out));
        return false;
    }
    // Annotations are written after all data records, in the sorted order.
    for (const Annotation &a : annotations) {
        errno = 0;
        const int written = edfwrite_annotation_utf8(handle, a.onset, a.duration, a.text.constData());
        noteErrno();
        if (written != 0) {
            closeFile();
            *error = QCoreApplication::translate("zelvane::EdfExport", "Impossibile scrivere le annotazioni nel file %1.").arg(out);
            return false;
        }
    }
    errno = 0;
    const int closed = edfclose_file(handle);
    noteErrno();
    // The handle is closed at this point, whether or not the close succeeded, so closeFile must
    // not run again.
    handle = -1;
    if (closed != 0) {
        *error = fileFailureText("scrivere", out, cause);
        return false;
    }
    // The staged file is checked against the record count before it replaces `out`.
    if (!edf::confirmWritten(temp, out, records, cause, error) || !staged.commit(error))
        return false;

    if (summary) {
        AlignedSummary result;
        result.format = ExportFormat::Edf;
        result.sources = pass.sources;
        result.startMs = pass.startMs;
        result.dataRecords = records;
        result.recordSeconds = pass.seconds;
        double fastest = 0;
        for (int i = 0; i < result.sources.size(); ++i) {
            AlignedSource &s = result.sources[i];
            s.unplaced = pass.tracks[std::size_t(i)]->unplaced();
            s.byStamps = pass.tracks[std::size_t(i)]->byStamps();
            result.stampsOnly = result.stampsOnly || s.byStamps;
            fastest = std::max(fastest, s.rate);
        }
        // The step of the fastest recording. For example, 50 and 100 readings a second give 10 ms.
        result.stepMs = 1000.0 / fastest;
        *summary = result;
    }
    return true;
}

} // namespace zelvane::aligned
