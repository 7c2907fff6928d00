#pragma once

// A playback engine on fakes: the live session rig (state, clock, prompts,
// chart surfaces), a real database in a temporary folder, and recordings
// written byte by byte into the same folder.

#include "RecordingBytes.h"

#include "fakes/SessionRig.h"
#include "core/Database.h"
#include "engine/review/Playback.h"
#include "engine/live/RecordingControl.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace zelvane::test {

inline const QColor kYellow(255, 255, 0);
inline const QString kEnd = QStringLiteral("Fine della lettura");

// Screen height of a stored sample byte, computed here from the chart
// geometry: 6000 units for 256 values, rounded half to even, measured from
// the top.
inline double screenY(int value)
{
    const double h = 6000.0 / 256.0 * value;
    return 6000.0 - std::nearbyint(h);
}

struct PlayRig
{
    QTemporaryDir dir;
    SessionRig r;
    Database db{dir.filePath(QStringLiteral("zelvane.mdb"))};
    // Its current recording is the one played.
    RecordingControl control{r.settings, r.recorder, r.clock, r.prompts};
    Playback play{r.activity, r.settings, control.current(), r.clock, r.prompts, r.trace, r.session};
    QList<int> screens;
    QList<QByteArray> spectra;

    PlayRig()
    {
        db.checkSchema();
        play.setDatabase(&db);
        r.settings.playbackSpeed = 0;
        QObject::connect(&play, &Playback::chartChanged, [this] { r.liveChart.drawPending(); });
        QObject::connect(&play, &Playback::screenShown, [this](std::int32_t n) { screens << n; });
        QObject::connect(&play, &Playback::spectrumRecordRead, [this](const RecordingRecord &rec, bool both) {
            spectra << QByteArray(rec.field(fieldIncrespature), 4) + (both ? "+" : "-");
        });
    }

    void use(const QByteArray &bytes, const QString &title = QStringLiteral("rec.txt"))
    {
        const QString path = dir.filePath(title);
        QVERIFY(writeBytes(path, bytes));
        control.current().set(path, title);
    }

    // A sparse recording of `count` records: the header, then `written`
    // placed from record `first` on; the rest reads as zero bytes.
    void useSparse(qint64 count, qint64 first, const QByteArray &written)
    {
        use(headerBytes());
        QFile f(control.current().path());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(count * 2052));
        QVERIFY(f.seek((first - 1) * 2052));
        QCOMPARE(f.write(written), written.size());
    }

    // Steps on the fake clock until the playback ends or `steps` have run.
    void run(int steps = 10000, int ms = 10)
    {
        for (int i = 0; i < steps && play.isPlaying(); ++i) {
            r.clock.advance(ms);
            play.step();
        }
    }

    QList<double> traceYs() const
    {
        QList<double> ys;
        for (const QLineF &l : r.chart.linesIn(kYellow))
            ys << l.y2();
        return ys;
    }
};

inline QByteArray records(int count, int value = 128)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += flatRecord(value);
    return out;
}

} // namespace zelvane::test
