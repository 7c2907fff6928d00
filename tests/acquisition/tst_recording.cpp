/*
 * Drives a LiveSession through a RecordingControl with scripted prompts and a fake clock, then
 * checks what a recording leaves on disk. Covered are the dated file name, the header record, the
 * 512-sample data records with their stamps and marks, and the two WAV companions. Also covered
 * are a cancelled start, an over-long name, an existing file and a failed write. Each test builds
 * a Rig and queues its dialog answers with answer() before calling IniziaCampionamento. It then
 * feeds readings, and calls stopAction followed by step before reading the files back.
 */
#include "acquisition/RecordingControl.h"
#include "acquisition/RecordingFile.h"
#include "fakes/SessionRig.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace zelvane;
using namespace zelvane::test;

namespace {
// Adds a temporary folder for the recordings and a RecordingControl built on the rig's own fakes;
// the folder and what was written in it go away with the rig.
struct Rig : SessionRig
{
    QTemporaryDir dir;
    RecordingControl control{s, recorder, clock, prompts};

    Rig()
    {
        // The session hands starts to the control, and a stop the control requests reaches the
        // session's own stopAction.
        session.setRecordingControl(&control);
        QObject::connect(&control, &RecordingControl::stopRequested, &session, &LiveSession::stopAction);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // Answers for the save dialog, the comment and the WAV question.
    void answer(const QString &name, const QString &comment, bool wav)
    {
        // Queued in the order the start asks them: file, then comment, then the WAV question.
        prompts.answers.push_back(QVariant::fromValue(FileChoice{path(name), name}));
        prompts.answers.push_back(comment);
        prompts.answers.push_back(wav);
    }
    // Readings come every 10 ms.
    void readings(int n) { runFor(n * 10LL, 10); }
    static QByteArray bytesOf(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Reads four bytes at `at` as a little-endian unsigned number, the byte order of WAV header
    // fields; for example the bytes 24 02 00 00 give 548.
    static quint32 le32(const QByteArray &b, int at)
    {
        return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
               | quint32(quint8(b[at + 3])) << 24;
    }
};
} // namespace

class TestRecording : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startWritesHeaderUnderDatedName()
    {
        Rig r;
        QSignalSpy caption(&r.control, &RecordingControl::captionChanged);
        r.answer("prova.txt", "Ficus, foglia alta", false);
        QVERIFY(r.session.IniziaCampionamento(true));

        // The fake clock's date and an @0 go between the chosen name and its extension.
        const QString expected = r.path("prova_11-12-2026@0.txt");
        QCOMPARE(r.s.fileName, expected);
        QCOMPARE(r.s.fileTitle, QStringLiteral("prova_11-12-2026@0.txt"));
        QCOMPARE(r.prompts.filters, QStringList{"Text files (*.txt)|*.txt"});
        QCOMPARE(r.prompts.shown, QStringList({"Inserisci un commento sul file che stai per registrare",
                                               "Vuoi registrare anche in formato WAV ?"}));
        QVERIFY(r.s.recording);
        // By the time recording has started, the recorder has seen exactly two LED calls, both
        // LEDon.
        QCOMPARE(r.recorder.calls.filter("LED"), QStringList({"LEDon", "LEDon"}));
        QCOMPARE(caption.last().at(0).toString(),
                 kTitleText + QStringLiteral(" [prova_11-12-2026@0.txt]"));

        // Right after the start, the file holds only the header, as record 1.
        RecordingFileReader reader;
        QVERIFY(reader.open(expected));
        QCOMPARE(reader.recordCount(), 1);
        RecordingRecord header;
        QVERIFY(reader.read(1, header));
        const RecordingHeader h = decodeHeader(header);
        QCOMPARE(h.comment, QStringLiteral("Ficus, foglia alta"));
        QCOMPARE(h.headerInfo, QStringLiteral("11/12/2026 10:15:31:100:0:20"));
        QCOMPARE(h.createdTime, QStringLiteral("10:15:31"));
        QVERIFY(r.s.fileInfoText.startsWith("Nome del file:prova_11-12-2026@0.txt\r\ndata e ora creazione file: "));
    }

