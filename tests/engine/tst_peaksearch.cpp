#include "PlayRig.h"

#include "core/PeakSearch.h"

#include <QSignalSpy>
#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// Header, then data records 2..7 on the centre line except one sample.
QByteArray withPeak(int record, int position, int value)
{
    QByteArray out = headerBytes();
    for (int n = 2; n <= 7; ++n) {
        out += dataBytes([=](int pos) { return n == record && pos == position ? value : 128; },
                         [](int) { return 128; });
    }
    return out;
}

// Plays with one point per step and draws the first point of record 2.
void startOnRecord2(PlayRig &p, int squares)
{
    p.r.settings.playbackSpeed = 1000;
    p.r.trace.look().triggerSquares = squares;
    p.play.playRecording();
    p.play.step();
    QCOMPARE(p.play.recordNumber(), 3);
    QCOMPARE(p.play.posInRecord(), 1);
}

void searchToEnd(PlayRig &p)
{
    for (int i = 0; i < 100000 && p.play.isSearching(); ++i)
        p.play.searchStep();
    QVERIFY(!p.play.isSearching());
}

} // namespace

class TestPeakSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void peakRule_data();
    void peakRule();
    void nothingWithoutSelectionOrRecording();
    void withoutPlaybackEndsAtOnceClearingPause();
    void findsPeakInLaterRecord_data();
    void findsPeakInLaterRecord();
    void peakInRestOfRecordOnScreenIsShown();
    void noPeakStaysPausedUntilPause();
    void stopDuringSearch();
    void progressAFewTimesASecond();
    void searchesBeyond32767Records();
};

void TestPeakSearch::peakRule_data()
{
    QTest::addColumn<int>("squares");
    QTest::addColumn<int>("lowestAbove"); // the smallest value beyond, above the centre
    QTest::addColumn<int>("highestBelow"); // the largest value beyond, below it
    QTest::newRow("0") << 0 << 129 << 127;
    QTest::newRow("1") << 1 << 154 << 102;
    QTest::newRow("2") << 2 << 180 << 76;
    QTest::newRow("3") << 3 << 205 << 51;
    QTest::newRow("4") << 4 << 231 << 25;
}

void TestPeakSearch::peakRule()
{
    QFETCH(int, squares);
    QFETCH(int, lowestAbove);
    QFETCH(int, highestBelow);
    for (int v = 0; v < 256; ++v) {
        const bool expected = v >= lowestAbove || v <= highestBelow;
        QVERIFY2(isPeakSample(static_cast<std::uint8_t>(v), squares) == expected, qPrintable(QString::number(v)));
    }
}

void TestPeakSearch::nothingWithoutSelectionOrRecording()
{
    PlayRig p;
    QSignalSpy pause(&p.play, &Playback::pauseChanged);
    p.r.trace.look().triggerSquares = 3;
    p.play.showMarkRecord(7);
    p.play.searchClicked(); // no current recording
    p.use(withPeak(3, 1, 250));
    p.r.trace.look().triggerSquares = 0; // nothing selected in the list
    p.play.searchClicked();
    QVERIFY(!p.play.isSearching());
    QCOMPARE(p.play.recordNumber(), 7);
    QVERIFY(!p.r.activity.isPaused());
    QVERIFY(pause.isEmpty());
}

void TestPeakSearch::withoutPlaybackEndsAtOnceClearingPause()
{
    PlayRig p;
    p.use(withPeak(3, 1, 250));
    p.r.trace.look().triggerSquares = 4;
    p.play.showMarkRecord(7);
    QSignalSpy wait(&p.play, &Playback::waitWindowChanged);
    p.play.searchClicked();
    QVERIFY(p.r.activity.isPaused());
    searchToEnd(p);
    QVERIFY(!p.r.activity.isPaused());
    QCOMPARE(p.play.recordNumber(), 8);
    QCOMPARE(wait.size(), 2);
    QCOMPARE(wait[0].value(0).toBool(), true); // four squares: the wait window shows
    QCOMPARE(wait[1].value(0).toBool(), false);
}

void TestPeakSearch::findsPeakInLaterRecord_data()
{
    QTest::addColumn<int>("squares");
    QTest::addColumn<int>("value"); // the byte in the file at record 5, position 100
    QTest::addColumn<bool>("found");
    QTest::newRow("1: 154 is a peak") << 1 << 154 << true;
    QTest::newRow("1: 153 is not") << 1 << 153 << false;
    QTest::newRow("3: 51 is a peak") << 3 << 51 << true;
    QTest::newRow("3: 52 is not") << 3 << 52 << false;
    QTest::newRow("4: 231 is a peak") << 4 << 231 << true;
    QTest::newRow("4: 25 is a peak") << 4 << 25 << true;
    QTest::newRow("4: byte 26 reads 27, not a peak") << 4 << 26 << false;
    QTest::newRow("4: byte 255 reads 254, a peak") << 4 << 255 << true;
}

void TestPeakSearch::findsPeakInLaterRecord()
{
    QFETCH(int, squares);
    QFETCH(int, value);
    QFETCH(bool, found);
    PlayRig p;
    p.use(withPeak(5, 100, value));
    startOnRecord2(p, squares);
    QSignalSpy wait(&p.play, &Playback::waitWindowChanged);
    p.play.searchClicked();
    QVERIFY(p.r.activity.isPaused());
    // Pause pressed during the search releases the pause, yet the search goes on
    // and the playback stays where it was until it ends.
    p.play.pauseClicked();
    p.r.clock.advance(5000);
    p.play.step();
    QCOMPARE(p.play.sampleCount(), 1);
    if (!found)
        p.play.pauseClicked();
    searchToEnd(p);
    QCOMPARE(wait.size(), squares > 3 ? 2 : 1);
    QCOMPARE(wait.last().value(0).toBool(), false);

    if (found) {
        QCOMPARE(p.play.recordNumber(), 5);
        QCOMPARE(p.play.posInRecord(), 0);
        QVERIFY(!p.r.activity.isPaused());
        // The found record begins a new screen at the next step.
        const int clears = p.r.chart.clears;
        p.play.step();
        QCOMPARE(p.r.chart.clears, clears + 1);
        QCOMPARE(p.r.trace.displayedRecord(), 5);
        QCOMPARE(p.screens, (QList<int>{1, 5}));
    } else {
        QVERIFY(p.r.activity.isPaused());
        QCOMPARE(p.play.recordNumber(), 8);
    }
}

