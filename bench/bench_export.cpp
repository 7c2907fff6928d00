// How long the research exports of a 48-hour recording take (33 750 data
// records at 100 readings a second), each printed against one sequential
// read of the same file in the same run, which is the least any export has
// to do. Also the peak memory the process reached during each export, and
// the time "Vai a" needs to find a moment in that file.
//
// The file is made here, in a temporary folder, with a pause of an hour in
// the middle and a mark every thousand records, and removed at the end.

#include "core/FullScale.h"
#include "core/RecordingFile.h"
#include "engine/export/RecordingExport.h"
#include "core/FindTime.h"

#include "BenchRecording.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

#include <sys/resource.h>
#include <cstring>

using namespace zelvane;
using namespace zelvane::bench;

namespace {

// The real file layer, timing the waits for the disk.
class TimedFileIO : public FileIO
{
public:
    double syncMs = 0;

    std::unique_ptr<OutputFile> create(const QString &path, Create mode, int *err) override
    {
        auto real = FileIO::system().create(path, mode, err);
        return real ? std::make_unique<File>(*this, std::move(real)) : nullptr;
    }
    bool rename(const QString &from, const QString &to, int *err) override
    {
        return FileIO::system().rename(from, to, err);
    }
    bool remove(const QString &path) override { return FileIO::system().remove(path); }
    bool syncFolder(const QString &folder, int *err) override { return FileIO::system().syncFolder(folder, err); }

private:
    class File : public OutputFile
    {
    public:
        File(TimedFileIO &io, std::unique_ptr<OutputFile> real) : m_io(io), m_real(std::move(real)) {}
        bool writeAt(qint64 offset, const char *data, qint64 size) override
        {
            return m_real->writeAt(offset, data, size);
        }
        bool sync() override
        {
            QElapsedTimer t;
            t.start();
            const bool ok = m_real->sync();
            m_io.syncMs += double(t.nsecsElapsed()) / 1e6;
            return ok;
        }
        bool truncate(qint64 length) override { return m_real->truncate(length); }
        qint64 size() override { return m_real->size(); }
        int error() const override { return m_real->error(); }
        QString path() const override { return m_real->path(); }

    private:
        TimedFileIO &m_io;
        std::unique_ptr<OutputFile> m_real;
    };
};

// User and system CPU time so far.
std::pair<double, double> cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return {ms(usage.ru_utime), ms(usage.ru_stime)};
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString recording = makeTwoDays(dir);
    if (recording.isEmpty())
        return 1;
    const double readMs = sequentialReadMs(recording);
    std::printf("sequential read of every record: %.0f ms\n", readMs);

    ExportNotes notes;
    notes.note = QStringLiteral("quarantotto ore");
    for (int r = 2; r < kDataRecords; r += 500)
        notes.marks.push_back({QStringLiteral("48ore.txt"), r, QStringLiteral("mark %1").arg(r)});

    const struct
    {
        const char *name;
        ExportFormat format;
        const char *file;
        double limitMs;
    } runs[] = {{"CSV", ExportFormat::Csv, "48ore.csv", 3000}, {"EDF+", ExportFormat::Edf, "48ore.edf", 1000}};
    bool within = true;
    for (const auto &run : runs) {
        const QString out = dir.filePath(QString::fromLatin1(run.file));
        const double before = peakMb();
        resetPeak();
        TimedFileIO io;
        QElapsedTimer t;
        t.start();
        const auto cpu0 = cpuMs();
        QString error;
        RecordingExport job(run.format, recording, out, kFullScaleVolt, notes, io);
        bool ok = job.start(&error);
        while (ok && !job.done())
            ok = job.step(1024, &error);
        if (!ok || !job.finish(&error)) {
            std::fprintf(stderr, "%s export failed: %s\n", run.name, qPrintable(error));
            return 1;
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const double user = cpuMs().first - cpu0.first;
        const double system = cpuMs().second - cpu0.second;
        const double peak = peakMb();
        // EDFlib writes through its own stdio file and syncs once at the end,
        // outside the timed layer.
        std::printf("%s export: %.0f ms (%.1f x the sequential read; limit %.0f ms), CPU %.0f ms user + %.0f ms system, "
                    "of which waiting for the disk to sync: %.0f ms; %.1f MB written, peak memory %.1f MB "
                    "(%.1f MB before), %zu gap(s)\n",
                    run.name, ms, ms / readMs, run.limitMs, user, system, io.syncMs, QFileInfo(out).size() / 1048576.0, peak,
                    before, job.summary().gaps.size());
        within = within && ms <= run.limitMs && peak < 50;
        std::fflush(stdout);
        QFile::remove(out);
    }

    RecordingFileReader reader;
    reader.open(recording);
    QElapsedTimer t;
    t.start();
    qint64 found = 0;
    QDateTime stamp;
    for (int i = 0; i < 100; ++i)
        findRecordAtOrAfter(reader, QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59), Qt::UTC), &found, &stamp);
    std::printf("find-time on the 48-hour file: %.3f ms a search (record %lld)\n",
                double(t.nsecsElapsed()) / 1e6 / 100, static_cast<long long>(found));
    std::printf("%s\n", within ? "within the limits" : "OVER A LIMIT");
    return 0;
}
