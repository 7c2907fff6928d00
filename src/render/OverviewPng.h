#pragma once

#include "core/ColoursFile.h"
#include "engine/overview/OverviewView.h"
#include "engine/overview/RecordingOverview.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class QCoreApplication;

// The command line's overview picture lives in a module of its own, loaded
// only by `overview`: the tool itself links no Qt Gui, so record and schedule
// never load it.
namespace zelvane {

struct OverviewPngRequest
{
    RecordingOverview *overview = nullptr;
    OverviewView view;
    std::optional<TraceColours> colours;
    std::vector<qint64> databaseMarks;
    int width = 0;
    int height = 0;
};

// The module's file name, and its two entry points.
inline constexpr char kOverviewPngModule[] = "zelvane-overview-png";
// Makes the offscreen GUI application that text needs; the caller owns it.
using OverviewPngStart = QCoreApplication *(*)(int &argc, char **argv);
inline constexpr char kOverviewPngStartSymbol[] = "zelvaneOverviewPngStart";
// Draws the strip and encodes it as PNG into *png, or says why not.
using OverviewPngDraw = bool (*)(const OverviewPngRequest &request, QByteArray *png, QString *error);
inline constexpr char kOverviewPngDrawSymbol[] = "zelvaneOverviewPngDraw";

} // namespace zelvane
