// "MQTT": what the window writes, and an address it refuses.

#include "app/MqttWindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace zelvane;

class MqttWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheSettingsForItsOwnerAlone()
    {
        // Cleared, so the environment variable plays no part in the password saved and read back.
        qunsetenv(fleet::kMqttPasswordVariable);
        QTemporaryDir dir;
        const QString path = dir.filePath("Zelvane_mqtt.ini");
        // Starts from default settings and writes to a file in a temporary folder.
        MqttWindow window(fleet::FleetSettings{}, path);
        QSignalSpy saved(&window, &MqttWindow::saved);
        window.findChild<QCheckBox *>("chkAttivo")->setChecked(true);
        window.findChild<QLineEdit *>("txtIndirizzo")->setText("http://serra.local");
        window.findChild<QLineEdit *>("txtPassword")->setText("segreto");
        window.accept();
        // Refused with the reason; nothing written.
        QCOMPARE(saved.count(), 0);
        QVERIFY(window.findChild<QLabel *>("lblEsito")->text().contains("mqtt://host"));
        QVERIFY(!QFile::exists(path));

        // An mqtts address with a user and a port is accepted.
        window.findChild<QLineEdit *>("txtIndirizzo")->setText("mqtts://ugo@serra.local:8884");
        window.findChild<QSpinBox *>("spinKeepalive")->setValue(20);
        window.findChild<QCheckBox *>("chkDiscovery")->setChecked(false);
        window.accept();
        QCOMPARE(saved.count(), 1);
        struct stat st{};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Masks the permission bits: 0600 means read and write for the owner only.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        fleet::FleetSettings read;
        QString error;
        // QVERIFY2 prints the reader's error if reading fails; each field must come back as
        // entered.
        QVERIFY2(fleet::FleetSettings::read(path, read, &error), qPrintable(error));
        QVERIFY(read.enabled);
        QCOMPARE(read.url, QStringLiteral("mqtts://ugo@serra.local:8884"));
        QCOMPARE(read.password, QStringLiteral("segreto"));
        QCOMPARE(read.keepaliveSeconds, 20);
        QVERIFY(!read.discovery);
    }
};

QTEST_MAIN(MqttWindowTest)
#include "tst_mqttwindow.moc"
