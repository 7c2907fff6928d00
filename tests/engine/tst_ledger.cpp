#include "core/Ledger.h"
#include "engine/overview/LightSteps.h"
#include "engine/live/RecordingControl.h"
#include "fakes/SessionRig.h"

#include <QFile>
#include <QPointF>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace zelvane;
using namespace zelvane::test;

namespace {
QStringList eventsOf(const LedgerContents &ledger)
{
    QStringList events;
    for (const LedgerEntry &e : ledger.entries)
        events << e.event;
    return events;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

class TestLedger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Light values as (seconds, lux) pairs, one env line each; the steps found
    // as "on@s" / "off@s".
    void lightSteps_data()
    {
        QTest::addColumn<QList<QPointF>>("light");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("lamp on and off at 1 Hz")
            << QList<QPointF>{{0, 5}, {1, 6}, {2, 5}, {3, 830}, {4, 829}, {5, 831}, {6, 4}, {7, 5}}
            << QStringList{"on@3", "off@6"};
        // 10 lx -> 70 lx: (70 + 10) / (10 + 10) = 4, the factor exactly.
        QTest::newRow("factor exactly") << QList<QPointF>{{0, 10}, {1, 70}} << QStringList{"on@1"};
        QTest::newRow("just under") << QList<QPointF>{{0, 10}, {1, 69}} << QStringList{};
        QTest::newRow("dark flicker") << QList<QPointF>{{0, 0}, {1, 3}, {2, 0}, {3, 3}} << QStringList{};
        // Up over three seconds, in steps that alone are small: one step,
        // when the climb from the earliest value in reach passes the factor.
        QTest::newRow("slow lamp") << QList<QPointF>{{0, 20}, {1, 50}, {2, 90}, {3, 200}, {4, 400}, {5, 800}}
                                   << QStringList{"on@3"};
        // A sensor every 10 s is compared with the value before.
        QTest::newRow("slow sensor") << QList<QPointF>{{0, 900}, {10, 900}, {20, 2}} << QStringList{"off@20"};
        // Daylight creeping up by 30 % a minute is no switch.
        QTest::newRow("dawn") << QList<QPointF>{{0, 20}, {60, 26}, {120, 34}, {180, 44}} << QStringList{};
    }
    void lightSteps()
    {
        QFETCH(QList<QPointF>, light);
        QFETCH(QStringList, steps);
        LedgerContents ledger;
        ledger.exists = true;
        const QDateTime start(QDate(2026, 12, 11), QTime(9, 0), Qt::UTC);
        for (const QPointF &p : light)
            ledger.entries << LedgerEntry{start.addMSecs(qint64(p.x() * 1000)), "env",
                                          QJsonObject{{"values", QJsonObject{{"T", 21.0}, {"L", p.y()}}}}};
        ledger.entries.insert(1, LedgerEntry{start, "env", QJsonObject{{"values", QJsonObject{{"T", 22.0}}}}});
        QStringList found;
        for (const LightStep &step : LightStep::find(ledger))
            found << QStringLiteral("%1@%2").arg(step.on ? "on" : "off").arg(start.secsTo(step.time));
        QCOMPARE(found, steps);
    }

    // A ledger is read up to the first line that is not a whole entry.
    void readsUpToTheDamage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("damagedLine");
        const QByteArray start = R"({"event":"start","t":"2026-12-11T09:15:29.880Z"})" "\n";
        const QByteArray pause = R"({"event":"pause","t":"2026-12-11T09:15:31.000Z","future":[1,2]})" "\n";
        QTest::newRow("whole") << start + pause << QStringList{"start", "pause"} << 0;
        QTest::newRow("empty") << QByteArray() << QStringList{} << 0;
        QTest::newRow("last line cut") << start + pause.left(20) << QStringList{"start"} << 2;
        QTest::newRow("last line without its end") << start + pause.chopped(1) << QStringList{"start"} << 2;
        QTest::newRow("garbage between") << start + QByteArray("\x00\xff\n", 3) + pause << QStringList{"start"} << 2;
        QTest::newRow("no time") << QByteArray(R"({"event":"start"})" "\n") + pause << QStringList{} << 1;
        QTest::newRow("no event") << QByteArray(R"({"t":"2026-12-11T09:15:29.880Z"})" "\n") << QStringList{} << 1;
        QTest::newRow("not an object") << QByteArray("[1,2]\n") + start << QStringList{} << 1;
        QTest::newRow("endless line") << start + QByteArray(1 << 17, 'x') << QStringList{"start"} << 2;
        // Whole JSON, but numbers no session writes: damage all the same.
        QTest::newRow("record number beyond any file")
            << start + R"({"event":"record","record":1e300,"t":"2026-12-11T09:15:35.000Z"})" "\n" + pause
            << QStringList{"start"} << 2;
        QTest::newRow("readings lost as text")
            << start + R"({"event":"jump","lost":"100","record":3,"t":"2026-12-11T09:15:35.000Z"})" "\n" + pause
            << QStringList{"start"} << 2;
        QTest::newRow("a part of a record")
            << start + R"({"event":"record","record":2.5,"t":"2026-12-11T09:15:35.000Z"})" "\n" << QStringList{"start"}
            << 2;
        QTest::newRow("a power cut's zeros") << start + pause + QByteArray(300, '\0') << QStringList{"start", "pause"}
                                             << 3;
    }
    void readsUpToTheDamage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, events);
        QFETCH(int, damagedLine);
        QTemporaryDir dir;
        const QString path = dir.filePath("r.ledger");
        QVERIFY(writeFile(path, bytes));
        const LedgerContents ledger = readLedger(path);
        QVERIFY(ledger.exists);
        QCOMPARE(ledger.error, QString());
        QCOMPARE(eventsOf(ledger), events);
        QCOMPARE(ledger.damagedLine, damagedLine);
        // Fields a later version adds are kept.
        if (events.size() == 2)
            QCOMPARE(ledger.entries[1].fields.value("future").toArray().size(), 2);
    }

    void missingOrNotAFile()
    {
        QTemporaryDir dir;
        QVERIFY(!readLedger(dir.filePath("nessuno.ledger")).exists);
        const QString fifo = dir.filePath("pipe.ledger");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const LedgerContents ledger = readLedger(fifo);
        QVERIFY(ledger.exists);
        QVERIFY2(ledger.error.contains("FIFO"), qPrintable(ledger.error));
    }

    // A session on the timed recorder: its records to the millisecond and
    // the pause, each once, in order. (A stall of the reading path is
    // ledgered for devices that send: tests/engine/tst_serialsession.cpp.)
    void sessionWritesItsLedger()
    {
        QTemporaryDir dir;
        SessionRig r;
        RecordingControl control{r.settings, r.recorder, r.clock, r.prompts};
        r.record(control);
        RecordingRequest request;
        request.path = dir.filePath("pianta.txt");
        QVERIFY(r.session.start(request));
        r.runFor(6000);
        r.activity.setPaused(true);
        r.runFor(1000, 10);
        r.activity.setPaused(false);
        r.runFor(5000);
        r.session.stopAction();
        QCOMPARE(r.prompts.shown, QStringList());

        const LedgerContents ledger = readLedger(ledgerPathFor(control.current().path()));
        QCOMPARE(ledger.damagedLine, 0);
        QCOMPARE(eventsOf(ledger), (QStringList{"start", "record", "pause", "resume", "record", "end"}));
        const QList<LedgerEntry> &e = ledger.entries;
        QCOMPARE(e[0].fields.value("identity").toString(), QStringLiteral("simulato"));
        QCOMPARE(e[0].fields.value("rate").toDouble(), 100.0);
        QCOMPARE(e[0].fields.value("recording").toString(), QStringLiteral("pianta_11-12-2026@0.txt"));
        // Reading 513 completes record 2: 5.13 s after the start, to the ms.
        QCOMPARE(e[0].time.msecsTo(e[1].time), 5130);
        QCOMPARE(e[1].fields.value("record").toInt(), 2);
        QCOMPARE(e[1].time.msecsTo(e[2].time), 880); // the first step after Pause, at 6.01 s
        QCOMPARE(e[2].time.msecsTo(e[3].time), 991); // the first step after the release, at 7.001 s
        // 600 readings before the pause; from the release on, one every 10 ms.
        QCOMPARE(e[3].time.msecsTo(e[4].time), 4240); // reading 1025 is the 425th from 7.001 s
        QCOMPARE(e[4].fields.value("record").toInt(), 3);
        QCOMPARE(e[5].fields.value("records").toInt(), 3);
    }
};

QTEST_GUILESS_MAIN(TestLedger)
#include "tst_ledger.moc"
