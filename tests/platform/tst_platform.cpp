#include "platform/Colours.h"
#include "platform/Cp1252.h"
#include "platform/Numbers.h"

#include <QLocale>
#include <QTest>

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
        QTest::newRow("2.5") << 2.5 << 2LL << 3LL;
        QTest::newRow("3.5") << 3.5 << 4LL << 4LL;
        QTest::newRow("-2.5") << -2.5 << -2LL << -3LL;
        QTest::newRow("23.4375 x 128") << 23.4375 * 128 << 3000LL << 3000LL;
        QTest::newRow("12000/2000") << 6.0 << 6LL << 6LL;
        QTest::newRow("0.3") << 0.3 << 0LL << 0LL;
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
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("word") << "cento" << 0.0;
        QTest::newRow("trailing junk") << "12abc" << 0.0;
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
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        QCOMPARE(formatNumber(0.05), QStringLiteral("0,05"));
        QCOMPARE(parseNumber(QStringLiteral("0,5")), 0.5);
        QCOMPARE(parseNumber(QStringLiteral("0.5")), 0.5);
        QLocale::setDefault(QLocale::c());
    }

    void codePage()
    {
        const QString text = QStringLiteral("è già l'€ “foglia” – ok");
        const QByteArray bytes = toCp1252(text);
        QCOMPARE(bytes.size(), text.size());
        QCOMPARE(quint8(bytes[0]), quint8(0xE8));
        QCOMPARE(quint8(bytes.at(text.indexOf(QChar(0x20AC)))), quint8(0x80));
        QCOMPARE(fromCp1252(bytes), text);
        QCOMPARE(toCp1252(QStringLiteral("漢")), QByteArray("?"));
    }

    void colourValues()
    {
        QCOMPARE(colourFromValue(65535), QColor(255, 255, 0));
        QCOMPARE(colourFromValue(8414037), QColor(85, 99, 128));
        QCOMPARE(colourValue(QColor(255, 128, 0)), 33023u);
    }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
