/*
 * Checks the SessionActivity state machine by replaying named steps and watching its two signals.
 * apply turns each step name into the call the owning engine would make, and passes back what an
 * ended peak search returned. transitions_data gives each row its step list and the exact
 * stateChanged and pauseChanged sequences expected, plus what runs at the end and the last search
 * result. transitions connects both signals before running the steps, so every emission is caught
 * in order. It then checks the final state, pause flag, running(), the search result and
 * stopRequested() against the row.
 */
#include "engine/SessionActivity.h"

#include <QTest>

#include <optional>

using namespace zelvane;
using State = SessionActivity::State;

// QTest columns and QFETCH need the list type registered as a metatype, which is why QList<State>
// is declared here.
Q_DECLARE_METATYPE(QList<State>)

namespace {
// Runs one named step the way the engine that owns it would. Gives what an
// ended search gave back.
std::optional<State> apply(SessionActivity &a, const QString &step)
{
    // A name matching no branch hits qFatal, so a mistyped step in a data row aborts the run
    // instead of being skipped. The step "writeFailed" stands for recordingEnded().
    if (step == "live")
        a.startLive(false);
    else if (step == "record")
        a.startLive(true);
    else if (step == "writeFailed")
        a.recordingEnded();
    else if (step == "play")
        a.startPlayback();
    else if (step == "stop")
        a.requestStop();
    else if (step == "pause")
        a.setPaused(true);
    else if (step == "resume")
        a.setPaused(false);
    else if (step == "toggle")
        a.togglePause();
    else if (step == "search")
        a.startPeakSearch();
    else if (step == "peak")
        return a.endPeakSearch(true);
    else if (step == "noPeak")
        return a.endPeakSearch(false);
    else if (step == "wait")
        a.setScheduleWaiting(true);
    else if (step == "unwait")
        a.setScheduleWaiting(false);
    else
        qFatal("unknown step %s", qPrintable(step));
    // Only "peak" and "noPeak" return a value, so the caller's record of the last search result is
    // left alone by every other step.
    return std::nullopt;
}
} // namespace

