// The latest values of the plant's surroundings beside the chart: nowhere
// until a session gets some, then the newest of each quantity, gone again
// when the session ends.

#include "fakes/FakeClock.h"
#include "fakes/ScriptedPrompts.h"
#include "fakes/ScriptedRecorder.h"
#include "platform/AppPaths.h"
#include "app/MainWindow.h"
#include "engine/live/LiveSession.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// A device that sends its lines at its own pace, with values of the
// surroundings when the test gives some.
class SensingRecorder : public ScriptedRecorder
{
public:
    std::vector<EnvironmentReading> environment;
    bool paced() const override { return true; }
    void takeReadings(std::vector<TimedReading> &out) override
    {
        for (int i = 0; i < 10; ++i)
            out.push_back({128, 128, 0, 0});
    }
    void takeEnvironment(std::vector<EnvironmentReading> &out) override
    {
        out.insert(out.end(), environment.begin(), environment.end());
        environment.clear();
    }
};

} // namespace

class TestEnvironmentLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsOnlyOnceValuesCome();
};

void TestEnvironmentLine::showsOnlyOnceValuesCome()
{
    QTemporaryDir dir;
    setProgramFolder(dir.path());
    FakeClock clock;
    SensingRecorder recorder;
    ScriptedPrompts prompts;
    prompts.answers.push_back(false); // no update check
    MainWindow form(recorder, clock, prompts);
    form.load();
    const auto label = [&] { return form.findChild<QLabel *>(QStringLiteral("environmentLabel")); };
    const auto step = [&](int times) {
        for (int i = 0; i < times; ++i) {
            clock.advance(100);
            form.session().step();
        }
    };

    prompts.answers.push_back(false); // watch, do not record
    form.findChild<QPushButton *>(QStringLiteral("startButton"))->click();
    QVERIFY(form.session().isRunning());
    step(5);
    QVERIFY(!label()); // readings alone add nothing to the window

    recorder.environment.push_back({{{QStringLiteral("L"), 830}, {QStringLiteral("T"), 21.5}}, 0});
    step(1);
    QVERIFY(label());
    QVERIFY(!label()->isHidden());
    QCOMPARE(label()->text(), QStringLiteral("T 21.5 °C   L 830 lx"));

    // The newest value of each; a value no sensor gives is marked.
    recorder.environment.push_back({{{QStringLiteral("H"), 55}, {QStringLiteral("CO2"), 410}}, 0});
    recorder.environment.push_back({{{QStringLiteral("T"), 99}}, 0});
    step(1);
    QCOMPARE(label()->text(), QStringLiteral("T 99 °C (?)   H 55 %   L 830 lx   CO2 410"));

    form.findChild<QPushButton *>(QStringLiteral("stopButton"))->click();
    step(1);
    QVERIFY(!form.session().isRunning());
    QVERIFY(label()->isHidden());

    // A new session starts with none of the old values.
    prompts.answers.push_back(false);
    form.findChild<QPushButton *>(QStringLiteral("startButton"))->click();
    step(3);
    QVERIFY(label()->isHidden());
    recorder.environment.push_back({{{QStringLiteral("H"), 60}}, 0});
    step(1);
    QCOMPARE(label()->text(), QStringLiteral("H 60 %"));
    QCOMPARE(prompts.unexpected, 0);
}

QTEST_MAIN(TestEnvironmentLine)
#include "tst_environmentline.moc"