    // Each row gives the chosen name, whether the save dialog is cancelled, and whether the start
    // must succeed; the limit falls between 44 and 45 characters, extension included.
    void titleLengthAndCancel_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("started");
        QTest::newRow("44 characters") << QString(40, 'a') + ".txt" << false << true;
        QTest::newRow("45 characters") << QString(41, 'a') + ".txt" << false << false;
        QTest::newRow("cancelled") << QString() << true << false;
    }
    void titleLengthAndCancel()
    {
        QFETCH(QString, name);
        QFETCH(bool, cancel);
        QFETCH(bool, started);
        Rig r;
        // An empty FileChoice is what the save dialog gives when cancelled.
        if (cancel)
            r.prompts.answers.push_back(QVariant::fromValue(FileChoice{}));
        else
            r.answer(name, "", false);
        QCOMPARE(r.session.IniziaCampionamento(true), started);
        QCOMPARE(r.session.isRunning(), started);
        // A refused start must leave nothing behind: no name, no file in the folder, the session
        // stopped and not recording.
        if (started)
            return;
        QVERIFY(r.s.fileName.isEmpty());
        QVERIFY(r.s.sessionStopped);
        QVERIFY(!r.s.recording);
        QVERIFY(QDir(r.dir.path()).entryList(QDir::Files).isEmpty());
        // Only the warning is shown, so the comment and WAV questions are never reached.
        if (!cancel)
            QCOMPARE(r.prompts.shown,
                     QStringList{"Attenzione nome del file troppo lungo, massimo 50 caratteri consentiti"});
    }

