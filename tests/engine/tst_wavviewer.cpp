/*
 * Tests WavViewer, which loads an 8-bit WAV and maps x positions across kWaveWidth units to
 * frames. Mouse drags select a range, which can be zoomed into, played through a player timed by a
 * fake clock, measured and analysed. Each Rig writes a file with simpleWav into a temporary
 * directory and wires scripted prompts and a fake player into the viewer. load() must be called
 * before any selection. At kRate, frame x lies at about x ms, so labels, cursor positions and
 * durations can be compared with numbers worked from the two constants.
 */
#include "fakes/FakeWavePlayer.h"
#include "fakes/ScriptedPrompts.h"
#include "fakes/WavBytes.h"
#include "engine/review/WavViewer.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// W + 1 frames, so that frame(x) = x in the whole-file view.
constexpr int kFrames = kWaveWidth + 1;
// At 1000 Hz one frame lasts one millisecond, which keeps times and frame counts interchangeable.
constexpr int kRate = 1000;

double expectedMs(int x)
{
    // The time of position x, rounded to the nearest millisecond. It is x times the file length in
    // ms over kWaveWidth. With 9976 frames over 9975 units, x = 2000 gives 2000.2, which rounds to
    // 2000.
    return std::nearbyint(x * (double(kFrames) / kRate) * 1000.0 / kWaveWidth);
}

// The default samples are all 128, the 8-bit middle value, so each frame reads 0 once 128 is
// subtracted.
struct Rig
{
    QTemporaryDir dir;
    FakeClock clock;
    FakeWavePlayer player{clock};
    ScriptedPrompts prompts;
    WavViewer viewer{prompts, player};
    QString path;

    explicit Rig(QByteArray samples = QByteArray(kFrames, char(128)), int rate = kRate)
    {
        path = dir.filePath("v.wav");
        // The file is written at construction but not loaded. Tests call load() themselves.
        writeFile(path, simpleWav(1, rate, 8, samples));
    }
    bool load() { return viewer.loadFile(path, 1); }
    // The press alone already selects from its position to the last frame. The move then sets the
    // far end.
    void select(int from, int to)
    {
        viewer.mousePress(Qt::LeftButton, WavViewer::Surface::Wave, from);
        viewer.mouseMove(Qt::LeftButton, WavViewer::Surface::Wave, to);
        viewer.mouseRelease();
    }
};

} // namespace

class TestWavViewer : public QObject
{
    Q_OBJECT

private slots:
    void loadShowsTheFile();
    void notAWavShowsOnlyError();
    void wrongChannelsOrBitsShownWithTheError_data();
    void wrongChannelsOrBitsShownWithTheError();
    void pressWithoutMovingSelectsToTheEnd();
    void dragToTheRightEdgeEndsAtTheLastFrame();
    void fortyFramesAnalyseTheFirst32();
    void zoomCancelRestore();
    void zoomNeedsASelection();
    void rightDragKeepsTheSelectionWide();
    void playMovesTheCursorAndEnds();
    void playLoopRepeatsUntilStop();
    void shortPlayShowsNoCursor();
    void cursorOnlyForPlaysOverHalfASecond_data();
    void cursorOnlyForPlaysOverHalfASecond();
    void noSoundOutputIsReportedAndPlayEnds();
    void analyzeNeedsASelection();
    void measuresFollowTheSelection();
    void totalAndMeasuresCountTheSameFrames_data();
    void totalAndMeasuresCountTheSameFrames();
};

void TestWavViewer::loadShowsTheFile()
{
    // The rig's file is rewritten at 8000 Hz before loading, so the rate read is 8000, not kRate.
    Rig rig(QByteArray(16384, char(128)));
    writeFile(rig.path, simpleWav(1, 8000, 8, QByteArray(16384, char(128))));
    QVERIFY(rig.load());
    const ViewerTexts t = rig.viewer.texts();
    QCOMPARE(t.caption, "Waveform View - (" + rig.path + ")");
    QCOMPARE(t.file, "File: " + rig.path);
    // The 16384 one-byte frames plus a 44-byte header give 16428 bytes. Since dataOffset counts
    // from 0, adding 1 gives 45.
    QCOMPARE(t.size, QString("Size: 16428 Bytes"));
    QCOMPARE(t.frequency, QString("8000"));
    QCOMPARE(t.channels, QString("Mono"));
    QCOMPARE(t.bits, QString("8 bits"));
    QCOMPARE(t.frames, QString("16384"));
    // 16384 frames at 8000 Hz last 2.048 s. Either decimal separator is accepted so that the
    // locale does not matter.
    QVERIFY(t.length == "Length: 2.048 seconds" || t.length == "Length: 2,048 seconds");
    QCOMPARE(rig.viewer.labels().viewFrames, 16384);
    QCOMPARE(rig.viewer.labels().info.dataOffset + 1, 45);
    // With no selection made, the end time covers the whole file.
    QCOMPARE(rig.viewer.selEndMs(), 2048);
    QVERIFY(t.selBegin.isEmpty() && t.analysisFrames.isEmpty());
    QVERIFY(rig.prompts.shown.isEmpty());
}

