/*
 * Picks the window language at start-up from ZELVANE_LANG, then the saved choice, then the locale.
 * It also reads and writes the saved choice under one key of the INI settings file. Before
 * QSettings touches that file, notAFileToOpen keeps a FIFO or folder at that path from stalling or
 * breaking it.
 */
#include "platform/Language.h"

#include "platform/FileIO.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace zelvane {

namespace {
const QString kSettingKey = QStringLiteral("lingua/scelta");
} // namespace

QString languageCode(Language language)
{
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("it");
}

std::optional<Language> parseLanguage(const QString &code)
{
    // Trimmed and lower-cased, so " EN " is English; anything else, empty included, gives no
    // language and lets the caller fall through.
    const QString c = code.trimmed().toLower();
    if (c == QLatin1String("en"))
        return Language::English;
    if (c == QLatin1String("it"))
        return Language::Italian;
    return std::nullopt;
}

Language localeLanguage(const QString &lcAll, const QString &lcMessages, const QString &lang)
{
    // An empty variable counts as unset, and the next one is used.
    QString name = !lcAll.isEmpty() ? lcAll : !lcMessages.isEmpty() ? lcMessages : lang;
    // en, en_GB, en_US.UTF-8, en@boldquot; not "eng" nor "en-" spellings of other things.
    if (name.startsWith(QLatin1String("en"))) {
        name = name.mid(2);
        // After "en" only the end of the name, "_", "." or "@" may follow: "en_GB.UTF-8" leaves
        // "_GB.UTF-8" and is English, while "eng" leaves "g" and falls to Italian.
        if (name.isEmpty() || name.front() == u'_' || name.front() == u'.' || name.front() == u'@')
            return Language::English;
    }
    return Language::Italian;
}

Language chooseLanguage(const QString &environment, const QString &saved, Language fromLocale)
{
    if (const std::optional<Language> l = parseLanguage(environment))
        return *l;
    if (const std::optional<Language> l = parseLanguage(saved))
        return *l;
    return fromLocale;
}

Language startupLanguage(const QString &settingsPath)
{
    return chooseLanguage(qEnvironmentVariable("ZELVANE_LANG"), readLanguageSetting(settingsPath),
                          localeLanguage(qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_MESSAGES"),
                                         qEnvironmentVariable("LANG")));
}

QString translatedText(const QString &source)
{
    // The UTF-8 bytes are the lookup key, so the text must match the marked source exactly.
    return QCoreApplication::translate("zelvane::Texts", source.toUtf8().constData());
}

QString readLanguageSetting(const QString &settingsPath)
{
    // A missing or non-regular file reads as no saved choice, so the environment or the locale
    // decides.
    if (!QFileInfo::exists(settingsPath) || !notAFileToOpen(settingsPath).isEmpty())
        return {};
    const QSettings settings(settingsPath, QSettings::IniFormat);
    return settings.value(kSettingKey).toString();
}

bool writeLanguageSetting(const QString &settingsPath, const QString &code, QString *error)
{
    // QSettings writes through a temporary file renamed into place, so a
    // failed write leaves the old settings whole.
    if (const QString reason = notAFileToOpen(settingsPath); !reason.isEmpty()) {
        *error = QCoreApplication::translate("zelvane::Language", "Impossibile salvare la scelta della lingua in %1: %2.")
                     .arg(settingsPath, reason);
        return false;
    }
    QSettings settings(settingsPath, QSettings::IniFormat);
    // An empty code removes the key, which hands the choice back to the locale.
    if (code.isEmpty())
        settings.remove(kSettingKey);
    else
        settings.setValue(kSettingKey, code);
    // sync() writes now, so status() reflects this write. *error must be non-null, since both
    // failure paths write to it.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        *error = QCoreApplication::translate("zelvane::Language", "Impossibile salvare la scelta della lingua in %1.")
                     .arg(settingsPath);
        return false;
    }
    return true;
}

} // namespace zelvane
