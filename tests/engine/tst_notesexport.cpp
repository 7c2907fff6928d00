/*
 * Drives exportNotesAndMarks end to end in a scratch folder that holds one recording, Pianta.txt,
 * and a marks database. ExportRig writes the recording and fills the database through
 * addNoteAndMarks. Its run method feeds canned dialog answers, the first picking the recording and
 * the second the export file. Each test then checks the bytes written, the messages shown and the
 * files left in the folder. The cases cover a cancelled Save dialog, an unusable recording, a name
 * clash with the recording, and a file system that fails at one step of the write.
 */
#include "fakes/FailingFileIO.h"
#include "fakes/MarksFixtures.h"
#include "engine/export/NotesExport.h"

#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// The recording's header stores this with two leading spaces, and the export prints it without
// them, so the header text is trimmed.
const QByteArray kInfo = "11/12/2026 10:15:30:100:0:20";

// The expected file of the two-line note with marks at 12 and 7, in bytes.
QByteArray expectedExport(const QByteArray &title)
{
    // The note's \n comes out as \r\n, and every line ends in \r\n. Marks are listed by record
    // number, 7 before 12, although 12 was added first. Mark 7 has no comment and gets the line "
    // senza commento ". Each mark block ends with an empty line. Non-ASCII characters of the note
    // and labels are expected as single bytes.
    return "Nome del file: " + title + "\r\n"
           "Data e ora creazione file: 11/12/2026 10:15:30:100:0:20\r\n"
           "prima riga della nota\r\nseconda \"riga\" \xe8 qui\r\n"
           "-------------- Mark e commenti --------------\r\n"
           "n\xb0 record=7\r\n senza commento \r\n\r\n"
           "n\xb0 record=12\r\nfoglia piegata\r\n\r\n";
}

// Adds to MarksRig a recording with a header record and one data record, and counts how often the
// export calls its stop callback.
struct ExportRig : MarksRig
{
    QString recording = path(QStringLiteral("Pianta.txt"));
    int stops = 0;

    ExportRig()
    {
        writeBytes(recording, headerRecordBytes("  " + kInfo, "commento")
                                  + dataRecordBytes(100, 128, "11/12/2026-10:15:35"));
    }
    // Stores one two-line note for Pianta.txt and two marks, with a comment only on mark 12.
    void addNoteAndMarks()
    {
        db->insertNote(QStringLiteral("Pianta.txt"), QStringLiteral("prima riga della nota\nseconda \"riga\" è qui"));
        db->insertMark(QStringLiteral("Pianta.txt"), 12);
        db->insertMark(QStringLiteral("Pianta.txt"), 7);
        db->updateMarkNote(QStringLiteral("Pianta.txt"), 12, QStringLiteral("foglia piegata"));
    }
    // The dialogs take the answers in order. io defaults to the real file system, and only
    // failedWriteKeepsOlderExport passes one that injects faults.
    void run(std::initializer_list<QVariant> answers, FileIO &io = FileIO::system())
    {
        prompts.answers = answers;
        exportNotesAndMarks(*db, prompts, [this] { ++stops; }, io);
    }
};

} // namespace

class TestNotesExport : public QObject
{
    Q_OBJECT

private slots:
    void writesNoteAndMarks();
    void recordingWithoutRowOrMarks();
    void refusesRecordingsName_data();
    void refusesRecordingsName();
    void cancelledSaveWritesNothing();
    void missingRecordingSaysSo_data();
    void missingRecordingSaysSo();
    void replacesOlderExportWhole();
    void failedWriteKeepsOlderExport_data();
    void failedWriteKeepsOlderExport();
};

void TestNotesExport::writesNoteAndMarks()
{
    ExportRig rig;
    rig.addNoteAndMarks();
    const QString out = rig.path(QStringLiteral("note.txt"));
    rig.run({QVariant::fromValue(choiceOf(rig.recording)), QVariant::fromValue(choiceOf(out))});

    QCOMPARE(readBytes(out), expectedExport("Pianta.txt"));
    QCOMPARE(rig.prompts.shown, QStringList{QStringLiteral("Completato ")});
    QCOMPARE(rig.prompts.filters, QStringList(2, QStringLiteral("Text files (*.TXT)|*.txt")));
    // stops is 1 here and after a cancelled Save, and 0 when the recording is refused at the Open
    // step.
    QCOMPARE(rig.stops, 1);
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files).size(), 3); // no temporary left
}

void TestNotesExport::recordingWithoutRowOrMarks()
{
    ExportRig rig;
    // A mark on another recording must not reach this export. With no note and no marks of its
    // own, the file holds the header lines, an empty note line and the marks heading.
    rig.db->insertMark(QStringLiteral("Altra.txt"), 3);
    const QString out = rig.path(QStringLiteral("note.txt"));
    rig.run({QVariant::fromValue(choiceOf(rig.recording)), QVariant::fromValue(choiceOf(out))});
    QCOMPARE(readBytes(out), QByteArray("Nome del file: Pianta.txt\r\n"
                                        "Data e ora creazione file: 11/12/2026 10:15:30:100:0:20\r\n"
                                        "\r\n"
                                        "-------------- Mark e commenti --------------\r\n"));
}

void TestNotesExport::refusesRecordingsName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("same file") << QStringLiteral("Pianta.txt");
    // The check compares the file name alone, so Pianta.txt in another folder is refused as well.
    QTest::newRow("same name elsewhere") << QStringLiteral("altrove/Pianta.txt");
}

