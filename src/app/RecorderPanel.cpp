/*
 * Draws the recorder panel: one RecorderRow per recorder, stacked above a stretch, each with its
 * name, state, file, counters, Start/Stop/Pausa buttons and a LiveStrip of the latest readings.
 * setRecorders() rebuilds all rows and forwards their signals tagged with the row's index;
 * setShown() outlines the row being shown. LiveStrip keeps a time-bounded queue of two byte-sized
 * channels, and add() repaints through a single-shot 200 ms timer, so a burst of readings costs
 * one paint.
 */
#include "app/RecorderPanel.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zelvane {

namespace {
const QColor kStripBack(0, 64, 0); // the chart's dark green
constexpr int kRepaintMs = 200;
} // namespace

LiveStrip::LiveStrip(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("liveStrip"));
    // Fixed at its size hint, so the grid never stretches or squeezes the strip.
    setFixedSize(sizeHint());
    m_colours[0] = QColor(255, 255, 0);
    m_colours[1] = QColor(255, 255, 255);
    m_repaint.setSingleShot(true);
    m_repaint.setInterval(kRepaintMs);
    connect(&m_repaint, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void LiveStrip::add(int increspature, int marea, qint64 ms)
{
    // Values are clamped into 0..255: -5 is stored as 0 and 300 as 255.
    m_readings.push_back({ms, {static_cast<quint8>(std::clamp(increspature, 0, 255)),
                               static_cast<quint8>(std::clamp(marea, 0, 255))}});
    // Drops the readings at least kSpanMs older than the newest, so every reading kept lies after
    // the left edge that paintEvent computes.
    while (!m_readings.empty() && m_readings.front().ms <= ms - kSpanMs)
        m_readings.pop_front();
    // A timer that is already running covers this reading too, so readings arriving within 200 ms
    // share one paint.
    if (!m_repaint.isActive())
        m_repaint.start();
}

void LiveStrip::clear()
{
    m_readings.clear();
    update();
}

void LiveStrip::setColours(const QColor &increspature, const QColor &marea)
{
    m_colours[0] = increspature;
    m_colours[1] = marea;
    update();
}

void LiveStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kStripBack);
    if (m_readings.empty())
        return;
    const int w = width();
    const int h = height();
    // The right edge is the newest reading; the left one a minute before it.
    const qint64 start = m_readings.back().ms - kSpanMs;
    // Each channel is drawn as one vertical segment per pixel column, from the lowest to the
    // highest value in that column, so many readings per pixel still show their spread.
    for (int c = 0; c < 2; ++c) {
        p.setPen(m_colours[c]);
        int column = -1;
        int low = 0;
        int high = 0;
        const auto drawColumn = [&] {
            // A column of -1 means no reading has been met yet; value 0 maps to the bottom row h-1
            // and 255 to the top row 0.
            if (column >= 0)
                p.drawLine(column, h - 1 - low * (h - 1) / 255, column, h - 1 - high * (h - 1) / 255);
        };
        for (const Reading &r : m_readings) {
            // Integer scale from time to column: with a width of 201, a reading half a span after
            // start lands on column 100 and the newest on column 200.
            const int x = static_cast<int>((r.ms - start) * (w - 1) / kSpanMs);
            const int v = r.channel[c];
            // Readings arrive in time order, so a new column means the previous one is complete
            // and can be drawn.
            if (x != column) {
                drawColumn();
                column = x;
                low = high = v;
            } else {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        // The last column is still pending after the loop.
        drawColumn();
    }
}

RecorderRow::RecorderRow(const QString &name, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("recorderRow"));
    setFrameShape(QFrame::Box);
    setCursor(Qt::PointingHandCursor);

    m_name = new QLabel(name, this);
    m_name->setObjectName(QStringLiteral("nameLabel"));
    m_name->setToolTip(name);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("stateLabel"));
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("fileLabel"));
    m_counters = new QLabel(this);
    m_counters->setObjectName(QStringLiteral("countersLabel"));
    m_strip = new LiveStrip(this);
    // A long name or file, or counters that grow for days, are cut at the
    // row's edge (the whole text is the tool tip) rather than widening the
    // row past the panel.
    for (QLabel *label : {m_name, m_file, m_counters})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    const auto button = [this](const QString &text, const char *objectName) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(objectName));
        b->setFixedWidth(44);
        return b;
    };
    m_start = button(tr("Start"), "rowStartButton");
    m_stop = button(tr("Stop"), "rowStopButton");
    m_pause = button(tr("Pausa"), "rowPauseButton");
    connect(m_start, &QPushButton::clicked, this, &RecorderRow::startClicked);
    connect(m_stop, &QPushButton::clicked, this, &RecorderRow::stopClicked);
    connect(m_pause, &QPushButton::clicked, this, &RecorderRow::pauseClicked);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    grid->addWidget(m_name, 0, 0);
    grid->addWidget(m_state, 0, 1);
    grid->addWidget(m_strip, 0, 2, 3, 1);
    grid->addWidget(m_file, 1, 0, 1, 2);
    grid->addWidget(m_counters, 2, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addWidget(m_pause);
    grid->addLayout(buttons, 0, 3, 3, 1);
    grid->setColumnStretch(0, 1);

    // A new row starts stopped, with no file, zero counters and no outline.
    showActivity(RecorderSession::Activity::Stopped);
    showFile({});
    showCounters(0, 0);
    setShown(false);
}

