// Every file the program opens when it starts, with a FIFO in its place:
// the open is refused at once, never left waiting for a writer.
#include "core/ColoursFile.h"
#include "core/Database.h"
#include "platform/Language.h"
#include "platform/RecorderChoice.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelvane;

namespace {

// Releases an open or a read stuck on the FIFO `path` once `patience` has
// passed, so a fault shows as a failed check instead of a hung suite.
class Unblocker
{
public:
    explicit Unblocker(const QString &path, std::chrono::milliseconds patience = std::chrono::seconds(3))
        : m_path(QFile::encodeName(path))
        , m_thread([this, patience] {
            const auto until = std::chrono::steady_clock::now() + patience;
            while (!m_done) {
                if (std::chrono::steady_clock::now() >= until) {
                    const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        m_needed = true;
                        const char junk[512] = {};
                        [[maybe_unused]] const auto n = ::write(fd, junk, sizeof junk);
                        ::close(fd);
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        })
    {
    }
    ~Unblocker() { stop(); }
    // True when the call had to be released.
    bool stop()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_needed;
    }

private:
    QByteArray m_path;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_needed{false};
    std::thread m_thread;
};

using Call = std::function<bool(const QString &path, QString *said)>;

} // namespace

Q_DECLARE_METATYPE(Call)

class TestStartupFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fifoIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Call>("call"); // true when the FIFO was refused as it should be
        QTest::addColumn<QString>("says"); // a part of the reason given; empty when none is given

        const QString settings = kSettingsFileName;
        QTest::newRow("language read") << settings << Call([](const QString &path, QString *) {
            return readLanguageSetting(path).isEmpty();
        }) << QString();
        QTest::newRow("language written") << settings << Call([](const QString &path, QString *said) {
            return !writeLanguageSetting(path, QStringLiteral("en"), said);
        }) << QStringLiteral("è una pipe (FIFO)");
        QTest::newRow("recorder read") << settings << Call([](const QString &path, QString *said) {
            return !readRecorderSetting(path, said).isSerial();
        }) << QStringLiteral("è una pipe (FIFO)");
        QTest::newRow("recorder written") << settings << Call([](const QString &path, QString *said) {
            return !writeRecorderSetting(path, RecorderChoice::simulated(), said);
        }) << QStringLiteral("è una pipe (FIFO)");
        QTest::newRow("database opened") << QStringLiteral("zelvane.mdb") << Call([](const QString &path, QString *said) {
            Database db(path);
            return !db.connectDatabase(said);
        }) << QStringLiteral("è una pipe (FIFO)");
        QTest::newRow("database checked") << QStringLiteral("zelvane.mdb") << Call([](const QString &path, QString *said) {
            Database db(path);
            return !db.checkSchema(said);
        }) << QStringLiteral("è una pipe (FIFO)");
        QTest::newRow("colours read") << kColoursFileName << Call([](const QString &path, QString *) {
            return !readColoursFile(path).has_value();
        }) << QString();
    }
    void fifoIsRefusedAtOnce()
    {
        QFETCH(QString, name);
        QFETCH(Call, call);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        Unblocker unblocker(path);
        QString said;
        const bool refused = call(path, &said);
        QVERIFY2(!unblocker.stop(), "the open waited on the FIFO");
        QVERIFY(refused);
        if (!says.isEmpty())
            QVERIFY2(said.contains(says), qPrintable(said));
        // The FIFO is left as it was, never replaced by a file.
        struct stat st{};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    }
};

QTEST_GUILESS_MAIN(TestStartupFiles)
#include "tst_startupfiles.moc"
