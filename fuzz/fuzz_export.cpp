// The CSV and EDF+ exports of a fuzzed recording: a recording that cannot be
// exported is refused with a reason and leaves nothing behind; one that can
// is written whole, one CSV line per reading, and the EDF+ file is in place.

#include "ScratchFile.h"

#include "engine/export/RecordingExport.h"

#include <QFile>
#include <QFileInfo>

using namespace zelvane;
using namespace zelvane::fuzz;

namespace {

ExportNotes someNotes()
{
    ExportNotes notes;
    notes.note = QStringLiteral("nota sulla pianta, così");
    MarkRow commented;
    commented.nomeFile = QStringLiteral("recording.txt");
    commented.numeroRecord = 2;
    commented.markNote = QStringLiteral("foglia mossa\r\nseconda riga");
    MarkRow bare;
    bare.nomeFile = commented.nomeFile;
    bare.numeroRecord = 4;
    notes.marks = {commented, bare};
    return notes;
}

qint64 lineCount(const QString &path)
{
    QFile file(path);
    require(file.open(QIODevice::ReadOnly));
    qint64 lines = 0;
    char buffer[65536];
    for (qint64 n; (n = file.read(buffer, sizeof buffer)) > 0;)
        for (qint64 i = 0; i < n; ++i)
            lines += buffer[i] == '\n';
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString recording = writeScratch("recording.txt", data, size);
    static const ExportNotes notes = someNotes();
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Edf}) {
        const QString out = scratchFolder() + (format == ExportFormat::Csv ? "/out.csv" : "/out.edf");
        QFile::remove(out);
        ExportSummary summary;
        QString error;
        const bool ok = exportRecording(format, recording, out, 6.0, notes, &summary, &error);
        if (!ok) {
            require(!error.isEmpty() && !error.contains(u'\n'));
            require(!QFileInfo::exists(out));
            continue;
        }
        require(summary.readings == summary.dataRecords * kSamplesPerRecord);
        require(summary.dataRecords >= 1 && summary.dataRecords <= qint64(size / kRecordSize));
        if (format == ExportFormat::Csv)
            require(lineCount(out) == 1 + summary.readings);
        else
            require(QFileInfo(out).size() > 256);
    }
    // Only the two outputs stay: no temporary file is left behind.
    require(QDir(scratchFolder()).entryList(QDir::Files | QDir::Hidden).size() <= 3);
    return 0;
}
