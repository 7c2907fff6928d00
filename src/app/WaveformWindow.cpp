/*
 * Shows one audio file as two parts: WaveformWindow lays out a fixed grid of labels, buttons and
 * two WaveCanvas pictures, and WavViewer holds all the state and logic. Mouse input on a canvas
 * and button clicks go straight to the viewer, which answers with signals. changed refreshes the
 * texts at once and restarts a single-shot timer that recomputes the measurements later.
 * traceChanged redraws the pictures, and cursorChanged only repaints them. Every canvas reads the
 * selection and cursor from the shared viewer at paint time, so nothing is cached in the window
 * except the drawn images.
 */
#include "app/WaveformWindow.h"

#include "app/Glyphs.h"
#include "app/Twips.h"
#include "render/WaveDrawing.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "core/Numbers.h"

#include <cmath>

namespace zelvane {

// One waveform picture: the plain drawing, the selection (the highlighted
// drawing) over it, and the play cursors.
class WaveCanvas : public QWidget
{
public:
    // Holds the viewer by reference without owning it; channel 0 is the left or only channel, and
    // any other value is treated as the right one.
    WaveCanvas(WavViewer &viewer, int channel, QWidget *parent)
        : QWidget(parent)
        , m_viewer(viewer)
        , m_channel(channel)
    {
        setObjectName(channel == 0 ? QStringLiteral("leftWave") : QStringLiteral("rightWave"));
        // Lets a click, or the viewer's focusWave request, give this picture keyboard focus.
        setFocusPolicy(Qt::StrongFocus);
    }

    void setImages(QImage plain, QImage highlight)
    {
        m_plain = std::move(plain);
        m_highlight = std::move(highlight);
        update();
    }

protected:
    // Paints in layers: background, the plain drawing inside a 2-pixel border, the highlighted
    // drawing cut to the selection, the cursor, then the border. Both images share one x origin,
    // so if px gives start 100 and width 200, columns 100 to 299 of the highlight image cover the
    // same columns of the plain one.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), waveColours::window);
        const QRect inner = rect().adjusted(2, 2, -2, -2);
        p.drawImage(inner.topLeft(), m_plain);
        const int start = px(m_viewer.selectionStart());
        const int width = px(m_viewer.selectionWidth());
        const QRect selection(inner.left() + start, inner.top(), width, inner.height());
        if (m_viewer.selectionShown() && width > 0)
            p.drawImage(selection.topLeft(), m_highlight, QRect(start, 0, width, m_highlight.height()));
        const auto lines = m_viewer.cursorLines();
        if (lines != WavViewer::CursorLines::None) {
            const int x = inner.left() + px(m_viewer.cursorX());
            // Over the navy selection the cursor is drawn white; the wide
            // selection's cursor is drawn only there.
            const bool overSelection =
                m_viewer.selectionShown() && width > 0 && selection.contains(x, selection.center().y());
            // A Highlight-only cursor outside the selection is skipped; other cursor kinds are
            // drawn wherever they fall.
            if (overSelection || lines != WavViewer::CursorLines::Highlight) {
                p.setPen(overSelection ? waveColours::window : Qt::black);
                p.drawLine(x, inner.top(), x, inner.bottom());
            }
        }
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

    // Repaints at once so the press shows even before the viewer reports a change.
    void mousePressEvent(QMouseEvent *e) override
    {
        setFocus();
        // The border is not part of the picture.
        const int x = std::clamp(unitX(e), 0, kWaveWidth);
        m_viewer.mousePress(e->button(), surfaceAt(x), x);
        update();
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // Move coordinates are not clamped, so a drag past either edge passes x values outside
        // 0..kWaveWidth. Repaints come from the viewer's signals, not from here.
        m_viewer.mouseMove(e->buttons(), surfaceAt(unitX(e)), unitX(e));
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_viewer.mouseRelease(); }

private:
    // Removes the 2-pixel border before converting, so x 0 is the first column of the drawing,
    // matching paintEvent's inner rectangle.
    int unitX(const QMouseEvent *e) const { return twips(int(e->position().x()) - 2); }
    // The right picture always reports Right. The left picture reports Selection only while a
    // selection is shown and x lies in the half-open span; with start 1000 and width 500, x 1499
    // is Selection and x 1500 is Wave.
    WavViewer::Surface surfaceAt(int x) const
    {
        if (m_channel == 1)
            return WavViewer::Surface::Right;
        const bool inside = m_viewer.selectionShown() && x >= m_viewer.selectionStart()
                            && x < m_viewer.selectionStart() + m_viewer.selectionWidth();
        return inside ? WavViewer::Surface::Selection : WavViewer::Surface::Wave;
    }

