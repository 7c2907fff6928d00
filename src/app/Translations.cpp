/*
 * Loads at most one translator for the chosen language and installs it in the application.
 * Ownership goes back to the caller, whose vector keeps the translator alive.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace zelvane {

std::vector<std::unique_ptr<QTranslator>> installTranslators(Language language)
{
    std::vector<std::unique_ptr<QTranslator>> installed;
    auto load = [&installed](const QString &name, const QString &folder) {
        auto translator = std::make_unique<QTranslator>();
        // A translator that fails to load or to install is dropped, so the returned vector can be
        // empty.
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator.get()))
            installed.push_back(std::move(translator));
    };
    if (language == Language::English)
        load(QStringLiteral("zelvane_en"), QStringLiteral(":/i18n"));
    else
        load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return installed;
}

} // namespace zelvane
