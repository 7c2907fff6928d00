/*
 * Runs the command-line tool's marks and export-notes commands against a recording and a marks
 * database that CliRig builds in a temporary folder, and checks the exact output text or bytes.
 * Each test builds its own rig, so tests share no state. The rig writes the recording first, then
 * puts a note and four marks with comments into the database before the tool runs. The refusal
 * rows check that each failure gives one stderr line and no stdout, creates no output file and no
 * missing database, and leaves the recording byte for byte as it was.
 */
#include "fakes/CliProcess.h"
#include "fakes/MarksFixtures.h"

#include <QProcess>
#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

namespace {

using Run = CliRun;

Run runCli(const QStringList &args)
{
    return runTool(args);
}

// A recording of three data records completed at 10:15:35, :40 and :45, a
// note of two lines and marks at 12 (commented on two lines), 2, 7 and 3.
struct CliRig : MarksRig
{
    // The name holds a space and double quotes, so the tool must take it as one argument and write
    // it back as it stands, as the export's first line shows.
    QString recording = path(QStringLiteral("Pianta \"A\".txt"));

    CliRig()
    {
        writeBytes(recording, headerRecordBytes("11/12/2026 10:15:30:100:0:20", "commento")
                                  + dataRecordBytes(100, 128, "11/12/2026-10:15:35")
                                  + dataRecordBytes(100, 128, "11/12/2026-10:15:40", true)
                                  + dataRecordBytes(100, 128, "11/12/2026-10:15:45"));
        const QString title = QStringLiteral("Pianta \"A\".txt");
        db->insertNote(title, QStringLiteral("prima riga\nseconda è"));
        // Marks go in out of order, yet the listing shows 2, 3, 7, 12, so it sorts them by record
        // number as numbers (12 after 7), not as text.
        for (int r : {12, 2, 7, 3})
            db->insertMark(title, r);
        // This comment has a CRLF break: the listing joins its lines with " / ", while the export
        // keeps them as separate CRLF lines.
        db->updateMarkNote(title, 12, QStringLiteral("foglia\r\npiegata"));
        db->updateMarkNote(title, 3, QStringLiteral("l'apice"));
        db->release();
    }
    QString dbPath() const { return db->filePath(); }
};

// True only for text whose single newline is its last character; an empty error stream fails, so a
// refusal must say something.
bool isOneLine(const QString &text)
{
    return text.endsWith(u'\n') && text.count(u'\n') == 1;
}

} // namespace

class TestCliMarks : public QObject
{
    Q_OBJECT

private slots:
    void listsMarks();
    void exportsNotes();
    void exportRefusesRecordingsName();
    void refusals_data();
    void refusals();
};

void TestCliMarks::listsMarks()
{
    CliRig rig;
    const Run run = runCli({QStringLiteral("marks"), rig.recording, QStringLiteral("--db"), rig.dbPath()});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.code, 0);
    // Record numbers count the header as record 1: marks 2 and 3 get the stamps of the first two
    // data records, while 7 and 12 name no record in the file and so have an empty time field;
    // marks without a comment end in an empty field.
    QCOMPARE(run.out, QByteArray("2\t10:15:35\t\n"
                                 "3\t10:15:40\tl'apice\n"
                                 "7\t\t\n"
                                 "12\t\tfoglia / piegata\n"));
}

void TestCliMarks::exportsNotes()
{
    CliRig rig;
    const QString out = rig.path(QStringLiteral("note.txt"));
    const Run run = runCli({QStringLiteral("export-notes"), rig.recording, out, QStringLiteral("--db"), rig.dbPath()});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.code, 0);
    // In the export the note's lines end in CRLF, and a mark with no comment gets the " senza
    // commento " line in place of its text.
    QCOMPARE(readBytes(out), QByteArray("Nome del file: Pianta \"A\".txt\r\n"
                                        "Data e ora creazione file: 11/12/2026 10:15:30:100:0:20\r\n"
                                        "prima riga\r\nseconda \xe8\r\n"
                                        "-------------- Mark e commenti --------------\r\n"
                                        "n\xb0 record=2\r\n senza commento \r\n\r\n"
                                        "n\xb0 record=3\r\nl'apice\r\n\r\n"
                                        "n\xb0 record=7\r\n senza commento \r\n\r\n"
                                        "n\xb0 record=12\r\nfoglia\r\npiegata\r\n\r\n"));
    // Stdout reports how many marks were exported.
    QVERIFY(run.out.contains("marks: 4\n"));
}

