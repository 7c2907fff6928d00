/*
 * Checks how a recording's file names are derived from a chosen path and a day, using hand-worked
 * rows for 5 March 2026. A .txt extension in any letter case is dropped, and the day is appended
 * as d-M-yyyy without zero padding. datedName gives the @0 name, cycleName appends @ and the cycle
 * number, and wavPairFor and cycleWavPair give the _Increspatura and _Marea WAV names. Only the
 * file part's extension is considered.
 */
#include "core/RecordingNames.h"

#include <QTest>

using namespace zelvane;

// The names recordings, cycles and WAV pairs are given, worked out by hand.
class TestRecordingNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("dated");
        QTest::addColumn<QString>("cycle");
        QTest::addColumn<QString>("pairIncrespature");
        QTest::addColumn<QString>("cycleMarea");
        QTest::newRow("txt") << "/d/prova.txt" << "/d/prova_5-3-2026@0.txt" << "/d/prova_5-3-2026@7.txt"
                             << "/d/prova_Increspatura.wav" << "/d/prova_5-3-2026_Marea@7.wav";
        QTest::newRow("TXT") << "/d/prova.TXT" << "/d/prova_5-3-2026@0.txt" << "/d/prova_5-3-2026@7.txt"
                             << "/d/prova_Increspatura.wav" << "/d/prova_5-3-2026_Marea@7.wav";
        // A name without ".txt" keeps all its characters.
        QTest::newRow("no extension") << "/d/prova" << "/d/prova_5-3-2026@0.txt" << "/d/prova_5-3-2026@7.txt"
                                      << "/d/prova_Increspatura.wav" << "/d/prova_5-3-2026_Marea@7.wav";
        // Only the file part counts: the folder d.txt is left untouched and p.dat keeps its
        // extension.
        QTest::newRow("dots in the folder") << "/d.txt/p.dat" << "/d.txt/p.dat_5-3-2026@0.txt"
                                            << "/d.txt/p.dat_5-3-2026@7.txt" << "/d.txt/p.dat_Increspatura.wav"
                                            << "/d.txt/p.dat_5-3-2026_Marea@7.wav";
    }
    // The _Marea name of a plain pair and the _Increspatura name of a cycle pair are not listed in
    // the rows; they are derived from the other column by a text replace.
    void names()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, dated);
        QFETCH(QString, cycle);
        QFETCH(QString, pairIncrespature);
        QFETCH(QString, cycleMarea);
        const QDate day(2026, 3, 5);
        QCOMPARE(datedName(chosen, day), dated);
        const QString base = cycleBaseName(chosen, day);
        QCOMPARE(cycleName(base, 7), cycle);
        QCOMPARE(wavPairFor(chosen).increspature, pairIncrespature);
        QCOMPARE(wavPairFor(chosen).marea, QString(pairIncrespature).replace("_Increspatura.wav", "_Marea.wav"));
        QCOMPARE(cycleWavPair(base, 7).marea, cycleMarea);
        QCOMPARE(cycleWavPair(base, 7).increspature, QString(cycleMarea).replace("_Marea@", "_Increspatura@"));
    }
};

QTEST_GUILESS_MAIN(TestRecordingNames)
#include "tst_recordingnames.moc"
