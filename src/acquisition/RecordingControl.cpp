/*
 * Drives the start and end of a recording on the shared MainState. recordingStart asks for the
 * file, forms its dated name, opens the RecordWriter and writes the header record; it then
 * optionally opens the companion WAV pair and switches on the lamp and indicator. writeReading
 * passes each reading to the writer and turns the outcome into signals. A failed write goes
 * through failWrite, which ends the recording, closes the pair and tells the user. recordingEnd
 * stops and closes the file only; finishWavPair closes the pair.
 */
#include "acquisition/RecordingControl.h"

#include "marks/Database.h"
#include "platform/Numbers.h"

#include <QFileInfo>

namespace zelvane {

namespace {
const QString kSaveFilter = QStringLiteral("Text files (*.txt)|*.txt");
constexpr int kMaxTitleLength = 44;
} // namespace

RecordingControl::RecordingControl(MainState &state, Recorder &recorder, Clock &clock, Prompts &prompts,
                                   QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_recorder(recorder)
    , m_clock(clock)
    , m_prompts(prompts)
    , m_writer(state, clock)
{
}

QString RecordingControl::datedName(const QString &chosen, const QDate &day)
{
    return chosen.left(chosen.size() - 4) + QStringLiteral("_%1-%2-%3").arg(day.day()).arg(day.month()).arg(day.year())
           + QStringLiteral("@0.txt");
}

QString RecordingControl::recordingPathFor(const QString &chosen, const QDate &day)
{
    // An existing file keeps its name (opening the writer later empties it); only a new one gets
    // the dated name.
    return QFileInfo::exists(chosen) ? chosen : datedName(chosen, day);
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

bool RecordingControl::recordingStart()
{
    MainState &s = m_state;
    // Both header fields are blanked first, so nothing of an earlier header shows through the new
    // texts.
    s.recordBuffer.fillField(fieldComment, ' ');
    s.recordBuffer.fillField(fieldHeaderInfo, ' ');

    const FileChoice choice = m_prompts.saveFile(kSaveFilter, s.fileName);
    // The choice is stored even when it was cancelled; a cancel then asks for Stop and starts
    // nothing.
    s.fileName = choice.fileName;
    s.fileTitle = choice.fileTitle;
    if (choice.cancelled()) {
        Q_EMIT stopRequested();
        return false;
    }
    // Titles over 44 characters are refused, and the chosen name is forgotten.
    if (s.fileTitle.size() > kMaxTitleLength) {
        m_prompts.message(QStringLiteral("Attenzione nome del file troppo lungo, massimo 50 caratteri consentiti"));
        s.fileName.clear();
        return false;
    }

    const QDateTime now = m_clock.localNow();
    if (!QFileInfo::exists(s.fileName)) {
        s.fileName = datedName(s.fileName, now.date());
        // The dated name ends in "@0.txt", so dropping six characters leaves the base together
        // with its date.
        s.recordingBaseName = s.fileName.left(s.fileName.size() - 6);
        // Notes and marks are kept under the name the file really has, so
        // that playing it back finds them.
        s.fileTitle = QFileInfo(s.fileName).fileName();
    }

    QString error;
    // When the file cannot be created, both names are cleared and the start is refused.
    if (!m_writer.open(s.fileName, &error)) {
        m_prompts.message(error);
        s.fileName.clear();
        s.fileTitle.clear();
        return false;
    }

    // A cancelled comment is written as an empty one.
    const std::optional<QString> comment =
        m_prompts.inputText(QStringLiteral("Inserisci un commento sul file che stai per registrare"));
    const QString header = headerInfoText(m_clock.localNow(), formatNumber(s.nsampleSec), s.durationMinutes * 60,
                                          formatNumber(s.secondsPerScreen));
    s.recordBuffer.setFieldText(fieldHeaderInfo, header);
    s.recordBuffer.setFieldText(fieldComment, commentText(comment.value_or(QString())));
    // The header is record 1. If it cannot be written, the file is closed, both names are cleared
    // and the start is refused.
    if (!m_writer.writeRecord(1, s.recordBuffer, &error)) {
        m_writer.close();
        m_prompts.message(error);
        s.fileName.clear();
        s.fileTitle.clear();
        return false;
    }

    // The notes window reads back the two header fields, trimmed of the blanks they were filled
    // with.
    s.fileInfoText = QStringLiteral("Nome del file:") + s.fileTitle + QStringLiteral("\r\n")
                     + QStringLiteral("data e ora creazione file: ")
                     + s.recordBuffer.fieldText(fieldHeaderInfo).trimmed() + QStringLiteral("\r\n")
                     + QStringLiteral("commento: ") + s.recordBuffer.fieldText(fieldComment).trimmed();
    Q_EMIT fileInfoChanged(s.fileInfoText);
    Q_EMIT captionChanged(kTitleText + QStringLiteral(" [") + s.fileTitle + QStringLiteral("]"));

    // Reset first, so a declined or failed pair leaves only the text file recording.
    s.wavRecording = false;
    if (m_prompts.askYesNo(QStringLiteral("Vuoi registrare anche in formato WAV ?"))) {
        const QString base = s.fileName.left(s.fileName.size() - 4);
        s.wavPathIncrespature = base + QStringLiteral("_Increspatura.wav");
        s.wavPathMarea = base + QStringLiteral("_Marea.wav");
        if (m_wav.OpenWavPair(s.wavPathIncrespature, s.wavPathMarea, &error))
            s.wavRecording = true;
        else
            m_prompts.message(error + QStringLiteral("\r\nLa registrazione prosegue senza i file WAV."));
    }

    // A database that cannot connect only shows its message; the recording still starts.
    if (m_database && !m_database->ConnectDatabase(&error))
        m_prompts.message(error);
    Q_EMIT knobWindowRequested();

    // Recording is switched on only here, so every earlier refusal leaves the lamp and indicator
    // off.
    s.recording = true;
    setLamp(true);
    Q_EMIT recIndicatorChanged(true);
    return true;
}

void RecordingControl::writeReading()
{
    QString error;
    // The pair is handed to the writer only while WAV recording is on.
    switch (m_writer.addReading(m_state.wavRecording ? &m_wav : nullptr, &error)) {
    case RecordWriter::Outcome::Stored:
        break;
    case RecordWriter::Outcome::RecordWritten:
        Q_EMIT recordNumberChanged(m_state.recordNumber);
        Q_EMIT recordCompleted();
        break;
    case RecordWriter::Outcome::Failed:
        // The number is re-emitted because the writer may have taken it back, so the display shows
        // the last record actually on disk.
        Q_EMIT recordNumberChanged(m_state.recordNumber);
        failWrite(error);
        break;
    }
}

void RecordingControl::failWrite(const QString &error)
{
    // The path is taken before the recording ends, so the message names the file that keeps the
    // records.
    const QString path = m_writer.path();
    recordingEnd();
    // The pair is closed and marked off here, since recordingEnd leaves it untouched.
    if (m_state.wavRecording) {
        finishWavPair();
        m_state.wavRecording = false;
    }
    m_prompts.message(QStringLiteral("La registrazione è stata interrotta: %1\r\n"
                                     "Quanto registrato fino a questo punto in %2 è conservato.")
                          .arg(error, path),
                      {}, Prompts::Icon::Warning);
}

void RecordingControl::recordingEnd()
{
    m_state.recording = false;
    Q_EMIT recIndicatorChanged(false);
    // Closing does nothing when the writer never opened.
    m_writer.close();
    setLamp(false);
}

void RecordingControl::finishWavPair()
{
    // Nothing to do when no pair is open. A close failure is shown as a warning, not returned.
    if (!m_wav.isOpen())
        return;
    QString error;
    if (!m_wav.close(&error))
        m_prompts.message(error, {}, Prompts::Icon::Warning);
}

} // namespace zelvane