class TestSessionActivity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transitions_data()
    {
        QTest::addColumn<QStringList>("steps");
        // Both lists hold emissions only: a call that leaves the state or the pause unchanged must
        // add nothing to them.
        QTest::addColumn<QList<State>>("states");  // every stateChanged, in order
        QTest::addColumn<QList<bool>>("pauses");   // every pauseChanged, in order
        QTest::addColumn<State>("running");        // what runs at the end
        QTest::addColumn<int>("searchGave");       // what the last search end gave, -1 none

        using S = State;
        // The value -1 matches the starting value of gave in transitions, so a row with no search
        // end expects it unchanged.
        const int none = -1;
        QTest::newRow("live, then stopped")
            << QStringList{"live", "stop"} << QList<S>{S::Live, S::Stopped} << QList<bool>{} << S::Stopped << none;
        // Of the eight steps, only the first record, the first pause and the toggle change
        // anything. The stop, both resumes, the second record and the second pause emit nothing.
        QTest::newRow("nothing changes, nothing told")
            << QStringList{"stop", "resume", "record", "record", "pause", "pause", "toggle", "resume"}
            << QList<S>{S::Recording, S::Paused, S::Recording} << QList<bool>{true, false} << S::Recording << none;
        QTest::newRow("a stop ends the pause with what it paused")
            << QStringList{"play", "toggle", "stop"} << QList<S>{S::Playback, S::Paused, S::Stopped}
            << QList<bool>{true, false} << S::Stopped << none;
        // Pause pressed while nothing runs is held, then the next start takes it.
        QTest::newRow("held pause, taken by a playback")
            << QStringList{"toggle", "play"} << QList<S>{S::Playback} << QList<bool>{true, false} << S::Playback << none;
        // The pause set while stopped is reported (true) with no state change, then the live start
        // clears it (false) and goes Live, not Paused.
        QTest::newRow("held pause, taken by a live session")
            << QStringList{"play", "stop", "pause", "live"} << QList<S>{S::Playback, S::Stopped, S::Live}
            << QList<bool>{true, false} << S::Live << none;
        QTest::newRow("peak found: the playback goes on")
            << QStringList{"play", "search", "peak"} << QList<S>{S::Playback, S::PeakSearch, S::Playback}
            << QList<bool>{true, false} << S::Playback << int(S::Playback);
        // Ending a search with no peak leaves the pause on: the state shows Paused while running()
        // still reports Playback.
        QTest::newRow("no peak: the playback stays paused")
            << QStringList{"play", "search", "noPeak"} << QList<S>{S::Playback, S::PeakSearch, S::Paused}
            << QList<bool>{true} << S::Playback << int(S::Paused);
        QTest::newRow("a stop during a search gives back Stopped")
            << QStringList{"play", "search", "stop", "noPeak"} << QList<S>{S::Playback, S::PeakSearch, S::Stopped}
            << QList<bool>{true, false} << S::Stopped << int(S::Stopped);
        QTest::newRow("a search with no playback holds the pause while it runs")
            << QStringList{"search", "peak"} << QList<S>{S::PeakSearch, S::Stopped} << QList<bool>{true, false}
            << S::Stopped << int(S::Stopped);
        // In schedule mode, a stop returns to WaitingForSchedule instead of Stopped; only unwait
        // reaches Stopped.
        QTest::newRow("a schedule's cycles end into its wait")
            << QStringList{"wait", "record", "stop", "record", "stop", "unwait"}
            << QList<S>{S::WaitingForSchedule, S::Recording, S::WaitingForSchedule, S::Recording,
                        S::WaitingForSchedule, S::Stopped}
            << QList<bool>{} << S::Stopped << none;
        QTest::newRow("a playback beside the wait ends into it")
            << QStringList{"wait", "play", "stop"} << QList<S>{S::WaitingForSchedule, S::Playback, S::WaitingForSchedule}
            << QList<bool>{} << S::WaitingForSchedule << none;
        QTest::newRow("the schedule stopped, a playback beside plays on")
            << QStringList{"wait", "play", "unwait", "stop"} << QList<S>{S::WaitingForSchedule, S::Playback, S::Stopped}
            << QList<bool>{} << S::Stopped << none;
        // The second writeFailed emits nothing, because the session is already Live.
        QTest::newRow("a failed write leaves the session live")
            << QStringList{"record", "writeFailed", "writeFailed"} << QList<S>{S::Recording, S::Live} << QList<bool>{}
            << S::Live << none;
        // The state drops to Live while the pause stays on; pauseChanged(false) comes only from
        // the later resume.
        QTest::newRow("a failed write under a pause")
            << QStringList{"record", "pause", "writeFailed", "resume"} << QList<S>{S::Recording, S::Paused, S::Live}
            << QList<bool>{true, false} << S::Live << none;
    }

    void transitions()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<State>, states);
        QFETCH(QList<bool>, pauses);
        QFETCH(State, running);
        QFETCH(int, searchGave);

        SessionActivity a;
        QList<State> toldStates;
        QList<bool> toldPauses;
        // The slot compares the carried value with state() at emission time, so a signal sent
        // before the state is stored fails the row.
        connect(&a, &SessionActivity::stateChanged, this, [&](State s) {
            // The signal carries what state() says by then.
            QCOMPARE(s, a.state());
            toldStates << s;
        });
        connect(&a, &SessionActivity::pauseChanged, this, [&](bool p) {
            QCOMPARE(p, a.isPaused());
            toldPauses << p;
        });
        int gave = -1;
        for (const QString &step : steps) {
            // A later search end overwrites an earlier one, so gave holds the last result.
            if (const std::optional<State> g = apply(a, step))
                gave = int(*g);
        }
        QCOMPARE(toldStates, states);
        QCOMPARE(toldPauses, pauses);
        QCOMPARE(a.running(), running);
        QCOMPARE(gave, searchGave);
        // With no state emitted, the object must still be in its initial Stopped state, and
        // likewise not paused.
        QCOMPARE(a.state(), states.isEmpty() ? State::Stopped : states.last());
        QCOMPARE(a.isPaused(), pauses.isEmpty() ? false : pauses.last());
        // Loops see a stop asked for whenever nothing runs, in the wait too.
        QCOMPARE(a.stopRequested(), running == State::Stopped || running == State::WaitingForSchedule);
    }
};

// No widgets are involved, so a GUI-less application is enough to run the test.
QTEST_GUILESS_MAIN(TestSessionActivity)
#include "tst_sessionactivity.moc"