void TestWavViewer::notAWavShowsOnlyError()
{
    Rig rig;
    writeFile(rig.path, "plain text, not a wave at all");
    // A file with no WAV header brings only the generic error prompt, and every text stays empty.
    QVERIFY(!rig.load());
    QCOMPARE(rig.prompts.shown, QStringList{"Error!!"});
    QVERIFY(!rig.viewer.isLoaded());
    const ViewerTexts t = rig.viewer.texts();
    QVERIFY(t.caption.isEmpty() && t.file.isEmpty() && t.frames.isEmpty() && t.length.isEmpty());

    // A file that cannot be opened says why instead.
    rig.prompts.shown.clear();
    // A missing file brings a prompt that names the file instead.
    QVERIFY(!rig.viewer.loadFile(rig.dir.filePath("gone.wav"), 2));
    QCOMPARE(rig.prompts.shown.size(), 1);
    QVERIFY(rig.prompts.shown.first().contains("gone.wav"));
}

void TestWavViewer::wrongChannelsOrBitsShownWithTheError_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("channels");
    QTest::addColumn<QString>("bits");
    // The faulty field alone shows its error label: "Error!" for channels and "Error" for bits.
    QTest::newRow("three channels") << simpleWav(3, 8000, 8, "abc") << "Error!" << "";
    QTest::newRow("24 bits") << simpleWav(1, 8000, 24, "abc") << "" << "Error";
}

// The label that names the fault is on show while "Error!!" is open, and
// empty again once it is closed.
void TestWavViewer::wrongChannelsOrBitsShownWithTheError()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, channels);
    QFETCH(QString, bits);
    Rig rig;
    writeFile(rig.path, bytes);
    // The texts are collected at each change, because once the prompt is closed both labels are
    // empty again.
    QStringList shown; // channels and bits as each change shows them
    QObject::connect(&rig.viewer, &WavViewer::changed, [&] {
        shown << rig.viewer.texts().channels + u'|' + rig.viewer.texts().bits;
    });
    QVERIFY(!rig.load());
    QCOMPARE(rig.prompts.shown, QStringList{"Error!!"});
    QVERIFY2(shown.contains(channels + u'|' + bits), qPrintable(shown.join(u',')));
    QCOMPARE(rig.viewer.texts().channels + u'|' + rig.viewer.texts().bits, QStringLiteral("|"));
}

void TestWavViewer::pressWithoutMovingSelectsToTheEnd()
{
    Rig rig;
    QVERIFY(rig.load());
    rig.viewer.mousePress(Qt::LeftButton, WavViewer::Surface::Wave, 2000);
    const ViewerLabels &l = rig.viewer.labels();
    // The press at x = 2000 selects frames 2000 to 9975, which is 7976 frames. 4096 of them go to
    // analysis.
    QCOMPARE(*l.selBeginFrame, 2000);
    QCOMPARE(*l.selEndFrame, kFrames - 1);
    QCOMPARE(*l.selFrames, kFrames - 2000);
    QCOMPARE(*l.analysisFrames, 4096);
    // The begin time is rounded to the millisecond, while the end is the exact file length.
    QCOMPARE(*l.selBeginS, expectedMs(2000) / 1000.0);
    QCOMPARE(*l.selEndS, double(kFrames) / kRate);
    QVERIFY(rig.viewer.selectionShown());
    QCOMPARE(rig.viewer.selectionStart(), 2000);
    // No move has happened, so the selection rectangle has zero width.
    QCOMPARE(rig.viewer.selectionWidth(), 0);
}

