#include "platform/AppPaths.h"
#include "platform/ChosenRecorder.h"
#include "platform/Clock.h"
#include "platform/DialogPrompts.h"
#include "platform/SerialRecorder.h"
#include "platform/FileIO.h"
#include "app/MainWindow.h"
#include "app/Translations.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // A file-size limit must fail the write, not kill the program mid-record.
    zelvane::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelvane"));
    QApplication::setOrganizationName(QStringLiteral("Zelvane"));

    // Italian unless ZELVANE_LANG, the menu's choice or an English locale
    // asks for English; the standard dialogs' buttons follow ("Sì", "Annulla").
    const auto translators =
        zelvane::installTranslators(zelvane::startupLanguage(zelvane::programFile(zelvane::kSettingsFileName)));

    zelvane::SystemClock clock;
    zelvane::DialogPrompts prompts;
    // The simulated recorder unless a device was chosen in "Strumenti ›
    // Registratore...", which keeps the choice beside Zelvane_conf.txt.
    zelvane::ChosenRecorder recorder(clock);
    QString warning;
    recorder.choose(zelvane::readRecorderSetting(zelvane::programFile(zelvane::kSettingsFileName), &warning));

    zelvane::MainWindow window(recorder, clock, prompts);
    prompts.setParent(&window);
    if (!warning.isEmpty())
        prompts.message(warning, {}, zelvane::Prompts::Icon::Warning);
    // The update question comes before the window, as the load asks it.
    window.load();
    // The load started the recorder. A device gets the silence limit to send
    // its first line before a session can start; a silent one is reported.
    if (zelvane::SerialRecorder *serial = recorder.serial(); serial && serial->isOpen())
        serial->waitForFirstReading(static_cast<int>(zelvane::SerialRecorder::kFirstLineMs));
    window.show();
    return QApplication::exec();
}