    WavViewer &m_viewer;
    int m_channel;
    QImage m_plain;
    QImage m_highlight;
};

namespace {

// The frame around the pictures, with a fixed scale of 100-unit tick
// marks just above the waveform.
class TickFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Scaling the painter down by kTwipsPerPixel lets the ticks be given in units. That gives 100
    // ticks at x 100 to 10000, from y 140 down to 240, where the pictures start.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.scale(1.0 / kTwipsPerPixel, 1.0 / kTwipsPerPixel);
        for (int i = 1; i <= 100; ++i)
            p.drawLine(100 * i, 240, 100 * i, 140);
    }
};

// Callers pass geometry already converted with twipsRect. The row headings pass nullptr as the
// name and are not kept in any member.
QLabel *label(QWidget *parent, const char *name, QRect rect, const QString &text = {})
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(rect);
    return l;
}

// With auto-default off, a focused button does not become the default button for Enter.
QPushButton *button(QWidget *parent, const QString &caption, const char *name, QRect rect)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(rect);
    b->setAutoDefault(false);
    return b;
}

// Canvas placement in units, relative to waveFrame. The top, 240, is where the tick marks end.
constexpr int kPictureLeft = 30;
constexpr int kPictureTop = 240;
constexpr int kPictureWidth = 10040;

} // namespace

