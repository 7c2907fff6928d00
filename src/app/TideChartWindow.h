#pragma once

#include "platform/ChartSurface.h"

#include <QWidget>

namespace zelvane {

class ChartView;

// The tide chart "Zelvane - Grafico Marea": the marea trace on a chart of its
// own, shown below the main window while the separate tide chart is on. The
// main window owns the surfaces; this window only shows them.
class TideChartWindow : public QWidget
{
    Q_OBJECT

public:
    TideChartWindow(const ImageChartSurface &chart, const ImageChartSurface &frame, QWidget *parent = nullptr);

    // Shows the window with its top at the main window's bottom edge.
    void showBelow(const QWidget &mainWindow);
    void scheduleRepaint();

Q_SIGNALS:
    // The user closed the window with its own close button.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ChartView *chartFrame;
    ChartView *chartView;
};

} // namespace zelvane
