// EDF+ (continuous) through EDFlib: the two channels as signals of digital
// values 0..255, and the marks, the note, the pauses and the ledger's losses,
// stalls and reconnections as annotations. A ledger's environment values
// become one signal each at 1 Hz, which needs data records of whole seconds.

#include "engine/export/ExportSink.h"
#include "engine/export/EdfParts.h"

#include "core/Numbers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <edflib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace zelvane {

namespace {

using edf::annotationText;
using edf::EnvironmentScale;
using edf::kMostAnnotationSignals;
using edf::kUnitsPerSecond;

struct EdfRecordShape
{
    int samples = 0;   // readings of each channel in one EDF data record
    int duration = 0;  // in EDFlib's units
};

// Data records of whole seconds, for signals at 1 Hz beside the readings: the
// shortest up to a minute that holds a whole number of readings.
std::optional<EdfRecordShape> secondsShape(double rate)
{
    const int seconds = edf::wholeSeconds({rate});
    if (seconds == 0)
        return std::nullopt;
    return EdfRecordShape{int(std::round(rate * seconds)), seconds * int(kUnitsPerSecond)};
}

// An EDF data record holds a whole number of readings and lasts a whole
// number of 10 microsecond units, between 1 ms and 60 s: the largest power
// of two up to 512 that does, so one recording record fills whole EDF ones.
// Rates such as 33.3/s have none, but whole seconds may do (333 readings in
// 10 s); the last data record is then filled out.
std::optional<EdfRecordShape> recordShape(double rate)
{
    for (int samples = kSamplesPerRecord; samples >= 1; samples /= 2) {
        const double units = samples * kUnitsPerSecond / rate;
        const double whole = std::round(units);
        if (std::abs(units - whole) <= 1e-9 * units && whole >= 100 && whole <= 6000000)
            return EdfRecordShape{samples, int(whole)};
    }
    return secondsShape(rate);
}

struct Annotation
{
    qint64 onset; // 100 microsecond units from the first reading
    qint64 duration; // the same units, -1 when it has none
    QByteArray text;
};

class EdfSink : public ExportSink
{
public:
    ~EdfSink() override { close(); }