// m_viewer is built from *m_player, so it needs m_player declared first in the class. With
// delete-on-close, closing the window destroys the player and viewer with it.
WaveformWindow::WaveformWindow(Prompts &prompts, std::unique_ptr<WavePlayer> player, QWidget *parent)
    : QWidget(parent)
    , m_player(std::move(player))
    , m_viewer(prompts, *m_player)
{
    setObjectName(QStringLiteral("WaveformWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(programIcon());
    build();
    // refresh runs synchronously on every change; only the measurements are deferred, through the
    // timer.
    connect(&m_viewer, &WavViewer::changed, this, &WaveformWindow::refresh);
    // The measurements read the selected frames again: once per turn of the
    // event loop however many changes a drag brings.
    m_measureTimer = new QTimer(this);
    m_measureTimer->setSingleShot(true);
    connect(m_measureTimer, &QTimer::timeout, this, &WaveformWindow::refreshMeasures);
    connect(&m_viewer, &WavViewer::changed, m_measureTimer, qOverload<>(&QTimer::start));
    // Cursor movement changes no text, so it only repaints the pictures.
    connect(&m_viewer, &WavViewer::cursorChanged, this, [this] {
        for (WaveCanvas *c : m_canvas)
            c->update();
    });
    connect(&m_viewer, &WavViewer::traceChanged, this, &WaveformWindow::refreshTrace);
    // Always focuses the left (or only) picture.
    connect(&m_viewer, &WavViewer::focusWave, this, [this] { m_canvas[0]->setFocus(); });
    connect(&m_viewer, &WavViewer::spectrumReady, this, &WaveformWindow::spectrumReady);
    // No signal has fired yet, so the first fill is done by hand. The measures stay blank until
    // the first changed signal starts the timer.
    refreshTrace();
    refresh();
    setWindowTitle(tr("Waveform Viewer"));
}

WaveformWindow::~WaveformWindow() = default;

void WaveformWindow::build()
{
    // All geometry in build is in units, converted to pixels with px and twipsRect.
    setFixedSize(px(14040), px(5865));
    fileLabel = label(this, "fileLabel", twipsRect(120, 60, 6000, 240));
    modifiedLabel = label(this, "modifiedLabel", twipsRect(6620, 60, 4200, 240));
    sizeLabel = label(this, "sizeLabel", twipsRect(120, 300, 4000, 240));

    waveFrame = new TickFrame(this);
    waveFrame->setObjectName(QStringLiteral("waveFrame"));
    waveFrame->setGeometry(twipsRect(240, 600, 10100, 3000));
    // Both canvases are children of waveFrame, and refreshTrace later gives them their size and
    // position.
    for (int ch = 0; ch < 2; ++ch)
        m_canvas[size_t(ch)] = new WaveCanvas(m_viewer, ch, waveFrame);

    measuresFrame = new QGroupBox(tr("Misure"), this);
    measuresFrame->setObjectName(QStringLiteral("measuresFrame"));
    measuresFrame->setGeometry(twipsRect(10460, 540, 3440, 3120));
    measuresScopeLabel = label(measuresFrame, "measuresScopeLabel", twipsRect(120, 300, 2700, 240));
    // QT_TR_NOOP only marks the strings; tr(rows[r]) below translates them when the labels are
    // made.
    const char *rows[] = {QT_TR_NOOP("Durata (s)"), QT_TR_NOOP("Minimo"), QT_TR_NOOP("Massimo"),
                          QT_TR_NOOP("Picco-picco"), QT_TR_NOOP("Media"), QT_TR_NOOP("RMS")};
    const char *names[] = {"Duration", "Minimum", "Maximum", "PeakToPeak", "Mean", "Rms"};
    for (int c = 0; c < 2; ++c) {
        channelHeadings[size_t(c)] = label(measuresFrame, c == 0 ? "channelHeading0" : "channelHeading1",
                                     twipsRect(1240 + c * 1040, 600, 1000, 240),
                                     c == 0 ? tr("Sinistro") : tr("Destro"));
    }
    for (int r = 0; r < 6; ++r) {
        label(measuresFrame, nullptr, twipsRect(120, 900 + r * 300, 1100, 240), tr(rows[r]));
        for (int c = 0; c < 2; ++c) {
            // Builds names such as "measurePeakToPeak1" for row 3, column 1.
            const QByteArray name = QByteArray("measure") + names[r] + char('0' + c);
            QLabel *value = label(measuresFrame, name.constData(), twipsRect(1240 + c * 1040, 900 + r * 300, 1000, 240));
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            measureLabels[size_t(r)][size_t(c)] = value;
        }
    }

    label(this, "frequencyHeading", twipsRect(240, 3660, 1000, 240), tr("Frequency:"));
    rateLabel = label(this, "rateLabel", twipsRect(1240, 3660, 900, 240));
    channelsLabel = label(this, "channelsLabel", twipsRect(2240, 3660, 900, 240));
    bitsLabel = label(this, "bitsLabel", twipsRect(3240, 3660, 900, 240));
    lengthLabel = label(this, "lengthLabel", twipsRect(4240, 3660, 2600, 240));
    label(this, "frameCountHeading", twipsRect(6940, 3660, 1700, 240), tr("Num of Samples:"));
    frameCountLabels[0] = label(this, "frameCountLabel0", twipsRect(8700, 3660, 1500, 240));
    // This label receives the viewer's viewFrames count in refresh but stays hidden with an empty
    // rectangle.
    frameCountLabels[1] = label(this, "frameCountLabel1", twipsRect(0, 0, 0, 0));
    frameCountLabels[1]->hide();

    // The selection grid: columns Beginning, End, Total; rows Time and Samples.
    label(this, "selectionHeading", twipsRect(240, 4020, 1200, 240), tr("Selection:"));
    label(this, "beginningHeading", twipsRect(1540, 4020, 1300, 240), tr("Beginning"));
    label(this, "endHeading", twipsRect(2940, 4020, 1300, 240), tr("End"));
    label(this, "totalHeading", twipsRect(4340, 4020, 1300, 240), tr("Total"));
    label(this, "timeHeading", twipsRect(240, 4300, 1200, 240), tr("Time (sec)"));
    label(this, "samplesHeading", twipsRect(240, 4580, 1200, 240), tr("Samples"));
    const char *selectionNames[] = {"selectionBegin", "selectionEnd", "selectionLength",
                                    "selectionBeginFrame", "selectionEndFrame", "selectionFrames"};
    // Index i goes to column i % 3 and row i / 3. For example, i 4 is "selectionEndFrame" at
    // column 1, row 1, placed at 2940, 4580.
    for (int i = 0; i < 6; ++i) {
        const int column = i % 3;
        const int row = i / 3;
        QLabel *value = label(this, selectionNames[i], twipsRect(1540 + column * 1400, 4300 + row * 280, 1300, 240));
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        selectionLabels[size_t(i)] = value;
    }

    const int y = 5040;
    playButton = button(this, tr("P&lay"), "playButton", twipsRect(240, y, 1000, 420));
    pauseButton = button(this, tr("Pa&use"), "pauseButton", twipsRect(1300, y, 1000, 420));
    stopButton = button(this, tr("&Stop"), "stopButton", twipsRect(2360, y, 1000, 420));
    playLoopButton = button(this, tr("&Play Loop"), "playLoopButton", twipsRect(3420, y, 1100, 420));
    zoomButton = button(this, tr("&Zoom"), "zoomButton", twipsRect(4700, y, 1000, 420));
    restoreButton = button(this, tr("&Restore"), "restoreButton", twipsRect(5760, y, 1000, 420));
    cancelButton = button(this, tr("&Cancel"), "cancelButton", twipsRect(6820, y, 1000, 420));

    // Room for "Samples Selected:" inside the frame, and for the Channel
    // buttons below their frame's title, clear of its border.
    fftFrame = new QGroupBox(tr("Analysis by FFT"), this);
    fftFrame->setObjectName(QStringLiteral("fftFrame"));
    fftFrame->setGeometry(twipsRect(7900, 3960, 3080, 800));
    analyzeButton = button(fftFrame, tr("&Analyze"), "analyzeButton", twipsRect(120, 260, 1000, 420));
    label(fftFrame, "analysisFramesHeading", twipsRect(1200, 240, 1650, 220), tr("Samples Selected:"));
    analysisFramesLabel = label(fftFrame, "analysisFramesLabel", twipsRect(1200, 480, 1200, 220));
    channelFrame = new QGroupBox(tr("Channel"), fftFrame);
    channelFrame->setObjectName(QStringLiteral("channelFrame"));
    channelFrame->setGeometry(twipsRect(120, 760, 2840, 640));
    leftOption = new QRadioButton(tr("Left"), channelFrame);
    leftOption->setObjectName(QStringLiteral("leftOption"));
    leftOption->setGeometry(twipsRect(120, 300, 1100, 260));
    rightOption = new QRadioButton(tr("Right"), channelFrame);
    rightOption->setObjectName(QStringLiteral("rightOption"));
    rightOption->setGeometry(twipsRect(1300, 300, 1100, 260));
    // Left is the default; the two options share a parent, so checking one unchecks the other.
    leftOption->setChecked(true);
    // Stays hidden until refresh finds a stereo file.
    channelFrame->hide();

    // Each button calls the viewer slot directly, except Analyze, which goes through analyze() for
    // the wait cursor and the channel choice.
    connect(playButton, &QPushButton::clicked, &m_viewer, &WavViewer::play);
    connect(pauseButton, &QPushButton::clicked, &m_viewer, &WavViewer::pause);
    connect(stopButton, &QPushButton::clicked, &m_viewer, &WavViewer::stop);
    connect(playLoopButton, &QPushButton::clicked, &m_viewer, &WavViewer::playLoop);
    connect(analyzeButton, &QPushButton::clicked, this, &WaveformWindow::analyze);
    connect(zoomButton, &QPushButton::clicked, &m_viewer, &WavViewer::zoom);
    connect(restoreButton, &QPushButton::clicked, &m_viewer, &WavViewer::restore);
    connect(cancelButton, &QPushButton::clicked, &m_viewer, &WavViewer::cancel);
}

bool WaveformWindow::loadFile(const QString &path, int viewerNumber)
{
    // The load runs synchronously, so the wait cursor covers all of it; the viewer's result is
    // returned unchanged.
    setCursor(Qt::WaitCursor);
    const bool ok = m_viewer.loadFile(path, viewerNumber);
    unsetCursor();
    return ok;
}

QWidget *WaveformWindow::picture(int channel) const
{
    // Unchecked index: channel must be 0 or 1.
    return m_canvas[size_t(channel)];
}

void WaveformWindow::refreshTrace()
{
    const WaveTrace &trace = m_viewer.trace();
    // A mono picture fills the frame at 2480 units high. In stereo the two pictures are 1240 high
    // each, the right one at 1520, which leaves a 40-unit gap below the left one (240 + 1240 =
    // 1480).
    const int height = trace.stereo ? 1240 : 2480;
    m_canvas[0]->setGeometry(twipsRect(kPictureLeft, kPictureTop, kPictureWidth, height));
    m_canvas[0]->setImages(drawWavePicture(trace, WavePicture::Plain), drawWavePicture(trace, WavePicture::Highlight));
    m_canvas[1]->setGeometry(twipsRect(kPictureLeft, 1520, kPictureWidth, 1240));
    // In mono the right picture is only hidden, and its old images are kept.
    m_canvas[1]->setVisible(trace.stereo);
    if (trace.stereo)
        m_canvas[1]->setImages(drawWavePicture(trace, WavePicture::RightPlain),
                               drawWavePicture(trace, WavePicture::RightHighlight));
    // Repaints the tick marks around the resized pictures.
    waveFrame->update();
}

void WaveformWindow::refresh()
{
    // Takes one snapshot of every text, so all labels show the same state.
    const ViewerTexts t = m_viewer.texts();
    setWindowTitle(t.caption);
    fileLabel->setText(t.file);
    sizeLabel->setText(t.size);
    modifiedLabel->setText(t.modified);
    // The modification time sits 500 units right of the end of the file name.
    modifiedLabel->move(fileLabel->x() + fileLabel->fontMetrics().horizontalAdvance(fileLabel->text()) + px(500),
                        modifiedLabel->y());
    rateLabel->setText(t.frequency);
    channelsLabel->setText(t.channels);
    bitsLabel->setText(t.bits);
    lengthLabel->setText(t.length);
    frameCountLabels[0]->setText(t.frames);
    frameCountLabels[1]->setText(m_viewer.isLoaded() ? QString::number(m_viewer.labels().viewFrames) : QString());
    // The order matches selectionLabels in build: seconds first, then frames.
    const std::array<const QString *, 6> grid{&t.selBegin, &t.selEnd, &t.selTotal,
                                              &t.selBeginFrame, &t.selEndFrame, &t.selFrames};
    for (std::size_t i = 0; i < grid.size(); ++i)
        selectionLabels[i]->setText(*grid[i]);
    analysisFramesLabel->setText(t.analysisFrames);
    // labels() is only read once a file is loaded, thanks to the short-circuit.
    const bool stereo = m_viewer.isLoaded() && m_viewer.labels().info.stereo();
    channelFrame->setVisible(stereo);
    // The frame grows to 1475 units to contain the Channel frame, which ends at 760 + 640 = 1400.
    fftFrame->resize(fftFrame->width(), px(stereo ? 1475 : 800));
    // Only Play and Play Loop follow the viewer; Pause and Stop are always enabled.
    playButton->setEnabled(m_viewer.playButtonsEnabled());
    playLoopButton->setEnabled(m_viewer.playButtonsEnabled());
    const auto pointer = m_viewer.pointer();
    for (WaveCanvas *c : m_canvas) {
        if (pointer == WavViewer::Pointer::Resize)
            c->setCursor(Qt::SizeHorCursor);
        else
            c->unsetCursor();
        // Repaints so that a moved or cleared selection shows at once.
        c->update();
    }
}

void WaveformWindow::refreshMeasures()
{
    const std::optional<SelectionMeasures> m = m_viewer.measureSelection();
    const bool stereo = m && m->channels.size() == 2;
    // No result blanks everything; otherwise the scope label tells whether the figures cover the
    // selection or the whole file.
    measuresScopeLabel->setText(!m ? QString() : m->wholeFile ? tr("Tutto il file") : tr("Selezione"));
    for (QLabel *heading : channelHeadings)
        heading->setVisible(stereo);
    // Three decimals are plenty on screen; wavstats gives every digit.
    for (std::size_t c = 0; c < 2; ++c) {
        // A mono result fills only column 0. The default ChannelStats fills the array for a blank
        // column, but its values are never displayed.
        const bool shown = m && c < m->channels.size();
        const ChannelStats s = shown ? m->channels[c] : ChannelStats{};
        const double values[] = {s.durationS, s.min, s.max, s.peakToPeak, s.mean, s.rms};
        for (std::size_t r = 0; r < 6; ++r)
            measureLabels[r][c]->setText(shown ? formatThousandths(values[r]) : QString());
    }
}

void WaveformWindow::analyze()
{
    setCursor(Qt::WaitCursor);
    // Right is chosen only while the Channel frame is visible, so a Right option left checked from
    // a stereo file is ignored for a mono one.
    m_viewer.analyze(rightOption->isChecked() && channelFrame->isVisible());
    unsetCursor();
}

void WaveformWindow::closeEvent(QCloseEvent *event)
{
    // The viewer is told to close before the close is accepted, and delete-on-close then destroys
    // the window.
    m_viewer.closeViewer();
    event->accept();
}

} // namespace zelvane
