/*
 * Lays out a waveform viewer form in twips and keeps it in step with the WavViewer it owns. The
 * form owns the player and builds the viewer on it. The viewer handles play, zoom, selection and
 * analysis; the form forwards button clicks and mouse events and redraws from what the viewer
 * reports. changed refreshes all texts and restarts a single-shot timer for the measurements,
 * cursorChanged repaints the canvases, and traceChanged redraws the pictures. Each WaveCanvas
 * paints a plain image, the highlighted slice under the selection and the play cursor, converting
 * between its pixels and the viewer's twip positions.
 */
#include "app/WavForm.h"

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

// One waveform picture: the plain drawing, the selection (Picture3 holding
// the highlighted drawing) over it, and the play cursors.
class WaveCanvas : public QWidget
{
public:
    WaveCanvas(WavViewer &viewer, int channel, QWidget *parent)
        : QWidget(parent)
        , m_viewer(viewer)
        , m_channel(channel)
    {
        // Channel 0 is named Picture2 and channel 1 Picture5. Strong focus lets a click or Tab
        // give the canvas keyboard focus.
        setObjectName(channel == 0 ? QStringLiteral("Picture2") : QStringLiteral("Picture5"));
        setFocusPolicy(Qt::StrongFocus);
    }

    void setImages(QImage plain, QImage highlight)
    {
        // Both images are made by drawWavePicture from the same trace. The highlight is only ever
        // drawn cut down to the selection.
        m_plain = std::move(plain);
        m_highlight = std::move(highlight);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), waveColours::window);
        // A 2-pixel border runs inside the widget. Images and cursor positions are offset by it,
        // and the outline is drawn last.
        const QRect inner = rect().adjusted(2, 2, -2, -2);
        p.drawImage(inner.topLeft(), m_plain);
        // The viewer keeps the selection in twips, and px rounds to the nearest pixel: a start of
        // 1510 twips becomes (1510+7)/15 = 101.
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
            // In Highlight mode nothing is drawn outside the selection. Other modes draw black
            // outside it, and every mode draws in the window colour over it.
            if (overSelection || lines != WavViewer::CursorLines::Highlight) {
                p.setPen(overSelection ? waveColours::window : Qt::black);
                p.drawLine(x, inner.top(), x, inner.bottom());
            }
        }
        // The outline uses the palette's Mid colour. The -1 adjustment keeps the right and bottom
        // edges inside the widget.
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        setFocus();
        // The border is not part of the picture.
        const int x = std::clamp(unitX(e), 0, kWaveWidth);
        // The clamped x, between 0 and kWaveWidth twips, picks the surface, so a press on the
        // border counts as the picture's edge. The canvas then repaints at once.
        m_viewer.mousePress(e->button(), surfaceAt(x), x);
        update();
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // Moves are passed on without the clamp, so a drag past either edge reports x below 0 or
        // above kWaveWidth. The viewer gets all buttons held, not just one.
        m_viewer.mouseMove(e->buttons(), surfaceAt(unitX(e)), unitX(e));
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_viewer.mouseRelease(); }

private:
    // Converts pixels to twips after removing the 2-pixel border: a mouse x of 12 gives (12-2)*15
    // = 150.
    int unitX(const QMouseEvent *e) const { return twips(int(e->position().x()) - 2); }
    WavViewer::Surface surfaceAt(int x) const
    {
        // The right channel is always one surface. On channel 0 the selection test is half-open:
        // start 1500 and width 300 cover 1500 to 1799.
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

// Picture1: the frame around the pictures, with DrawTickMarks' fixed scale
// of 100-unit steps just above the waveform.
class TickFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        // Scaling by 1/15 lets the lines be given in twips. There are 100 ticks at x 100 to 10000,
        // each running from y 240, where the canvases' top sits, up to 140.
        p.scale(1.0 / kTwipsPerPixel, 1.0 / kTwipsPerPixel);
        for (int i = 1; i <= 100; ++i)
            p.drawLine(100 * i, 240, 100 * i, 140);
    }
};

