// The frame "Schedulatore" of the main window: its boxes, buttons and hidden
// fields, wired to the scheduler engine.
#include "app/MainWindow.h"

#include "engine/schedule/Scheduler.h"
#include "app/KnobsWindow.h"

#include <QLineEdit>
#include <QPushButton>

namespace zelvane {

// Creates the scheduler and wires it both ways. The start and stop buttons drive it, and its
// signals write back into the start button's enabled state, the two summary boxes, the hour and
// minute boxes, and the box refresh.
void MainWindow::wireScheduler()
{
    m_scheduler = new Scheduler(m_activity, m_recorder, m_clock, m_prompts, m_session, m_recordingControl, this);
    m_scheduler->setDatabase(&m_database);
    m_scheduler->setPlayback(&m_playback);

    connect(schedulerStartButton, &QPushButton::clicked, this, &MainWindow::startScheduler);
    connect(schedulerStopButton, &QPushButton::clicked, m_scheduler, &Scheduler::stopClicked);

    connect(m_scheduler, &Scheduler::startEnabledChanged, schedulerStartButton, &QWidget::setEnabled);
    connect(m_scheduler, &Scheduler::startTextChanged, scheduledStartBox, &QLineEdit::setText);
    connect(m_scheduler, &Scheduler::cycleTextChanged, scheduledCycleBox, &QLineEdit::setText);
    // boxReset names one box to put back to "00". Any value other than the four tested lands on
    // intervalHoursBox, so intervalMinutesBox is never reset by this signal.
    connect(m_scheduler, &Scheduler::boxReset, this, [this](ScheduleBox box) {
        QLineEdit *target = box == ScheduleBox::OreInizio   ? startHourBox
                            : box == ScheduleBox::MinInizio ? startMinuteBox
                            : box == ScheduleBox::OreDurata ? cycleHoursBox
                            : box == ScheduleBox::MinDurata ? cycleMinutesBox
                                                            : intervalHoursBox;
        target->setText(QStringLiteral("00"));
    });
    connect(m_scheduler, &Scheduler::settingsChanged, this, &MainWindow::refreshBoxes);
    // knobWindow() is called at each request rather than once at wiring time.
    connect(m_scheduler, &Scheduler::knobWindowRequested, this, [this] { knobWindow()->show(); });
}

// When startRecorderSchedules() returns true, nothing else happens here. Otherwise the six boxes
// go to prepareStart in the order start hour, start minute, cycle hours, cycle minutes, interval
// hours, interval minutes. The name is asked only if prepareStart accepts them, offering the
// scheduler's chosen name, and start then runs with the answer.
void MainWindow::startScheduler()
{
    if (startRecorderSchedules())
        return;
    if (m_scheduler->prepareStart({startHourBox->text(), startMinuteBox->text(), cycleHoursBox->text(),
                                   cycleMinutesBox->text(), intervalHoursBox->text(),
                                   intervalMinutesBox->text()}))
        m_scheduler->start(askScheduleName(currentRecording(), m_prompts, m_scheduler->chosenName()));
}

} // namespace zelvane
