// MainWindow's research exports (the entries "Esporta CSV..." and "Esporta
// EDF+..." of the menu "File") and the box "Vai a" of the frame "Lettura
// registrazione".

#include "engine/export/AlignedExport.h"
#include "engine/export/ExportJob.h"
#include "core/FullScale.h"
#include "engine/export/NotesExport.h"
#include "core/Numbers.h"
#include "app/MainWindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include <memory>

namespace zelvane {

// Both export menu entries go to exportRecording, and only the format flag tells them apart. The
// "Vai a" button and the Enter key in its box share one lambda, so either one hands the box's
// current text to m_playback.goToTime.
void MainWindow::wireExport()
{
    connect(exportCsvAction, &QAction::triggered, this, [this] { exportRecording(false); });
    connect(exportEdfAction, &QAction::triggered, this, [this] { exportRecording(true); });
    const auto goTo = [this] { m_playback.goToTime(goToBox->text()); };
    connect(goToButton, &QPushButton::clicked, this, goTo);
    connect(goToBox, &QLineEdit::returnPressed, this, goTo);
}

// The steps run in order: refuse while another export runs, pick the recording or recordings, read
// notes and marks for EDF+, ask for the target, and start the job. A non-modal progress window
// then follows the job until it finishes or is cancelled.
void MainWindow::exportRecording(bool edf, const QString &recordingPath, const std::vector<ExportEvent> &events)
{
    // m_exportJob is set for a single-recording export and m_alignedExport for a multi-recording
    // one, and either one blocks a new start.
    if (m_exportJob || m_alignedExport) {
        m_prompts.message(tr("Un'esportazione è già in corso: attendere che finisca."));
        return;
    }
    // A given path is used as it is. An empty path means the user is asked below.
    FileChoice recording{recordingPath, QFileInfo(recordingPath).fileName()};
    if (recordingPath.isEmpty()) {
        // Several recordings chosen go into one file on one time axis.
        const QStringList chosen = m_prompts.openFiles(tr("Text files (*.TXT)|*.txt"), currentRecording().path());
        // Two or more files take the aligned path. That path asks for its own target and carries
        // no notes or events.
        if (chosen.size() > 1) {
            exportAlignedRecordings(edf, chosen);
            return;
        }
        // With no file chosen, the choice keeps its empty path, and the cancelled() test below
        // decides.
        if (!chosen.isEmpty())
            recording = FileChoice{chosen.first(), QFileInfo(chosen.first()).fileName()};
    }
    if (recording.cancelled())
        return;
    const QFileInfo info(recording.fileName);
    // The title names the recording in the notes lookup and in the progress text. Without one, the
    // file name stands in.
    const QString title = recording.fileTitle.isEmpty() ? info.fileName() : recording.fileTitle;

    // The marks and the note go into EDF+ as annotations.
    ExportNotes notes;
    if (edf) {
        NotesExportContent content;
        QString error;
        // The connection is checked first, so readNotesAndMarks only runs on a connected database.
        // Either failure shows its error and stops before any save prompt.
        if (!m_database.ensureConnected(&error) || !readNotesAndMarks(m_database, title, content, error)) {
            m_prompts.message(error, {}, Prompts::Icon::Warning);
            return;
        }
        notes.note = content.note;
        notes.marks = content.marks;
        // The events passed in travel only with EDF+. A CSV export gets an empty ExportNotes.
        notes.events = events;
    }

    const QString suffix = edf ? QStringLiteral(".edf") : QStringLiteral(".csv");
    // The suggested target sits beside the recording. /data/sea.TXT becomes /data/sea.csv, and
    // since completeBaseName drops only the last suffix, a.b.TXT becomes a.b.csv.
    const FileChoice target =
        m_prompts.saveFile(edf ? tr("File EDF+ (*.edf)|*.edf") : tr("File CSV (*.csv)|*.csv"),
                           info.absolutePath() + u'/' + info.completeBaseName() + suffix);
    if (target.cancelled())
        return;

    // The window is the job's QObject parent, and the job owns the RecordingExport through the
    // unique_ptr.
    auto *job = new ExportJob(std::make_unique<RecordingExport>(edf ? ExportFormat::Edf : ExportFormat::Csv,
                                                                recording.fileName, target.fileName,
                                                                double(kFullScaleVolt), notes),
                              this);
    QString error;
    // If the job fails to start, it is deleted at once, before the actions are disabled or a
    // progress window exists, so nothing needs undoing.
    if (!job->start(&error)) {
        delete job;
        m_prompts.message(error, {}, Prompts::Icon::Warning);
        return;
    }
    m_exportJob = job;
    exportCsvAction->setEnabled(false);
    exportEdfAction->setEnabled(false);

    // Not modal: a modal progress window would run a loop of its own.
    auto *progress = new QProgressDialog(tr("Esportazione di %1 in corso...").arg(title),
                                         tr("Annulla"), 0, 100, this);
    progress->setObjectName(QStringLiteral("exportProgress"));
    progress->setWindowTitle(QStringLiteral("Zelvane"));
    progress->setWindowModality(Qt::NonModal);
    // With autoClose and autoReset off, reaching 100 neither hides nor resets the window. Only
    // done removes it.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // A minimum duration of 0 shows the window at once instead of after the default delay.
    progress->setMinimumDuration(0);
    progress->show();
    connect(job, &ExportJob::progress, progress, &QProgressDialog::setValue);

    // Cancel and finish share this cleanup. deleteLater is used because it runs from inside
    // signals of the very dialog and job it removes.
    const auto done = [this, job, progress] {
        progress->deleteLater();
        job->deleteLater();
        exportCsvAction->setEnabled(true);
        exportEdfAction->setEnabled(true);
    };
    // With the job as context, this connection ends when the job is deleted. Cancelling cleans up
    // at once rather than waiting for finished.
    connect(progress, &QProgressDialog::canceled, job, [job, done] {
        job->cancel();
        done();
    });
    // The summary is copied before done schedules the job's deletion. The target is captured by
    // value, so the name outlives the local.
    connect(job, &ExportJob::finished, this, [this, job, done, target](bool ok, const QString &reason) {
        const ExportSummary summary = job->summary();
        done();
        if (!ok) {
            m_prompts.message(reason, {}, Prompts::Icon::Warning);
            return;
        }
        QString text = tr("Esportazione completata: %1\n%2 record, %3 letture per canale.")
                           .arg(QDir::toNativeSeparators(target.fileName))
                           .arg(summary.dataRecords)
                           .arg(summary.readings);
        // The gap count is added only when there are gaps.
        if (!summary.gaps.empty())
            text += tr("\nPause nella registrazione: %1.").arg(summary.gaps.size());
        if (!summary.warning.isEmpty())
            text += tr("\nAttenzione: %1.").arg(summary.warning);
        // A non-empty warning turns the whole report into a warning box.
        m_prompts.message(text, {}, summary.warning.isEmpty() ? Prompts::Icon::Information : Prompts::Icon::Warning);
    });
}

// Several recordings are written to one file, as the caller's comment says. The export runs on its
// own QThread, and a shared Outcome carries its result back to the window's thread.
void MainWindow::exportAlignedRecordings(bool edf, const QStringList &recordings)
{
    const QFileInfo first(recordings.first());
    // The suggested name follows the first file chosen. /data/sea.TXT becomes
    // /data/sea_allineate.csv.
    const FileChoice target = m_prompts.saveFile(edf ? tr("File EDF+ (*.edf)|*.edf") : tr("File CSV (*.csv)|*.csv"),
                                                 first.absolutePath() + u'/' + first.completeBaseName()
                                                     + (edf ? QStringLiteral("_allineate.edf")
                                                            : QStringLiteral("_allineate.csv")));
    if (target.cancelled())
        return;

    struct Outcome
    {
        bool ok = false;
        AlignedSummary summary;
        QString error;
    };
    // Shared ownership keeps the Outcome alive for both the worker lambda and the finished
    // handler, whichever releases it last.
    auto outcome = std::make_shared<Outcome>();
    const double fullScaleVolt = double(kFullScaleVolt);
    const QString out = target.fileName;
    // Off the window's thread: a long export must not hold up a session
    // that is recording meanwhile. It touches nothing but its own files.
    const ExportFormat format = edf ? ExportFormat::Edf : ExportFormat::Csv;
    // Everything the worker uses is captured by value, so it reads no member of the window.
    // QThread::create only prepares the thread: it runs once start is called at the end.
    QThread *worker = QThread::create([format, recordings, out, fullScaleVolt, outcome] {
        outcome->ok = exportAligned(format, recordings, out, fullScaleVolt, &outcome->summary, &outcome->error);
    });
    // Setting m_alignedExport makes the guard at the top of exportRecording refuse a second export
    // meanwhile.
    m_alignedExport = worker;
    exportCsvAction->setEnabled(false);
    exportEdfAction->setEnabled(false);

    // It cannot be stopped half-way: the progress only says it is running.
    auto *progress = new QProgressDialog(tr("Esportazione di %1 registrazioni in corso...").arg(recordings.size()),
                                         QString(), 0, 0, this);
    progress->setObjectName(QStringLiteral("exportProgress"));
    progress->setWindowTitle(QStringLiteral("Zelvane"));
    progress->setWindowModality(Qt::NonModal);
    progress->setMinimumDuration(0);
    progress->show();

    // The window as context runs this handler on the window's thread. The worker has written
    // outcome before finished is emitted.
    connect(worker, &QThread::finished, this, [this, worker, progress, outcome, out] {
        worker->deleteLater();
        progress->deleteLater();
        exportCsvAction->setEnabled(true);
        exportEdfAction->setEnabled(true);
        if (!outcome->ok) {
            m_prompts.message(outcome->error, {}, Prompts::Icon::Warning);
            return;
        }
        const AlignedSummary &summary = outcome->summary;
        // The report follows the format: EDF+ counts data blocks of recordSeconds each, and CSV
        // counts rows at a stepMs spacing.
        QString text = summary.format == ExportFormat::Edf
                           ? tr("Esportazione completata: %1\n%2 blocchi di dati da %3 s su un solo asse dei tempi.")
                                 .arg(QDir::toNativeSeparators(out))
                                 .arg(summary.dataRecords)
                                 .arg(summary.recordSeconds)
                           : tr("Esportazione completata: %1\n%2 righe su un solo asse dei tempi, una ogni %3 ms.")
                                 .arg(QDir::toNativeSeparators(out))
                                 .arg(summary.rows)
                                 .arg(formatNumber(summary.stepMs));
        // If any source was placed by its per-second stamps alone, without a ledger, the report is
        // shown as a warning.
        bool stampsOnly = false;
        for (const AlignedSource &s : summary.sources) {
            text += u'\n'
                    + (s.ledger ? tr("%1 (%2): allineata con il registro (%3 letture)")
                                : tr("%1 (%2): senza registro, allineata con i soli timbri al secondo (%3 letture)"))
                          .arg(s.name, QFileInfo(s.path).fileName())
                          .arg(s.readings);
            // The count of readings without their own row is added only when it is above zero.
            if (s.unplaced > 0)
                text += tr(", %1 senza una riga propria").arg(s.unplaced);
            stampsOnly = stampsOnly || !s.ledger;
        }
        m_prompts.message(text, {}, stampsOnly ? Prompts::Icon::Warning : Prompts::Icon::Information);
    });
    // The thread starts only after the finished connection exists, so its end cannot be missed.
    worker->start();
}

} // namespace zelvane