QString RecorderRow::activityText(RecorderSession::Activity activity)
{
    using A = RecorderSession::Activity;
    switch (activity) {
    case A::Stopped:
        return tr("fermo");
    case A::Live:
        return tr("in diretta");
    case A::Recording:
        return tr("registra");
    case A::Paused:
        return tr("in pausa");
    case A::NotResponding:
        return tr("non risponde");
    }
    // Reached only for a value outside the enum; the state label is then left empty.
    return {};
}

void RecorderRow::showActivity(RecorderSession::Activity activity)
{
    using A = RecorderSession::Activity;
    m_state->setText(activityText(activity));
    // Red while it does not respond or records, so either is seen at a glance.
    const bool alarm = activity == A::NotResponding;
    m_state->setStyleSheet(alarm                          ? QStringLiteral("color: rgb(255, 0, 0); font-weight: bold")
                           : activity == A::Recording     ? QStringLiteral("color: rgb(192, 0, 0)")
                           : activity == A::Paused        ? QStringLiteral("color: rgb(160, 120, 0)")
                                                          : QString());
    // Start is enabled only while stopped; Stop and Pausa are enabled in every other state, not
    // responding included.
    m_start->setEnabled(activity == A::Stopped);
    m_stop->setEnabled(activity != A::Stopped);
    m_pause->setEnabled(activity != A::Stopped);
}

void RecorderRow::showFile(const QString &path)
{
    // Only the file name is shown; the full path goes in the tool tip, which is empty when there
    // is no file.
    m_file->setText(path.isEmpty() ? tr("nessun file") : QFileInfo(path).fileName());
    m_file->setToolTip(path);
}

void RecorderRow::showCounters(long long readings, int losses)
{
    m_counters->setText(tr("letture: %1  perdite: %2").arg(readings).arg(losses));
    // The tool tip repeats the text, which a narrow row may cut.
    m_counters->setToolTip(m_counters->text());
}

void RecorderRow::setShown(bool shown)
{
    setLineWidth(shown ? 2 : 1);
    setStyleSheet(shown ? QStringLiteral("#recorderRow { border: 2px solid rgb(0, 0, 192); }")
                        : QStringLiteral("#recorderRow { border: 1px solid rgb(160, 160, 160); }"));
}

void RecorderRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the row cancels the click, as with a button; clicks on the row's own
    // buttons are taken by those buttons.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QFrame::mouseReleaseEvent(event);
}

RecorderPanel::RecorderPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("recorderPanel"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(3);
    // The stretch stays last, keeping the rows packed at the top.
    m_layout->addStretch();
}

void RecorderPanel::setRecorders(const QStringList &names)
{
    // Deleting a row also removes the connections made for it below.
    for (RecorderRow *r : m_rows)
        delete r;
    m_rows.clear();
    for (int i = 0; i < names.size(); ++i) {
        auto *r = new RecorderRow(names[i], this);
        // Inserted at i, which keeps each row ahead of the stretch.
        m_layout->insertWidget(i, r);
        // Each lambda captures the index, so the panel's signals name a position in the list
        // rather than a row object.
        connect(r, &RecorderRow::clicked, this, [this, i] { Q_EMIT rowClicked(i); });
        connect(r, &RecorderRow::startClicked, this, [this, i] { Q_EMIT startClicked(i); });
        connect(r, &RecorderRow::stopClicked, this, [this, i] { Q_EMIT stopClicked(i); });
        connect(r, &RecorderRow::pauseClicked, this, [this, i] { Q_EMIT pauseClicked(i); });
        m_rows.push_back(r);
    }
}

void RecorderPanel::setShown(int i)
{
    // An index outside the rows, such as -1, outlines none of them.
    for (int k = 0; k < count(); ++k)
        m_rows[static_cast<size_t>(k)]->setShown(k == i);
}

} // namespace zelvane
