/*
 * Tests the list of named recorders kept in the shared INI file. writeRecorderList and
 * readRecorderList store it beside the single recorder's own setting. readRecorderList drops
 * entries it cannot use and names them in a warning. checkRecorderList finds the first problem
 * that stops the list recording side by side. Each problem carries its kind and the indexes of the
 * one or two entries involved, with -1 where there is none.
 */
#include "platform/RecorderList.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvane;

// Lets a list of NamedRecorder be a QTest data column.
Q_DECLARE_METATYPE(QList<zelvane::NamedRecorder>)

// The recorders of the window, kept in the settings file, and what makes a
// list of them unfit to record side by side.
class TestRecorderList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptInTheSettings()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Zelvane_impostazioni.ini");
        // The single recorder's choice lives in the same file and stays.
        QString error;
        // Written first, so the list round trip can be shown to leave the single recorder's key as
        // it was.
        QVERIFY(writeRecorderSetting(path, RecorderChoice::serial("/dev/ttyUSB0", 57600), &error));
        // Plants and sensors, default and explicit baud rates, and sensors serving one or two
        // plants, so the round trip compares every field.
        const QList<NamedRecorder> list{{"Pianta A", RecorderChoice::serial("/dev/serial/by-id/usb-Zelvane_A-if00")},
                                        {"Controllo", RecorderChoice::simulated()},
                                        {"Pianta B", RecorderChoice::serial("/dev/ttyACM1", 9600)},
                                        {"Serra", RecorderChoice::serial("/dev/ttyUSB3"), NamedRecorder::Role::Sensor,
                                         {"Pianta A", "Pianta B"}},
                                        {"Luce", RecorderChoice::simulated(), NamedRecorder::Role::Sensor, {"Controllo"}}};
        QVERIFY2(writeRecorderList(path, list, &error), qPrintable(error));
        QString warning;
        // The list reads back equal, field for field, with no warning.
        QCOMPARE(readRecorderList(path, &warning), list);
        QCOMPARE(warning, QString());
        QCOMPARE(readRecorderSetting(path, &warning), RecorderChoice::serial("/dev/ttyUSB0", 57600));

        // A shorter list leaves nothing of the longer one behind.
        QVERIFY(writeRecorderList(path, list.mid(1, 1), &error));
        QCOMPARE(readRecorderList(path, &warning), list.mid(1, 1));
        QVERIFY(writeRecorderList(path, {}, &error));
        QCOMPARE(readRecorderList(path, &warning), QList<NamedRecorder>());
        // A file that does not exist gives an empty list.
        QCOMPARE(readRecorderList(dir.filePath("nessuno.ini"), &warning), QList<NamedRecorder>());
    }

    void entriesThatNameNoRecorderAreLeftOut()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Zelvane_impostazioni.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Entries are numbered from 1 with size as their count, the form QSettings uses for
        // arrays. Entry 2 has a choice that does not parse and entry 3 has a slash in its name;
        // both are left out.
        file.write("[registratori]\n"
                   "1\\nome=Pianta A\n1\\scelta=simulated\n"
                   "2\\nome=Pianta B\n2\\scelta=k8047\n"
                   "3\\nome=a/b\n3\\scelta=simulated\n"
                   "4\\nome=Pianta C\n4\\scelta=serial:/dev/ttyACM0@115200\n"
                   "size=4\n");
        file.close();
        QString warning;
        QCOMPARE(readRecorderList(path, &warning),
                 (QList<NamedRecorder>{{"Pianta A", RecorderChoice::simulated()},
                                       {"Pianta C", RecorderChoice::serial("/dev/ttyACM0")}}));
        // The dropped entries are named in file order, each with its stored choice in brackets.
        QCOMPARE(warning, QStringLiteral("Il file %1 indica registratori che non esistono: Pianta B (k8047), a/b "
                                         "(simulated).")
                              .arg(path));
    }

    void problems_data()
    {
        QTest::addColumn<QList<NamedRecorder>>("list");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        using K = RecorderListProblem::Kind;
        const RecorderChoice sim = RecorderChoice::simulated();
        QTest::newRow("fine, two simulated") << QList<NamedRecorder>{{"A", sim}, {"B", sim}} << int(K::None) << -1 << -1;
        QTest::newRow("same name") << QList<NamedRecorder>{{"A", sim}, {"B", sim}, {"A", sim}} << int(K::SameName) << 0 << 2;
        // Names that differ only in case and in blanks against a hyphen count as the same name.
        QTest::newRow("same name, blanks and case")
            << QList<NamedRecorder>{{"Pianta  A", sim}, {"pianta-a", sim}} << int(K::SameName) << 0 << 1;
        // A blank-only name, one with a colon, and .. are bad names; the index points at the
        // offending entry.
        QTest::newRow("empty name") << QList<NamedRecorder>{{"A", sim}, {"  ", sim}} << int(K::BadName) << 1 << -1;
        QTest::newRow("colon") << QList<NamedRecorder>{{"A:1", sim}} << int(K::BadName) << 0 << -1;
        QTest::newRow("dots") << QList<NamedRecorder>{{"..", sim}} << int(K::BadName) << 0 << -1;
        // Ports are compared without their baud rate, so one port at two speeds is still one
        // device.
        QTest::newRow("same port, other baud")
            << QList<NamedRecorder>{{"A", RecorderChoice::serial("/dev/ttyACM0")},
                                    {"B", RecorderChoice::serial("/dev/ttyACM0", 9600)}}
            << int(K::SameDevice) << 0 << 1;
        // problems() swaps TARGET for a real file's path and LINK for a symbolic link to it, so
        // the check must follow links to see a single device.
        QTest::newRow("LINK to the same port")
            << QList<NamedRecorder>{{"A", RecorderChoice::serial("TARGET")}, {"B", RecorderChoice::serial("LINK")}}
            << int(K::SameDevice) << 0 << 1;
        QTest::newRow("two ports") << QList<NamedRecorder>{{"A", RecorderChoice::serial("/dev/ttyACM0")},
                                                           {"B", RecorderChoice::serial("/dev/ttyACM1")}}
                                   << int(K::None) << -1 << -1;
        const auto sensor = [](const char *name, QStringList serves) {
            return NamedRecorder{name, RecorderChoice::simulated(), NamedRecorder::Role::Sensor, serves};
        };
        // Served names match plants without regard to case, and a sensor may come before a plant
        // it serves.
        QTest::newRow("sensor serving two plants")
            << QList<NamedRecorder>{{"A", sim}, sensor("S", {"A", "pianta b"}), {"Pianta B", sim}} << int(K::None) << -1 << -1;
        // A sensor must serve at least one plant, and every name it serves must be a listed plant;
        // the index is the sensor's.
        QTest::newRow("sensor serving none") << QList<NamedRecorder>{{"A", sim}, sensor("S", {})} << int(K::BadSensor) << 1 << -1;
        QTest::newRow("sensor serving a name not listed")
            << QList<NamedRecorder>{{"A", sim}, sensor("S", {"A", "B"})} << int(K::BadSensor) << 1 << -1;
        // A sensor cannot serve another sensor; the second sensor, at index 2, is the one
        // reported.
        QTest::newRow("sensor serving a sensor")
            << QList<NamedRecorder>{{"A", sim}, sensor("S", {"A"}), sensor("T", {"S"})} << int(K::BadSensor) << 2 << -1;
        // A sensor's name clashes with a plant's under the same comparison as between two plants.
        QTest::newRow("sensor named as a plant")
            << QList<NamedRecorder>{{"A", sim}, sensor("a", {"A"})} << int(K::SameName) << 0 << 1;
        // A sensor on a plant's port is SameDevice as well.
        QTest::newRow("sensor on a plant's port")
            << QList<NamedRecorder>{{"A", RecorderChoice::serial("/dev/ttyACM0")},
                                    {"S", RecorderChoice::serial("/dev/ttyACM0"), NamedRecorder::Role::Sensor, {"A"}}}
            << int(K::SameDevice) << 0 << 1;
    }
    void problems()
    {
        QFETCH(QList<NamedRecorder>, list);
        QFETCH(int, kind);
        QFETCH(int, first);
        QFETCH(int, second);
        QTemporaryDir dir;
        // A regular file and a symbolic link to it give the device rows two paths to one file.
        QFile target(dir.filePath("ttyACM7"));
        QVERIFY(target.open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(target.fileName(), dir.filePath("usb-Zelvane_A-if00")));
        for (NamedRecorder &r : list)
            r.choice.port.replace("TARGET", target.fileName()).replace("LINK", dir.filePath("usb-Zelvane_A-if00"));
        const RecorderListProblem problem = checkRecorderList(list);
        QCOMPARE(int(problem.kind), kind);
        QCOMPARE(problem.first, first);
        QCOMPARE(problem.second, second);
    }
};

QTEST_MAIN(TestRecorderList)
#include "tst_recorderlist.moc"
