#pragma once

#include "platform/Prompts.h"
#include "platform/WavePlayer.h"
#include "core/Spectrum.h"
#include "core/WavReader.h"
#include "core/WavStats.h"
#include "core/WaveTrace.h"

#include <QDateTime>
#include <QObject>

#include <optional>

namespace zelvane {

// The values of a waveform viewer's labels: the file's properties, the view
// and the selection. Empty (nullopt) where the window shows nothing.
struct ViewerLabels
{
    QString path;
    qint64 fileSize = 0;
    QDateTime modified;
    WavInfo info;                       // rate, channels, bits, length, frames
    qint64 viewStartMs = 0;             // where the view begins
    qint64 viewFrames = 0;              // frames in the view
    double viewSeconds = 0.0;           // seconds in the view
    qint64 viewFirstFrame = 0;          // first frame in the view
    // The selection: begin, end and length in seconds, then in frames.
    std::optional<double> selBeginS, selEndS, selTotalS;
    std::optional<qint64> selBeginFrame, selEndFrame, selFrames;
    std::optional<int> analysisFrames;  // frames an analysis would take
};

// The texts of the labels as the window shows them.
struct ViewerTexts
{
    QString caption, file, size, modified, frequency, channels, bits, length, frames;
    QString selBegin, selEnd, selTotal, selBeginFrame, selEndFrame, selFrames, analysisFrames;
};

// The measurements of the frames selected (the whole file when nothing is):
// one entry per channel, left first.
struct SelectionMeasures
{
    bool wholeFile = true;
    qint64 firstFrame = 0;
    std::vector<ChannelStats> channels;
};

// One waveform viewer: loads a WAV file, draws it, keeps the view and the
// selection that the mouse makes, zooms, plays the selection through a
// WavePlayer with a moving cursor and analyses it. The window only forwards
// mouse events and buttons and shows what this reports; x is in the drawing
// units of the waveform picture (0..kWaveWidth). Runs on the window's thread.
class WavViewer : public QObject
{
    Q_OBJECT

public:
    // The waveform, the selection over it, the right channel's waveform.
    enum class Surface { Wave, Selection, Right };
    enum class Pointer { Normal, Resize, Busy };
    // The play cursor over the plain drawing or over the highlighted selection.
    enum class CursorLines { None, Plain, Highlight };

    WavViewer(Prompts &prompts, WavePlayer &player, QObject *parent = nullptr);
    ~WavViewer() override;

    // loadFile; on an unusable file "Error!!" and an empty viewer.
    bool loadFile(const QString &path, int viewerNumber);
    void clear();

    const ViewerLabels &labels() const { return m_labels; }
    ViewerTexts texts() const;
    const WaveTrace &trace() const { return m_trace; }
    int viewerNumber() const { return m_number; }
    bool isLoaded() const { return m_loaded; }
    bool isIdle() const { return m_idle; }

    // The highlighted selection over the waveform, and the play cursor.
    int selectionStart() const { return m_selStart; }
    int selectionWidth() const { return m_selWidth; }
    bool selectionShown() const { return m_selShown; }
    qint64 selBeginMs() const { return m_selBeginMs; }
    qint64 selEndMs() const { return m_selEndMs; }
    int cursorX() const { return m_cursorX; }
    CursorLines cursorLines() const { return m_cursorLines; }
    bool playButtonsEnabled() const { return m_playEnabled; }
    bool loopMode() const { return m_loopMode; }
    Pointer pointer() const { return m_pointer; }

    // Mouse, in picture units.
    void mousePress(Qt::MouseButton button, Surface surface, int x);
    void mouseMove(Qt::MouseButtons buttons, Surface surface, int x);
    void mouseRelease();
    void moveSelectionStart(int x);
    void updateSelectionTotals();

    // Buttons; each returns nothing and reports through signals and prompts.
    void zoom();
    void restore();
    void cancel();
    void play();
    void playLoop();
    void pause();
    void stop();
    // Analyze: the spectrum of the analysis length from the selection's
    // first frame, on the left or right channel.
    std::optional<Spectrum> analyze(bool right);
    void closeViewer();

    // Reads the frames again from the file; nullopt when nothing is loaded
    // or the file cannot be read.
    std::optional<SelectionMeasures> measureSelection() const;

    double timeMsAt(int x) const;
    qint64 frameAt(int x) const;

signals:
    void changed();      // labels, selection, buttons or pointer
    void traceChanged(); // a new drawing
    void cursorChanged();
    void focusWave();    // the button gives the waveform the focus
    void spectrumReady(const Spectrum &spectrum);

private:
    bool redraw(qint64 firstFrame, qint64 count);
    void setSelectionEnd(int x);
    void hideOverlays();
    void prepareCursor();
    void onCompleted();
    void setPointer(Pointer p);

    Prompts &m_prompts;
    WavePlayer &m_player;
    ViewerLabels m_labels;
    WaveTrace m_trace;
    QString m_caption = QStringLiteral("Waveform Viewer");
    int m_number = 0;
    bool m_loaded = false;
    bool m_idle = true;

    int m_selStart = 0;
    int m_selWidth = 0;
    bool m_selShown = false;
    qint64 m_selBeginMs = 0;
    qint64 m_selEndMs = 0;
    bool m_loopMode = false;
    bool m_dragLeftEdge = false;
    bool m_dragRightEdge = false;
    int m_lastDragX = -1;
    int m_dragStartLeft = 0;
    int m_dragStartWidth = 0;
    int m_playStartX = 0;
    double m_twipsPerMs = 0.0;
    int m_cursorX = 0;
    CursorLines m_cursorLines = CursorLines::None;
    bool m_playEnabled = true;
    bool m_playing = false;
    bool m_silenceTold = false; // the missing sound output was reported
    Pointer m_pointer = Pointer::Normal;
};

} // namespace zelvane
