/*
 * Checks how chooseProgramFolder picks between the folder beside the executable and a per-user
 * folder, and how it carries older files across. Each test builds a throwaway tree in a temporary
 * directory. A prefix/bin folder acts as the executable's folder. A metainfo file reached from it
 * through the relative marker makes it count as installed. Removing write permission with chmod
 * makes it a read-only unpack. After the call the tests check which path came back, that it
 * exists, and which files ended up in the user folder.
 */
#include "platform/AppPaths.h"

#include "fakes/WavBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace zelvane;

namespace {
// Resolved against the executable's folder: from prefix/bin it lands on
// prefix/share/metainfo/app.metainfo.xml, the file the installed cases create.
const QString kMarker = QStringLiteral("../share/metainfo/app.metainfo.xml");

// A failing QVERIFY returns only from this helper, not from the calling test, but QTest still
// records the failure and the test is reported as failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(test::writeFile(path, bytes));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that is missing or cannot be opened yields a marker text that no expected content
    // equals, so the comparison fails instead of matching an empty read.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TestAppPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Where the program keeps its files, for each kind of place it runs from.
    void chosenFolder_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("expected"); // "exe" or "user"
        QTest::newRow("build folder") << false << true << "exe";
        QTest::newRow("read-only unpacked folder") << false << false << "user";
        QTest::newRow("installed, folder writable (root, or a prefix in home)") << true << true << "user";
        QTest::newRow("installed under /usr") << true << false << "user";
    }
    void chosenFolder()
    {
        QFETCH(bool, installed);
        QFETCH(bool, writable);
        QFETCH(QString, expected);
        // The effective user root ignores the 0555 mode, so the read-only rows cannot be
        // reproduced there and are skipped.
        if (!writable && ::geteuid() == 0)
            QSKIP("root writes to read-only folders");
        QTemporaryDir tmp;
        const QString exe = tmp.filePath(QStringLiteral("prefix/bin"));
        const QString user = tmp.filePath(QStringLiteral("home/.local/share/Zelvane/Zelvane"));
        QVERIFY(QDir().mkpath(exe));
        if (installed)
            writeFile(tmp.filePath(QStringLiteral("prefix/share/metainfo/app.metainfo.xml")), "<component/>");
        if (!writable)
            QVERIFY(::chmod(QFile::encodeName(exe).constData(), 0555) == 0);
        const QString chosen = chooseProgramFolder(exe, user, kMarker);
        ::chmod(QFile::encodeName(exe).constData(), 0755);
        QCOMPARE(chosen, expected == QLatin1String("exe") ? exe : user);
        // The user folder is never created by the test, so this check shows chooseProgramFolder
        // makes the folder it returns.
        QVERIFY(QFileInfo(chosen).isDir());
    }

    // An installed program takes over the files an older copy kept beside
    // its executable, but never overwrites the per-user folder's own and
    // never removes the old ones.
    void olderFilesBesideTheExecutable_data()
    {
        QTest::addColumn<QStringList>("beside");
        QTest::addColumn<QStringList>("inUserFolder");
        QTest::addColumn<QStringList>("copied");
        const QString mdb = QStringLiteral("zelvane.mdb");
        const QString conf = QStringLiteral("Zelvane_conf.txt");
        const QString ini = QStringLiteral("Zelvane_impostazioni.ini");
        QTest::newRow("old pair, empty user folder") << QStringList{mdb, conf} << QStringList{} << QStringList{mdb, conf};
        QTest::newRow("all three") << QStringList{mdb, conf, ini} << QStringList{} << QStringList{mdb, conf, ini};
        // One file already in the user folder is enough to count the folder as in use: nothing is
        // copied, not even the mdb it lacks.
        QTest::newRow("user folder already in use") << QStringList{mdb, conf} << QStringList{conf} << QStringList{};
        QTest::newRow("nothing beside") << QStringList{} << QStringList{} << QStringList{};
    }
    void olderFilesBesideTheExecutable()
    {
        QFETCH(QStringList, beside);
        QFETCH(QStringList, inUserFolder);
        QFETCH(QStringList, copied);
        QTemporaryDir tmp;
        const QDir exe(tmp.filePath(QStringLiteral("prefix/bin")));
        const QDir user(tmp.filePath(QStringLiteral("data")));
        writeFile(tmp.filePath(QStringLiteral("prefix/share/metainfo/app.metainfo.xml")), "<component/>");
        QVERIFY(QDir().mkpath(exe.path()));
        for (const QString &name : beside)
            writeFile(exe.filePath(name), "old " + name.toUtf8());
        for (const QString &name : inUserFolder)
            writeFile(user.filePath(name), "mine " + name.toUtf8());

        // The marker exists, so this is the installed case and the user folder is returned
        // whatever the permission on prefix/bin.
        QCOMPARE(chooseProgramFolder(exe.path(), user.path(), kMarker), user.path());

        // Every old file must still be beside the executable with its old content; copied ones
        // must match it in the user folder.
        for (const QString &name : beside) {
            QCOMPARE(readFile(exe.filePath(name)), "old " + name.toUtf8());
            if (copied.contains(name))
                QCOMPARE(readFile(user.filePath(name)), "old " + name.toUtf8());
        }
        for (const QString &name : inUserFolder)
            QCOMPARE(readFile(user.filePath(name)), "mine " + name.toUtf8());
        // The user folder must hold exactly the copied files plus its own, with nothing extra;
        // both lists are sorted so order does not matter.
        QStringList present = user.entryList(QDir::Files);
        QStringList want = copied + inUserFolder;
        present.sort();
        want.sort();
        QCOMPARE(present, want);
    }
};

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
