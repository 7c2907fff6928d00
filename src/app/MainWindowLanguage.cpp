// The main window's language: the menu "Strumenti › Lingua", kept in the
// settings file and used from the next start (unless ZELVANE_LANG says
// otherwise, which wins).
#include "app/MainWindow.h"

#include "platform/AppPaths.h"
#include "platform/Language.h"
#include "platform/RecorderChoice.h"

#include <QAction>
#include <QActionGroup>

namespace zelvane {

void MainWindow::wireLanguage()
{
    const QString settings = programFile(kSettingsFileName);
    const QString saved = readLanguageSetting(settings);
    auto *group = new QActionGroup(this);
    const std::pair<QAction *, QString> entries[] = {
        {systemLanguageAction, QString()}, {italianAction, QStringLiteral("it")}, {englishAction, QStringLiteral("en")}};
    for (const auto &[action, code] : entries) {
        action->setCheckable(true);
        action->setChecked(parseLanguage(code) == parseLanguage(saved));
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, settings, code = code] {
            QString error;
            if (!writeLanguageSetting(settings, code, &error)) {
                m_prompts.message(error, {}, Prompts::Icon::Warning);
                return;
            }
            // ZELVANE_LANG decides before the saved choice: a choice it
            // overrides is said to wait for it.
            const QString environment = qEnvironmentVariable("ZELVANE_LANG");
            const std::optional<Language> forced = parseLanguage(environment);
            const Language chosen = chooseLanguage({}, code,
                                                   localeLanguage(qEnvironmentVariable("LC_ALL"),
                                                                  qEnvironmentVariable("LC_MESSAGES"),
                                                                  qEnvironmentVariable("LANG")));
            if (forced && *forced != chosen) {
                m_prompts.message(tr("La lingua scelta è stata salvata, ma la variabile d'ambiente ZELVANE_LANG=%1 "
                                     "ha la precedenza: sarà usata dal primo avvio di Zelvane senza di essa.")
                                      .arg(environment));
                return;
            }
            m_prompts.message(tr("La lingua scelta sarà usata dal prossimo avvio di Zelvane."));
        });
    }
}

} // namespace zelvane