void TestWavViewer::dragToTheRightEdgeEndsAtTheLastFrame()
{
    // 11 frames across W units: frame(x) = integer part of x * 10 / W.
    Rig rig(QByteArray(11, char(128)));
    QVERIFY(rig.load());
    rig.select(kWaveWidth / 2, kWaveWidth);
    QCOMPARE(*rig.viewer.labels().selBeginFrame, 4); // 4987 * 10 / 9975 = 4.9995
    QCOMPARE(*rig.viewer.labels().selEndFrame, 10);
    // Frames 4 to 10 inclusive make 7. The analysis still reports 32 frames for so short a
    // selection.
    QCOMPARE(*rig.viewer.labels().selFrames, 7);
    QCOMPARE(*rig.viewer.labels().analysisFrames, 32);
    QCOMPARE(rig.viewer.selectionWidth(), kWaveWidth - kWaveWidth / 2);
}

void TestWavViewer::fortyFramesAnalyseTheFirst32()
{
    // Frames 100..131 hold a steady +10; 132..139 hold something else.
    QByteArray samples(kFrames, char(128));
    for (int i = 100; i < 132; ++i)
        samples[i] = char(138);
    for (int i = 132; i < 140; ++i)
        samples[i] = char(250);
    Rig rig(samples);
    QVERIFY(rig.load());
    // Positions 100 to 139 select 40 frames. Only the first 32, all +10 after 138 less 128, are
    // analysed.
    rig.select(100, 139);
    QCOMPARE(*rig.viewer.labels().selFrames, 40);
    QCOMPARE(*rig.viewer.labels().analysisFrames, 32);
    const auto spectrum = rig.viewer.analyze(false);
    QVERIFY(spectrum);
    // The spectrum has 16 bins for the 32 frames analysed.
    QCOMPARE(spectrum->n, 16);
    QCOMPARE(spectrum->magnitude[1], 320.0); // 32 frames of 10, nothing at half the rate
    // Frames 132 to 139 (value 250) would add energy to these bins if they were analysed, so
    // silence here shows that only the first 32 frames are used.
    for (int k = 2; k <= 16; ++k)
        QVERIFY2(spectrum->magnitude[size_t(k)] < 1e-9, qPrintable(QString::number(k)));
}

void TestWavViewer::zoomCancelRestore()
{
    Rig rig;
    QVERIFY(rig.load());
    rig.select(100, 139);
    const qint64 beginMs = rig.viewer.selBeginMs();
    rig.viewer.zoom();
    const ViewerLabels &l = rig.viewer.labels();
    QCOMPARE(l.viewFirstFrame, 100);
    // The view spans frames 100 to 140, which is one frame more than the 40 selected.
    QCOMPARE(l.viewFrames, 41);
    QCOMPARE(l.viewStartMs, beginMs);
    QCOMPARE(l.viewSeconds, 41.0 / kRate);
    QCOMPARE(*l.selBeginFrame, 100); // the zoomed selection is still shown
    QCOMPARE(*l.selFrames, 40);
    // The selection labels stay, but the rectangle is hidden in the zoomed view.
    QVERIFY(!rig.viewer.selectionShown());
    QCOMPARE(rig.viewer.trace().framesRead, 41);

    // Cancel turns the whole zoomed view, frames 100 to 140, into the selection.
    rig.viewer.cancel();
    QCOMPARE(*l.selBeginFrame, 100);
    QCOMPARE(*l.selEndFrame, 140);
    QCOMPARE(*l.selFrames, 41);

    // Restore brings back the whole file, selects all of it and reads one frame per unit again.
    rig.viewer.restore();
    QCOMPARE(l.viewFirstFrame, 0);
    QCOMPARE(l.viewFrames, kFrames);
    QCOMPARE(*l.selBeginFrame, 0);
    QCOMPARE(*l.selEndFrame, kFrames - 1);
    QCOMPARE(*l.selFrames, kFrames);
    QCOMPARE(*l.selTotalS, double(kFrames) / kRate);
    QCOMPARE(rig.viewer.trace().framesRead, kWaveWidth); // one frame per unit again
}

void TestWavViewer::zoomNeedsASelection()
{
    Rig rig;
    QVERIFY(rig.load());
    rig.viewer.zoom();
    // Right after loading there is no selection, so zoom only prompts and leaves the view
    // unchanged.
    QCOMPARE(rig.prompts.shown, QStringList{"No Zoom Selection Made"});
    QCOMPARE(rig.viewer.labels().viewFrames, kFrames);
}