// A peak later in the record on screen: a new screen shows that record,
// peak and all, and a second search moves on instead of finding it again.
void TestPeakSearch::peakInRestOfRecordOnScreenIsShown()
{
    PlayRig p;
    p.use(withPeak(2, 400, 240));
    startOnRecord2(p, 3);
    p.play.searchClicked();
    searchToEnd(p);
    QCOMPARE(p.play.recordNumber(), 2);
    p.r.clock.advance(2000);
    p.play.step();
    QCOMPARE(p.r.trace.displayedRecord(), 2);
    QCOMPARE(p.screens, (QList<int>{1, 2}));
    QCOMPARE(p.play.recordNumber(), 3);
    p.play.searchClicked();
    searchToEnd(p);
    QVERIFY(p.r.activity.isPaused());
    QCOMPARE(p.r.prompts.shown, QStringList{"Nessun picco oltre 3 quadretti fino alla fine della registrazione."});
}

void TestPeakSearch::noPeakStaysPausedUntilPause()
{
    PlayRig p;
    p.use(withPeak(2, 1, 128));
    startOnRecord2(p, 1);
    QSignalSpy shownRecord(&p.play, &Playback::recordNumberChanged);
    p.play.searchClicked();
    QCOMPARE(p.r.activity.state(), SessionActivity::State::PeakSearch);
    searchToEnd(p);
    // The search gives back the playback it paused.
    QCOMPARE(p.r.activity.state(), SessionActivity::State::Paused);
    QCOMPARE(p.r.activity.running(), SessionActivity::State::Playback);
    QVERIFY(p.play.isPlaying());
    QCOMPARE(shownRecord.last().value(0).toInt(), 3); // as before the search, not past the end
    p.r.clock.advance(5000);
    p.play.step();
    QVERIFY(p.play.isPlaying());
    // It says so, and the record box goes back to the screen still shown.
    const QString none = QStringLiteral("Nessun picco oltre 1 quadretti fino alla fine della registrazione.");
    QCOMPARE(p.r.prompts.shown, QStringList{none});
    p.play.pauseClicked();
    p.play.step();
    QVERIFY(!p.play.isPlaying());
    QCOMPARE(p.r.prompts.shown, (QStringList{none, kEnd}));
}

void TestPeakSearch::stopDuringSearch()
{
    PlayRig p;
    p.use(withPeak(7, 1, 250));
    startOnRecord2(p, 4);
    QSignalSpy wait(&p.play, &Playback::waitWindowChanged);
    p.play.searchClicked();
    p.r.session.stopAction();
    searchToEnd(p);
    QCOMPARE(p.r.activity.state(), SessionActivity::State::Stopped);
    QVERIFY(!p.r.activity.isPaused());
    QCOMPARE(wait.last().value(0).toBool(), false);
    QCOMPARE(p.play.recordNumber(), 4);
    p.play.step();
    QVERIFY(!p.play.isPlaying());
    QCOMPARE(p.r.prompts.shown, QStringList{kEnd});
}

void TestPeakSearch::progressAFewTimesASecond()
{
    PlayRig p;
    p.use(headerBytes() + records(1999));
    startOnRecord2(p, 2);
    QSignalSpy progress(&p.play, &Playback::recordNumberChanged);
    p.play.searchClicked();
    int steps = 0;
    while (p.play.isSearching()) {
        p.r.clock.advance(50);
        p.play.searchStep();
        ++steps;
    }
    // At most one update per 250 ms of searching, and one at the end.
    QVERIFY2(steps >= 20, qPrintable(QString::number(steps)));
    QVERIFY(progress.size() >= 2);
    QVERIFY(progress.size() <= steps * 50 / 250 + 1);
    // Forward while it searches; with no peak the box goes back to the
    // screen still shown.
    QCOMPARE(progress.last().value(0).toInt(), 3);
    for (int i = 1; i + 1 < progress.size(); ++i)
        QVERIFY(progress[i].value(0).toInt() >= progress[i - 1].value(0).toInt());
    QVERIFY(progress[progress.size() - 2].value(0).toInt() > 1000);
}

void TestPeakSearch::searchesBeyond32767Records()
{
    // Sparse: only the records looked at are written. Zero bytes read as 1,
    // a peak, so the records searched through are written flat.
    PlayRig p;
    p.useSparse(40000, 39990,
                records(6) + dataBytes([](int pos) { return pos == 7 ? 20 : 128; }, [](int) { return 128; }));

    p.r.settings.playbackSpeed = 1000;
    p.r.trace.look().triggerSquares = 4;
    p.play.playRecording();
    p.play.scrollChanged(39990);
    p.r.clock.advance(2000);
    p.play.step();
    QCOMPARE(p.play.recordNumber(), 39991);
    p.play.searchClicked();
    searchToEnd(p);
    QCOMPARE(p.play.recordNumber(), 39996);
    QVERIFY(!p.r.activity.isPaused());
}

QTEST_GUILESS_MAIN(TestPeakSearch)
#include "tst_peaksearch.moc"
