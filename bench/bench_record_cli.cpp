// How long `zelvane-cli record --seconds 60` takes on the test clock at speed
// 200: a minute of readings is 0.3 s of that clock, so what the run costs
// beyond it is the tool's own work (start, records, syncs, ending). Also
// with the WAV pair, and as a baseline `zelvane-cli --version`: the cost of
// starting the tool at all. Prints minimum and median wall time of each and
// the readings the recording holds.
//
//   bench_record_cli [runs]   (default 5)

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figure
{
    double minMs = 0;
    double medianMs = 0;
    qint64 bytes = 0;
    bool ok = true;
};

Figure runTimes(const QStringList &args, const QString &workDir, int runs, const QString &recording)
{
    std::vector<double> times;
    Figure figure;
    for (int i = 0; i < runs; ++i) {
        if (!recording.isEmpty())
            for (const QString &f : QDir(workDir).entryList(QDir::Files))
                QFile::remove(QDir(workDir).filePath(f));
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZELVANE_TEST_CLOCK_SPEED"), QStringLiteral("200"));
        tool.setProcessEnvironment(env);
        tool.setWorkingDirectory(workDir);
        QElapsedTimer timer;
        timer.start();
        tool.start(QStringLiteral(ZELVANE_CLI_PATH), args);
        tool.waitForFinished(120000);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
            std::fprintf(stderr, "bench_record_cli: %s failed: %s\n", qPrintable(args.join(u' ')),
                         tool.readAllStandardError().constData());
            figure.ok = false;
        }
        if (!recording.isEmpty()) {
            const QString path = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
            figure.bytes = QFileInfo(path).size();
        }
    }
    std::sort(times.begin(), times.end());
    figure.minMs = times.front();
    figure.medianMs = times[times.size() / 2];
    return figure;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString out = dir.filePath(QStringLiteral("bench.txt"));

    const Figure start = runTimes({QStringLiteral("--version")}, dir.path(), runs, {});
    const QStringList record{QStringLiteral("record"), QStringLiteral("--seconds"), QStringLiteral("60"),
                             QStringLiteral("--out"), out};
    const Figure plain = runTimes(record, dir.path(), runs, out);
    const Figure wav = runTimes(record + QStringList{QStringLiteral("--wav")}, dir.path(), runs, out);

    // A header record, then 512 readings of each channel a record.
    const auto readings = [](qint64 bytes) { return bytes > 2052 ? (bytes - 2052) / 2052 * 512 : 0; };
    std::printf("runs: %d\n", runs);
    std::printf("start (--version): min %.0f ms, median %.0f ms\n", start.minMs, start.medianMs);
    std::printf("record --seconds 60 at speed 200: min %.0f ms, median %.0f ms, %lld readings in whole records\n",
                plain.minMs, plain.medianMs, static_cast<long long>(readings(plain.bytes)));
    std::printf("  with --wav: min %.0f ms, median %.0f ms, %lld readings in whole records\n", wav.minMs,
                wav.medianMs, static_cast<long long>(readings(wav.bytes)));
    std::printf("record beyond start, median: %.1f times the start\n",
                start.medianMs > 0 ? (plain.medianMs - start.medianMs) / start.medianMs : 0.0);
    return start.ok && plain.ok && wav.ok ? 0 : 1;
}