void TestWavViewer::rightDragKeepsTheSelectionWide()
{
    Rig rig;
    QVERIFY(rig.load());
    rig.select(1000, 3000);
    QCOMPARE(rig.viewer.selectionWidth(), 2000);

    // The left edge: never narrower than 50.
    rig.viewer.mousePress(Qt::RightButton, WavViewer::Surface::Selection, 1010);
    QCOMPARE(rig.viewer.pointer(), WavViewer::Pointer::Resize);
    // Moving to 2960 would leave a width of 40, below 50, so the move is ignored and the start
    // stays at 1000.
    rig.viewer.mouseMove(Qt::RightButton, WavViewer::Surface::Selection, 2960);
    QCOMPARE(rig.viewer.selectionStart(), 1000);
    rig.viewer.mouseMove(Qt::RightButton, WavViewer::Surface::Selection, 2950);
    QCOMPARE(rig.viewer.selectionStart(), 2950);
    QCOMPARE(rig.viewer.selectionWidth(), 50);
    QCOMPARE(*rig.viewer.labels().selBeginFrame, 2950);
    QCOMPARE(*rig.viewer.labels().selFrames, 3000 - 2950 + 1);
    // Past the original left edge onto the wave, the selection widens to 500..3000.
    rig.viewer.mouseMove(Qt::RightButton, WavViewer::Surface::Wave, 500);
    QCOMPARE(rig.viewer.selectionStart(), 500);
    QCOMPARE(rig.viewer.selectionWidth(), 2500);
    rig.viewer.mouseRelease();
    QCOMPARE(rig.viewer.pointer(), WavViewer::Pointer::Normal);

    // The right edge, taken just outside it: kept wider than 50.
    rig.viewer.mousePress(Qt::RightButton, WavViewer::Surface::Wave, 3020);
    // Moving to 540 would leave a width of 40 from the left edge at 500, so the width stays 2500.
    rig.viewer.mouseMove(Qt::RightButton, WavViewer::Surface::Wave, 540);
    QCOMPARE(rig.viewer.selectionWidth(), 2500);
    // Moving to 600 gives a width of 100, and the end frame follows the new edge.
    rig.viewer.mouseMove(Qt::RightButton, WavViewer::Surface::Wave, 600);
    QCOMPARE(rig.viewer.selectionWidth(), 100);
    QCOMPARE(*rig.viewer.labels().selEndFrame, 600);
    rig.viewer.mouseRelease();

    // Too far from either edge: no drag.
    rig.viewer.mousePress(Qt::RightButton, WavViewer::Surface::Wave, 5000);
    QCOMPARE(rig.viewer.pointer(), WavViewer::Pointer::Normal);
}

void TestWavViewer::playMovesTheCursorAndEnds()
{
    Rig rig;
    QVERIFY(rig.load());
    rig.select(1000, 3000);
    rig.viewer.play();
    QVERIFY(!rig.viewer.isIdle());
    QVERIFY(!rig.viewer.playButtonsEnabled());
    QCOMPARE(rig.viewer.cursorLines(), WavViewer::CursorLines::Highlight);
    const qint64 from = rig.viewer.selBeginMs();
    const qint64 to = rig.viewer.selEndMs();
    // The player opens the file and plays between the selection's begin and end times in ms.
    QCOMPARE(rig.player.calls, (QStringList{"open " + rig.path, QString("play %1 %2").arg(from).arg(to)}));
    // The cursor x is a time in ms times kWaveWidth over the file length of 9976 ms, truncated.
    const double twipsPerMs = kWaveWidth / (1000.0 * kFrames / kRate);
    QCOMPARE(rig.viewer.cursorX(), int(from * twipsPerMs));

    rig.player.advance(500);
    QCOMPARE(rig.viewer.cursorX(), int((from + 500) * twipsPerMs));
    // Selection is blocked while playing.
    rig.viewer.mousePress(Qt::LeftButton, WavViewer::Surface::Wave, 5000);
    QCOMPARE(rig.viewer.selectionStart(), 1000);

    // Once the whole selection has played, the viewer is idle, the buttons are back, the cursor is
    // gone and the player is closed.
    rig.player.advance(to - from);
    QVERIFY(rig.viewer.isIdle());
    QVERIFY(rig.viewer.playButtonsEnabled());
    QCOMPARE(rig.viewer.cursorLines(), WavViewer::CursorLines::None);
    QCOMPARE(rig.player.calls.last(), QString("close"));
}

