#include "app/Form2.h"

#include "app/ChartView.h"
#include "app/Glyphs.h"
#include "app/Twips.h"

#include <QCloseEvent>

namespace zelvane {

Form2::Form2(const ImageChartSurface &picture1, const ImageChartSurface &picture2, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr("Zelvane - Grafico Marea"));
    setWindowIcon(programIcon());

    Picture2 = new ChartView(picture2, this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->move(0, 0);
    Picture1 = new ChartView(picture1, Picture2);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->move(0, px(249));

    setFixedSize(Picture2->size());
}

void Form2::showBelow(const QWidget &mainWindow)
{
    const QRect main = mainWindow.frameGeometry();
    // move() places the frame's top-left corner, so the two frames touch.
    move(main.left(), main.top() + main.height());
    show();
    scheduleRepaint();
}

void Form2::scheduleRepaint()
{
    Picture2->scheduleRepaint();
    Picture1->scheduleRepaint();
}

void Form2::closeEvent(QCloseEvent *event)
{
    // Closing it by hand means the same as switching the tide chart off;
    // otherwise the trace would go on into a window nobody sees.
    event->accept();
    Q_EMIT closedByUser();
}

} // namespace zelvane