    bool begin(const ExportPlan &plan, const QString &tempPath, QString *error) override
    {
        m_path = tempPath;
        m_outPath = plan.outPath;
        m_rate = plan.rate;
        const std::optional<EdfRecordShape> shape = recordShape(plan.rate);
        if (!shape) {
            *error = edfRefusal(plan.rate, plan.startMs);
            return false;
        }
        m_shape = *shape;
        m_readings = plan.dataRecords * kSamplesPerRecord;
        m_ledger = plan.ledger;
        const std::optional<EdfRecordShape> seconds = secondsShape(plan.rate);
        if (m_ledger && !m_ledger->quantities.isEmpty() && seconds) {
            m_shape = *seconds;
            m_environment.resize(std::size_t(m_ledger->quantities.size()));
            for (std::size_t q = 0; q < m_environment.size(); ++q)
                m_environment[q].name = m_ledger->quantities[int(q)];
            for (const LedgerPlacement::Environment &e : m_ledger->environment)
                for (const auto &[name, value] : e.values) {
                    EnvironmentSignal &signal = m_environment[std::size_t(m_ledger->quantities.indexOf(name))];
                    signal.largest = std::max(signal.largest, std::abs(value));
                }
            for (EnvironmentSignal &signal : m_environment) {
                signal.scale = EnvironmentScale::of(signal.largest);
                signal.held = EnvironmentScale::kNone;
            }
        }
        const int signalCount = 2 + int(m_environment.size());
        // Whole seconds need not end with the recording: the last data
        // record is filled out and the stretch past the readings named.
        m_expectedRecords = (m_readings + m_shape.samples - 1) / m_shape.samples;
        m_handle = edfopen_file_writeonly(QFile::encodeName(tempPath).constData(), EDFLIB_FILETYPE_EDFPLUS, signalCount);
        if (m_handle < 0) {
            *error = fileFailureText("creare", m_outPath, errno);
            return false;
        }
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(plan.startMs, Qt::UTC);
        // Digital 0..256 for physical 0..fullScaleVolt: a unit is exactly
        // fullScaleVolt / 256, which 255 x fullScaleVolt / 256 written in the
        // header's 8 characters would not give. Readings stay 0..255.
        const double physicalMax = plan.fullScaleVolt;
        const qint64 edfRecords = m_expectedRecords;
        // One more for a stretch past the last reading.
        const qint64 annotations = plan.annotations + (m_readings % m_shape.samples != 0 ? 1 : 0);
        const qint64 annotationSignals =
            std::clamp<qint64>((annotations + edfRecords - 1) / std::max<qint64>(edfRecords, 1), 1,
                               kMostAnnotationSignals);
        // EDFlib keeps one annotation per annotation signal and data record
        // and drops the rest without a word: refuse rather than lose some.
        if (annotations > kMostAnnotationSignals * edfRecords) {
            *error = QCoreApplication::translate("zelvane::EdfExport",
                                                "Il file EDF+ %1 può contenere al massimo %2 annotazioni, ne "
                                                "servirebbero %3: troppi eventi (alzare la soglia o la durata minima).")
                         .arg(m_outPath)
                         .arg(kMostAnnotationSignals * edfRecords)
                         .arg(annotations);
            return false;
        }
        bool ok = edf_set_datarecord_duration(m_handle, m_shape.duration) == 0
                  && edf_set_number_of_annotation_signals(m_handle, int(annotationSignals)) == 0
                  && edf_set_startdatetime(m_handle, start.date().year(), start.date().month(), start.date().day(),
                                           start.time().hour(), start.time().minute(), start.time().second())
                         == 0
                  && edf_set_subsecond_starttime(m_handle, start.time().msec() * 10000) == 0
                  && edf_set_equipment(m_handle, "Zelvane") == 0;
        const char *labels[2] = {"Increspatura", "Marea"};
        for (int signal = 0; signal < 2 && ok; ++signal) {
            ok = edf_set_samplefrequency(m_handle, signal, m_shape.samples) == 0
                 && edf_set_label(m_handle, signal, labels[signal]) == 0
                 && edf_set_physical_dimension(m_handle, signal, "V") == 0
                 && edf_set_digital_minimum(m_handle, signal, 0) == 0
                 && edf_set_digital_maximum(m_handle, signal, 256) == 0
                 && edf_set_physical_minimum(m_handle, signal, 0.0) == 0
                 && edf_set_physical_maximum(m_handle, signal, physicalMax) == 0;
        }
        const int perRecord = m_shape.duration / int(kUnitsPerSecond);
        for (std::size_t q = 0; q < m_environment.size() && ok; ++q) {
            const EnvironmentSignal &e = m_environment[q];
            const int signal = 2 + int(q);
            const QByteArray label = QStringLiteral("Ambiente %1").arg(e.name).left(16).toLatin1();
            ok = edf_set_samplefrequency(m_handle, signal, perRecord) == 0
                 && edf_set_label(m_handle, signal, label.constData()) == 0
                 && edf_set_physical_dimension(m_handle, signal, environmentUnit(e.name).toLatin1().constData()) == 0
                 && edf_set_digital_minimum(m_handle, signal, -32768) == 0
                 && edf_set_digital_maximum(m_handle, signal, 32767) == 0
                 && edf_set_physical_minimum(m_handle, signal, -32768 * e.scale.step) == 0
                 && edf_set_physical_maximum(m_handle, signal, 32767 * e.scale.step) == 0;
        }
        if (!ok) {
            *error = QCoreApplication::translate("zelvane::EdfExport", "Impossibile preparare l'intestazione EDF+ del file %1.").arg(m_outPath);
            return false;
        }
        m_increspatura.reserve(std::size_t(m_shape.samples));
        m_marea.reserve(std::size_t(m_shape.samples));
        return true;
    }

