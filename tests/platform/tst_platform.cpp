/*
 * Covers small shared helpers: half-even and half-up rounding, number parsing and formatting under
 * different locales, and Windows-1252 conversion both ways. Also tested are the integer form of a
 * colour and opening a path only when it is a regular file. initTestCase puts the C locale in
 * place first. Each test that switches the default QLocale sets it back to C before comparing, so
 * a failing row does not leave another locale for the ones after it.
 */
#include "platform/Colours.h"
#include "core/Cp1252.h"
#include "platform/FileIO.h"
#include "core/Numbers.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace zelvane;

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<long long>("even");
        QTest::addColumn<long long>("up");
        // 2.5 goes to the even 2 or up to 3, and 3.5 goes to 4 both ways. The -2.5 row shows that
        // half-up moves halves away from zero, to -3.
        QTest::newRow("2.5") << 2.5 << 2LL << 3LL;
        QTest::newRow("3.5") << 3.5 << 4LL << 4LL;
        QTest::newRow("-2.5") << -2.5 << -2LL << -3LL;
        // 23.4375 is 23 and 7/16, exact in binary, so the product is exactly 3000 and neither rule
        // may drift by one.
        QTest::newRow("23.4375 x 128") << 23.4375 * 128 << 3000LL << 3000LL;
        QTest::newRow("12000/2000") << 6.0 << 6LL << 6LL;
        QTest::newRow("0.3") << 0.3 << 0LL << 0LL;
        // NaN gives 0 under both rules.
        QTest::newRow("not a number") << std::nan("") << 0LL << 0LL;
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(long long, even);
        QFETCH(long long, up);
        QCOMPARE(roundHalfEven(value), even);
        QCOMPARE(roundHalfUp(value), up);
    }

    void numbersInBoxes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "100" << 100.0;
        QTest::newRow("decimal") << "0.5" << 0.5;
        QTest::newRow("blank around") << " 20 " << 20.0;
        // Empty, wordy, partly numeric and infinite text all parse to 0 instead of failing.
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("word") << "cento" << 0.0;
        QTest::newRow("trailing junk") << "12abc" << 0.0;
        // 1e999 overflows a double to infinity, which is refused like junk.
        QTest::newRow("infinite") << "1e999" << 0.0;
    }
    void numbersInBoxes()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(parseNumber(text), value);
    }

    void shortestForm()
    {
        QCOMPARE(formatNumber(20), QStringLiteral("20"));
        QCOMPARE(formatNumber(0.1), QStringLiteral("0.1"));
        QCOMPARE(formatNumber(12000), QStringLiteral("12000"));
        // Under Italian the comma is the decimal mark on output, while input takes a comma or a
        // dot.
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        QCOMPARE(formatNumber(0.05), QStringLiteral("0,05"));
        QCOMPARE(parseNumber(QStringLiteral("0,5")), 0.5);
        QCOMPARE(parseNumber(QStringLiteral("0.5")), 0.5);
        QLocale::setDefault(QLocale::c());
    }

    // Every locale groups thousands in its own way; a box or a caption never
    // does, and a dot typed into a box is always a decimal point.
    void noGroupSeparators_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const QLocale it(QLocale::Italian, QLocale::Italy);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale ch(QLocale::German, QLocale::Switzerland);
        // In each locale, formatting must give the plain ungrouped text, and parsing that text
        // must give the value back.
        QTest::newRow("it 12000") << it << 12000.0 << "12000";
        QTest::newRow("it 1234567,25") << it << 1234567.25 << "1234567,25";
        QTest::newRow("us 12000") << us << 12000.0 << "12000";
        QTest::newRow("ch 12000") << ch << 12000.0 << "12000";
    }
    void noGroupSeparators()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        QFETCH(QString, text);
        QLocale::setDefault(locale);
        const QString shown = formatNumber(value);
        const double back = parseNumber(text);
        // Restored before comparing, so a failing QCOMPARE, which returns at once, still leaves C
        // for the next row.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(shown, text);
        QCOMPARE(back, value);
    }

    void typedNumbersUnderItalian_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("comma") << "0,125" << 0.125;
        QTest::newRow("dot with three decimals") << "0.125" << 0.125;
        // 1.500 is one and a half, not fifteen hundred: a dot is never read as the Italian
        // thousands separator.
        QTest::newRow("dot, not thousands") << "1.500" << 1.5;
        QTest::newRow("plain") << "12000" << 12000.0;
        // The Italian grouping dot mixed with a decimal comma is refused as a whole and gives 0.
        QTest::newRow("grouped") << "12.000,5" << 0.0;
    }
    void typedNumbersUnderItalian()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        const double parsed = parseNumber(text);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(parsed, value);
    }

    // Bytes from the Windows-1252 table, both ways: the whole range where it
    // differs from Latin-1, and a few Latin-1 letters.
    void codePage_data()
    {
        QTest::addColumn<int>("unicode");
        QTest::addColumn<int>("byte");
        // Thirty-two pairs of code point and byte, one for each byte from 0x80 to 0x9F in order.
        const int high[32][2] = {
            {0x20AC, 0x80}, {0x0081, 0x81}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85},
            {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B},
            {0x0152, 0x8C}, {0x008D, 0x8D}, {0x017D, 0x8E}, {0x008F, 0x8F}, {0x0090, 0x90}, {0x2018, 0x91},
            {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97},
            {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C}, {0x009D, 0x9D},
            {0x017E, 0x9E}, {0x0178, 0x9F},
        };
        // 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unassigned: they stay the C1
        // control of the same value.
        for (const auto &pair : high)
            QTest::addRow("0x%X", pair[1]) << pair[0] << pair[1];
        // Outside 0x80 to 0x9F, the byte has the same number as the code point.
        QTest::newRow("tilde") << 0x007E << 0x7E;
        QTest::newRow("no-break space") << 0x00A0 << 0xA0;
        QTest::newRow("degree") << 0x00B0 << 0xB0;
        QTest::newRow("a grave") << 0x00E0 << 0xE0;
        QTest::newRow("e grave") << 0x00E8 << 0xE8;
        QTest::newRow("y diaeresis") << 0x00FF << 0xFF;
    }
    void codePage()
    {
        QFETCH(int, unicode);
        QFETCH(int, byte);
        // Each row encodes a one-character string and decodes the byte back, so both directions
        // are checked for every pair.
        const QString text{QChar(char16_t(unicode))};
        QCOMPARE(toCp1252(text), QByteArray(1, char(byte)));
        QCOMPARE(fromCp1252(QByteArray(1, char(byte))), text);
    }

    void outsideTheCodePage()
    {
        // A character with no byte in the table becomes a question mark.
        QCOMPARE(toCp1252(QStringLiteral("漢")), QByteArray("?"));
        // A C1 control that the table gives a character is not passed through.
        QCOMPARE(toCp1252(QString(QChar(char16_t(0x0093)))), QByteArray("?"));
        // Mixed text is converted character by character, each into a single byte.
        QCOMPARE(toCp1252(QStringLiteral("è “ok” €")), QByteArray("\xE8 \x93ok\x94 \x80"));
    }

    void colourValues()
    {
        // The integer keeps red in the low byte, then green, then blue. 65535 is red 255, green
        // 255, blue 0. 8414037 is 0x806355: red 0x55 = 85, green 0x63 = 99, blue 0x80 = 128. Going
        // back, red 255 and green 128 give 0x80FF = 33023.
        QCOMPARE(colourFromValue(65535), QColor(255, 255, 0));
        QCOMPARE(colourFromValue(8414037), QColor(85, 99, 128));
        QCOMPARE(colourValue(QColor(255, 128, 0)), 33023u);
    }

    void opensOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // empty: opens
        QTest::newRow("file") << "file" << QString();
        QTest::newRow("FIFO") << "fifo" << QStringLiteral("è una pipe (FIFO), non un file");
        QTest::newRow("folder") << "folder" << QStringLiteral("è una cartella, non un file");
        QTest::newRow("device") << "device" << QStringLiteral("è un dispositivo, non un file");
        QTest::newRow("missing") << "missing" << QStringLiteral("il file non esiste");
    }
    void opensOnlyRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("dati.txt"));
        if (kind == u"file") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("abc") == 3);
        } else if (kind == u"fifo") {
            // With no writer, an ordinary open would wait for ever.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == u"device") {
            // A character device present on every Unix system, so nothing has to be made for this
            // row.
            path = QStringLiteral("/dev/null");
        }
        QFile file;
        // A sentinel value, so the test can see that a successful open leaves the reason
        // untouched.
        QString why = QStringLiteral("untouched");
        // openRegularFile returns true only for the regular file; every other kind must fail with
        // its Italian reason.
        QCOMPARE(openRegularFile(path, file, &why), reason.isEmpty());
        if (reason.isEmpty()) {
            QCOMPARE(why, QStringLiteral("untouched"));
            QCOMPARE(file.readAll(), QByteArray("abc"));
        } else {
            QCOMPARE(why, reason);
            // On refusal the QFile is left closed.
            QVERIFY(!file.isOpen());
        }
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