void TestCliMarks::exportRefusesRecordingsName()
{
    CliRig rig;
    // The output goes into another folder but keeps the recording's file name; the refusal goes by
    // file name, not by full path, and must leave no file behind.
    QDir(rig.dir.path()).mkpath(QStringLiteral("altrove"));
    const QString out = rig.path(QStringLiteral("altrove/Pianta \"A\".txt"));
    const Run run = runCli({QStringLiteral("export-notes"), rig.recording, out, QStringLiteral("--db"), rig.dbPath()});
    QCOMPARE(run.code, 1);
    QCOMPARE(run.err, QStringLiteral("zelvane-cli: Attenzione il nome del file per esportare le note e commenti è lo "
                                     "stesso della registrazione, devono essere diversi\n"));
    QVERIFY(!QFileInfo::exists(out));
}

void TestCliMarks::refusals_data()
{
    QTest::addColumn<QStringList>("args"); // %R recording, %D database, %O output, %T folder
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");

    QTest::newRow("marks: missing recording") << QStringList{"marks", "%T/manca.txt", "--db", "%D"} << 1 << "no such file";
    QTest::newRow("marks: missing database") << QStringList{"marks", "%R", "--db", "%T/manca.mdb"} << 1
                                             << "no such database";
    // The recording itself is passed as the database; the empty reason passes for any one-line
    // message, since every string contains it.
    QTest::newRow("marks: damaged database") << QStringList{"marks", "%R", "--db", "%R"} << 1 << "";
    // Exit code 2 is for a wrong count of file arguments, 1 for a failure on a file or the
    // database.
    QTest::newRow("marks: two files") << QStringList{"marks", "%R", "%R"} << 2 << "takes 1 file argument,";
    QTest::newRow("export: missing recording") << QStringList{"export-notes", "%T/manca.txt", "%O", "--db", "%D"} << 1
                                               << "no such file";
    QTest::newRow("export: missing database") << QStringList{"export-notes", "%R", "%O", "--db", "%T/manca.mdb"} << 1
                                              << "no such database";
    QTest::newRow("export: folder as recording") << QStringList{"export-notes", "%T", "%O", "--db", "%D"} << 1
                                                 << "not a recording file";
    QTest::newRow("export: missing output folder") << QStringList{"export-notes", "%R", "%T/no/out.txt", "--db", "%D"}
                                                   << 1 << "out.txt";
    QTest::newRow("export: no output") << QStringList{"export-notes", "%R"} << 2 << "takes 2 file arguments";
}

void TestCliMarks::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, reason);
    CliRig rig;
    const QString out = rig.path(QStringLiteral("out.txt"));
    // Placeholders become this rig's paths before the run, so each row names real files in its own
    // temporary folder.
    for (QString &a : args)
        a.replace(QStringLiteral("%R"), rig.recording)
            .replace(QStringLiteral("%D"), rig.dbPath())
            .replace(QStringLiteral("%O"), out)
            .replace(QStringLiteral("%T"), rig.dir.path());
    const QByteArray recordingBefore = readBytes(rig.recording);

    const Run run = runCli(args);
    QCOMPARE(run.code, code);
    QVERIFY2(isOneLine(run.err) && run.err.contains(reason), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFileInfo::exists(out));
    // A missing database named with --db must not be created by the run.
    QVERIFY(!QFileInfo::exists(rig.path(QStringLiteral("manca.mdb"))));
    QCOMPARE(readBytes(rig.recording), recordingBefore);
}

QTEST_GUILESS_MAIN(TestCliMarks)
#include "tst_marks.moc"