    bool add(const RecordingRecord &record, const RecordingTimeline &timeline, bool marked, QString *error) override
    {
        if (marked)
            m_annotations.push_back({onsetOf(timeline), -1, QByteArrayLiteral("mark registrato")});
        const auto *incr = reinterpret_cast<const unsigned char *>(record.field(fieldIncrespature));
        const auto *marea = reinterpret_cast<const unsigned char *>(record.field(fieldMarea));
        for (int i = 0; i < kSamplesPerRecord; ++i) {
            m_increspatura.push_back(short(incr[i]));
            m_marea.push_back(short(marea[i]));
            if (int(m_increspatura.size()) == m_shape.samples && !writeDataRecord(error))
                return false;
        }
        return true;
    }

    bool writeDataRecord(QString *error)
    {
        errno = 0;
        bool written = edfwrite_digital_short_samples(m_handle, m_increspatura.data()) == 0
                       && edfwrite_digital_short_samples(m_handle, m_marea.data()) == 0;
        if (!m_environment.empty()) {
            // One value a second: the one held at that second's first reading.
            const int perRecord = m_shape.duration / int(kUnitsPerSecond);
            const double perSecond = double(m_shape.samples) / perRecord;
            std::vector<std::vector<short>> values(m_environment.size());
            for (int j = 0; j < perRecord; ++j) {
                holdEnvironment(m_recordFirst + qint64(std::llround(j * perSecond)));
                for (std::size_t q = 0; q < m_environment.size(); ++q)
                    values[q].push_back(m_environment[q].held);
            }
            for (std::size_t q = 0; q < values.size() && written; ++q)
                written = edfwrite_digital_short_samples(m_handle, values[q].data()) == 0;
        }
        noteErrno();
        if (!written) {
            *error = fileFailureText("scrivere", m_outPath, m_cause);
            return false;
        }
        m_recordFirst += m_shape.samples;
        m_increspatura.clear();
        m_marea.clear();
        return true;
    }

    void holdEnvironment(qint64 reading)
    {
        const auto &placed = m_ledger->environment;
        for (; m_nextEnvironment < placed.size() && placed[m_nextEnvironment].reading <= reading; ++m_nextEnvironment)
            for (const auto &[name, value] : placed[m_nextEnvironment].values) {
                EnvironmentSignal &signal = m_environment[std::size_t(m_ledger->quantities.indexOf(name))];
                signal.held = signal.scale.digital(value);
            }
    }

    // The signal runs on without the pause, so in its time the pause lasts
    // nothing: a duration would reach past the data (viewers warn about it).
    void gap(const RecordingTimeline &timeline, const ExportGap &) override
    {
        m_annotations.push_back({onsetOf(timeline), -1, QByteArrayLiteral("pausa")});
    }

