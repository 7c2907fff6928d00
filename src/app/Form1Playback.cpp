// Form1's wiring of the frames "Lettura registrazione ", " Frequenza",
// "Velocità " and "Picchi increspature": clicks go to the playback engine and
// the time-scale steps, what they signal comes back into the widgets.

#include "engine/StartDialogs.h"
#include "engine/TimeScale.h"
#include "app/ChartView.h"
#include "app/Form1.h"
#include "app/Form2.h"
#include "app/frm_regolazioni.h"
#include "app/frm_wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <functional>

namespace zelvane {

namespace {
// Calls back on a left click on the chart frame itself; clicks on the chart
// inside it belong to the marks.
class FrameClick : public QObject
{
public:
    FrameClick(QWidget *frame, QWidget *chart, std::function<void()> onClick)
        : QObject(frame)
        , m_chart(chart)
        , m_onClick(std::move(onClick))
    {
        frame->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // geometry() is in the frame's coordinates, the same as a press delivered to the
            // frame. With the chart at (10,10) sized 100x50, a press at (5,5) calls back and one
            // at (50,30) does not.
            if (mouse->button() == Qt::LeftButton && !m_chart->geometry().contains(mouse->position().toPoint()))
                m_onClick();
        }
        // Returning false lets the frame go on handling the press normally; the filter only
        // watches.
        return false;
    }

private:
    QWidget *m_chart;
    std::function<void()> m_onClick;
};
} // namespace

void Form1::wirePlayback()
{
    Playback &p = m_playback;
    p.setDatabase(&m_database);

    // Play goes through the free function playClicked with the session, main state and prompts,
    // not through a Playback slot as the other buttons do.
    connect(cmd_leggiFile, &QPushButton::clicked, this, [this] { playClicked(m_playback, m_session, m_state, m_prompts); });
    // The other playback buttons, the scroll bar and peak search connect straight to Playback
    // slots, so no Form1 code runs between the click and the engine.
    connect(cmd_RePlay, &QPushButton::clicked, &p, &Playback::replayClicked);
    connect(cmd_pausa, &QPushButton::clicked, &p, &Playback::pauseClicked);
    // Clicking the chart frame outside the chart pauses just as cmd_pausa does; the filter object
    // is parented to Picture2 and goes away with it.
    new FrameClick(Picture2, Picture1, [&p] { p.pauseClicked(); });
    connect(cmd_next, &QPushButton::clicked, &p, &Playback::nextClicked);
    connect(cmd_back, &QPushButton::clicked, &p, &Playback::backClicked);
    connect(HScroll1, &QScrollBar::valueChanged, &p, &Playback::scrollChanged);
    connect(cmd_trigger, &QPushButton::clicked, &p, &Playback::searchClicked);

    connect(&p, &Playback::captionChanged, this, &QWidget::setWindowTitle);
    // The engine asks for the tide chart on or off; showing places Form2 under the main window,
    // hiding only hides it.
    connect(&p, &Playback::tideChartRequested, this, [this](bool show) {
        if (show)
            m_form2->showBelow(*this);
        else
            m_form2->hide();
    });
    connect(&p, &Playback::elapsedVisibleChanged, lb_tempoTrascorso, &QWidget::setVisible);
    connect(&p, &Playback::elapsedChanged, lb_tempoTrascorso, &QLabel::setText);
    connect(&p, &Playback::startTimeChanged, lbinizio, &QLabel::setText);
    connect(&p, &Playback::recordTimeChanged, lb_tempoT, &QLabel::setText);
    // The engine's 32-bit record number is written in decimal into the record box.
    connect(&p, &Playback::recordNumberChanged, this,
            [this](std::int32_t n) { tx_recordN->setText(QString::number(n)); });
    connect(&p, &Playback::scrollEnabled, HScroll1, &QWidget::setEnabled);
    connect(&p, &Playback::scrollMoved, this, &Form1::showScrollPosition);
    connect(&p, &Playback::startEnabledChanged, cmd_point, &QWidget::setEnabled);
    connect(&p, &Playback::pauseChanged, this, &Form1::showPaused);
    connect(&p, &Playback::settingsChanged, this, &Form1::refreshBoxes);
    connect(&p, &Playback::lampsChanged, this, &Form1::refreshLamps);
    connect(&p, &Playback::chartChanged, this, [this] {
        refreshCaptions();
        repaintCharts();
    });
    connect(&p, &Playback::flyNoteCleared, tx_flynote, &QPlainTextEdit::clear);
    // The knob window always takes the loaded values, but it pops up only when settings were found
    // for the recording.
    connect(&p, &Playback::knobSettingsLoaded, this, [this](const Playback::Knobs &knobs, bool found) {
        frm_regolazioni *window = knobWindow();
        window->setKnobs(knobs);
        if (found)
            window->show();
    });
    // Hiding touches the wait window only if it already exists, so a hide request never creates
    // one.
    connect(&p, &Playback::waitWindowChanged, this, [this](bool visible) {
        if (visible)
            waitWindow()->showWaiting();
        else if (m_waitWindow)
            m_waitWindow->hideWaiting();
    });

    wireTimeScale();
}

void Form1::wireTimeScale()
{
    // Every time-scale button runs one function on m_state and then refreshBoxes, so the boxes and
    // captions show the new scale at once.
    const auto onClick = [this](QPushButton *button, void (*action)(MainState &)) {
        connect(button, &QPushButton::clicked, this, [this, action] {
            action(m_state);
            refreshBoxes();
        });
    };
    onClick(cmd_freq_meno, &freqMinus);
    onClick(cmd_freq_piu, &freqPlus);
    onClick(cmd_Xzoom_indietro, &zoomOut);
    onClick(cmd_Xzoom_avanti, &zoomIn);
    onClick(cmd_vle_piu, &speedSlower);
    onClick(cmd_vel_meno, &speedFaster);
}

void Form1::showScrollPosition(std::int32_t maximum, std::int32_t value)
{
    // The engine moves the bar; only what the user does afterwards is a seek.
    {
        // Blocking the bar's signals keeps these changes from reaching Playback::scrollChanged,
        // where they would count as a seek.
        const QSignalBlocker quiet(HScroll1);
        // The range never falls below 1..1: a maximum of 0 or less gives 1..1. QScrollBar clamps a
        // value outside the range.
        HScroll1->setRange(1, std::max(1, maximum));
        HScroll1->setValue(value);
    }
    // This is set only after the blocker has gone, so only moves made later by the user are
    // treated as the user's.
    m_state.scrollFromUser = true;
}

} // namespace zelvane
