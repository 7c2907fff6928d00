#pragma once

#include <QString>

#include <optional>

namespace zelvane {

// The language of the windows. Italian is the program's own; English is a
// translation loaded at start-up. Files are the same in both.
enum class Language { Italian, English };

// "it" or "en", as ZELVANE_LANG and the settings file write them.
QString languageCode(Language language);
std::optional<Language> parseLanguage(const QString &code);

// The language of messages the locale asks for, from LC_ALL, LC_MESSAGES and
// LANG as the C library reads them (the first that is set wins): English for
// en, en_GB.UTF-8 and the like; Italian for any other, C and POSIX included.
Language localeLanguage(const QString &lcAll, const QString &lcMessages, const QString &lang);

// The windows' language: ZELVANE_LANG when it names one, then the choice
// kept in the settings, then the locale's.
Language chooseLanguage(const QString &environment, const QString &saved, Language fromLocale);
// The same, from the process environment and the settings file.
Language startupLanguage(const QString &settingsPath);

// The choice made in the menu, kept beside the recorder's in the settings
// file: "it", "en", or empty when the locale decides.
QString readLanguageSetting(const QString &settingsPath);
bool writeLanguageSetting(const QString &settingsPath, const QString &code, QString *error);

// The fixed texts the engines keep as constants are marked for translation
// in the context "zelvane::Texts" where they are defined and translated here,
// where they reach the screen; any other text comes back as it is.
QString translatedText(const QString &source);

} // namespace zelvane
