// The overview strip's reading of a fuzzed recording and the event search:
// a file that is no recording is refused with a one-line reason; one that
// is gives columns, time marks and clicks within it at every zoom, and
// events that lie inside it in order, each beyond the threshold.

#include "ScratchFile.h"

#include "engine/review/Events.h"
#include "engine/overview/OverviewView.h"

using namespace zelvane;
using namespace zelvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString recording = writeScratch("recording.txt", data, size);
    RecordingOverview overview;
    QString error;
    if (!overview.load(recording, &error)) {
        require(!error.isEmpty() && !error.contains(u'\n'));
        return 0;
    }
    require(overview.dataRecords() <= qint64(size / kRecordSize));
    const qint64 readings = overview.readings();
    OverviewView view = OverviewView::whole(overview);
    for (int zoom = 0; zoom < 4; ++zoom) {
        for (const int width : {1, 7, 300}) {
            std::vector<OverviewColumn> columns;
            require(overviewColumns(overview, view, width, columns, &error));
            for (const OverviewColumn &c : columns)
                for (const RecordingOverview::Span &s : c.channel)
                    require(s.empty() || s.hi >= s.lo);
            for (const OverviewTick &tick : overviewTicks(overview, view, width))
                require(tick.x >= -1e-6 && tick.x <= width + 1e-6 && !tick.label().isEmpty());
            for (const double x : {0.0, width / 2.0, double(width)}) {
                const qint64 record = view.recordAt(overview, x, width);
                require(record >= 2 && record <= std::max<qint64>(overview.lastRecord(), 2));
            }
        }
        view = view.zoomed(overview, 150, 300, 0.05);
    }

    EventRule rule;
    rule.squares = int(size % 5);
    rule.join = 0.05;
    qint64 lastEnd = -1;
    double rate = 0;
    const bool found = findEvents(
        recording, rule,
        [&](const OverviewEvent &e) {
            require(e.firstReading >= lastEnd && e.firstReading < e.endReading && e.endReading <= readings);
            require(rule.isBeyond(e.extreme) && (e.sign > 0) == (e.extreme >= 128));
            require(e.record == e.firstReading / kSamplesPerRecord + 2 && e.position >= 1 && e.position <= 512);
            lastEnd = e.endReading;
        },
        &rate, &error);
    require(found && rate == overview.rate());
    return 0;
}
