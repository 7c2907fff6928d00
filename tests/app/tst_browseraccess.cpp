/*
 * Exercises browser access end to end: a BrowserOutlet on a bare main window, its settings dialog
 * driven through objectNames, and a settings file in a temporary folder. The running server is
 * probed over plain TCP. Switching to the network creates a token shown in the dialog's link. The
 * server answers 200 to a request carrying that token in the zelvane_token cookie and 403
 * otherwise. Asking for a new token and confirming revokes the old one, on the server and in the
 * file.
 */
#include "app/BrowserAccessWindow.h"
#include "web/WebServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QCheckBox>
#include <QMainWindow>
#include <QSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace zelvane;

namespace {

// Sends one raw HTTP request and returns its status code, or -1 when neither a connection nor a
// status line comes in time; "HTTP/1.1 403 Forbidden" gives mid(9, 3) = "403".
int statusWithToken(int port, const QString &token)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!s.waitForConnected(2000))
        return -1;
    s.write("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nCookie: zelvane_token="
            + token.toUtf8() + "\r\nConnection: close\r\n\r\n");
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // Only the status line is needed, so reading stops at the first CRLF or after 3 s.
    while (t.elapsed() < 3000 && !got.contains("\r\n")) {
        if (s.waitForReadyRead(50))
            got += s.readAll();
    }
    return got.startsWith("HTTP/1.1 ") ? got.mid(9, 3).toInt() : -1;
}

// Returns everything after the seven characters of "?token=" up to the end of the link; empty when
// the link carries no token.
QString tokenIn(const QString &link)
{
    const int at = link.indexOf(QStringLiteral("?token="));
    return at < 0 ? QString() : link.mid(at + 7);
}

} // namespace

class BrowserAccessTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newTokenRevokesTheOldOne();
};

void BrowserAccessTest::newTokenRevokesTheOldOne()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Zelvane_web.ini"));
    QMainWindow window;
    BrowserOutlet outlet(window, nullptr, {}, path);
    QVERIFY(!outlet.server()); // off until turned on

    // The first switch to the network makes a token and shows it as a link.
    BrowserAccessWindow *dialog = outlet.openSettings();
    dialog->findChild<QCheckBox *>(QStringLiteral("chkAttivo"))->setChecked(true);
    dialog->findChild<QLineEdit *>(QStringLiteral("txtIndirizzo"))->setText(QStringLiteral("127.0.0.1"));
    dialog->findChild<QLineEdit *>(QStringLiteral("txtCartella"))->setText(dir.path());
    // The system picks a port, which is then freed for the server.
    QTcpServer probe; // a port free now
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const int freePort = probe.serverPort();
    probe.close();
    dialog->findChild<QSpinBox *>(QStringLiteral("spinPorta"))->setValue(freePort);
    dialog->findChild<QRadioButton *>(QStringLiteral("optRete"))->setChecked(true);
    const QString first = tokenIn(dialog->shownLink());
    QVERIFY(first.size() >= 40);
    dialog->accept();
    QVERIFY2(outlet.server(), qPrintable(outlet.stateText()));
    // The port is read back from the running server.
    const int port = outlet.server()->port();
    QCOMPARE(statusWithToken(port, first), 200);
    QCOMPARE(statusWithToken(port, QStringLiteral("guess")), 403);
    // The file holding the token has no read bit for group or others.
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // Opened again, the token is not shown; "Nuovo token" shows a new one, and OK revokes the old.
    dialog = outlet.openSettings();
    // A reopened dialog's link carries no token.
    QVERIFY(tokenIn(dialog->findChild<QLineEdit *>(QStringLiteral("txtCollegamento"))->text()).isEmpty());
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdNuovoToken")), Qt::LeftButton);
    const QString second = tokenIn(dialog->findChild<QLineEdit *>(QStringLiteral("txtCollegamento"))->text());
    QVERIFY(second.size() >= 40 && second != first);
    dialog->accept();
    // The port is asked for again after the second accept.
    const int again = outlet.server()->port();
    QCOMPARE(statusWithToken(again, first), 403);
    QCOMPARE(statusWithToken(again, second), 200);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    // The file keeps only the new token.
    QVERIFY(kept.contains(second.toUtf8()) && !kept.contains(first.toUtf8()));
}

QTEST_MAIN(BrowserAccessTest)
#include "tst_browseraccess.moc"