    bool end(const ExportNotes &notes, QString *error) override
    {
        std::vector<Annotation> all;
        if (!m_increspatura.empty()) {
            // The readings end inside the last data record: it is filled out
            // with the last reading held, and the stretch said to hold none.
            const qint64 missing = m_shape.samples - qint64(m_increspatura.size());
            all.push_back({onsetOfReading(m_readings), roundHalfEven(double(missing) * 10000.0 / m_rate),
                           QByteArrayLiteral("senza letture")});
            while (int(m_increspatura.size()) < m_shape.samples) {
                m_increspatura.push_back(m_increspatura.back());
                m_marea.push_back(m_marea.back());
            }
            if (!writeDataRecord(error))
                return false;
        }
        if (m_ledger)
            for (const LedgerPlacement::Event &e : m_ledger->events)
                all.push_back({onsetOfReading(std::min(e.reading, m_readings - 1)), -1, annotationText(e.text)});
        if (notes.note && !notes.note->trimmed().isEmpty())
            all.push_back({0, -1, annotationText(*notes.note)});
        for (const MarkRow &mark : notes.marks) {
            const qint64 first = std::max<qint64>(mark.numeroRecord, 2) - 2;
            const qint64 onset = roundHalfEven(double(first * kSamplesPerRecord) * 10000.0 / m_rate);
            const QByteArray text = mark.markNote ? annotationText(*mark.markNote) : QByteArray();
            all.push_back({onset, -1, text.isEmpty() ? QByteArrayLiteral("mark") : text});
        }
        for (const ExportEvent &event : notes.events)
            all.push_back({roundHalfEven(double(event.firstReading) * 10000.0 / m_rate),
                           roundHalfEven(double(event.readings) * 10000.0 / m_rate), annotationText(event.text)});
        all.insert(all.end(), m_annotations.begin(), m_annotations.end());
        std::stable_sort(all.begin(), all.end(), [](const Annotation &a, const Annotation &b) { return a.onset < b.onset; });
        for (const Annotation &a : all) {
            errno = 0;
            const int written = edfwrite_annotation_utf8(m_handle, a.onset, a.duration, a.text.constData());
            noteErrno();
            if (written != 0) {
                *error = QCoreApplication::translate("zelvane::EdfExport", "Impossibile scrivere le annotazioni nel file %1.").arg(m_outPath);
                return false;
            }
        }
        errno = 0;
        const int closed = edfclose_file(m_handle);
        noteErrno();
        m_handle = -1;
        if (closed != 0) {
            *error = fileFailureText("scrivere", m_outPath, m_cause);
            return false;
        }
        return edf::confirmWritten(m_path, m_outPath, m_expectedRecords, m_cause, error);
    }

    void close() override
    {
        if (m_handle >= 0)
            edfclose_file(m_handle);
        m_handle = -1;
    }

private:
    // EDFlib writes through stdio, whose buffered writes may fail inside a
    // later call that reports nothing: the cause is kept from errno as each
    // call returns, and named when the file turns out incomplete.
    void noteErrno()
    {
        if (errno != 0)
            m_cause = errno;
    }

    qint64 onsetOfReading(qint64 reading) const
    {
        return roundHalfEven(double(reading) * 10000.0 / m_rate);
    }

    qint64 onsetOf(const RecordingTimeline &timeline) const
    {
        return roundHalfEven(timeline.signalSeconds(0) * 10000.0);
    }

    QString m_path;
    QString m_outPath;
    double m_rate = 0.0;
    EdfRecordShape m_shape;
    qint64 m_expectedRecords = 0;
    int m_handle = -1;
    int m_cause = 0; // errno of the last EDFlib call that set one
    std::vector<short> m_increspatura;
    std::vector<short> m_marea;
    std::vector<Annotation> m_annotations;

    struct EnvironmentSignal
    {
        QString name;
        double largest = 0.0; // the largest magnitude it takes
        EnvironmentScale scale;
        short held = EnvironmentScale::kNone;
    };
    const LedgerPlacement *m_ledger = nullptr;
    std::vector<EnvironmentSignal> m_environment;
    std::size_t m_nextEnvironment = 0;
    qint64 m_readings = 0;    // in the recording
    qint64 m_recordFirst = 0; // the first reading of the data record being filled
};

} // namespace

std::unique_ptr<ExportSink> makeEdfSink()
{
    return std::make_unique<EdfSink>();
}

bool edfHoldsEnvironment(double rate)
{
    return secondsShape(rate).has_value();
}

QString edfRefusal(double rate, qint64 startMs)
{
    if (!recordShape(rate))
        return QCoreApplication::translate("zelvane::EdfExport", "Una registrazione a %1 letture al secondo non si può scrivere in EDF+: la durata dei "
                              "suoi blocchi non sarebbe esatta.")
            .arg(formatNumber(rate));
    const int year = QDateTime::fromMSecsSinceEpoch(startMs, Qt::UTC).date().year();
    if (year < 1985 || year > 2084)
        return QCoreApplication::translate("zelvane::EdfExport", "La registrazione comincia nel %1: EDF+ ammette solo date dal 1985 al 2084.").arg(year);
    return {};
}

} // namespace zelvane
