// Two recorders fed from one generator: a ramp that counts the generator's
// milliseconds (256 to a turn), sent to both at the same instant. One device samples at the
// rate set, 100 a second, the other 0.5 % fast. Their recordings and ledgers
// are made here as a session writes them (each record's completion time as
// the host saw the line arrive, a few ms late at random; the measured rate
// every 20 s), then exported as one CSV on one time axis. Printed: how far
// apart in the generator's time the two values of each row are, to the
// millisecond (a reading is 10 ms; a row holds for each device its reading
// nearest to the row's time, so two readings of one row may be up to a step
// apart before any error of timing), and how long the export took.
//
//   bench_aligned [--hours H]   (24 unless given)

#include "engine/export/AlignedExport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

using namespace zelvane;

namespace {

QByteArray field(QByteArray text)
{
    return text + QByteArray(513 - text.size(), ' ');
}

// A device whose reading k the generator sent at `firstMs` + k x `periodMs`.
bool makeRecording(const QString &path, const QString &recorder, double firstMs, double periodMs, qint64 records,
                   QRandomGenerator &random)
{
    QFile rec(path);
    QFile ledger(QString(path).replace(QStringLiteral(".txt"), QStringLiteral(".ledger")));
    if (!rec.open(QIODevice::WriteOnly) || !ledger.open(QIODevice::WriteOnly))
        return false;
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(qint64(firstMs), Qt::UTC);
    rec.write(field("banco") + field(start.toLocalTime().toString("dd/MM/yyyy hh:mm:ss").toLatin1() + ":100:0:20")
              + QByteArray(1026, '\0'));
    const auto line = [&](double ms, const QByteArray &rest) {
        ledger.write("{\"t\":\"" + QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)), Qt::UTC)
                                       .toString(Qt::ISODateWithMs)
                                       .toLatin1()
                     + "\"," + rest + "}\n");
    };
    line(firstMs - 1000, "\"event\":\"start\",\"recorder\":\"" + recorder.toLatin1() + "\",\"rate\":100");
    const double rate = 1000.0 / periodMs;
    double nextRate = firstMs + 20000;
    QByteArray samples(512, '\0');
    for (qint64 r = 0; r < records; ++r) {
        for (int p = 0; p < 512; ++p) {
            const double sent = firstMs + double(r * 512 + p) * periodMs;
            // The generator's ramp: its milliseconds, 256 to a turn.
            samples[p] = char(qint64(std::floor(sent)) % 256);
        }
        const double completed = firstMs + double(r * 512 + 511) * periodMs;
        const double arrived = completed + random.bounded(5.0);
        const QByteArray stamp = "0" + QDateTime::fromMSecsSinceEpoch(qint64(completed), Qt::UTC)
                                           .toLocalTime()
                                           .toString("dd/MM/yyyy-hh:mm:ss")
                                           .toLatin1();
        rec.write(samples + '-' + samples + '-' + QByteArray(513, '\0') + field(stamp));
        while (nextRate <= completed) {
            line(nextRate, "\"event\":\"rate\",\"lines_per_s\":" + QByteArray::number(rate + random.bounded(0.004) - 0.002, 'f', 4)
                               + ",\"drift_ppm\":0");
            nextRate += 20000;
        }
        line(arrived, "\"event\":\"record\",\"record\":" + QByteArray::number(r + 2) + ",\"skipped\":0");
    }
    return rec.error() == QFile::NoError && ledger.error() == QFile::NoError;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    double hours = 24;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--hours")); i >= 0 && i + 1 < args.size())
        hours = args[i + 1].toDouble();
    QTemporaryDir dir;
    QRandomGenerator random(27);
    const double t0 = double(QDateTime(QDate(2026, 12, 11), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch());
    const qint64 records = qint64(hours * 3600 * 100 / 512);
    const QString a = dir.filePath("a.txt");
    const QString b = dir.filePath("b.txt");
    if (!makeRecording(a, "giusto", t0, 10.0, records, random)
        || !makeRecording(b, "veloce", t0 + 3.7, 1000.0 / 100.5, records, random)) {
        std::fprintf(stderr, "cannot write the recordings\n");
        return 1;
    }
    const QString out = dir.filePath("insieme.csv");
    AlignedSummary summary;
    QString error;
    QElapsedTimer timer;
    timer.start();
    if (!exportAligned({a, b}, out, 6, &summary, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double exportMs = double(timer.elapsed());

    QFile csv(out);
    if (!csv.open(QIODevice::ReadOnly))
        return 1;
    csv.readLine();
    qint64 compared = 0;
    int worst = 0;
    qint64 over = 0;
    while (!csv.atEnd()) {
        const QList<QByteArray> cells = csv.readLine().trimmed().split(',');
        if (cells.size() < 6 || cells[2].isEmpty() || cells[4].isEmpty())
            continue;
        const int va = int(std::lround(cells[2].toDouble() * 256 / 6));
        const int vb = int(std::lround(cells[4].toDouble() * 256 / 6));
        int diff = (va - vb + 256) % 256;
        if (diff > 128)
            diff -= 256;
        worst = std::max(worst, std::abs(diff));
        over += std::abs(diff) > 10 ? 1 : 0;
        ++compared;
    }
    std::printf("hours: %g\n", hours);
    std::printf("rows: %lld\n", static_cast<long long>(summary.rows));
    std::printf("rows_compared: %lld\n", static_cast<long long>(compared));
    std::printf("worst_apart_ms: %d\n", worst);
    std::printf("rows_over_10ms: %lld\n", static_cast<long long>(over));
    for (const AlignedSource &s : summary.sources)
        std::printf("%s: measured_rate %.4f, readings %lld, without a row %lld\n", qPrintable(s.name), s.measuredRate,
                    static_cast<long long>(s.readings), static_cast<long long>(s.unplaced));
    std::printf("export_s: %.1f (%.0f rows/s)\n", exportMs / 1000, double(summary.rows) / (exportMs / 1000));
    return 0;
}
