/*
 * Exercises the language choice in three stages. localeLanguage reads the locale variables.
 * chooseLanguage ranks an environment value, a saved value and the locale's result.
 * readLanguageSetting and writeLanguageSetting keep the saved value in an INI file that other
 * settings share. The data tables fix both the precedence and what counts as English.
 */
#include "platform/Language.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvane;

// Lets Language values travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(zelvane::Language)

// Which language the windows speak, and where the menu's choice is kept.
class TestLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromTheLocale_data()
    {
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lcMessages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<Language>("expected");
        const Language en = Language::English;
        const Language it = Language::Italian;
        QTest::newRow("en_GB.UTF-8") << "" << "" << "en_GB.UTF-8" << en;
        QTest::newRow("en_US") << "" << "" << "en_US" << en;
        QTest::newRow("bare en") << "" << "" << "en" << en;
        QTest::newRow("en with modifier") << "" << "" << "en@boldquot" << en;
        QTest::newRow("it_IT.UTF-8") << "" << "" << "it_IT.UTF-8" << it;
        // Anything not starting with en, including C, C.UTF-8, POSIX, another language and an
        // empty value, falls to Italian.
        QTest::newRow("C") << "" << "" << "C" << it;
        QTest::newRow("C.UTF-8") << "" << "" << "C.UTF-8" << it;
        QTest::newRow("POSIX") << "" << "" << "POSIX" << it;
        QTest::newRow("de_DE") << "" << "" << "de_DE.UTF-8" << it;
        QTest::newRow("nothing set") << "" << "" << "" << it;
        QTest::newRow("not en: eo") << "" << "" << "eo" << it;
        // The first non-empty of LC_ALL, LC_MESSAGES and LANG decides. LC_MESSAGES beats LANG
        // here, and LC_ALL set to C wins over two English values in the next row.
        QTest::newRow("LC_MESSAGES before LANG") << "" << "en_GB.UTF-8" << "it_IT.UTF-8" << en;
        QTest::newRow("LC_ALL before both") << "C" << "en_GB.UTF-8" << "en_GB.UTF-8" << it;
        QTest::newRow("LC_ALL English") << "en_IE.UTF-8" << "it_IT" << "it_IT" << en;
    }
    void fromTheLocale()
    {
        QFETCH(QString, lcAll);
        QFETCH(QString, lcMessages);
        QFETCH(QString, lang);
        QFETCH(Language, expected);
        QCOMPARE(localeLanguage(lcAll, lcMessages, lang), expected);
    }

    void choice_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<Language>("locale");
        QTest::addColumn<Language>("expected");
        const Language en = Language::English;
        const Language it = Language::Italian;
        // Precedence from the top: the environment value, then the saved value, then the locale.
        // An unrecognised value at either of the first two levels is passed over, not treated as a
        // choice.
        QTest::newRow("locale alone") << "" << "" << en << en;
        QTest::newRow("saved over locale") << "" << "it" << en << it;
        QTest::newRow("saved English") << "" << "en" << it << en;
        QTest::newRow("ZELVANE_LANG=it over all") << "it" << "en" << en << it;
        QTest::newRow("ZELVANE_LANG=en over all") << "en" << "it" << it << en;
        // The environment value is matched without regard to case.
        QTest::newRow("ZELVANE_LANG in capitals") << "EN" << "" << it << en;
        QTest::newRow("unknown ZELVANE_LANG ignored") << "fr" << "" << en << en;
        QTest::newRow("unknown saved value ignored") << "" << "klingon" << it << it;
    }
    void choice()
    {
        QFETCH(QString, environment);
        QFETCH(QString, saved);
        QFETCH(Language, locale);
        QFETCH(Language, expected);
        QCOMPARE(chooseLanguage(environment, saved, locale), expected);
    }

    // The choice shares the settings file with the recorder's and leaves it be.
    void keptInTheSettingsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Zelvane_impostazioni.ini"));
        // A file that does not exist yet reads as no setting, an empty string.
        QCOMPARE(readLanguageSetting(path), QString());
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A key of another section is written first, so the language writes can be shown to
            // leave it alone.
            f.write("[registratore]\nscelta=serial:/dev/ttyACM0@115200\n");
        }
        QString error;
        QVERIFY(writeLanguageSetting(path, QStringLiteral("en"), &error));
        QCOMPARE(readLanguageSetting(path), QStringLiteral("en"));
        // Writing an empty string clears the setting, so the next read gives empty rather than the
        // earlier en.
        QVERIFY(writeLanguageSetting(path, QString(), &error));
        QCOMPARE(readLanguageSetting(path), QString());
        // Read back through QSettings directly, independently of the functions under test.
        const QSettings settings(path, QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("registratore/scelta")).toString(),
                 QStringLiteral("serial:/dev/ttyACM0@115200"));
    }
};

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
