/*
 * Puts an OverviewStrip between labels for the file, the moment under the mouse, the range in view
 * and the ledger legend. open() loads the file into the strip and starts a one-second timer whose
 * refreshNow() reads what the file gained. The strip's viewChanged and ledgerChanged signals keep
 * the range and legend labels current. A failed refresh stops the timer and is reported once
 * through readFailed.
 */
#include "app/OverviewWindow.h"

#include "engine/review/Events.h"
#include "app/OverviewStrip.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelvane {

OverviewWindow::OverviewWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("OverviewWindow"));
    setWindowTitle(tr("Zelvane - Panoramica"));
    m_strip = new OverviewStrip(this);
    fileLabel = new QLabel(this);
    rangeLabel = new QLabel(this);
    pointerLabel = new QLabel(this);
    pointerLabel->setObjectName(QStringLiteral("pointerLabel"));
    ledgerLabel = new QLabel(this);
    ledgerLabel->setObjectName(QStringLiteral("ledgerLabel"));
    ledgerLabel->setTextFormat(Qt::RichText);
    ledgerLabel->hide();
    wholeButton = new QPushButton(tr("Tutta la registrazione"), this);
    wholeButton->setObjectName(QStringLiteral("wholeButton"));
    // Not auto-default, so neither button becomes a default that Enter would press.
    wholeButton->setAutoDefault(false);
    openButton = new QPushButton(tr("Apri..."), this);
    openButton->setObjectName(QStringLiteral("openButton"));
    openButton->setToolTip(tr("mostra un'altra registrazione; quella corrente resta la stessa"));
    openButton->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(fileLabel, 1);
    top->addWidget(pointerLabel);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(rangeLabel, 1);
    bottom->addWidget(openButton);
    bottom->addWidget(wholeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_strip, 1);
    layout->addWidget(ledgerLabel);
    layout->addLayout(bottom);
    resize(1200, 260);

    connect(wholeButton, &QPushButton::clicked, m_strip, &OverviewStrip::showWhole);
    connect(openButton, &QPushButton::clicked, this, &OverviewWindow::otherRecordingRequested);
    connect(m_strip, &OverviewStrip::viewChanged, this, &OverviewWindow::showRange);
    connect(m_strip, &OverviewStrip::ledgerChanged, this, &OverviewWindow::showLedger);
    connect(m_strip, &OverviewStrip::hovered, this, [this](qint64 clockMs, qint64 record) {
        // The time text is cut to its first 19 characters.
        pointerLabel->setText(QStringLiteral("%1  -  record %2").arg(eventTimeText(clockMs).left(19)).arg(record));
    });
    m_growth.setInterval(1000);
    connect(&m_growth, &QTimer::timeout, this, &OverviewWindow::refreshNow);
}

void OverviewWindow::refreshNow()
{
    // An inactive timer means nothing was opened or a read already failed; either way, a direct
    // call does nothing.
    if (!m_growth.isActive())
        return;
    QString error;
    if (!m_strip->refresh(&error)) {
        // Said once; the window keeps what it has shown.
        m_growth.stop();
        Q_EMIT readFailed(error);
    }
}

bool OverviewWindow::open(const QString &path, QString *error)
{
    if (!m_strip->open(path, error))
        return false;
    // The path and the labels change only after the strip has accepted the file.
    m_path = path;
    fileLabel->setText(QDir::toNativeSeparators(path));
    showRange();
    showLedger();
    // Starting again here resumes growth for the new recording, even after an earlier failure
    // stopped the timer.
    m_growth.start();
    return true;
}

void OverviewWindow::showRange()
{
    RecordingOverview &o = m_strip->overview();
    // A recording without data records has no range to show.
    if (o.dataRecords() == 0) {
        rangeLabel->setText(tr("La registrazione non contiene ancora letture."));
        return;
    }
    const OverviewView &v = m_strip->view();
    QString text = tr("Dal %1 al %2  -  record %3 - %4 di %5")
                       .arg(eventTimeText(o.clockMs(v.from())).left(19), eventTimeText(o.clockMs(v.to())).left(19))
                       .arg(o.recordAt(v.from()))
                       .arg(o.recordAt(v.to() - 1))
                       .arg(o.lastRecord());
    if (!o.pauses().empty())
        text += tr("  -  pause: %1").arg(o.pauses().size());
    rangeLabel->setText(text);
}

void OverviewWindow::showLedger()
{
    const RecordingLedger &ledger = m_strip->ledger();
    // Each quantity of the surroundings takes a lane: the window grows so
    // that the signals keep their height.
    const int lanes = int(ledger.environment().size());
    // The window only grows: going from 0 to 2 lanes adds 90 pixels, and a later drop to 1 lane
    // leaves the height as it is.
    if (lanes > m_environmentLanes) {
        resize(width(), height() + 45 * (lanes - m_environmentLanes));
        m_environmentLanes = lanes;
    }
    const OverviewStyle &style = m_strip->style();
    QStringList parts;
    if (ledger.losses() > 0) {
        QString lost = ledger.lostReadings() == 1 ? tr("1 lettura persa")
                                                  : tr("%1 letture perse").arg(ledger.lostReadings());
        if (ledger.lostUnknown())
            lost += tr(" e altre non contate");
        // The label uses rich text so that its squares take the loss and stall colours of the
        // strip's style.
        parts << tr("<span style=\"color:%1\">&#9632;</span> perdite: %2 (%3)")
                     .arg(style.loss.name())
                     .arg(ledger.losses())
                     .arg(lost);
    }
    if (ledger.stalls() > 0)
        parts << tr("<span style=\"color:%1\">&#9660;</span> stalli della lettura: %2")
                     .arg(style.stall.name())
                     .arg(ledger.stalls());
    // A positive damagedLine() tells the line where reading of the ledger stopped.
    if (ledger.damagedLine() > 0)
        parts << tr("registro letto fino alla riga %1").arg(ledger.damagedLine());
    // Hidden when there are no losses, no stalls and no damage, so the strip, which has the
    // stretch, takes the space.
    ledgerLabel->setVisible(!parts.isEmpty());
    ledgerLabel->setText(parts.join(QStringLiteral("&nbsp;&nbsp;&nbsp;")));
}

} // namespace zelvane