QLabel *label(QWidget *parent, const char *name, QRect rect, const QString &text = {})
{
    // The geometry is in pixels, and callers pass twipsRect. name may be null, as for the
    // measurement row headings, which leaves the object name empty.
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(rect);
    return l;
}

QPushButton *button(QWidget *parent, const QString &caption, const char *name, QRect rect)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(rect);
    // With auto-default off, a button that has the focus does not become the default that Enter
    // presses.
    b->setAutoDefault(false);
    return b;
}

// The canvas position in twips inside Picture1. The width of 10040 becomes 669 pixels through px.
constexpr int kPictureLeft = 30;
constexpr int kPictureTop = 240;
constexpr int kPictureWidth = 10040;

} // namespace

WavForm::WavForm(Prompts &prompts, std::unique_ptr<WavePlayer> player, QWidget *parent)
    : QWidget(parent)
    , m_player(std::move(player))
    , m_viewer(prompts, *m_player)
{
    setObjectName(QStringLiteral("WavForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(programIcon());
    build();
    // changed is used twice: here refresh runs at once on each change, and below the same signal
    // restarts the measurement timer.
    connect(&m_viewer, &WavViewer::changed, this, &WavForm::refresh);
    // The measurements read the selected frames again: once per turn of the
    // event loop however many changes a drag brings.
    m_measureTimer = new QTimer(this);
    m_measureTimer->setSingleShot(true);
    connect(m_measureTimer, &QTimer::timeout, this, &WavForm::refreshMeasures);
    connect(&m_viewer, &WavViewer::changed, m_measureTimer, qOverload<>(&QTimer::start));
    connect(&m_viewer, &WavViewer::cursorChanged, this, [this] {
        for (WaveCanvas *c : m_canvas)
            c->update();
    });
    connect(&m_viewer, &WavViewer::traceChanged, this, &WavForm::refreshTrace);
    // focusWave puts keyboard focus on the left channel's canvas.
    connect(&m_viewer, &WavViewer::focusWave, this, [this] { m_canvas[0]->setFocus(); });
    connect(&m_viewer, &WavViewer::spectrumReady, this, &WavForm::spectrumReady);
    // Both refreshes run once here so the pictures and texts exist before the first signal
    // arrives.
    refreshTrace();
    refresh();
    setWindowTitle(tr("Waveform Viewer"));
}

WavForm::~WavForm() = default;

void WavForm::build()
{
    // The whole form is a fixed 14040 by 5865 twips, which px turns into 936 by 391 pixels.
    setFixedSize(px(14040), px(5865));
    Label1 = label(this, "Label1", twipsRect(120, 60, 6000, 240));
    Label3 = label(this, "Label3", twipsRect(6620, 60, 4200, 240));
    Label2 = label(this, "Label2", twipsRect(120, 300, 4000, 240));

    Picture1 = new TickFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(twipsRect(240, 600, 10100, 3000));
    // Both canvases are children of Picture1, so their twip positions are relative to the frame
    // that carries the ticks.
    for (int ch = 0; ch < 2; ++ch)
        m_canvas[size_t(ch)] = new WaveCanvas(m_viewer, ch, Picture1);

    fr_misure = new QGroupBox(tr("Misure"), this);
    fr_misure->setObjectName(QStringLiteral("fr_misure"));
    fr_misure->setGeometry(twipsRect(10460, 540, 3440, 3120));
    lb_misure = label(fr_misure, "lb_misure", twipsRect(120, 300, 2700, 240));
    // QT_TR_NOOP only marks the headings for translation; tr translates them when the row labels
    // are made.
    const char *rows[] = {QT_TR_NOOP("Durata (s)"), QT_TR_NOOP("Minimo"), QT_TR_NOOP("Massimo"),
                          QT_TR_NOOP("Picco-picco"), QT_TR_NOOP("Media"), QT_TR_NOOP("RMS")};
    const char *names[] = {"durata", "minimo", "massimo", "piccopicco", "media", "rms"};
    // The channel headings sit over the two value columns, 1040 twips apart, and are shown only
    // for stereo measurements.
    for (int c = 0; c < 2; ++c) {
        lb_canale[size_t(c)] = label(fr_misure, c == 0 ? "lb_canale_0" : "lb_canale_1",
                                     twipsRect(1240 + c * 1040, 600, 1000, 240),
                                     c == 0 ? tr("Sinistro") : tr("Destro"));
    }
    for (int r = 0; r < 6; ++r) {
        label(fr_misure, nullptr, twipsRect(120, 900 + r * 300, 1100, 240), tr(rows[r]));
        for (int c = 0; c < 2; ++c) {
            // Names follow lb_misura_<row>_<channel>; for example, lb_misura_rms_1 holds the right
            // channel's RMS.
            const QByteArray name = QByteArray("lb_misura_") + names[r] + '_' + char('0' + c);
            QLabel *value = label(fr_misure, name.constData(), twipsRect(1240 + c * 1040, 900 + r * 300, 1000, 240));
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            lb_misura[size_t(r)][size_t(c)] = value;
        }
    }

    label(this, "Label7", twipsRect(240, 3660, 1000, 240), tr("Frequency:"));
    Label8 = label(this, "Label8", twipsRect(1240, 3660, 900, 240));
    Label9 = label(this, "Label9", twipsRect(2240, 3660, 900, 240));
    Label10 = label(this, "Label10", twipsRect(3240, 3660, 900, 240));
    Label14 = label(this, "Label14", twipsRect(4240, 3660, 2600, 240));
    label(this, "Label5", twipsRect(6940, 3660, 1700, 240), tr("Num of Samples:"));
    Label6[0] = label(this, "Label6_0", twipsRect(8700, 3660, 1500, 240));
    // Label6[1] has no size and stays hidden, yet refresh still gives it the view's frame count.
    Label6[1] = label(this, "Label6_1", twipsRect(0, 0, 0, 0));
    Label6[1]->hide();

    // The selection grid: columns Beginning, End, Total; rows Time and Samples.
    Label16[8] = label(this, "Label16_8", twipsRect(240, 4020, 1200, 240), tr("Selection:"));
    Label16[11] = label(this, "Label16_11", twipsRect(1540, 4020, 1300, 240), tr("Beginning"));
    Label16[7] = label(this, "Label16_7", twipsRect(2940, 4020, 1300, 240), tr("End"));
    Label16[9] = label(this, "Label16_9", twipsRect(4340, 4020, 1300, 240), tr("Total"));
    Label16[0] = label(this, "Label16_0", twipsRect(240, 4300, 1200, 240), tr("Time (sec)"));
    Label16[10] = label(this, "Label16_10", twipsRect(240, 4580, 1200, 240), tr("Samples"));
    // Cells 1 to 6 fill a grid of three columns and two rows. For i=5 the column is 1 and the row
    // 1, placed at 1540+1400 = 2940 and 4300+280 = 4580 twips: under End, level with Samples.
    for (int i = 1; i <= 6; ++i) {
        const int column = (i - 1) % 3;
        const int row = (i - 1) / 3;
        Label16[size_t(i)] = label(this, QStringLiteral("Label16_%1").arg(i).toLatin1().constData(),
                                   twipsRect(1540 + column * 1400, 4300 + row * 280, 1300, 240));
        Label16[size_t(i)]->setFrameShape(QFrame::Panel);
        Label16[size_t(i)]->setFrameShadow(QFrame::Sunken);
    }

    const int y = 5040;
    Command1 = button(this, tr("P&lay"), "Command1", twipsRect(240, y, 1000, 420));
    Command2 = button(this, tr("Pa&use"), "Command2", twipsRect(1300, y, 1000, 420));
    Command3 = button(this, tr("&Stop"), "Command3", twipsRect(2360, y, 1000, 420));
    Command4 = button(this, tr("&Play Loop"), "Command4", twipsRect(3420, y, 1100, 420));
    Command6 = button(this, tr("&Zoom"), "Command6", twipsRect(4700, y, 1000, 420));
    Command7 = button(this, tr("&Restore"), "Command7", twipsRect(5760, y, 1000, 420));
    Command8 = button(this, tr("&Cancel"), "Command8", twipsRect(6820, y, 1000, 420));

    // Room for "Samples Selected:" inside the frame, and for the Channel
    // buttons below their frame's title, clear of its border.
    Frame1 = new QGroupBox(tr("Analysis by FFT"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(7900, 3960, 3080, 800));
    Command5 = button(Frame1, tr("&Analyze"), "Command5", twipsRect(120, 260, 1000, 420));
    label(Frame1, "Label18", twipsRect(1200, 240, 1650, 220), tr("Samples Selected:"));
    Label19 = label(Frame1, "Label19", twipsRect(1200, 480, 1200, 220));
    Frame2 = new QGroupBox(tr("Channel"), Frame1);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    // Frame2 sits at y 760 inside Frame1, at the bottom edge of the 800-twip mono frame. It only
    // comes into view once refresh grows Frame1 to 1475 for stereo.
    Frame2->setGeometry(twipsRect(120, 760, 2840, 640));
    Option1 = new QRadioButton(tr("Left"), Frame2);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setGeometry(twipsRect(120, 300, 1100, 260));
    Option2 = new QRadioButton(tr("Right"), Frame2);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setGeometry(twipsRect(1300, 300, 1100, 260));
    Option1->setChecked(true);
    // Hidden until a stereo file is loaded. analyze checks this visibility, so a Right choice left
    // over from earlier is ignored for mono.
    Frame2->hide();

    // Most buttons go straight to the viewer. Analyze goes through the form, which reads the
    // channel choice and sets the wait cursor.
    connect(Command1, &QPushButton::clicked, &m_viewer, &WavViewer::play);
    connect(Command2, &QPushButton::clicked, &m_viewer, &WavViewer::pause);
    connect(Command3, &QPushButton::clicked, &m_viewer, &WavViewer::stop);
    connect(Command4, &QPushButton::clicked, &m_viewer, &WavViewer::playLoop);
    connect(Command5, &QPushButton::clicked, this, &WavForm::analyze);
    connect(Command6, &QPushButton::clicked, &m_viewer, &WavViewer::zoom);
    connect(Command7, &QPushButton::clicked, &m_viewer, &WavViewer::restore);
    connect(Command8, &QPushButton::clicked, &m_viewer, &WavViewer::cancel);
}

bool WavForm::LoadFileData(const QString &path, int viewerNumber)
{
    // The wait cursor covers the viewer's load, and the viewer's result is returned unchanged.
    setCursor(Qt::WaitCursor);
    const bool ok = m_viewer.LoadFileData(path, viewerNumber);
    unsetCursor();
    return ok;
}

QWidget *WavForm::picture(int channel) const
{
    // Callers pass 0 or 1, the two canvases that build makes.
    return m_canvas[size_t(channel)];
}

void WavForm::refreshTrace()
{
    const WaveTrace &trace = m_viewer.trace();
    // Mono uses one canvas of the full 2480-twip height. Stereo halves it and puts the right
    // channel at y 1520, 40 twips below the left one's bottom at 240+1240 = 1480.
    const int height = trace.stereo ? 1240 : 2480;
    m_canvas[0]->setGeometry(twipsRect(kPictureLeft, kPictureTop, kPictureWidth, height));
    // Both images are drawn again from the trace on every trace change, two drawings per visible
    // channel.
    m_canvas[0]->setImages(drawWavePicture(trace, WavePicture::Plain), drawWavePicture(trace, WavePicture::Highlight));
    m_canvas[1]->setGeometry(twipsRect(kPictureLeft, 1520, kPictureWidth, 1240));
    m_canvas[1]->setVisible(trace.stereo);
    // In mono the right canvas keeps its old images but stays hidden.
    if (trace.stereo)
        m_canvas[1]->setImages(drawWavePicture(trace, WavePicture::RightPlain),
                               drawWavePicture(trace, WavePicture::RightHighlight));
    Picture1->update();
}

void WavForm::refresh()
{
    // All texts come from one ViewerTexts snapshot, so each change rewrites every label.
    const ViewerTexts t = m_viewer.texts();
    setWindowTitle(t.caption);
    Label1->setText(t.file);
    Label2->setText(t.size);
    Label3->setText(t.modified);
    // Label3 sits 500 units right of the end of Label1.
    Label3->move(Label1->x() + Label1->fontMetrics().horizontalAdvance(Label1->text()) + px(500), Label3->y());
    Label8->setText(t.frequency);
    Label9->setText(t.channels);
    Label10->setText(t.bits);
    Label14->setText(t.length);
    Label6[0]->setText(t.frames);
    // Label6[1] gets the view's frame count only once a file is loaded; before that it is cleared.
    Label6[1]->setText(m_viewer.isLoaded() ? QString::number(m_viewer.labels().viewFrames) : QString());
    // The order matches the cells: the first row holds the Beginning, End and Total times, the
    // second the same three in frames.
    const std::array<const QString *, 6> grid{&t.selBegin, &t.selEnd, &t.selTotal,
                                              &t.selBeginFrame, &t.selEndFrame, &t.selFrames};
    for (int i = 1; i <= 6; ++i)
        Label16[size_t(i)]->setText(*grid[size_t(i - 1)]);
    Label19->setText(t.analysisFrames);
    const bool stereo = m_viewer.isLoaded() && m_viewer.labels().info.stereo();
    Frame2->setVisible(stereo);
    // Frame1 is 800 twips (53 px) tall for mono and 1475 (98 px) for stereo, which brings Frame2
    // into view.
    Frame1->resize(Frame1->width(), px(stereo ? 1475 : 800));
    // Play and Play Loop share one enable state from the viewer; the other buttons stay enabled.
    Command1->setEnabled(m_viewer.playButtonsEnabled());
    Command4->setEnabled(m_viewer.playButtonsEnabled());
    const auto pointer = m_viewer.pointer();
    for (WaveCanvas *c : m_canvas) {
        // A Resize pointer sets the horizontal-resize cursor on both canvases; anything else
        // returns them to the inherited cursor.
        if (pointer == WavViewer::Pointer::Resize)
            c->setCursor(Qt::SizeHorCursor);
        else
            c->unsetCursor();
        c->update();
    }
}

void WavForm::refreshMeasures()
{
    // Runs from the single-shot timer. An empty optional clears every value and the heading.
    const std::optional<SelectionMeasures> m = m_viewer.measureSelection();
    const bool stereo = m && m->channels.size() == 2;
    // The heading names either the whole file or the selection, and stays empty when there is
    // nothing measured.
    lb_misure->setText(!m ? QString() : m->wholeFile ? tr("Tutto il file") : tr("Selezione"));
    for (QLabel *heading : lb_canale)
        heading->setVisible(stereo);
    // Three decimals are plenty on screen; wavstats gives every digit.
    for (std::size_t c = 0; c < 2; ++c) {
        // A channel missing from the result, such as the right one for mono, gets empty text
        // rather than values.
        const bool shown = m && c < m->channels.size();
        const ChannelStats s = shown ? m->channels[c] : ChannelStats{};
        // The values follow the row order Durata, Minimo, Massimo, Picco-picco, Media, RMS.
        const double values[] = {s.durationS, s.min, s.max, s.peakToPeak, s.mean, s.rms};
        for (std::size_t r = 0; r < 6; ++r)
            lb_misura[r][c]->setText(shown ? formatThousandths(values[r]) : QString());
    }
}

void WavForm::analyze()
{
    setCursor(Qt::WaitCursor);
    // The right channel is analysed only when Right is chosen and the channel frame is visible,
    // which happens only for a stereo file. Otherwise the left is analysed.
    m_viewer.analyze(Option2->isChecked() && Frame2->isVisible());
    unsetCursor();
}

void WavForm::closeEvent(QCloseEvent *event)
{
    // The viewer is closed before the event is accepted, after which WA_DeleteOnClose deletes the
    // form.
    m_viewer.closeViewer();
    event->accept();
}

} // namespace zelvane
