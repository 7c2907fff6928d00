#include "engine/live/RecordingControl.h"

#include "core/ColoursFile.h"
#include "core/RecordingNames.h"
#include "core/Database.h"
#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace zelvane {

namespace {
constexpr int kMaxTitleLength = 44;
// More recordings of one name in one day than anyone makes by hand.
constexpr int kMaxDayNumber = 100000;

bool exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A dated name is free when neither the recording nor a file of its pair
// exists: a new pair must never land on an older recording's.
bool nameTaken(const QString &path)
{
    const WavPairPaths pair = wavPairFor(path);
    return exists(path) || exists(pair.increspature) || exists(pair.marea);
}

// The colours file and the database live beside the program; the save
// dialog shows them like any other file.
bool isProgramFile(const QString &path)
{
    const QFileInfo chosen(path);
    for (const QString &name : {kColoursFileName, QStringLiteral("zelvane.mdb")}) {
        const QFileInfo own(programFile(name));
        if (chosen.absoluteFilePath() == own.absoluteFilePath()
            || (chosen.exists() && chosen.canonicalFilePath() == own.canonicalFilePath()))
            return true;
    }
    return false;
}
} // namespace

RecordingControl::RecordingControl(const ScaleSettings &settings, Recorder &recorder, Clock &clock, Prompts &prompts,
                                   QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_recorder(recorder)
    , m_clock(clock)
    , m_prompts(prompts)
    , m_writer(clock)
{
}

void RecordingControl::setFileIO(FileIO &io)
{
    // The ledger stays on the real layer: a failure of its own never ends
    // the recording, and the recording's failure points stay the recording's.
    m_writer.setFileIO(io);
    m_wav.setFileIO(io);
}

QString RecordingControl::recordingPathFor(const QString &chosen, const QDate &day)
{
    if (exists(chosen))
        return chosen;
    for (int n = 0; n < kMaxDayNumber; ++n) {
        const QString path = datedName(chosen, day, n);
        if (!nameTaken(path))
            return path;
    }
    return {};
}

QString RecordingControl::replaceQuestion(const QString &fileTitle)
{
    return QCoreApplication::translate("zelvane::RecordingControl", "%1 esiste già.\nVuoi sostituirlo?").arg(fileTitle);
}

QString RecordingControl::nameRefusal(const QString &chosen)
{
    const QString title = QFileInfo(chosen).fileName();
    if (title.size() > kMaxTitleLength)
        return QCoreApplication::translate("zelvane::RecordingControl", "Attenzione nome del file troppo lungo, massimo 50 caratteri consentiti");
    if (isProgramFile(chosen))
        return QCoreApplication::translate("zelvane::RecordingControl", "%1 è un file del programma e non può diventare una registrazione: "
                              "scegli un altro nome.")
            .arg(title);
    if (exists(chosen)) {
        const QString reason = notARegularFile(chosen);
        if (!reason.isEmpty())
            return QCoreApplication::translate("zelvane::RecordingControl", "Impossibile registrare in %1: %2").arg(QDir::toNativeSeparators(chosen), reason);
    }
    return {};
}

bool RecordingControl::chosenExists(const QString &chosen)
{
    return exists(chosen);
}

void RecordingControl::setLamp(bool on)
{
    // The hidden "PIC on" box mirrors the lamp and calls the recorder itself
    // when it changes, so the lamp is switched twice in a row.
    if (on) {
        m_recorder.LEDon();
        m_recorder.LEDon();
    } else {
        m_recorder.LEDoff();
        m_recorder.LEDoff();
    }
}

bool RecordingControl::refuseStart(const QString &message)
{
    m_prompts.message(message);
    m_current.clear();
    return false;
}

bool RecordingControl::createRecordingFile(const QDate &day, bool replace, QString *error)
{
    if (replace)
        return m_writer.open(m_current.path(), error);
    const QString chosen = m_current.path();
    for (int n = 0; n < kMaxDayNumber; ++n) {
        const QString path = datedName(chosen, day, n);
        if (nameTaken(path))
            continue;
        // Created only if still free, so two starts never share a name.
        if (m_writer.openNew(path, error)) {
            // Notes and marks are kept under the name the file really has,
            // so that playing it back finds them.
            m_current.set(path, QFileInfo(path).fileName());
            return true;
        }
        if (m_writer.lastError() != EEXIST)
            return false;
    }
    if (error)
        *error = QCoreApplication::translate("zelvane::RecordingControl", "Impossibile creare il file %1: tutti i numeri del giorno sono già usati")
                     .arg(QDir::toNativeSeparators(datedName(chosen, day, kMaxDayNumber)));
    return false;
}

bool RecordingControl::recordingStart(const RecordingRequest &request)
{
    m_writer.recordBuffer().fillField(fieldComment, ' ');
    m_writer.recordBuffer().fillField(fieldHeaderInfo, ' ');
    // A mark set before, on a playback, belongs to the recording played.
    m_writer.setMarkPending(false);

    m_current.set(request.path, QFileInfo(request.path).fileName());
    const QString refusal = nameRefusal(m_current.path());
    if (!refusal.isEmpty())
        return refuseStart(refusal);
    // A file that came to be after the request was made is never replaced
    // unasked: the recording takes a dated name beside it.
    const bool replace = request.replace && exists(m_current.path());

    QString error;
    if (!createRecordingFile(m_clock.localNow().date(), replace, &error))
        return refuseStart(error);

    if (!writeHeader(request.comment, m_settings.durationMinutes * 60, &error))
        return refuseStart(error);

    openWavPair(replace, request.wavPair);

    if (m_database && !m_database->connectDatabase(&error))
        m_prompts.message(error);
    Q_EMIT knobWindowRequested();

    recordingOn();
    return true;
}

bool RecordingControl::writeHeader(const QString &comment, double seconds, QString *error)
{
    // The numbers are written as files hold them, whatever the user's locale.
    const QString header = headerInfoText(m_clock.localNow(), m_settings.nsampleSec, seconds, m_settings.secondsPerScreen);
    m_writer.recordBuffer().setFieldText(fieldHeaderInfo, header);
    m_writer.recordBuffer().setFieldText(fieldComment, commentText(comment));
    if (!m_writer.writeRecord(1, m_writer.recordBuffer(), error)) {
        m_writer.close();
        return false;
    }
    openLedger();

    m_current.setDescription(QCoreApplication::translate("zelvane::RecordingControl", "Nome del file:") + m_current.title() + QStringLiteral("\r\n")
                     + QCoreApplication::translate("zelvane::RecordingControl", "data e ora creazione file: ")
                     + m_writer.recordBuffer().fieldText(fieldHeaderInfo).trimmed() + QStringLiteral("\r\n")
                     + QCoreApplication::translate("zelvane::RecordingControl", "commento: ") + m_writer.recordBuffer().fieldText(fieldComment).trimmed());
    Q_EMIT fileInfoChanged(m_current.description());
    Q_EMIT captionChanged(programTitle() + QStringLiteral(" [") + m_current.title() + QStringLiteral("]"));
    return true;
}

void RecordingControl::recordingOn()
{
    m_recording = true;
    setLamp(true);
    Q_EMIT recIndicatorChanged(true);
}

bool RecordingControl::cycleRecordingStart(const QString &path, const QString &comment, const WavPairPaths &wav,
                                           double seconds)
{
    m_writer.recordBuffer().fillField(fieldComment, ' ');
    m_writer.recordBuffer().fillField(fieldHeaderInfo, ' ');
    // A mark set during a playback beside the wait is that recording's.
    m_writer.setMarkPending(false);

    QString error;
    if (!m_writer.open(path, &error)) {
        m_prompts.message(error);
        return false;
    }
    // Marks and notes made during the cycle belong to the cycle's own file,
    // the one that is played back later.
    m_current.set(path, QFileInfo(path).fileName());
    if (!writeHeader(comment, seconds, &error)) {
        m_prompts.message(error);
        return false;
    }
    openWavPairAt(wav);
    recordingOn();
    return true;
}

void RecordingControl::openWavPairAt(const WavPairPaths &pair)
{
    m_current.setWavPair(pair);
    QString error;
    m_wavRecording = m_wav.openPair(pair.increspature, pair.marea, &error);
    if (!m_wavRecording)
        m_prompts.message(error + QCoreApplication::translate("zelvane::RecordingControl", "\r\nLa registrazione prosegue senza i file WAV."));
}

void RecordingControl::openWavPair(bool replaced, bool wanted)
{
    m_wavRecording = false;
    const WavPairPaths pair = wavPairFor(m_current.path());
    const QString &incr = pair.increspature;
    const QString &marea = pair.marea;
    if (wanted) {
        openWavPairAt(pair);
        return;
    }
    // The old pair is left as it was, but its name must not pass it off
    // as the new recording's.
    if (replaced && (exists(incr) || exists(marea)))
        m_prompts.message(QCoreApplication::translate("zelvane::RecordingControl", "I file WAV %1 e %2 appartengono alla registrazione sostituita, "
                                         "non a quella nuova.")
                              .arg(QFileInfo(incr).fileName(), QFileInfo(marea).fileName()),
                          {}, Prompts::Icon::Information);
}

void RecordingControl::writeReading(const Reading &reading, const QDateTime &taken)
{
    QString error;
    switch (m_writer.addReading(reading, m_wavRecording ? &m_wav : nullptr, &error, taken)) {
    case RecordWriter::Outcome::Stored:
        break;
    case RecordWriter::Outcome::RecordWritten: {
        const long long skipped = m_recorder.linesSkipped();
        noteInLedger(QStringLiteral("record"),
                     {{QStringLiteral("record"), m_writer.recordNumber()},
                      {QStringLiteral("skipped"), double(skipped - m_skippedBefore)}},
                     taken);
        m_skippedBefore = skipped;
        QString ledgerError;
        if (!m_ledger.flush(&ledgerError))
            m_prompts.message(ledgerError, {}, Prompts::Icon::Warning);
        Q_EMIT recordNumberChanged(m_writer.recordNumber());
        Q_EMIT recordCompleted();
        break;
    }
    case RecordWriter::Outcome::Failed:
        Q_EMIT recordNumberChanged(m_writer.recordNumber());
        failWrite(error);
        break;
    }
}

void RecordingControl::failWrite(const QString &error)
{
    const QString path = QDir::toNativeSeparators(m_writer.path());
    const std::int32_t records = m_writer.records();
    // The disk that failed the recording fails its ledger too: one message
    // says it all.
    QString ignored;
    m_ledger.close(&ignored);
    // Nothing more is written, whoever holds the indicator.
    m_writer.close();
    indicatorOff();
    QString closing;
    if (m_wavRecording) {
        if (!m_wav.close(&closing))
            closing = QStringLiteral("\r\n") + closing;
        m_wavRecording = false;
    }
    const QString text = QCoreApplication::translate("zelvane::RecordingControl", "La registrazione è stata interrotta: %1\r\n"
                                        "Record completi conservati in %2: %3 (intestazione compresa).%4")
                             .arg(error, path)
                             .arg(records)
                             .arg(closing);
    Q_EMIT writeFailed(text);
    // Shown once this reading's pass is over: a box opened inside the pass
    // would hold the live session still for as long as it stays open.
    QMetaObject::invokeMethod(
        this, [this, text] { m_prompts.message(text, {}, Prompts::Icon::Warning); }, Qt::QueuedConnection);
}

void RecordingControl::recordingEnd()
{
    closeLedger();
    m_writer.close();
    if (!m_scheduleHeld)
        indicatorOff();
}

void RecordingControl::indicatorOff()
{
    m_recording = false;
    Q_EMIT recIndicatorChanged(false);
    setLamp(false);
}

void RecordingControl::finishWavPair()
{
    m_wavRecording = false;
    if (!m_wav.isOpen())
        return;
    QString error;
    if (!m_wav.close(&error))
        m_prompts.message(error, {}, Prompts::Icon::Warning);
}

void RecordingControl::openLedger()
{
    QString error;
    if (!m_ledger.open(ledgerPathFor(m_writer.path()), &error)) {
        // The recording goes on without it; the reason is shown once.
        m_prompts.message(error, {}, Prompts::Icon::Warning);
        return;
    }
    m_skippedBefore = m_recorder.linesSkipped();
    QJsonObject start{{QStringLiteral("recording"), QFileInfo(m_writer.path()).fileName()},
                      {QStringLiteral("identity"), m_recorder.identity()},
                      {QStringLiteral("rate"), m_settings.nsampleSec},
                      {QStringLiteral("version"), QLatin1String(kVersionText)}};
    if (!m_recorderName.isEmpty())
        start.insert(QStringLiteral("recorder"), m_recorderName);
    noteInLedger(QStringLiteral("start"), start);
    if (!m_ledger.flush(&error))
        m_prompts.message(error, {}, Prompts::Icon::Warning);
}

void RecordingControl::closeLedger()
{
    if (!m_ledger.isOpen())
        return;
    noteInLedger(QStringLiteral("end"), {{QStringLiteral("records"), m_writer.records()}});
    QString error;
    if (!m_ledger.close(&error))
        m_prompts.message(error, {}, Prompts::Icon::Warning);
}

void RecordingControl::noteInLedger(const QString &event, const QJsonObject &fields, const QDateTime &at)
{
    if (m_ledger.isOpen())
        m_ledger.add({(at.isValid() ? at : m_clock.localNow()).toUTC(), event, fields});
}

} // namespace zelvane