void TestNotesExport::refusesRecordingsName()
{
    QFETCH(QString, name);
    ExportRig rig;
    rig.addNoteAndMarks();
    QDir(rig.dir.path()).mkpath(QStringLiteral("altrove"));
    const QByteArray before = readBytes(rig.recording);
    const QString out = rig.path(name);
    rig.run({QVariant::fromValue(choiceOf(rig.recording)), QVariant::fromValue(choiceOf(out))});
    QCOMPARE(rig.prompts.shown, QStringList{QStringLiteral("Attenzione il nome del file per esportare le note e commenti è lo stesso della registrazione, devono essere diversi")});
    // After the refusal neither the recording nor anything in altrove has been written.
    QCOMPARE(readBytes(rig.recording), before);
    QVERIFY(!QFileInfo::exists(rig.path(QStringLiteral("altrove/Pianta.txt"))));
}

void TestNotesExport::cancelledSaveWritesNothing()
{
    ExportRig rig;
    // An empty FileChoice answers the Save dialog as cancelled: no message appears, and only the
    // recording and one other file stay in the folder.
    rig.run({QVariant::fromValue(choiceOf(rig.recording)), QVariant::fromValue(FileChoice{})});
    QCOMPARE(rig.stops, 1);
    QVERIFY(rig.prompts.shown.isEmpty());
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files).size(), 2);
}

void TestNotesExport::missingRecordingSaysSo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QStringLiteral("manca.txt") << QStringLiteral("non esiste");
    QTest::newRow("folder") << QStringLiteral("cartella") << QStringLiteral("non è un file");
    // corto.txt is created below as 2051 spaces, too short to hold the header, so it gets this
    // message.
    QTest::newRow("too short") << QStringLiteral("corto.txt") << QStringLiteral("manca l'intestazione");
}

void TestNotesExport::missingRecordingSaysSo()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    ExportRig rig;
    QDir(rig.dir.path()).mkpath(QStringLiteral("cartella"));
    writeBytes(rig.path(QStringLiteral("corto.txt")), QByteArray(2051, ' '));
    const QString chosen = rig.path(name);
    rig.run({QVariant::fromValue(choiceOf(chosen))});
    QCOMPARE(rig.prompts.shown.size(), 1);
    QVERIFY2(rig.prompts.shown.first().contains(message), qPrintable(rig.prompts.shown.first()));
    // A refused recording ends the export before the stop callback and before any Save dialog.
    QCOMPARE(rig.stops, 0);
    QCOMPARE(rig.prompts.unexpected, 0); // no Save dialog
    QVERIFY(!QFileInfo::exists(rig.path(QStringLiteral("manca.txt"))));
}

void TestNotesExport::replacesOlderExportWhole()
{
    ExportRig rig;
    rig.addNoteAndMarks();
    const QString out = rig.path(QStringLiteral("note.txt"));
    // A 100000-byte older file must be replaced whole, with no tail of z bytes surviving the
    // shorter export.
    writeBytes(out, QByteArray(100000, 'z'));
    rig.run({QVariant::fromValue(choiceOf(rig.recording)), QVariant::fromValue(choiceOf(out))});
    QCOMPARE(readBytes(out), expectedExport("Pianta.txt"));

    // A database that cannot be read leaves the older file as it was.
    writeBytes(out, "vecchio");
    // With the database unreadable, the single message names zelvane.mdb, and note.txt keeps its
    // older bytes.
    rig.breakDatabase();
    rig.prompts.shown.clear();
    rig.run({QVariant::fromValue(choiceOf(rig.recording)), QVariant::fromValue(choiceOf(out))});
    QCOMPARE(readBytes(out), QByteArray("vecchio"));
    QCOMPARE(rig.prompts.shown.size(), 1);
    QVERIFY(rig.prompts.shown.first().contains(QStringLiteral("zelvane.mdb")));
}

void TestNotesExport::failedWriteKeepsOlderExport_data()
{
    QTest::addColumn<QString>("failOn");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    // Each row fails the named step on its first call with the given errno. It expects the Italian
    // cause built from that errno, with %1 filled by the export path.
    QTest::newRow("create") << "create" << EACCES << "Impossibile creare il file %1: permesso negato";
    QTest::newRow("write cut short") << "write" << ENOSPC << "Impossibile scrivere il file %1: disco pieno";
    QTest::newRow("sync") << "sync" << EIO
                          << "Impossibile scrivere il file %1: errore del dispositivo (forse è stato rimosso)";
    QTest::newRow("rename") << "rename" << ENOSPC << "Impossibile creare il file %1: disco pieno";
    QTest::newRow("folder sync") << "syncfolder" << EROFS << "Impossibile scrivere il file %1: file system di sola lettura";
}

// A full disk at any step: the cause in Italian, no "Completato", and the
// older export as it was with nothing hidden beside it.
void TestNotesExport::failedWriteKeepsOlderExport()
{
    QFETCH(QString, failOn);
    QFETCH(int, error);
    QFETCH(QString, message);
    ExportRig rig;
    rig.addNoteAndMarks();
    const QString out = rig.path(QStringLiteral("note.txt"));
    writeBytes(out, "vecchio");
    FailingFileIO io;
    io.failOn = failOn;
    io.failAt = 1;
    io.failErrno = error;
    // partialWrite lets a failing write store part of its bytes first. The file count below then
    // shows that nothing extra remains.
    io.partialWrite = true;
    rig.run({QVariant::fromValue(choiceOf(rig.recording)), QVariant::fromValue(choiceOf(out))}, io);
    QCOMPARE(rig.prompts.shown, QStringList{message.arg(out)});
    QCOMPARE(readBytes(out), QByteArray("vecchio"));
    // Hidden files are counted too, so a leftover temporary file of any name would raise the count
    // above three.
    QCOMPARE(QDir(rig.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

QTEST_GUILESS_MAIN(TestNotesExport)
#include "tst_notesexport.moc"
