// MainWindow's line of the plant's surroundings: the latest value of each
// quantity the recorder sends, in the caption row under the chart, right of
// the time scale. It exists only once a session has had values, so the
// window of a recorder without sensors looks as it always did.

#include "engine/overview/RecordingLedger.h"
#include "platform/Recorder.h"
#include "app/ChartView.h"
#include "app/MainWindow.h"
#include "app/Twips.h"

#include <QLabel>

namespace zelvane {

namespace {

// Temperature, humidity and light first, as a device sends them; others after, by name.
QString environmentLine(const QMap<QString, double> &values)
{
    QStringList known;
    QStringList others;
    for (auto it = values.begin(); it != values.end(); ++it) {
        QString text = environmentValueText(it.key(), it.value());
        // Kept as sent, but not to be taken for a measurement.
        if (!plausibleEnvironmentValue(it.key(), it.value()))
            text += QStringLiteral(" (?)");
        const qsizetype rank = QStringList{QStringLiteral("T"), QStringLiteral("H"), QStringLiteral("L")}.indexOf(it.key());
        if (rank >= 0)
            known << QString::number(rank) + text;
        else
            others << text;
    }
    known.sort();
    for (QString &k : known)
        k.remove(0, 1);
    return (known + others).join(QStringLiteral("   "));
}

} // namespace

void MainWindow::wireEnvironment()
{
    connect(&m_session, &LiveSession::environmentChanged, this, [this] {
        if (!chartShowsRecorder())
            showEnvironment(m_session);
    });
    // Values belong to the session that got them.
    connect(&m_session, &LiveSession::runningChanged, this, [this] {
        if (!chartShowsRecorder())
            showEnvironment(m_session);
    });
}

void MainWindow::showEnvironment(const LiveSession &session)
{
    const QMap<QString, double> values = session.latestEnvironment();
    if (values.isEmpty() || !session.isRunning()) {
        if (environmentLabel)
            environmentLabel->hide();
        return;
    }
    if (!environmentLabel) {
        environmentLabel = new QLabel(chartFrame);
        environmentLabel->setObjectName(QStringLiteral("environmentLabel"));
        environmentLabel->setGeometry(twipsRect(8100, 3285, 4800, 270));
        environmentLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        environmentLabel->setStyleSheet(QStringLiteral("QLabel { background: black; color: rgb(0, 255, 0); }"));
        environmentLabel->setToolTip(tr("ultimi valori dell'ambiente della pianta: temperatura (T), umidità "
                                        "relativa (H), luce (L); (?) segna un valore fuori misura"));
    }
    environmentLabel->setText(environmentLine(values));
    environmentLabel->show();
}

} // namespace zelvane
