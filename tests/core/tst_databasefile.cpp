#include "core/Database.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace zelvane;

// The database is an ordinary file of the user's: made with the permissions
// any new file of theirs gets, so others may read it where the user allows.
class TestDatabaseFile : public QObject
{
    Q_OBJECT

private slots:
    void createdWithTheUsersPermissions_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("mode");
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("002") << 002 << 0664;
        QTest::newRow("077") << 077 << 0600;
    }
    void createdWithTheUsersPermissions()
    {
        QFETCH(int, umask);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const mode_t saved = ::umask(static_cast<mode_t>(umask));
        const QString path = dir.filePath(QStringLiteral("zelvane.mdb"));
        {
            Database db(path);
            QString error;
            const bool ok = db.checkSchema(&error);
            ::umask(saved);
            QVERIFY2(ok, qPrintable(error));
        }
        struct stat st{};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), mode);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseFile)
#include "tst_databasefile.moc"
