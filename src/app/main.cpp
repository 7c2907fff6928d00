#include "platform/Clock.h"
#include "platform/DialogPrompts.h"
#include "platform/FileIO.h"
#include "platform/SimulatedRecorder.h"
#include "ui/Form1.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char **argv)
{
    // A file-size limit must fail the write, not kill the program mid-record.
    zelvane::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelvane"));
    QApplication::setOrganizationName(QStringLiteral("Zelvane"));

    // The program speaks Italian whatever the system's language: the
    // standard dialogs' buttons too ("Sì", "Annulla").
    QTranslator qtItalian;
    if (qtItalian.load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtItalian);

    // No recorder library on this machine: the simulated one stands in.
    zelvane::SimulatedRecorder recorder;
    zelvane::SystemClock clock;
    zelvane::DialogPrompts prompts;

    zelvane::Form1 form1(recorder, clock, prompts);
    prompts.setParent(&form1);
    // The update question comes before the window, as the load asks it.
    form1.load();
    form1.show();
    return QApplication::exec();
}
