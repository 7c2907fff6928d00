#include "app/TideChartWindow.h"

#include "app/ChartView.h"
#include "app/Glyphs.h"
#include "app/Twips.h"

#include <QCloseEvent>

namespace zelvane {

TideChartWindow::TideChartWindow(const ImageChartSurface &chart, const ImageChartSurface &frame, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TideChartWindow"));
    setWindowTitle(tr("Zelvane - Grafico Marea"));
    setWindowIcon(programIcon());

    chartFrame = new ChartView(frame, this);
    chartFrame->setObjectName(QStringLiteral("chartFrame"));
    chartFrame->move(0, 0);
    chartView = new ChartView(chart, chartFrame);
    chartView->setObjectName(QStringLiteral("chartView"));
    chartView->move(0, px(249));

    setFixedSize(chartFrame->size());
}

void TideChartWindow::showBelow(const QWidget &mainWindow)
{
    const QRect main = mainWindow.frameGeometry();
    // move() places the frame's top-left corner, so the two frames touch.
    move(main.left(), main.top() + main.height());
    show();
    scheduleRepaint();
}

void TideChartWindow::scheduleRepaint()
{
    chartFrame->scheduleRepaint();
    chartView->scheduleRepaint();
}

void TideChartWindow::closeEvent(QCloseEvent *event)
{
    // Closing it by hand means the same as switching the tide chart off;
    // otherwise the trace would go on into a window nobody sees.
    event->accept();
    Q_EMIT closedByUser();
}

} // namespace zelvane
