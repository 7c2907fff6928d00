#include "app/OverviewWindow.h"

#include "engine/Events.h"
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
    wholeButton = new QPushButton(tr("Tutta la registrazione"), this);
    wholeButton->setObjectName(QStringLiteral("wholeButton"));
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
    layout->addLayout(bottom);
    resize(1200, 260);

    connect(wholeButton, &QPushButton::clicked, m_strip, &OverviewStrip::showWhole);
    connect(openButton, &QPushButton::clicked, this, &OverviewWindow::otherRecordingRequested);
    connect(m_strip, &OverviewStrip::viewChanged, this, &OverviewWindow::showRange);
    connect(m_strip, &OverviewStrip::hovered, this, [this](qint64 clockMs, qint64 record) {
        pointerLabel->setText(QStringLiteral("%1  -  record %2").arg(eventTimeText(clockMs).left(19)).arg(record));
    });
    m_growth.setInterval(1000);
    connect(&m_growth, &QTimer::timeout, this, &OverviewWindow::refreshNow);
}

void OverviewWindow::refreshNow()
{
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
    m_path = path;
    fileLabel->setText(QDir::toNativeSeparators(path));
    showRange();
    m_growth.start();
    return true;
}

void OverviewWindow::showRange()
{
    RecordingOverview &o = m_strip->overview();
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

} // namespace zelvane