void TestWavViewer::playLoopRepeatsUntilStop()
{
    Rig rig;
    QVERIFY(rig.load());
    rig.select(1000, 2000);
    rig.viewer.playLoop();
    const int startX = rig.viewer.cursorX();
    const qint64 length = rig.viewer.selEndMs() - rig.viewer.selBeginMs();
    // Advancing by the length plus 100 ms finishes one round. A second play call follows, and the
    // cursor restarts near the selection's start.
    rig.player.advance(length + 100); // one round and into the next
    QVERIFY(rig.player.isPlaying());
    QVERIFY(!rig.viewer.isIdle());
    QCOMPARE(rig.player.calls.filter("play ").size(), 2);
    QVERIFY(rig.viewer.cursorX() < startX + 200);
    // Stop ends the loop at once, and no further play call is issued.
    rig.viewer.stop();
    QVERIFY(!rig.player.isPlaying());
    QVERIFY(rig.viewer.isIdle());
    QCOMPARE(rig.player.calls.filter("play ").size(), 2);
}

void TestWavViewer::shortPlayShowsNoCursor()
{
    Rig rig;
    QVERIFY(rig.load());
    // About 400 ms is too short for a cursor, yet the play still ends when its time has passed.
    rig.select(1000, 1400); // about 400 ms
    rig.viewer.play();
    QCOMPARE(rig.viewer.cursorLines(), WavViewer::CursorLines::None);
    rig.player.advance(1000);
    QVERIFY(rig.viewer.isIdle());
}

void TestWavViewer::cursorOnlyForPlaysOverHalfASecond_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<bool>("cursor");
    // The threshold is strict: exactly 500 ms shows no cursor, and 501 ms does.
    QTest::newRow("exactly 500 ms") << 500 << false;
    QTest::newRow("501 ms") << 501 << true;
}

void TestWavViewer::cursorOnlyForPlaysOverHalfASecond()
{
    QFETCH(int, ms);
    QFETCH(bool, cursor);
    Rig rig;
    QVERIFY(rig.load());
    // The drag from x = 1000 whose selection lasts exactly `ms`.
    int to = 1300;
    // Each unit is just over one millisecond, so widening the drag one unit at a time reaches
    // exactly `ms`. The loop is bounded at 2000 units.
    for (rig.select(1000, to); rig.viewer.selEndMs() - rig.viewer.selBeginMs() < ms && to < 2000;)
        rig.select(1000, ++to);
    QCOMPARE(rig.viewer.selEndMs() - rig.viewer.selBeginMs(), qint64(ms));
    rig.viewer.play();
    QCOMPARE(rig.viewer.cursorLines() != WavViewer::CursorLines::None, cursor);
}

void TestWavViewer::noSoundOutputIsReportedAndPlayEnds()
{
    Rig rig;
    // The fake player reports no sound output.
    rig.player.soundOutput = false;
    QVERIFY(rig.load());
    rig.select(1000, 2000);
    rig.viewer.play();
    // The missing output is reported once, naming audio, and the play still ends after its time.
    QCOMPARE(rig.prompts.shown.size(), 1);
    QVERIFY(rig.prompts.shown.first().contains("audio"));
    rig.player.advance(2000);
    QVERIFY(rig.viewer.isIdle());
    // Once per window is enough.
    rig.viewer.play();
    QCOMPARE(rig.prompts.shown.size(), 1);
    rig.player.advance(2000);
    QVERIFY(rig.viewer.isIdle());

    // A player that gives up mid-way ends the play with its reason.
    rig.player.soundOutput = true;
    rig.viewer.playLoop();
    // A failure in the middle of a loop ends the play, stops the player and shows the player's
    // reason.
    rig.player.failNow("device lost");
    QVERIFY(rig.viewer.isIdle());
    QVERIFY(rig.prompts.shown.last().contains("device lost"));
    QVERIFY(!rig.player.isPlaying());
}

void TestWavViewer::analyzeNeedsASelection()
{
    Rig rig;
    QVERIFY(rig.load());
    // Without a selection, analyze returns nothing and asks for a selection first.
    QVERIFY(!rig.viewer.analyze(false));
    QCOMPARE(rig.prompts.shown, QStringList{"make a selection before Analyzing!"});
}

