#include "fakes/FailingFileIO.h"
#include "platform/StagedFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace zelvane;
using namespace zelvane::test;

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList everything(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Two new files "a" and "b" staged over an older pair and committed.
struct PairRig
{
    QTemporaryDir dir;
    FailingFileIO io;
    QString a = dir.filePath(QStringLiteral("a"));
    QString b = dir.filePath(QStringLiteral("b"));

    PairRig()
    {
        writeBytes(a, "older a");
        writeBytes(b, "older b");
    }
    bool stageAndCommit(QString *error)
    {
        StagedFiles staged(io);
        for (const QString &path : {a, b}) {
            OutputFile *file = staged.add(path, error);
            const QByteArray bytes = "new " + QFileInfo(path).fileName().toLatin1();
            if (!file || !file->writeAt(0, bytes.constData(), bytes.size()))
                return false;
        }
        io.startCounting();
        return staged.commit(error);
    }
};

} // namespace

class TestStagedFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Whatever call of the commit fails, the older pair is found whole
    // under its names and nothing hidden is left; without a failure both
    // new files are in place. Without links (FAT) the older files are moved
    // aside instead, and put back all the same.
    void olderPairReplacedWholeOrNotAtAll_data()
    {
        QTest::addColumn<bool>("links");
        QTest::addColumn<QString>("failOn");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<QString>("message"); // %1 a, %2 b; empty: success
        const QString full = QStringLiteral(": disco pieno");
        QTest::newRow("no failure") << true << "" << 0 << "";
        QTest::newRow("no failure, no links") << false << "" << 0 << "";
        QTest::newRow("first sync") << true << "sync" << 1 << "Impossibile scrivere il file %1" + full;
        QTest::newRow("second sync") << true << "sync" << 2 << "Impossibile scrivere il file %2" + full;
        QTest::newRow("first kept by a link") << true << "link" << 1 << "";
        QTest::newRow("first rename") << true << "rename" << 1 << "Impossibile creare il file %1" + full;
        QTest::newRow("second rename") << true << "rename" << 2 << "Impossibile creare il file %2" + full;
        QTest::newRow("first moved aside") << false << "rename" << 1 << "Impossibile sostituire il file %1" + full;
        QTest::newRow("second moved aside") << false << "rename" << 2 << "Impossibile sostituire il file %2" + full;
        QTest::newRow("first put in place, no links") << false << "rename" << 3 << "Impossibile creare il file %1" + full;
        QTest::newRow("second put in place, no links") << false << "rename" << 4 << "Impossibile creare il file %2" + full;
        QTest::newRow("folder sync") << true << "syncfolder" << 1 << "Impossibile scrivere il file %1" + full;
    }
    void olderPairReplacedWholeOrNotAtAll()
    {
        QFETCH(bool, links);
        QFETCH(QString, failOn);
        QFETCH(int, failAt);
        QFETCH(QString, message);
        PairRig r;
        r.io.linksUnsupported = !links;
        r.io.failOn = failOn;
        r.io.failAt = failAt;
        QString error;
        const bool ok = r.stageAndCommit(&error);
        QCOMPARE(error, QString(message).replace("%1", r.a).replace("%2", r.b));
        QCOMPARE(ok, message.isEmpty());
        QCOMPARE(readBytes(r.a), ok ? QByteArray("new a") : QByteArray("older a"));
        QCOMPARE(readBytes(r.b), ok ? QByteArray("new b") : QByteArray("older b"));
        QCOMPARE(everything(r.dir), QStringList({"a", "b"}));
    }

    // The second rename fails and so does putting the first older file
    // back: the message says where each version is, and it is there.
    void doubleFaultSaysWhatIsWhere()
    {
        PairRig r;
        r.io.failOn = QStringLiteral("rename");
        r.io.failAt = 2;
        r.io.failCount = 2;
        QString error;
        QVERIFY(!r.stageAndCommit(&error));
        const QRegularExpression where(QStringLiteral("^Impossibile creare il file %1: disco pieno; anche il "
                                                      "ripristino dei file precedenti non è riuscito: %2 contiene "
                                                      "il file nuovo, quello precedente è in (\\S+)$")
                                           .arg(QRegularExpression::escape(r.b), QRegularExpression::escape(r.a)));
        const QRegularExpressionMatch m = where.match(error);
        QVERIFY2(m.hasMatch(), qPrintable(error));
        QCOMPARE(readBytes(r.a), QByteArray("new a"));
        QCOMPARE(readBytes(m.captured(1)), QByteArray("older a"));
        QCOMPARE(readBytes(r.b), QByteArray("older b"));
    }

    // What a run killed midway left beside the target goes at the next run
    // for it: a hidden file is removed, an older file kept aside returns to
    // its name. A file still being built (locked) and other names stay.
    void leftoversOfAKilledRunAreRemoved()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("note.txt"));
        writeBytes(dir.filePath(QStringLiteral(".note.txt.123456")), QByteArray(20000, 'x'));
        writeBytes(dir.filePath(QStringLiteral(".note.txt.old.654321")), "older note");
        writeBytes(dir.filePath(QStringLiteral(".note.txt.12345")), "not ours");
        writeBytes(dir.filePath(QStringLiteral(".altra.txt.123456")), "another target's");
        int err = 0;
        const auto live = FileIO::system().create(dir.filePath(QStringLiteral(".note.txt.111111")),
                                                  FileIO::Create::New, &err);
        QVERIFY(live);
        QVERIFY(isBeingWritten(live->path()));

        FailingFileIO io;
        StagedFiles staged(io);
        QString error;
        OutputFile *file = staged.add(target, &error);
        QVERIFY2(file, qPrintable(error));
        QCOMPARE(readBytes(target), QByteArray("older note"));
        const QStringList left = everything(dir);
        QVERIFY(!left.contains(QStringLiteral(".note.txt.123456")));
        QVERIFY(!left.contains(QStringLiteral(".note.txt.old.654321")));
        for (const char *kept : {".note.txt.12345", ".altra.txt.123456", ".note.txt.111111"})
            QVERIFY2(left.contains(QLatin1String(kept)), kept);
        staged.abandon();
        QCOMPARE(everything(dir).size(), 4); // the target and the three kept
    }

    // A run killed between the renames of a pair leaves it half replaced;
    // the next run that touches either file (a reader of the second, or a
    // new run for the first) finishes the set: both new, nothing hidden left.
    void aKilledRunIsFinishedByTheNext_data()
    {
        QTest::addColumn<bool>("links");
        QTest::addColumn<int>("killAt");     // the rename the run is killed at
        QTest::addColumn<QByteArray>("a");   // what the names hold after the kill
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("mixed");
        QTest::addColumn<bool>("byNextRun"); // else by a reader of b
        QTest::newRow("before the first rename") << true << 1 << QByteArray("older a") << QByteArray("older b")
                                                 << false << false;
        QTest::newRow("between the renames") << true << 2 << QByteArray("new a") << QByteArray("older b") << true
                                             << false;
        QTest::newRow("between the renames, next run") << true << 2 << QByteArray("new a") << QByteArray("older b")
                                                       << true << true;
        // Without links the older b was moved aside before the renames.
        QTest::newRow("between the renames, no links") << false << 4 << QByteArray("new a")
                                                       << QByteArray("(missing)") << true << false;
    }
    void aKilledRunIsFinishedByTheNext()
    {
        QFETCH(bool, links);
        QFETCH(int, killAt);
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, mixed);
        QFETCH(bool, byNextRun);
        PairRig r;
        QVERIFY(runKilledAt(QStringLiteral("rename"), killAt, links, [&r](FileIO &io) {
            StagedFiles staged(io);
            for (const QString &path : {r.a, r.b}) {
                OutputFile *file = staged.add(path, nullptr);
                const QByteArray bytes = "new " + QFileInfo(path).fileName().toLatin1();
                if (!file || !file->writeAt(0, bytes.constData(), bytes.size()))
                    return;
            }
            staged.commit(nullptr);
        }));
        QCOMPARE(readBytes(r.a), a);
        QCOMPARE(readBytes(r.b), b);
        QCOMPARE(inInterruptedSet(r.a), mixed);
        QCOMPARE(inInterruptedSet(r.b), mixed);

        if (byNextRun) {
            StagedFiles next(r.io);
            QString error;
            QVERIFY2(next.add(r.a, &error), qPrintable(error));
            next.abandon();
        } else {
            QVERIFY(repairInterruptedSets(r.io, r.b));
        }
        QCOMPARE(readBytes(r.a), QByteArray("new a"));
        QCOMPARE(readBytes(r.b), QByteArray("new b"));
        QCOMPARE(everything(r.dir), QStringList({"a", "b"}));
        QVERIFY(!inInterruptedSet(r.a));
    }

    // Only a regular file that no writer holds is ever replaced.
    void refusesWhatIsNotAFreeFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "fifo" << "è una pipe (FIFO), non un file";
        QTest::newRow("folder") << "folder" << "è una cartella, non un file";
        QTest::newRow("being recorded") << "locked" << "è in corso una registrazione o una scrittura di questo file";
    }
    void refusesWhatIsNotAFreeFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("x.wav"));
        std::unique_ptr<OutputFile> writer;
        int err = 0;
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x.wav")));
        else
            QVERIFY(writer = FileIO::system().create(target, FileIO::Create::New, &err));
        StagedFiles staged;
        QString error;
        QVERIFY(!staged.add(target, &error));
        QCOMPARE(error, QStringLiteral("Impossibile creare il file %1: %2").arg(target, reason));
        QCOMPARE(everything(dir), QStringList{QStringLiteral("x.wav")});
    }

    // Two writers never replace the same file at once; a claim ends with
    // its holder, and a file that moved under the name is claimed anew.
    void oneClaimAtATime()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.txt"));
        writeBytes(path, "recording");
        WriterClaim first;
        WriterClaim second;
        int err = 0;
        QVERIFY(first.take(path, &err));
        QVERIFY(isBeingWritten(path));
        QVERIFY(!second.take(path, &err));
        QCOMPARE(err, EBUSY);
        first.release();
        QVERIFY(!isBeingWritten(path));
        QVERIFY(second.take(path, &err));

        // A new file put in place under the name is free again, then held by its writer.
        int e = 0;
        auto replacement = FileIO::system().create(dir.filePath(QStringLiteral(".r.txt.000001")),
                                                   FileIO::Create::New, &e);
        QVERIFY(replacement);
        QVERIFY(FileIO::system().rename(replacement->path(), path, &e));
        WriterClaim third;
        QVERIFY(!third.take(path, &err));
        replacement.reset();
        QVERIFY(third.take(path, &err));
        QVERIFY(WriterClaim().take(dir.filePath(QStringLiteral("missing.txt")), &err));
    }
};

QTEST_GUILESS_MAIN(TestStagedFiles)
#include "tst_stagedfiles.moc"
