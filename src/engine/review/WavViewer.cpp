/*
 * Drives one waveform viewer. loadFile reads a WAV file into the labels and into the drawn trace
 * of the whole file. Mouse presses and moves then set a selection in picture units, which timeMsAt
 * and frameAt turn into milliseconds and frames. zoom and restore read the file again to draw
 * either the selection or the whole file, cancel resets the selection to the current view, and the
 * play buttons hand the selection's time range to the WavePlayer, whose position signal moves the
 * cursor. m_idle is false from prepareCursor until a play that is not looping completes, and while
 * it is false the mouse handlers, zoom, restore, cancel and analyze return early.
 */
#include "engine/review/WavViewer.h"

#include "core/Numbers.h"
#include "platform/StagedFiles.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <utility>

namespace zelvane {

namespace {

// The interval at which the player reports its position while a selection plays; onCompleted sets
// it back to 0.
constexpr int kStatusIntervalMs = 50;

// An absent value becomes an empty string, so its label shows nothing.
template<typename T>
QString optionalNumber(const std::optional<T> &v)
{
    return v ? formatNumber(double(*v)) : QString();
}

} // namespace

WavViewer::WavViewer(Prompts &prompts, WavePlayer &player, QObject *parent)
    : QObject(parent)
    , m_prompts(prompts)
    , m_player(player)
{
    // Positions are scaled from the view's start by the factor prepareCursor sets. For a 10 s
    // view, a position 2500 ms after the view start puts the cursor a quarter of the way across.
    // Positions that arrive while nothing is playing are dropped.
    connect(&m_player, &WavePlayer::positionChanged, this, [this](qint64 ms) {
        if (!m_playing)
            return;
        m_cursorX = int(std::trunc(double(ms - m_labels.viewStartMs) * m_twipsPerMs));
        emit cursorChanged();
    });
    connect(&m_player, &WavePlayer::completed, this, &WavViewer::onCompleted);
    connect(&m_player, &WavePlayer::failed, this, [this](const QString &reason) {
        // A failed play ends like a stopped one, never as a loop.
        m_loopMode = false;
        m_prompts.message(QCoreApplication::translate("zelvane::WavViewer", "Impossibile riprodurre la selezione: %1").arg(reason), {},
                          Prompts::Icon::Warning);
    });
    // clear empties the caption, so the caption is set after it.
    clear();
    m_caption = QCoreApplication::translate("zelvane::WavViewer", "Waveform Viewer");
}

WavViewer::~WavViewer()
{
    closeViewer();
}

void WavViewer::clear()
{
    m_labels = ViewerLabels{};
    m_caption.clear();
    m_loaded = false;
    m_idle = true;
    m_selStart = 0;
    m_selWidth = 0;
    m_selShown = false;
    m_selBeginMs = 0;
    m_loopMode = false;
    m_trace = WaveTrace{};
    emit traceChanged();
    emit changed();
}

bool WavViewer::loadFile(const QString &path, int viewerNumber)
{
    // The number is set before clear, which leaves it alone. The path and caption are set after
    // clear, and a failure below clears them again.
    m_number = viewerNumber;
    clear();
    m_labels.path = path;
    m_caption = QCoreApplication::translate("zelvane::WavViewer", "Waveform View - (%1)").arg(path);

    // A pair that a killed conversion left half replaced is put right first.
    repairInterruptedSets(FileIO::system(), path);
    QFile file;
    WavInfo info;
    QString reason;
    const WavError error = openWav(path, file, info, &reason);
    if (error == WavError::Unreadable) {
        // Not a matter of the file's format: say what stands in the way.
        m_prompts.message(QCoreApplication::translate("zelvane::WavViewer", "Impossibile aprire il file %1").arg(reason), {}, Prompts::Icon::Warning);
        clear();
        return false;
    }
    // For a wrong channel or bit count, the values read are copied into the labels before the
    // message opens, so texts() can mark the wrong field while the message is shown. clear then
    // empties them.
    if (error != WavError::None) {
        // The labels say which part was wrong while the message is open.
        if (error == WavError::Channels || error == WavError::Bits) {
            m_labels.info.channels = info.channels;
            m_labels.info.bitsPerSample = info.bitsPerSample;
            emit changed();
        }
        m_prompts.message(QCoreApplication::translate("zelvane::WavViewer", "Error!!"));
        clear();
        return false;
    }
    const QFileInfo fi(path);
    m_labels.fileSize = info.fileLength;
    m_labels.modified = fi.lastModified();
    m_labels.info = info;
    m_labels.viewStartMs = 0;
    m_labels.viewFirstFrame = 0;
    m_labels.viewFrames = info.frames;
    m_labels.viewSeconds = info.seconds();
    // Before any selection, Play covers the whole file: clear set the begin to 0, and the end is
    // the length truncated to ms. For example, 12.3456 s gives 12345.
    m_selEndMs = qint64(std::trunc(1000.0 * info.seconds()));
    if (!readWaveTrace(file, info, 0, info.frames, m_trace)) {
        m_prompts.message(QCoreApplication::translate("zelvane::WavViewer", "Error!!"));
        clear();
        return false;
    }
    // A viewer counts as loaded only once its trace has been read; every failure above returns
    // through clear.
    m_loaded = true;
    emit traceChanged();
    emit changed();
    return true;
}

ViewerTexts WavViewer::texts() const
{
    ViewerTexts t;
    const ViewerLabels &l = m_labels;
    t.caption = m_caption;
    t.file = l.path.isEmpty() ? QString() : QCoreApplication::translate("zelvane::WavViewer", "File: ") + l.path;
    if (m_loaded) {
        t.size = QCoreApplication::translate("zelvane::WavViewer", "Size: %1 Bytes").arg(l.fileSize);
        t.modified = QCoreApplication::translate("zelvane::WavViewer", "Last modified: ") + l.modified.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        t.frequency = QString::number(l.info.sampleRate);
        t.channels = channelsText(l.info);
        t.bits = bitsText(l.info);
        t.length = lengthText(l.info.seconds());
        t.frames = QString::number(l.info.frames);
    } else if (l.info.channels != 0) {
        // Only while "Error!!" is shown.
        if (l.info.channels != 1 && l.info.channels != 2)
            t.channels = QCoreApplication::translate("zelvane::WavViewer", "Error!");
        else if (l.info.bitsPerSample != 8 && l.info.bitsPerSample != 16)
            t.bits = QCoreApplication::translate("zelvane::WavViewer", "Error");
    }
    t.selBegin = optionalNumber(l.selBeginS);
    t.selEnd = optionalNumber(l.selEndS);
    t.selTotal = l.selTotalS ? formatThousandths(*l.selTotalS) : QString();
    t.selBeginFrame = optionalNumber(l.selBeginFrame);
    t.selEndFrame = optionalNumber(l.selEndFrame);
    t.selFrames = optionalNumber(l.selFrames);
    t.analysisFrames = optionalNumber(l.analysisFrames);
    return t;
}

// Maps picture x to ms: the view start plus x's share of the view length, rounded half to even.
// For a view starting at 2000 ms and lasting 4 s, x = kWaveWidth / 2 gives 4000.
double WavViewer::timeMsAt(int x) const
{
    return double(roundHalfEven(m_labels.viewStartMs + double(x) * m_labels.viewSeconds * 1000.0 / kWaveWidth));
}

// Maps picture x to a frame by truncation: x = 0 gives the view's first frame and x = kWaveWidth
// gives its last. With 1001 frames in view, the midpoint gives viewFirstFrame + 500.
qint64 WavViewer::frameAt(int x) const
{
    return m_labels.viewFirstFrame + qint64(std::trunc(double(x) * double(m_labels.viewFrames - 1) / kWaveWidth));
}

void WavViewer::updateSelectionTotals()
{
    // The total counts the frames selected, as the measures do, rather than
    // the gap between the two rounded edge times.
    m_labels.selTotalS = m_labels.selFrames ? std::optional<double>(framesSeconds(*m_labels.selFrames, m_labels.info.sampleRate))
                                            : std::nullopt;
    m_labels.analysisFrames = analysisLength(m_labels.selFrames ? std::optional<long long>(*m_labels.selFrames)
                                                                : std::nullopt);
    emit changed();
}

void WavViewer::setPointer(Pointer p)
{
    m_pointer = p;
}

void WavViewer::mousePress(Qt::MouseButton button, Surface surface, int x)
{
    if (!m_idle)
        return;
    // A left press starts a new selection at x. Until a drag sets the end, the selection runs to
    // the end of the view, and selFrames counts both edge frames.
    if (button == Qt::LeftButton) {
        if (!m_loaded)
            return;
        m_selStart = x;
        m_selWidth = 0;
        m_selShown = true;
        m_selBeginMs = qint64(timeMsAt(x));
        m_selEndMs = roundHalfEven(m_labels.viewStartMs + m_labels.viewSeconds * 1000.0);
        m_labels.selBeginS = m_selBeginMs / 1000.0;
        m_labels.selEndS = m_selEndMs / 1000.0;
        m_labels.selBeginFrame = frameAt(x);
        m_labels.selEndFrame = m_labels.viewFirstFrame + m_labels.viewFrames - 1;
        m_labels.selFrames = *m_labels.selEndFrame - *m_labels.selBeginFrame + 1;
        updateSelectionTotals();
        return;
    }
    if (button != Qt::RightButton)
        return;
    const auto startLeftDrag = [this] {
        m_dragStartLeft = m_selStart;
        m_dragStartWidth = m_selWidth;
        m_dragLeftEdge = true;
        setPointer(Pointer::Resize);
    };
    const auto startRightDrag = [this] {
        m_dragRightEdge = true;
        setPointer(Pointer::Resize);
    };
    // On the waveform, a right press only grabs an edge when the selection is at least 40 wide and
    // the press lies less than 50 outside that edge. With a selection from 200 to 500, a press at
    // 170 grabs the left edge, 540 grabs the right edge, and 560 grabs nothing.
    if (surface == Surface::Wave) {
        if (!m_loaded || m_selWidth < 40)
            return;
        const int leftGap = m_selStart - x;
        const int rightGap = x - (m_selStart + m_selWidth);
        if (leftGap > 0 && leftGap < 50)
            startLeftDrag();
        else if (rightGap > 0 && rightGap < 50)
            startRightDrag();
    } else if (surface == Surface::Selection) {
        // A selection narrower than 100 is split at a third of its width. With start 200 and width
        // 60, x = 215 grabs the left edge and x = 230 the right. On a wider selection, the middle
        // grabs nothing.
        if (m_selWidth < 100) {
            (x - m_selStart < m_selWidth / 3.0) ? startLeftDrag() : startRightDrag();
        } else if (x - m_selStart < 50) {
            startLeftDrag();
        } else if (m_selStart + m_selWidth - x < 100) {
            startRightDrag();
        }
    }
    emit changed();
}

// Sets the end from x, keeping the start. selFrames counts both edge frames.
void WavViewer::setSelectionEnd(int x)
{
    m_selWidth = x - m_selStart;
    m_selEndMs = qint64(timeMsAt(x));
    m_labels.selEndS = m_selEndMs / 1000.0;
    m_labels.selEndFrame = frameAt(x);
    m_labels.selFrames = *m_labels.selEndFrame - m_labels.selBeginFrame.value_or(0) + 1;
    updateSelectionTotals();
}

void WavViewer::mouseMove(Qt::MouseButtons buttons, Surface surface, int x)
{
    if (!m_idle || !m_loaded || !m_selShown)
        return;
    if (buttons & Qt::LeftButton) {
        // The selection picture lies over the waveform at the same x, so a
        // drag that crosses it goes on as one.
        Q_UNUSED(surface);
        // The end follows a left drag only to the right of the start and within the picture.
        // Outside those bounds it stays where it was.
        if (x > m_selStart && x <= kWaveWidth)
            setSelectionEnd(x);
        return;
    }
    if (!(buttons & Qt::RightButton) || surface == Surface::Right || x == m_lastDragX)
        return;
    if (m_dragLeftEdge) {
        // Below x = 0 the picture start may still move, but the time and frame labels keep their
        // last values.
        moveSelectionStart(x);
        m_lastDragX = x;
        if (x < 0) {
            emit changed();
            return;
        }
        // The labels are recomputed from m_selStart rather than x, since moveSelectionStart may
        // have refused the move.
        m_selBeginMs = qint64(timeMsAt(m_selStart));
        m_labels.selBeginS = m_selBeginMs / 1000.0;
        m_labels.selBeginFrame = frameAt(m_selStart);
        m_labels.selFrames = m_labels.selEndFrame.value_or(0) - *m_labels.selBeginFrame + 1;
        updateSelectionTotals();
    } else if (m_dragRightEdge) {
        // The right edge is kept more than 50 past the start and inside the picture.
        if (x - m_selStart > 50 && x <= kWaveWidth)
            setSelectionEnd(x);
    }
}

void WavViewer::mouseRelease()
{
    setPointer(Pointer::Normal);
    m_dragLeftEdge = false;
    m_dragRightEdge = false;
    emit changed();
}

// The right edge stays where it was when the drag began. The start moves only if it stays at least
// 50 left of that edge. If the drag began at start 100 with width 300, x = 360 is refused and x =
// 300 gives width 100.
void WavViewer::moveSelectionStart(int x)
{
    const int right = m_dragStartLeft + m_dragStartWidth;
    if (right - x < 50)
        return;
    m_selStart = x;
    m_selWidth = right - x;
}

// Hides the picture only; the selection's labels and its ms bounds are kept.
void WavViewer::hideOverlays()
{
    m_selShown = false;
    m_selWidth = 0;
}

// Opens the file again on every call. If it cannot be opened, the trace and labels are left as
// they were.
bool WavViewer::redraw(qint64 firstFrame, qint64 count)
{
    QFile file;
    WavInfo info;
    QString reason;
    if (openWav(m_labels.path, file, info, &reason) != WavError::None) {
        m_prompts.message(QCoreApplication::translate("zelvane::WavViewer", "Impossibile rileggere il file: %1").arg(reason), {}, Prompts::Icon::Warning);
        return false;
    }
    // The file may have changed since it was loaded: draw what is there now.
    m_labels.info.frames = info.frames;
    const bool ok = readWaveTrace(file, info, firstFrame, count, m_trace);
    emit traceChanged();
    return ok;
}

void WavViewer::zoom()
{
    emit focusWave();
    if (!m_idle || !m_loaded)
        return;
    if (!m_labels.selBeginFrame) {
        m_prompts.message(QCoreApplication::translate("zelvane::WavViewer", "No Zoom Selection Made"));
        return;
    }
    hideOverlays();
    // The new view is the selected frame count plus one. For example, selFrames 44099 at 44100 Hz
    // gives a 1.0 s view.
    const qint64 count = m_labels.selFrames.value_or(0) + 1;
    // The view labels change only when the redraw succeeded.
    if (!redraw(*m_labels.selBeginFrame, count))
        return;
    m_labels.viewStartMs = m_selBeginMs;
    m_labels.viewFrames = count;
    m_labels.viewSeconds = double(count) / m_labels.info.sampleRate;
    m_labels.viewFirstFrame = *m_labels.selBeginFrame;
    emit changed();
}

// Needs a selection to have been made. It widens the view back to the whole file, ignoring the
// redraw's result, and then cancel sets the selection to that whole view.
void WavViewer::restore()
{
    emit focusWave();
    if (!m_idle || !m_labels.selBeginFrame)
        return;
    m_selBeginMs = 0;
    m_labels.viewStartMs = 0;
    m_labels.viewSeconds = m_labels.info.seconds();
    m_labels.viewFrames = m_labels.info.frames;
    m_labels.viewFirstFrame = 0;
    m_loopMode = false;
    hideOverlays();
    redraw(0, m_labels.info.frames);
    m_selEndMs = qint64(std::trunc(m_labels.viewSeconds * 1000.0));
    m_loaded = true;
    cancel();
}

// Sets the selection back to the whole current view. If no selection labels were ever shown, only
// the ms bounds change and the labels stay blank.
void WavViewer::cancel()
{
    emit focusWave();
    if (!m_loaded || !m_idle)
        return;
    hideOverlays();
    m_selBeginMs = m_labels.viewStartMs;
    m_selEndMs = roundHalfEven(m_labels.viewStartMs + m_labels.viewSeconds * 1000.0);
    if (!m_labels.selBeginS) {
        emit changed();
        return;
    }
    m_labels.selBeginS = m_selBeginMs / 1000.0;
    m_labels.selEndS = m_selEndMs / 1000.0;
    m_labels.selBeginFrame = m_labels.viewFirstFrame;
    m_labels.selEndFrame = m_labels.viewFirstFrame + m_labels.viewFrames - 1;
    m_labels.selFrames = m_labels.viewFrames;
    updateSelectionTotals();
}

void WavViewer::prepareCursor()
{
    m_player.setUpdateInterval(kStatusIntervalMs);
    // In loop mode the scale, start x and cursor lines from the first pass are kept; each pass
    // only moves the cursor back to the start.
    if (!m_loopMode) {
        // A view with no length gives a scale of 0, so nothing is divided by zero.
        m_twipsPerMs = m_labels.viewSeconds > 0 ? kWaveWidth / (1000.0 * m_labels.viewSeconds) : 0.0;
        m_playStartX = int(std::trunc(double(m_selBeginMs - m_labels.viewStartMs) * m_twipsPerMs));
        m_cursorLines = CursorLines::None;
        // Cursor lines are drawn only for a selection longer than 500 ms, with the highlight when
        // its picture is wider than 100.
        if (m_selEndMs - m_selBeginMs > 500)
            m_cursorLines = m_selWidth > 100 ? CursorLines::Highlight : CursorLines::Plain;
        m_idle = false;
    }
    m_cursorX = m_playStartX;
    emit cursorChanged();
}

void WavViewer::play()
{
    emit focusWave();
    if (!m_loaded)
        return;
    if (m_playing) // the buttons are disabled while a play runs
        return;
    m_loopMode = false;
    QString error;
    if (!m_player.open(m_labels.path, &error)) {
        m_prompts.message(error, {}, Prompts::Icon::Warning);
        return;
    }
    // Said once per window: every Play after it would only repeat it.
    if (!m_player.hasSoundOutput() && !std::exchange(m_silenceTold, true))
        m_prompts.message(QCoreApplication::translate("zelvane::WavViewer", "Nessuna uscita audio disponibile: la selezione scorre senza suono."), {},
                          Prompts::Icon::Warning);
    // Position updates are dropped while m_playing is false, so it is set before the player
    // starts.
    prepareCursor();
    m_playing = true;
    m_playEnabled = false;
    emit changed();
    m_player.play(m_selBeginMs, m_selEndMs);
}

// Loop mode is set only after play succeeded, because play clears it; onCompleted then plays the
// same range again.
void WavViewer::playLoop()
{
    emit focusWave();
    if (!m_loaded || m_playing)
        return;
    play();
    if (m_playing)
        m_loopMode = true;
}

// m_playing stays true, so a later completion still ends the play through onCompleted.
void WavViewer::pause()
{
    emit focusWave();
    if (!m_loaded || !m_playing)
        return;
    m_player.pause();
    m_playEnabled = false;
    emit changed();
}

void WavViewer::stop()
{
    emit focusWave();
    if (!m_loaded)
        return;
    m_loopMode = false;
    m_player.stop();
    m_playEnabled = true;
    emit changed();
}

// A completion while not playing is ignored. Otherwise the play either starts over with the cursor
// back at its start, or the player closes and the viewer becomes idle again.
void WavViewer::onCompleted()
{
    if (!m_playing)
        return;
    m_player.setUpdateInterval(0);
    if (m_loopMode) {
        prepareCursor();
        m_player.play(m_selBeginMs, m_selEndMs);
        return;
    }
    m_playing = false;
    m_playEnabled = true;
    m_player.close();
    m_cursorLines = CursorLines::None;
    m_idle = true;
    emit cursorChanged();
    emit changed();
}

// Reads analysisFrames values of one channel from the selection's first frame. The spectrum is
// titled with the selection's total text followed by " Seconds".
std::optional<Spectrum> WavViewer::analyze(bool right)
{
    emit focusWave();
    if (!m_idle || !m_loaded)
        return std::nullopt;
    if (!m_labels.analysisFrames) {
        m_prompts.message(QCoreApplication::translate("zelvane::WavViewer", "make a selection before Analyzing!"));
        return std::nullopt;
    }
    QFile file;
    WavInfo info;
    QString reason;
    std::vector<double> samples;
    if (openWav(m_labels.path, file, info, &reason) != WavError::None
        || !readFrameValues(file, info, m_labels.selBeginFrame.value_or(0), *m_labels.analysisFrames, right,
                            samples)) {
        m_prompts.message(QCoreApplication::translate("zelvane::WavViewer", "Impossibile rileggere il file: %1").arg(reason), {}, Prompts::Icon::Warning);
        return std::nullopt;
    }
    const Spectrum spectrum =
        analyse(samples, info.sampleRate, texts().selTotal + QCoreApplication::translate("zelvane::WavViewer", " Seconds"));
    emit spectrumReady(spectrum);
    return spectrum;
}

// Also runs from the destructor. It clears the play flags and closes the player in every case.
void WavViewer::closeViewer()
{
    if (m_playing) {
        m_playing = false;
        m_loopMode = false;
    }
    m_player.close();
}

// Measures the selection when it has a positive frame count, otherwise the whole file from frame
// 0. Each channel is read in its own pass, left then right, and a failure on either gives nullopt.
std::optional<SelectionMeasures> WavViewer::measureSelection() const
{
    if (!m_loaded)
        return std::nullopt;
    QFile file;
    WavInfo info;
    if (openWav(m_labels.path, file, info) != WavError::None)
        return std::nullopt;
    SelectionMeasures measures;
    qint64 count = info.frames;
    if (m_labels.selBeginFrame && m_labels.selFrames && *m_labels.selFrames > 0) {
        measures.wholeFile = false;
        measures.firstFrame = *m_labels.selBeginFrame;
        count = *m_labels.selFrames;
    }
    for (int channel = 0; channel < (info.stereo() ? 2 : 1); ++channel) {
        ChannelStats stats;
        if (!measureChannel(file, info, measures.firstFrame, count, channel == 1, stats))
            return std::nullopt;
        measures.channels.push_back(stats);
    }
    return measures;
}

} // namespace zelvane