void TestWavViewer::measuresFollowTheSelection()
{
    // +40 up to frame 999, -40 from frame 1000 (8-bit bytes less 128).
    QByteArray samples(kFrames, char(88));
    // Bytes 168 and 88 read as +40 and -40 once 128 is subtracted. Every frame is ±40, so the RMS
    // is 40 wherever the selection lies.
    samples.replace(0, 1000, QByteArray(1000, char(168)));
    Rig rig(samples);
    QVERIFY(rig.load());
    std::optional<SelectionMeasures> m = rig.viewer.measureSelection();
    // With no selection, the measures cover the whole file and say so.
    QVERIFY(m && m->wholeFile);
    QCOMPARE(m->channels.size(), 1u);
    QCOMPARE(m->channels[0].frames, qint64(kFrames));
    QCOMPARE(m->channels[0].min, -40.0);
    QCOMPARE(m->channels[0].max, 40.0);
    QCOMPARE(m->channels[0].mean, (1000 * 40.0 - (kFrames - 1000) * 40.0) / kFrames);
    QCOMPARE(m->channels[0].rms, 40.0);

    rig.select(100, 300);
    m = rig.viewer.measureSelection();
    QVERIFY(m && !m->wholeFile);
    QCOMPARE(m->firstFrame, qint64(100));
    // Frames 100 to 300 inclusive are 201, all +40. Peak-to-peak is therefore 0, and at 1000 Hz
    // they last 0.201 s.
    QCOMPARE(m->channels[0].frames, qint64(201));
    QCOMPARE(m->channels[0].durationS, 0.201);
    QCOMPARE(m->channels[0].peakToPeak, 0.0);
    QCOMPARE(m->channels[0].mean, 40.0);

    rig.select(900, 1100); // 100 frames up, 101 down
    m = rig.viewer.measureSelection();
    QVERIFY(m);
    QCOMPARE(m->channels[0].peakToPeak, 80.0);
    // Frames 900 to 999 are +40 and frames 1000 to 1100 are -40. The mean is (100 × 40 − 101 × 40)
    // / 201 = −40/201.
    QCOMPARE(m->channels[0].mean, -40.0 / 201);
    QCOMPARE(m->channels[0].rms, 40.0);
}

void TestWavViewer::totalAndMeasuresCountTheSameFrames_data()
{
    // kFrames frames, so frame(x) = x; to < 0 means a press without a drag,
    // which selects to the last frame.
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    // Frames 100..300 are 201: the edge times alone (100 and 300 ms) gave 0.2.
    QTest::newRow("201 frames at 1000 Hz") << 1000 << 100 << 300 << qint64(201) << 0.201 << "0.201";
    // From 2000 to the last frame, 9975, is 7976 frames, which lasts 7.976 s at 1000 Hz.
    QTest::newRow("to the end at 1000 Hz") << 1000 << 2000 << -1 << qint64(7976) << 7.976 << "7.976";
    QTest::newRow("201 frames at 8000 Hz") << 8000 << 100 << 300 << qint64(201) << 0.025125 << "0.025";
    // Four frames at 8000 Hz last 0.0005 s, and the text rounds that half up to three decimals.
    QTest::newRow("half a ms rounds up") << 8000 << 100 << 103 << qint64(4) << 0.0005 << "0.001";
    QTest::newRow("1.5 ms rounds up") << 8000 << 100 << 111 << qint64(12) << 0.0015 << "0.002";
}

void TestWavViewer::totalAndMeasuresCountTheSameFrames()
{
    QFETCH(int, rate);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(qint64, frames);
    QFETCH(double, seconds);
    QFETCH(QString, text);
    Rig rig(QByteArray(kFrames, char(128)), rate);
    QVERIFY(rig.load());
    if (to < 0)
        rig.viewer.mousePress(Qt::LeftButton, WavViewer::Surface::Wave, from);
    else
        rig.select(from, to);
    const ViewerLabels &l = rig.viewer.labels();
    QCOMPARE(*l.selFrames, frames);
    QCOMPARE(*l.selTotalS, seconds);
    // Commas are replaced so that the text check holds in a comma locale.
    QCOMPARE(rig.viewer.texts().selTotal.replace(u',', u'.'), text);
    const std::optional<SelectionMeasures> m = rig.viewer.measureSelection();
    QVERIFY(m);
    // The measures count the same frames and duration as the labels.
    QCOMPARE(m->channels[0].frames, frames);
    QCOMPARE(m->channels[0].durationS, seconds);
}

QTEST_GUILESS_MAIN(TestWavViewer)
#include "tst_wavviewer.moc"
