/*
 * Tests the serial recorder against a pseudo-terminal. The slave path is opened as the port, the
 * test writes device output to the master end, and a fake clock drives every timeout so silences
 * pass without real waiting. Static parsers for readings, environment values, identities, choices
 * and sequence gaps are checked through data tables. The line splitter is checked on its own with
 * every way of cutting a stream. The port tests follow bytes through splitting, parsing, the
 * newest-value slots, the queues, the silence watchdog, reconnection, commands back to the device,
 * the settings file and ChosenRecorder switching sources.
 */
#include "platform/ChosenRecorder.h"
#include "platform/RecorderChoice.h"
#include "platform/SerialRecorder.h"
#include "fakes/FakeClock.h"
#include "fakes/PtyPair.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zelvane;
using namespace zelvane::test;

using Pair = std::pair<int, int>;
Q_DECLARE_METATYPE(std::optional<Pair>)

namespace {
// Every slot starts at -1, so a slot still at -1 after ReadData was not written, and equality with
// the whole array means nothing was.
constexpr Recorder::SampleSlots kUntouched{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// A recorder on the slave end of a fresh pseudo-terminal, started.
struct Device
{
    // Declared before recorder, since members are built in declaration order: the clock and the
    // terminal exist when the recorder takes its path and clock.
    FakeClock clock;
    PtyPair pty;
    SerialRecorder recorder{pty.path(), SerialRecorder::kDefaultBaud, clock};
    // Counts failed signals; several tests end by checking it stays at 0 when the device was only
    // silent or unplugged.
    QSignalSpy failures{&recorder, &SerialRecorder::failed};

    // The port is opened as the Device is built, so every test starts with the recorder reading.
    Device() { recorder.StartDevice(); }
    // Sends bytes and waits until the recorder has taken `lines` lines in all.
    bool send(const QByteArray &bytes, long long lines)
    {
        // A failed write ends the wait at once with false.
        if (!pty.write(bytes))
            return false;
        // Good and skipped lines together are the lines the recorder has finished with. Callers
        // therefore pass a running total, not the number of lines in these bytes.
        return PtyPair::pumpUntil([&] { return recorder.linesRead() + recorder.linesSkipped() >= lines; });
    }
    Recorder::SampleSlots read()
    {
        Recorder::SampleSlots b = kUntouched;
        recorder.ReadData(b);
        return b;
    }
};
} // namespace

class TestSerialRecorder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<std::optional<Pair>>("readings");
        const std::optional<Pair> junk;
        // Raw values are 10 bits and keep their top 8, the value divided by 4 and rounded down:
        // 730 gives 182, 3 gives 0, 1023 gives 255.
        QTest::newRow("comma") << QByteArray("512,730") << std::optional<Pair>(Pair{128, 182});
        QTest::newRow("bottom") << QByteArray("0,3") << std::optional<Pair>(Pair{0, 0});
        QTest::newRow("top") << QByteArray("4,1023") << std::optional<Pair>(Pair{1, 255});
        QTest::newRow("blank") << QByteArray("512 730") << std::optional<Pair>(Pair{128, 182});
        QTest::newRow("tab") << QByteArray("512\t730") << std::optional<Pair>(Pair{128, 182});
        // Fields may be separated by a comma, blanks, a tab, or a comma with blanks around it; a
        // trailing carriage return is ignored.
        QTest::newRow("comma and blanks") << QByteArray(" 7 ,\t 11 ") << std::optional<Pair>(Pair{1, 2});
        QTest::newRow("carriage return") << QByteArray("8,12\r") << std::optional<Pair>(Pair{2, 3});
        // Only the first two fields count, and anything in further fields is ignored, even a word.
        QTest::newRow("further values") << QByteArray("16,20,999,x") << std::optional<Pair>(Pair{4, 5});
        QTest::newRow("leading zeros") << QByteArray("0012,0004") << std::optional<Pair>(Pair{3, 1});
        // Refused: fewer than two values, other separators, an empty field, values over 1023,
        // signs, decimals, letters attached to a value, and numbers too large for any integer.
        QTest::newRow("empty") << QByteArray("") << junk;
        QTest::newRow("words") << QByteArray("avvio ADC") << junk;
        QTest::newRow("one value") << QByteArray("512") << junk;
        QTest::newRow("one value and comma") << QByteArray("512,") << junk;
        QTest::newRow("semicolon") << QByteArray("512;730") << junk;
        QTest::newRow("empty field") << QByteArray("512,,730") << junk;
        QTest::newRow("above 10 bits") << QByteArray("1024,5") << junk;
        QTest::newRow("negative") << QByteArray("-1,5") << junk;
        QTest::newRow("decimal") << QByteArray("5.0,3") << junk;
        QTest::newRow("letters after") << QByteArray("512,730x") << junk;
        QTest::newRow("huge") << QByteArray("99999999999999999999,1") << junk;
    }
    void parsesLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(std::optional<Pair>, readings);
        QCOMPARE(SerialRecorder::parseLine(line), readings);
    }

    void readsNewestLineThroughPort()
    {
        Device d;
        QVERIFY(d.pty.isValid());
        QVERIFY(d.recorder.isOpen());
        // Nothing has come yet: nothing is made up.
        QCOMPARE(d.read(), kUntouched);

        const QList<std::pair<QByteArray, Pair>> lines{
            {"0,3\r\n", {0, 0}}, {"4 1023\n", {1, 255}}, {"1023\t4\n", {255, 1}}, {"3 ,0\n", {0, 0}}};
        long long taken = 0;
        for (const auto &[bytes, expected] : lines) {
            QVERIFY(d.send(bytes, ++taken));
            const Recorder::SampleSlots b = d.read();
            // The two channels land in slots 2 and 3.
            QCOMPARE(Pair(b[2], b[3]), expected);
            QCOMPARE(b[0], -1); // only the two channels are written
            QCOMPARE(b[4], -1);
        }
        // Junk between good lines is skipped and counted; the last good line stays.
        QVERIFY(d.send("ciao\n12;40\n\n", taken += 3));
        QCOMPARE(d.recorder.linesSkipped(), 3);
        QCOMPARE(d.recorder.linesRead(), 4);
        // Slot 2 still holds 0 from 3 ,0, the last good line.
        QCOMPARE(d.read()[2], 0);
        // A line split across two transfers counts once, whole.
        QVERIFY(d.pty.write("40"));
        QTest::qWait(20);
        QCOMPARE(d.recorder.linesRead(), 4);
        QVERIFY(d.send("0,80\n", taken + 1));
        // 40 and 0,80 join into 400,80, which gives 100 and 20.
        QCOMPARE(Pair(d.read()[2], d.read()[3]), Pair(100, 20));
        QCOMPARE(d.failures.count(), 0);
    }

    void endlessLineIsJunk()
    {
        Device d;
        // Longer than a line may be, and no line end yet: counted once.
        QVERIFY(d.send(QByteArray(SerialRecorder::kLongestLine + 1, '7'), 1));
        // More bytes of the same line add no further count.
        QVERIFY(d.pty.write(QByteArray(10000, '7')));
        // The newline ends the overlong line without a second count, and 20,40 is the one good
        // line, giving 5 and 10.
        QVERIFY(d.send("\n20,40\n", 2));
        QCOMPARE(d.recorder.linesSkipped(), 1);
        QCOMPARE(d.recorder.linesRead(), 1);
        QCOMPARE(Pair(d.read()[2], d.read()[3]), Pair(5, 10));
    }

    // A long line with further values is still a line; one over the limit is
    // one bad line, and nothing of it becomes a line of its own, however
    // the port cuts the bytes.
    void longLinesSplitAnywhere_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<long long>("overlong");
        QByteArray wide = "512,730";
        // 512,730 is 7 bytes, and 296 times ,5 adds 592; with the newline the line is 600 bytes.
        for (int i = 0; i < 296; ++i)
            wide += ",5";
        wide += '\n'; // 600 bytes with its line end
        QByteArray atLimit = "1,2 ";
        // Padded with 9s to exactly kLongestLine bytes, the longest line still delivered.
        atLimit += QByteArray(SerialRecorder::kLongestLine - atLimit.size(), '9');
        QByteArray overLimit = "5,5,";
        // One byte longer than kLongestLine.
        overLimit += QByteArray(SerialRecorder::kLongestLine + 1 - overLimit.size(), '5');
        // Lines come out without the newline, but a carriage return before it is kept for the
        // parser to deal with.
        QTest::newRow("600 bytes") << ("3,4\n" + wide + "8,12\r\n")
                                   << QList<QByteArray>{"3,4", wide.chopped(1), "8,12\r"} << 0LL;
        QTest::newRow("at the limit") << (atLimit + "\n7,7\n") << QList<QByteArray>{atLimit, "7,7"} << 0LL;
        QTest::newRow("one over the limit") << ("0,1\n" + overLimit + "\n7,7\n") << QList<QByteArray>{"0,1", "7,7"} << 1LL;
        // An overlong line, then one twice that long: each counts once and neither is delivered.
        QTest::newRow("two overlong, back to back")
            << (overLimit + "\n" + overLimit + overLimit + "\n2,2\n") << QList<QByteArray>{"2,2"} << 2LL;
    }
    void longLinesSplitAnywhere()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(long long, overlong);
        // Feeds the stream to a fresh splitter in slices ending at each cut and at the end. It
        // succeeds only if both the delivered lines and the summed overlong counts match.
        const auto run = [&](const QList<qsizetype> &cuts) {
            SerialRecorder::LineSplitter splitter;
            QList<QByteArray> got;
            long long counted = 0;
            qsizetype from = 0;
            QList<qsizetype> all = cuts;
            all.append(stream.size());
            for (qsizetype to : all) {
                // feed passes each complete line within the limit to the callback and returns how
                // many overlong lines it counted in this slice.
                counted += splitter.feed(QByteArrayView(stream).sliced(from, to - from),
                                         [&](QByteArrayView line) { got.append(line.toByteArray()); });
                from = to;
            }
            return got == lines && counted == overlong;
        };
        // Every single cut position, including 0 and the end, where one slice is empty.
        for (qsizetype cut = 0; cut <= stream.size(); ++cut)
            QVERIFY2(run({cut}), qPrintable(QStringLiteral("cut at %1").arg(cut)));
        // As a UART delivers it: 64 bytes at a time, and one byte at a time.
        for (const qsizetype step : {qsizetype(64), qsizetype(1)}) {
            QList<qsizetype> cuts;
            for (qsizetype at = step; at < stream.size(); at += step)
                cuts.append(at);
            QVERIFY2(run(cuts), qPrintable(QStringLiteral("steps of %1").arg(step)));
        }
    }

    // Two lines of 16 MB are two bad lines, and the splitter keeps none of them.
    void hugeLinesCountOnce()
    {
        SerialRecorder::LineSplitter splitter;
        // 256 chunks of 64 KiB make 16 MiB before each newline.
        const QByteArray chunk(1 << 16, '1');
        long long overlong = 0;
        QList<QByteArray> got;
        const auto keep = [&](QByteArrayView line) { got.append(line.toByteArray()); };
        for (int line = 0; line < 2; ++line) {
            for (int i = 0; i < 256; ++i)
                overlong += splitter.feed(chunk, keep);
            overlong += splitter.feed("\n", keep);
        }
        overlong += splitter.feed("4,8\n", keep);
        // Each huge line is counted once however many chunks went over the limit, and no part of
        // it reached the callback.
        QCOMPARE(overlong, 2);
        QCOMPARE(got, QList<QByteArray>{"4,8"});
    }

    // A device writing 600-byte lines 64 bytes at a time gives its readings,
    // and nothing else.
    void wideLinesThroughPort()
    {
        Device d;
        QByteArray line = "512,730";
        for (int i = 0; i < 296; ++i)
            line += ",5";
        line += '\n';
        const QByteArray stream = line.repeated(5);
        // Written in 64-byte pieces, so lines straddle writes.
        for (qsizetype at = 0; at < stream.size(); at += 64)
            QVERIFY(d.pty.write(stream.mid(at, 64)));
        QVERIFY(PtyPair::pumpUntil([&] { return d.recorder.linesRead() + d.recorder.linesSkipped() >= 5; }));
        std::vector<TimedReading> readings;
        d.recorder.takeReadings(readings);
        QCOMPARE(d.recorder.linesSkipped(), 0);
        QCOMPARE(int(readings.size()), 5);
        for (const TimedReading &r : readings)
            QCOMPARE(Pair(r.increspature, r.marea), Pair(128, 182));
    }

    // Values of the surroundings, on a line of their own or among the
    // further values of a reading's line.
    void environmentLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("values"); // "name=value;..." as read, empty when no environment line
        // An environment line is E, one blank, then name=value pairs separated by blanks or
        // commas.
        QTest::newRow("three") << QByteArray("E T=21.5 H=55 L=830") << "T=21.5;H=55;L=830";
        // A sign is accepted; +40 shows as 40 through QString::number.
        QTest::newRow("signs and commas") << QByteArray("E T=-3.25,H=+40\r") << "T=-3.25;H=40";
        QTest::newRow("other names") << QByteArray("E CO2=415 suolo_1=0.31") << "CO2=415;suolo_1=0.31";
        // A name may have 16 characters; a 17th rejects the line.
        QTest::newRow("name of 16") << QByteArray("E abcdefghijklmnop=1") << "abcdefghijklmnop=1";
        QTest::newRow("name of 17") << QByteArray("E abcdefghijklmnopq=1") << "";
        QTest::newRow("no values") << QByteArray("E ") << "";
        QTest::newRow("no blank") << QByteArray("ET=3") << "";
        // A value is a plain decimal with at most one point, no exponent and not empty; a name
        // cannot start with a digit.
        QTest::newRow("not a number") << QByteArray("E T=abc") << "";
        QTest::newRow("exponent") << QByteArray("E T=1e3") << "";
        QTest::newRow("two points") << QByteArray("E T=1.2.3") << "";
        QTest::newRow("empty value") << QByteArray("E T=") << "";
        QTest::newRow("digit first") << QByteArray("E 1T=3") << "";
        // One bad pair rejects the whole line, good pairs included.
        QTest::newRow("one bad among good") << QByteArray("E T=21.5 H=x") << "";
        QTest::newRow("a reading") << QByteArray("512,730") << "";
    }
    void environmentLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, values);
        QStringList got;
        if (const auto parsed = SerialRecorder::parseEnvironmentLine(line))
            for (const auto &[name, value] : *parsed)
                got << name + "=" + QString::number(value);
        QCOMPARE(got.join(u';'), values);
    }

    void environmentOnAReadingsLine()
    {
        // A sequence number before the colon, the reading, then name=value pairs among the further
        // fields. Unlike on an E line, x and the empty L= are passed over here instead of
        // rejecting the line.
        const auto line = SerialRecorder::parseProtocolLine("17:512,730 T=21.5,H=55 x L=");
        QVERIFY(line);
        QCOMPARE(Pair(line->increspature, line->marea), Pair(128, 182));
        QCOMPARE(line->environment.size(), 2);
        QCOMPARE(line->environment[0], (std::pair<QString, double>{"T", 21.5}));
        QCOMPARE(line->environment[1], (std::pair<QString, double>{"H", 55}));
        // An environment line is no bad line and no reading.
        Device d;
        // L=250000 is still kept as a value, though plausibleEnvironmentValue refuses it; the line
        // counts as neither read nor skipped.
        QVERIFY(d.pty.write("E T=19 L=250000\n4,8\n"));
        // Waiting on the reading after it ensures the E line before it has been handled.
        QVERIFY(PtyPair::pumpUntil([&] { return d.recorder.linesRead() >= 1; }));
        std::vector<EnvironmentReading> environment;
        d.recorder.takeEnvironment(environment);
        QCOMPARE(d.recorder.linesSkipped(), 0);
        QCOMPARE(environment.size(), std::size_t(1));
        QCOMPARE(environment[0].values.size(), 2);
        // A malformed one is a bad line like any other: skipped, counted,
        // and nothing of it kept.
        QVERIFY(d.pty.write("E T=abc\nE T=21.5 H=x\n6,8\n"));
        QVERIFY(PtyPair::pumpUntil([&] { return d.recorder.linesRead() >= 2; }));
        environment.clear();
        d.recorder.takeEnvironment(environment);
        // Both malformed E lines count as skipped, and neither leaves a partial reading in the
        // queue.
        QCOMPARE(d.recorder.linesSkipped(), 2);
        QVERIFY(environment.empty());
        QVERIFY(plausibleEnvironmentValue("T", 19));
        QVERIFY(!plausibleEnvironmentValue("L", 250000));
        // H is accepted up to 100 and refused at 100.5.
        QVERIFY(plausibleEnvironmentValue("H", 100));
        QVERIFY(!plausibleEnvironmentValue("H", 100.5));
    }

    // Readings beyond the queue's limit are owed once, to the next reading
    // that fits, and to no later one.
    void droppedReadingsToldOnce()
    {
        Device d;
        const long long extra = 10;
        // kQueueLimit plus 10 readings arrive before any are taken, so 10 do not fit.
        const long long total = SerialRecorder::kQueueLimit + extra;
        QVERIFY(d.pty.write(QByteArray("1,2\n").repeated(total)));
        // 10 s allowed, as the many lines go through the pseudo-terminal.
        QVERIFY(PtyPair::pumpUntil([&] { return d.recorder.linesRead() >= total; }, 10000));
        std::vector<TimedReading> readings;
        d.recorder.takeReadings(readings);
        // Only kQueueLimit readings stay queued, and none of them carries a count of dropped ones.
        QCOMPARE(qsizetype(readings.size()), qsizetype(SerialRecorder::kQueueLimit));
        for (const TimedReading &r : readings)
            QCOMPARE(r.missedBefore, 0);
        QVERIFY(d.send("3,4\n5,6\n", total + 2));
        readings.clear();
        d.recorder.takeReadings(readings);
        QCOMPARE(readings.size(), std::size_t(2));
        // The next reading that fits carries the 10 dropped; the one after it carries none.
        QCOMPARE(readings[0].missedBefore, extra);
        QCOMPARE(readings[1].missedBefore, 0);
    }

    // Sequence numbers: what was lost between two of them, by the width the
    // counter has shown.
    void sequenceGaps_data()
    {
        QTest::addColumn<quint64>("previous");
        QTest::addColumn<quint64>("next");
        QTest::addColumn<quint64>("largestSeen");
        QTest::addColumn<qint64>("missed");
        // missedBetween returns how many numbers were skipped, or -1 when next cannot follow
        // previous. A fall counts as a wrap only at the width that largestSeen fits: 8, 16 or 32
        // bits.
        QTest::newRow("in order") << quint64(41) << quint64(42) << quint64(41) << qint64(0);
        QTest::newRow("forward jump") << quint64(5) << quint64(10) << quint64(5) << qint64(4);
        QTest::newRow("8-bit wrap") << quint64(255) << quint64(0) << quint64(255) << qint64(0);
        QTest::newRow("16-bit wrap") << quint64(65535) << quint64(0) << quint64(65535) << qint64(0);
        QTest::newRow("32-bit wrap") << quint64(0xFFFFFFFF) << quint64(0) << quint64(0xFFFFFFFF) << qint64(0);
        // 233..255 and 0..76 never came.
        QTest::newRow("8-bit wrap, 100 lost") << quint64(232) << quint64(77) << quint64(232) << qint64(100);
        // On 16 bits, 65001..65535 is 535 numbers and 0..98 is 99, 634 in all.
        QTest::newRow("16-bit wrap, 634 lost") << quint64(65000) << quint64(99) << quint64(65000) << qint64(634);
        // 251..255 and 0..4 are five numbers each.
        QTest::newRow("8-bit fall, 10 lost") << quint64(250) << quint64(5) << quint64(250) << qint64(10);
        // A counter that has shown 300 is wider than 8 bits, so falling from 250 to 5 is a step
        // back, not a wrap.
        QTest::newRow("same fall on a wider counter") << quint64(250) << quint64(5) << quint64(300) << qint64(-1);
        // The same number twice is -1 as well, also at the top of the width.
        QTest::newRow("repeated") << quint64(7) << quint64(7) << quint64(7) << qint64(-1);
        QTest::newRow("repeated at the top") << quint64(255) << quint64(255) << quint64(255) << qint64(-1);
        QTest::newRow("went back") << quint64(100) << quint64(50) << quint64(100) << qint64(-1);
        QTest::newRow("wraps at 32767") << quint64(32767) << quint64(0) << quint64(32767) << qint64(-1);
    }
    void sequenceGaps()
    {
        QFETCH(quint64, previous);
        QFETCH(quint64, next);
        QFETCH(quint64, largestSeen);
        QFETCH(qint64, missed);
        QCOMPARE(SerialRecorder::missedBetween(previous, next, largestSeen), missed);
    }

    void commandsGoToDevice()
    {
        Device d;
        // Each command goes out as one text line; readSent collects what reached the master end.
        d.recorder.SetGain(1, 5);
        d.recorder.SetGain(4, 10);
        d.recorder.LEDon();
        d.recorder.LEDoff();
        QByteArray sent;
        // Five lines: the identity question sent on opening, then the four commands in call order.
        QVERIFY(QTest::qWaitFor([&] { return (sent += d.pty.readSent()).count('\n') >= 5; }, 2000));
        // The question of who the device is comes as the port opens.
        QCOMPARE(sent, QByteArray("I?\nG 1 5\nG 4 10\nL 1\nL 0\n"));
    }

    // A device that spoke and then fell silent (junk is no sign of life) is
    // not given up: it is tried again, and heard again when it speaks.
    void silenceAfterSpeakingIsRetried()
    {
        Device d;
        QSignalSpy responding(&d.recorder, &SerialRecorder::respondingChanged);
        // 400,800 puts 100 in slot 2, the value still shown just before the limit.
        QVERIFY(d.send("400,800\n", 1));
        d.clock.advance(1500);
        // Junk after 1.5 s does not restart the silence count, which runs from the last good line.
        QVERIFY(d.send("ERR overflow\n", 2));
        // One millisecond short of kSilenceMs since the good line.
        d.clock.advance(SerialRecorder::kSilenceMs - 1500 - 1);
        QCOMPARE(d.read()[2], 100);
        QCOMPARE(responding.count(), 0);
        // At exactly kSilenceMs the next read finds the device silent. The slots stay untouched
        // and respondingChanged carries false with a message. The port is closed, but failed is
        // not signalled and the recorder stays usable.
        d.clock.advance(1);
        QCOMPARE(d.read(), kUntouched);
        QCOMPARE(responding.count(), 1);
        QCOMPARE(responding.first().at(0).toBool(), false);
        QCOMPARE(responding.first().at(1).toString(),
                 QStringLiteral("Il registratore sulla porta %1 non invia letture da 2 secondi.").arg(d.pty.path()));
        QCOMPARE(d.failures.count(), 0);
        QVERIFY(d.recorder.usable());
        QVERIFY(!d.recorder.responding());
        QVERIFY(!d.recorder.isOpen());

        // Within a second the port is open again; the first valid line
        // after that is the device back.
        QVERIFY(PtyPair::pumpUntil([&] { return d.recorder.isOpen(); }, 3000));
        QVERIFY(d.send("8,12\n", 3));
        QCOMPARE(Pair(d.read()[2], d.read()[3]), Pair(2, 3));
        QCOMPARE(responding.count(), 2);
        QCOMPARE(responding.last().at(0).toBool(), true);
        QVERIFY(d.recorder.responding());
        // One reconnect is counted, and still no failure.
        QCOMPARE(d.recorder.reconnects(), 1);
        QCOMPARE(d.failures.count(), 0);
    }

    // A read that finds nothing, its bytes taken a moment before by the
    // silence check's own read, makes the port report an error with a stale
    // errno: that is no unplug. Nothing is lost and the port goes on being
    // read.
    void emptyReadIsNoUnplug()
    {
        Device d;
        QSignalSpy responding(&d.recorder, &SerialRecorder::respondingChanged);
        // Sequence numbers 1 to 4 arrive in order, so any loss would show in missedBefore.
        QVERIFY(d.send("1:4,8\n", 1));
        d.recorder.takeWaitingBeforeNoticeForTest();
        QVERIFY(d.send("2:8,12\n", 2));
        QVERIFY(d.send("3:12,16\n4:16,20\n", 4));
        // A loss would be told through the event loop.
        PtyPair::pumpUntil([] { return false; }, 200);
        QCOMPARE(responding.count(), 0);
        QVERIFY(d.recorder.isOpen());
        std::vector<TimedReading> readings;
        d.recorder.takeReadings(readings);
        QCOMPARE(readings.size(), std::size_t(4));
        for (int i = 0; i < 4; ++i) {
            // 4,8 through 16,20 give 1,2 through 4,5, all with nothing missed.
            QCOMPARE(Pair(readings[i].increspature, readings[i].marea), Pair(i + 1, i + 2));
            QCOMPARE(readings[i].missedBefore, 0);
        }
        QCOMPARE(d.failures.count(), 0);
    }

    void silentFromStartIsNoticedWithoutReads()
    {
        Device d;
        // A board that resets on opening gets longer for its first line.
        d.clock.advance(SerialRecorder::kSilenceMs);
        // Real time for the watchdog's timer to run; at kSilenceMs with no line yet, nothing
        // fails.
        QTest::qWait(300);
        QCOMPARE(d.failures.count(), 0);
        d.clock.advance(SerialRecorder::kFirstLineMs - SerialRecorder::kSilenceMs);
        // kFirstLineMs, not kSilenceMs, is the limit for a device that never spoke, and the
        // message gives it in seconds.
        QVERIFY(d.failures.wait(2000)); // the watchdog, with no session reading
        QCOMPARE(d.failures.first().first().toString(),
                 QStringLiteral("Il registratore sulla porta %1 non invia letture da 5 secondi.").arg(d.pty.path()));
    }

    // Unplugged, and plugged in again on another terminal under the same
    // stable name (as /dev/serial/by-id/ gives one): the same recorder.
    void replugUnderTheSameName()
    {
        FakeClock clock;
        QTemporaryDir dir;
        // The recorder is given the link, not a terminal path, so reopening follows whatever the
        // link points at then.
        const QString link = dir.filePath(QStringLiteral("usb-Zelvane_registratore-if00"));
        auto first = std::make_unique<PtyPair>();
        QVERIFY(QFile::link(first->path(), link));
        SerialRecorder recorder(link, SerialRecorder::kDefaultBaud, clock);
        QSignalSpy failures(&recorder, &SerialRecorder::failed);
        QSignalSpy responding(&recorder, &SerialRecorder::respondingChanged);
        recorder.StartDevice();
        // The identity answer comes before the reading, is kept as id:pianta-7, and is not counted
        // as a bad line.
        QVERIFY(first->write("I pianta-7\n400,800\n"));
        QVERIFY(PtyPair::pumpUntil([&] { return recorder.linesRead() >= 1; }));
        std::vector<TimedReading> readings;
        recorder.takeReadings(readings);
        QCOMPARE(readings.size(), std::size_t(1));
        QCOMPARE(recorder.identity(), QStringLiteral("id:pianta-7"));
        QCOMPARE(recorder.linesSkipped(), 0); // the answer is no bad line

        // The hang-up is reported through respondingChanged as a disconnection, not as a failure,
        // and the recorder stays usable.
        first->hangUp();
        QVERIFY(responding.wait(2000));
        QCOMPARE(responding.first().at(1).toString(),
                 QStringLiteral("Il registratore sulla porta %1 si è scollegato.").arg(link));
        QVERIFY(recorder.usable());
        // The first terminal is destroyed, and the link is pointed at a second one.
        first.reset();
        QVERIFY(QFile::remove(link));
        PtyPair second;
        QVERIFY(QFile::link(second.path(), link));
        // The device sends as soon as it is powered; what waits when the
        // port opens again is what it sent since it came back.
        QElapsedTimer waited;
        waited.start();
        // Readings are taken each round, so the batch checked after the loop is the one in which
        // the device was heard again.
        while (!recorder.responding() && waited.elapsed() < 5000) {
            second.write("4,1023\n");
            PtyPair::pumpUntil([] { return false; }, 50);
            readings.clear();
            recorder.takeReadings(readings);
        }
        QVERIFY(recorder.responding());
        QVERIFY(!readings.empty());
        // 4,1023 gives 1 and 255.
        QCOMPARE(Pair(readings.back().increspature, readings.back().marea), Pair(1, 255));
        QCOMPARE(recorder.reconnects(), 1);
        QCOMPARE(failures.count(), 0);
    }

    void identityAnswers_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("id");
        QTest::newRow("id") << QByteArray("I pianta-7") << QStringLiteral("pianta-7");
        // Blanks and a carriage return around the id are trimmed.
        QTest::newRow("blanks and CR") << QByteArray("I  serra_2 \r") << QStringLiteral("serra_2");
        // Up to 32 characters. A 33rd, an inner blank, nothing after I, or a lower-case i all give
        // no identity.
        QTest::newRow("32 characters") << QByteArray("I ") + QByteArray(32, 'a') << QString(32, u'a');
        QTest::newRow("33 characters") << QByteArray("I ") + QByteArray(33, 'a') << QString();
        QTest::newRow("a blank inside") << QByteArray("I pianta 7") << QString();
        QTest::newRow("empty") << QByteArray("I ") << QString();
        QTest::newRow("a reading") << QByteArray("512,730") << QString();
        QTest::newRow("lower case") << QByteArray("i pianta") << QString();
    }
    void identityAnswers()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, id);
        QCOMPARE(SerialRecorder::parseIdentityLine(line).value_or(QString()), id);
    }

    void portThatCannotOpen()
    {
        FakeClock clock;
        SerialRecorder recorder(QStringLiteral("/nessuna/porta"), 9600, clock);
        QSignalSpy failures(&recorder, &SerialRecorder::failed);
        recorder.StartDevice();
        // The failure is signalled within StartDevice itself, before it returns.
        QCOMPARE(failures.count(), 1);
        QVERIFY(recorder.failure().startsWith(QStringLiteral("Impossibile aprire la porta /nessuna/porta")));
        recorder.SetGain(1, 5); // nothing to send to, nothing breaks
    }

    void waitsForFirstReading()
    {
        Device d;
        // Returns false once 30 ms pass with no line.
        QVERIFY(!d.recorder.waitForFirstReading(30));
        QVERIFY(d.pty.write("40,80\n"));
        QVERIFY(d.recorder.waitForFirstReading(2000));
        // 80 gives 20 in slot 3.
        QCOMPARE(d.read()[3], 20);
    }

    void choices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("baud");
        QTest::addColumn<QString>("written");
        // Baud defaults to 115200, and toString always writes it, so parsing the written form
        // gives the same choice.
        QTest::newRow("simulated") << "simulated" << true << "" << 115200 << "simulated";
        QTest::newRow("port") << "serial:/dev/ttyACM0" << true << "/dev/ttyACM0" << 115200
                              << "serial:/dev/ttyACM0@115200";
        QTest::newRow("port and baud") << "serial:COM3@9600" << true << "COM3" << 9600 << "serial:COM3@9600";
        // The baud is taken after the last @, so a port path may itself contain @.
        QTest::newRow("at in path") << "serial:/dev/by-id/a@b@57600" << true << "/dev/by-id/a@b" << 57600
                                    << "serial:/dev/by-id/a@b@57600";
        QTest::newRow("no port") << "serial:" << false << "" << 0 << "";
        QTest::newRow("only baud") << "serial:@9600" << false << "" << 0 << "";
        QTest::newRow("bad baud") << "serial:/dev/ttyUSB0@fast" << false << "" << 0 << "";
        // The baud must be plain digits above zero: no sign and no word.
        QTest::newRow("signed baud") << "serial:/dev/ttyUSB0@+9600" << false << "" << 0 << "";
        QTest::newRow("zero baud") << "serial:/dev/ttyUSB0@0" << false << "" << 0 << "";
        QTest::newRow("other") << "k8047" << false << "" << 0 << "";
        // Keywords are case-sensitive.
        QTest::newRow("case") << "Simulated" << false << "" << 0 << "";
    }
    void choices()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QString error;
        const std::optional<RecorderChoice> choice = RecorderChoice::parse(text, &error);
        QCOMPARE(choice.has_value(), valid);
        if (!valid) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QFETCH(QString, port);
        QFETCH(int, baud);
        QFETCH(QString, written);
        QCOMPARE(choice->port, port);
        QCOMPARE(choice->baud, baud);
        QCOMPARE(choice->toString(), written);
        // The written form parses back to an equal choice.
        QCOMPARE(RecorderChoice::parse(written, &error), choice);
    }

    void settingsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(kSettingsFileName);
        QString warning;
        // With no file the choice is simulated, with no warning.
        QCOMPARE(readRecorderSetting(path, &warning), RecorderChoice::simulated());
        QVERIFY(warning.isEmpty());

        QString error;
        QVERIFY(writeRecorderSetting(path, RecorderChoice::serial(QStringLiteral("/dev/ttyUSB0"), 9600), &error));
        QCOMPARE(readRecorderSetting(path, &warning), RecorderChoice::serial(QStringLiteral("/dev/ttyUSB0"), 9600));
        QVERIFY(warning.isEmpty());

        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[registratore]\nscelta=k8047\n");
        f.close();
        // An unknown choice in the file falls back to simulated, and the warning names the bad
        // value.
        QCOMPARE(readRecorderSetting(path, &warning), RecorderChoice::simulated());
        QVERIFY(warning.contains(QStringLiteral("k8047")));

        // A folder where the file should be: nothing is lost, the reason is given.
        QDir(dir.path()).mkdir(QStringLiteral("cartella.ini"));
        // Writing where a folder stands fails, and the error names the path.
        QVERIFY(!writeRecorderSetting(dir.filePath(QStringLiteral("cartella.ini")), RecorderChoice::simulated(), &error));
        QVERIFY(error.contains(QStringLiteral("cartella.ini")));
    }

    void chosenRecorderSwitchesWhileStarted()
    {
        FakeClock clock;
        PtyPair pty;
        ChosenRecorder chosen(clock);
        QSignalSpy failures(&chosen, &ChosenRecorder::failed);
        // Started and lamp on while still simulated, so there is no serial recorder yet.
        chosen.StartDevice();
        chosen.LEDon();
        QVERIFY(!chosen.serial());

        // Choosing a port while started opens it at once, and the lamp state is sent after the
        // identity question.
        chosen.choose(RecorderChoice::serial(pty.path()));
        QVERIFY(chosen.serial());
        QVERIFY(chosen.serial()->isOpen());
        QByteArray sent;
        QVERIFY(QTest::qWaitFor([&] { return (sent += pty.readSent()).count('\n') >= 2; }, 2000));
        QCOMPARE(sent, QByteArray("I?\nL 1\n")); // the lamp stays as it was

        pty.hangUp();
        // The hang-up reaches ChosenRecorder's own failed signal, and the message names the port.
        QVERIFY(failures.wait(2000));
        QVERIFY(chosen.failure().contains(pty.path()));

        chosen.choose(RecorderChoice::simulated());
        // Choosing simulated clears the failure, and readings come again within 0 to 255.
        QVERIFY(chosen.failure().isEmpty());
        Recorder::SampleSlots b = kUntouched;
        chosen.ReadData(b);
        QVERIFY(b[2] >= 0 && b[2] <= 255);
    }
};

QTEST_MAIN(TestSerialRecorder)
#include "tst_serialrecorder.moc"
