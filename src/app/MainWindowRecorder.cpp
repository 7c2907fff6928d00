// The main window's recorder: the menu "Strumenti › Registratore...", the
// recorder in use shown beside the menus, a failing device ending the
// session, and what the session finds about the device's lines.
#include "app/MainWindow.h"

#include "engine/live/RecorderFailure.h"
#include "engine/live/RecorderSet.h"
#include "platform/AppPaths.h"
#include "platform/ChosenRecorder.h"
#include "platform/SerialRecorder.h"
#include "app/RecorderWindow.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QResizeEvent>

namespace zelvane {

namespace {
// Only a recorder the user can choose has a menu; tests may hand the window
// any recorder.
ChosenRecorder *choosable(Recorder &recorder)
{
    return dynamic_cast<ChosenRecorder *>(&recorder);
}
} // namespace

void MainWindow::wireRecorder()
{
    recorderLabel = new QLabel(menuBar());
    recorderLabel->setObjectName(QStringLiteral("recorderLabel"));
    recorderLabel->setContentsMargins(0, 0, 8, 0);
    menuBar()->setCornerWidget(recorderLabel, Qt::TopRightCorner);

    // What the reading path found is told after the step that found it, so
    // the session goes on drawing behind the message.
    connect(
        &m_session, &LiveSession::lineRateDiffers, this,
        [this](double measured, double set) {
            m_prompts.message(LiveSession::lineRateText(measured, set), {}, Prompts::Icon::Information);
        },
        Qt::QueuedConnection);
    connect(
        &m_session, &LiveSession::sequenceJumps, this,
        [this](long long jumps, long long missed, const QList<std::int32_t> &records) {
            m_prompts.message(LiveSession::sequenceJumpText(jumps, missed, records), {}, Prompts::Icon::Information);
        },
        Qt::QueuedConnection);

    ChosenRecorder *chosen = choosable(m_recorder);
    if (!chosen) {
        recorderAction->setEnabled(false);
        recorderLabel->hide();
        return;
    }
    connect(recorderAction, &QAction::triggered, this, &MainWindow::chooseRecorder);
    // The label first, so it already tells the state behind the message.
    connect(chosen, &ChosenRecorder::choiceChanged, this, [this] {
        m_recorderSilence.reset();
        showRecorderInUse();
    });
    // A device gone silent or away is tried again while the session goes
    // on: the label says so until it speaks again.
    connect(chosen, &ChosenRecorder::respondingChanged, this, [this](bool responding, const QString &why) {
        if (responding)
            m_recorderSilence.reset();
        else
            m_recorderSilence = why;
        showRecorderInUse();
    });
    connect(chosen, &ChosenRecorder::failed, this, &MainWindow::showRecorderInUse);
    endSessionOnRecorderFailure(*chosen, m_session, m_prompts);
    showRecorderInUse();
}

void MainWindow::showRecorderInUse()
{
    const ChosenRecorder *chosen = choosable(m_recorder);
    if (!chosen)
        return;
    QString text = tr("Registratore: %1").arg(chosen->choice().displayName());
    const QString why = !chosen->failure().isEmpty() ? chosen->failure() : m_recorderSilence.value_or(QString());
    const bool silent = !chosen->failure().isEmpty() || m_recorderSilence.has_value();
    if (silent)
        text += tr(" (non risponde)");
    recorderLabel->setText(text);
    recorderLabel->setToolTip(why);
    // In red while it does not respond, so it is seen at a glance; in the
    // menu bar's own colours otherwise.
    // (On the menu bar a label's text takes the button text colour.)
    QPalette colours = menuBar()->palette();
    if (silent)
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
            colours.setColor(role, QColor(255, 0, 0));
    recorderLabel->setPalette(colours);
    // The menu bar places its corner widget only when laid out: a longer
    // name would be cut at the width of the old one.
    recorderLabel->adjustSize();
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(menuBar(), &relayout);
    // ... and moves it to fit at the right only when it is resized.
    QResizeEvent resized(menuBar()->size(), menuBar()->size());
    QCoreApplication::sendEvent(menuBar(), &resized);
}

void MainWindow::chooseRecorder()
{
    ChosenRecorder *chosen = choosable(m_recorder);
    if (!chosen)
        return;
    // With a list of several, the one recorder is not in use: its choice
    // would change nothing the user sees.
    if (recorderSet().size() > 0) {
        m_prompts.message(tr("È in uso l'elenco dei registratori: cambiali in Strumenti › Registratori..."));
        return;
    }
    if (m_session.isRunning()) {
        m_prompts.message(tr("Ferma la sessione prima di cambiare registratore."));
        return;
    }
    auto *dialog = new RecorderWindow(serialPortNames(), chosen->choice(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &RecorderWindow::chosen, this, &MainWindow::applyRecorderChoice);
    dialog->open();
}

void MainWindow::applyRecorderChoice(const RecorderChoice &choice)
{
    ChosenRecorder *chosen = choosable(m_recorder);
    if (!chosen || m_session.isRunning())
        return;
    chosen->choose(choice);
    // A session must not start on readings the device never sent: give it
    // the time of the silence limit to speak, or it is found silent now.
    if (SerialRecorder *serial = chosen->serial(); serial && serial->isOpen()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        serial->waitForFirstReading(static_cast<int>(SerialRecorder::kFirstLineMs));
        QApplication::restoreOverrideCursor();
    }
    QString error;
    if (!writeRecorderSetting(programFile(kSettingsFileName), choice, &error))
        m_prompts.message(error, {}, Prompts::Icon::Warning);
}

} // namespace zelvane