    void existingLongerFileIsCut()
    {
        Rig r;
        {
            QFile old(r.path("vecchia.txt"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            // The old file is ten records long, so only truncation can bring it down to two.
            old.write(QByteArray(10 * kRecordSize, 'x'));
        }
        r.answer("vecchia.txt", "nuova", false);
        QVERIFY(r.session.IniziaCampionamento(true));
        QCOMPARE(r.s.fileName, r.path("vecchia.txt")); // an existing name is kept
        // 513 readings give the header plus one data record.
        r.readings(513);
        // As in every test here, step follows stopAction before the file is inspected.
        r.session.stopAction();
        r.session.step();
        QCOMPARE(QFileInfo(r.path("vecchia.txt")).size(), qint64(2 * kRecordSize));
    }

    void writerStoresRecordsStampsAndMarks()
    {
        Rig r;
        QSignalSpy numbers(&r.control, &RecordingControl::recordNumberChanged);
        r.answer("marchi.txt", "", true);
        QVERIFY(r.session.IniziaCampionamento(true));
        const QString file = r.s.fileName;
        // The companions take the dated name with _Increspatura and _Marea added.
        const QString wavI = r.path("marchi_11-12-2026@0_Increspatura.wav");
        const QString wavM = r.path("marchi_11-12-2026@0_Marea.wav");
        QCOMPARE(r.s.wavPathIncrespature, wavI);

        r.readings(512);
        QCOMPARE(QFileInfo(file).size(), qint64(kRecordSize)); // completed only by the next reading
        r.readings(1);
        // The 513th reading writes record 2 and reports its number.
        QCOMPARE(numbers.last().at(0).toInt(), 2);
        // The companion sizes are right before Stop, so an interrupted
        // recording still plays.
        const QByteArray wav = Rig::bytesOf(wavI);
        // A 44-byte WAV header plus 512 one-byte samples makes 556 bytes; the RIFF size at offset
        // 4 is 556 − 8 = 548 and the data size at offset 40 is 512.
        QCOMPARE(wav.size(), 556);
        QCOMPARE(Rig::le32(wav, 4), 548u);
        QCOMPARE(Rig::le32(wav, 40), 512u);

        r.readings(100);
        // 100 + 100 + 312 = 512 readings complete record 3, so both marks fall inside it.
        r.s.markPending = true;
        r.readings(100);
        r.s.markPending = true; // a second mark in the same record
        r.readings(312);
        // Writing the record consumes the pending mark.
        QVERIFY(!r.s.markPending);
        r.readings(200); // part of a fourth record, never written
        r.session.stopAction();
        r.session.step();
        QVERIFY(!r.s.recording);
        QVERIFY(!r.s.wavRecording);

        RecordingFileReader reader;
        QVERIFY(reader.open(file));
        // The header and two data records; the 200 readings of the fourth record are dropped.
        QCOMPARE(reader.recordCount(), 3);
        RecordingRecord rec;
        QVERIFY(reader.read(2, rec));
        QCOMPARE(decodeStamp(rec).marked, false);
        // The start was at 10:15:31, and 513 readings of 10 ms add 5.13 s, which gives second 36.
        QCOMPARE(rec.fieldText(fieldStamp).left(20), QStringLiteral("011/12/2026-10:15:36"));
        // Byte 512 follows the 512 samples of each field.
        QCOMPARE(rec.field(fieldMarea)[512], '-');
        QCOMPARE(rec.field(fieldIncrespature)[512], '-');
        QVERIFY(std::all_of(rec.field(fieldReserved), rec.field(fieldReserved) + kFieldSize,
                            [](char c) { return c == 0; }));
        // Position p holds ramp reading p (the start took reading 0): the
        // five codes never reach the file.
        QCOMPARE(rec.sample(fieldIncrespature, 9), std::uint8_t(8));
        // Next to 9 stored as 8, the value 10 becomes 11, 26 becomes 27 and 255 becomes 254, while
        // 13 is stored as read and position 256 reads 1.
        QCOMPARE(rec.sample(fieldIncrespature, 10), std::uint8_t(11));
        QCOMPARE(rec.sample(fieldIncrespature, 13), std::uint8_t(13));
        QCOMPARE(rec.sample(fieldIncrespature, 26), std::uint8_t(27));
        QCOMPARE(rec.sample(fieldIncrespature, 255), std::uint8_t(254));
        QCOMPARE(rec.sample(fieldIncrespature, 256), std::uint8_t(1));
        QVERIFY(reader.read(3, rec));
        // Two marks in one record leave a single marked flag.
        QCOMPARE(decodeStamp(rec).marked, true);

        const QByteArray incr = Rig::bytesOf(wavI);
        // Two blocks of 512 samples follow the header, one for each written data record.
        QCOMPARE(incr.size(), 44 + 2 * 512);
        QCOMPARE(Rig::le32(incr, 40), 1024u);
        // The second block of the WAV matches record 3's Increspature samples byte for byte.
        QCOMPARE(incr.mid(44 + 512, 512), QByteArray(rec.field(fieldIncrespature), 512));
        QCOMPARE(Rig::bytesOf(wavM).size(), 44 + 2 * 512);
        for (char c : incr.mid(44))
            QVERIFY(c != 0 && c != 9 && c != 10 && c != 26 && c != char(255));
    }

    // 60000 readings of 10 ms are 600 s. With 513 readings for the first data record and 512 for
    // each next one, 60000 = 513 + 116 × 512 + 95. That gives 117 data records plus the header,
    // and 242136 = 118 × 2052 bytes.
    void tenMinutesMake118Records()
    {
        Rig r;
        r.answer("dieci.txt", "", false);
        QVERIFY(r.session.IniziaCampionamento(true));
        r.readings(60000);
        r.session.stopAction();
        r.session.step();
        QCOMPARE(QFileInfo(r.s.fileName).size(), qint64(242136));
    }

    void failedWriteStopsRecordingAndKeepsWholeRecords()
    {
        Rig r;
        r.answer("pieno.txt", "", false);
        QVERIFY(r.session.IniziaCampionamento(true));
        r.readings(513 + 512); // records 2 and 3 are written

        // A file size limit makes the next record's write fail part way, as a
        // full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        // SIGXFSZ is ignored above, so passing the limit makes the write fail with an error
        // instead of ending the process; the current limit is saved to be put back.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        // There is room for the three written records and 100 bytes more, so the fourth record's
        // write stops part way.
        limit.rlim_cur = 3 * kRecordSize + 100;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        r.readings(512);
        // The limit is restored at once, so the checks that follow can write freely.
        setrlimit(RLIMIT_FSIZE, &saved);

        QVERIFY(!r.s.recording);
        // The shown messages are the comment question, the WAV question and then the message about
        // the interrupted recording.
        QCOMPARE(r.prompts.shown.size(), 3);
        QVERIFY(r.prompts.shown.last().contains(r.s.fileName));
        QVERIFY(r.prompts.shown.last().startsWith("La registrazione è stata interrotta"));
        // The partial 100 bytes are not kept: the file ends at its last whole record.
        QCOMPARE(QFileInfo(r.s.fileName).size(), qint64(3 * kRecordSize));
        // The session itself goes on drawing.
        QVERIFY(r.session.isRunning());
    }
};

QTEST_MAIN(TestRecording)
#include "tst_recording.moc"
