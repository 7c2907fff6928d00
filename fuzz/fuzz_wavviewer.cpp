// The waveform viewer on a WAV file: its labels, a selection made with the
// mouse, zooms into it and back, and the analysis of the selection on both
// channels. The first four bytes of the input place the selection (two x
// positions on the picture), the rest is the file.

#include "ScratchFile.h"

#include "platform/Prompts.h"
#include "platform/WavePlayer.h"
#include "engine/review/WavViewer.h"
#include "core/WaveTrace.h"

#include <QCoreApplication>

#include <cmath>

using namespace zelvane;
using namespace zelvane::fuzz;

namespace {

class QuietPrompts : public Prompts
{
public:
    void message(const QString &, const QString &, Icon) override {}
    bool askYesNo(const QString &, const QString &, Icon, bool) override { return false; }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override { return {}; }
    FileChoice saveFile(const QString &, const QString &) override { return {}; }
    FileChoice openFile(const QString &, const QString &) override { return {}; }
    std::optional<std::uint32_t> chooseColour(std::uint32_t) override { return {}; }
};

class SilentPlayer : public WavePlayer
{
public:
    bool open(const QString &, QString *) override { return true; }
    bool hasSoundOutput() const override { return false; }
    void setUpdateInterval(int) override {}
    void play(qint64, qint64) override {}
    void pause() override {}
    void stop() override {}
    void close() override {}
    qint64 position() const override { return 0; }
};

int xFrom(const std::uint8_t *bytes)
{
    return int((bytes[0] | bytes[1] << 8) % (kWaveWidth + 1));
}

void checkLabels(const WavViewer &viewer)
{
    const ViewerLabels &l = viewer.labels();
    if (l.selFrames)
        require(*l.selFrames >= 0 || !viewer.isLoaded());
    if (l.analysisFrames)
        require(*l.analysisFrames >= 32 && *l.analysisFrames <= 32768);
    (void)viewer.texts();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4)
        return 0;
    const int from = xFrom(data);
    const int to = xFrom(data + 2);
    const QString path = writeScratch("viewer.wav", data + 4, size - 4);

    QuietPrompts prompts;
    SilentPlayer player;
    WavViewer viewer(prompts, player);
    if (!viewer.loadFile(path, 1)) {
        require(!viewer.isLoaded());
        (void)viewer.texts();
        return 0;
    }
    checkLabels(viewer);
    const bool stereo = viewer.labels().info.stereo();
    for (int pass = 0; pass < 2; ++pass) {
        viewer.mousePress(Qt::LeftButton, WavViewer::Surface::Wave, from);
        viewer.mouseMove(Qt::LeftButton, WavViewer::Surface::Wave, to);
        viewer.mouseRelease();
        checkLabels(viewer);
        for (const bool right : {false, true}) {
            if (right && !stereo)
                continue;
            if (const std::optional<Spectrum> s = viewer.analyze(right))
                require(std::isfinite(s->largest));
        }
        // Into the selection, then once more inside it.
        viewer.zoom();
        checkLabels(viewer);
    }
    viewer.restore();
    checkLabels(viewer);
    return 0;
}
