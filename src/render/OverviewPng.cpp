/*
 * Exports two C entry points for a separately loaded module: one creates an offscreen
 * QGuiApplication, and the other draws an overview strip with drawOverview and encodes it as PNG.
 */
#include "render/OverviewPng.h"

#include "render/OverviewPicture.h"
#include "platform/Colours.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

using namespace zelvane;

extern "C" Q_DECL_EXPORT QCoreApplication *zelvaneOverviewPngStart(int &argc, char **argv)
{
    // Text needs a GUI application; nothing is shown, so no display either.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The environment variable must be set before this constructor runs, because the constructor
    // chooses the platform plugin. QGuiApplication keeps referring to argc and argv, so they must
    // outlive it.
    return new QGuiApplication(argc, argv);
}

extern "C" Q_DECL_EXPORT bool zelvaneOverviewPngDraw(const OverviewPngRequest &request, QByteArray *png, QString *error)
{
    OverviewStyle style;
    if (request.colours) {
        style.increspatura = colourFromValue(request.colours->increspature);
        style.marea = colourFromValue(request.colours->marea);
    }
    style.databaseMarks = request.databaseMarks;
    QImage image(request.width, request.height, QImage::Format_RGB32);
    // No ledger is passed, so the picture has no surroundings lanes and no loss or stall marks.
    // When drawing fails, *error holds the reason and no PNG is written.
    if (!drawOverview(image, *request.overview, request.view, style, error))
        return false;
    QBuffer buffer(png);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG");
}
