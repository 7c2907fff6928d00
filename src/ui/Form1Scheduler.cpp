// The frame "Schedulatore" of the main window: its boxes, buttons and hidden
// fields, wired to the scheduler engine.
#include "ui/Form1.h"

#include "scheduler/Scheduler.h"
#include "ui/frm_regolazioni.h"

#include <QLineEdit>
#include <QPushButton>

namespace zelvane {

void Form1::wireScheduler()
{
    m_scheduler = new Scheduler(m_state, m_recorder, m_clock, m_prompts, m_session, m_recordingControl, this);
    m_scheduler->setDatabase(&m_database);

    connect(cmd_Start_Sched, &QPushButton::clicked, this, &Form1::startScheduler);
    connect(Command4, &QPushButton::clicked, m_scheduler, &Scheduler::stopClicked);

    connect(m_scheduler, &Scheduler::startEnabledChanged, cmd_Start_Sched, &QWidget::setEnabled);
    // While the scheduler waits or runs, a replay or a step to a mark would
    // only be refused: those controls rest, and say why.
    connect(m_scheduler, &Scheduler::startEnabledChanged, this, [this](bool idle) {
        const QString why = idle ? QString() : QStringLiteral("Non disponibile mentre lo schedulatore è attivo");
        for (QPushButton *b : {cmd_mark_indietro, cmd_mark_avanti, cmd_RePlay}) {
            b->setEnabled(idle);
            b->setToolTip(why);
        }
    });
    connect(m_scheduler, &Scheduler::startTextChanged, tx_SchedOraInizio, &QLineEdit::setText);
    connect(m_scheduler, &Scheduler::cycleTextChanged, tx_SchedOreCiclo, &QLineEdit::setText);
    connect(m_scheduler, &Scheduler::boxReset, this, [this](ScheduleBox box) {
        QLineEdit *target = box == ScheduleBox::OreInizio   ? tx_oreInizio
                            : box == ScheduleBox::MinInizio ? tx_minInizio
                            : box == ScheduleBox::OreDurata ? tx_oreDurata
                            : box == ScheduleBox::MinDurata ? tx_MinDurata
                                                            : tx_IntervalloSchedulazione;
        target->setText(QStringLiteral("00"));
    });
    connect(m_scheduler, &Scheduler::settingsChanged, this, &Form1::refreshBoxes);
    connect(m_scheduler, &Scheduler::recIndicatorChanged, this, &Form1::showRecIndicator);
    connect(m_scheduler, &Scheduler::captionChanged, this, &QWidget::setWindowTitle);
    connect(m_scheduler, &Scheduler::knobWindowRequested, this, [this] { knobWindow()->show(); });
}

void Form1::startScheduler()
{
    m_scheduler->startClicked({tx_oreInizio->text(), tx_minInizio->text(), tx_oreDurata->text(),
                               tx_MinDurata->text(), tx_IntervalloSchedulazione->text(),
                               tx_IntervalloSchedulazioneMinuti->text()});
}

} // namespace zelvane
