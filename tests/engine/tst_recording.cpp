#include "core/ColoursFile.h"
#include "engine/live/RecordingControl.h"
#include "fakes/DefaultLocale.h"
#include "fakes/FailingFileIO.h"
#include "fakes/SessionRig.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace zelvane;
using namespace zelvane::test;

namespace {

// Answers that take time: the clock moves while the comment is typed, and
// a message box lets the session run behind it as a real one would.
struct SlowPrompts : ScriptedPrompts
{
    FakeClock *clock = nullptr;
    std::int64_t typingMs = 0;
    std::function<void()> whileMessageShown;

    std::optional<QString> inputText(const QString &prompt, const QString &title, const QString &initial) override
    {
        clock->advance(typingMs);
        return ScriptedPrompts::inputText(prompt, title, initial);
    }
    void message(const QString &text, const QString &title, Icon icon) override
    {
        ScriptedPrompts::message(text, title, icon);
        if (whileMessageShown)
            whileMessageShown();
    }
};

struct Rig : SessionRig
{
    QTemporaryDir dir;
    SlowPrompts slow;
    FailingFileIO io;
    RecordingControl control{settings, recorder, clock, slow};
    LiveSession liveSession{activity, settings, recorder, clock, trace};
    QSignalSpy numbers{&control, &RecordingControl::recordNumberChanged};

    explicit Rig(const QDateTime &start = QDateTime(QDate(2026, 12, 11), QTime(10, 15, 30)))
    {
        clock = FakeClock(start);
        slow.clock = &clock;
        control.setFileIO(io);
        liveSession.setRecordingControl(&control);
        drawReadingsOn(liveSession, trace);
        recordReadingsWith(liveSession, control);
        setProgramFolder(dir.path());
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // Answers for the save dialog, the comment and the WAV question.
    void answer(const QString &name, const QString &comment, bool wav)
    {
        slow.answers.push_back(QVariant::fromValue(FileChoice{path(name), name}));
        slow.answers.push_back(comment);
        slow.answers.push_back(wav);
    }
    // The Start button's dialogs, then the session.
    bool start()
    {
        const std::optional<RecordingRequest> request = askRecordingRequest(control.current(), slow);
        if (!request) {
            liveSession.stopAction();
            return false;
        }
        return liveSession.start(request);
    }
    // Readings come every 10 ms.
    void readings(int n)
    {
        for (int i = 0; i < n; ++i) {
            clock.advance(10);
            liveSession.step();
        }
    }
    void stop()
    {
        liveSession.stopAction();
        liveSession.step();
        QCoreApplication::sendPostedEvents();
    }
    // The recordings' ledgers aside: tests/engine/tst_ledger.cpp looks at them.
    QStringList files() const
    {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeIf([](const QString &name) { return name.endsWith(QLatin1String(".ledger")); });
        return names;
    }
};

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray spaces(int n)
{
    return QByteArray(n, ' ');
}

// Field f (1..4) of record r (1 = header) of a file's bytes.
QByteArray field(const QByteArray &file, int r, int f)
{
    return file.mid((r - 1) * 2052 + (f - 1) * 513, 513);
}

// The 44 header bytes of a WAV holding n samples, written out by hand.
QByteArray wavHeaderBytes(quint32 n)
{
    const auto le = [](quint32 v) {
        const char bytes[] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
        return QByteArray(bytes, 4);
    };
    return "RIFF" + le(36 + n) + "WAVEfmt " + le(16) + QByteArray("\x01\x00\x01\x00", 4) + le(8000) + le(8000)
           + QByteArray("\x01\x00\x08\x00", 4) + "data" + le(n);
}

// A pair must hold exactly the channel bytes of the recording's data
// records, with the sizes of a WAV of that length.
void checkPairMatches(const QString &recording, const QString &incr, const QString &marea)
{
    const QByteArray rec = bytesOf(recording);
    QCOMPARE(rec.size() % 2052, 0);
    QByteArray expectIncr;
    QByteArray expectMarea;
    for (int r = 2; r <= rec.size() / 2052; ++r) {
        expectIncr += field(rec, r, 2).left(512);
        expectMarea += field(rec, r, 1).left(512);
    }
    QCOMPARE(bytesOf(incr), wavHeaderBytes(quint32(expectIncr.size())) + expectIncr);
    QCOMPARE(bytesOf(marea), wavHeaderBytes(quint32(expectMarea.size())) + expectMarea);
}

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
        QVERIFY(r.start());

        const QString expected = r.path("prova_11-12-2026@0.txt");
        QCOMPARE(r.control.current().path(), expected);
        QCOMPARE(r.control.current().title(), QStringLiteral("prova_11-12-2026@0.txt"));
        QCOMPARE(r.slow.filters, QStringList{"Text files (*.txt)|*.txt"});
        QCOMPARE(r.slow.shown, QStringList({"Inserisci un commento sul file che stai per registrare",
                                            "Vuoi registrare anche in formato WAV ?"}));
        QVERIFY(r.control.isRecording());
        QCOMPARE(r.recorder.calls.filter("LED"), QStringList({"LEDon", "LEDon"}));
        QCOMPARE(caption.last().at(0).toString(),
                 QStringLiteral("Zelvane - Ver. 5.6.0 - Progetto per lo studio del comportamento delle piante "
                                " [prova_11-12-2026@0.txt]"));

        const QByteArray file = bytesOf(expected);
        QCOMPARE(file.size(), 2052);
        QCOMPARE(field(file, 1, 1), "Ficus, foglia alta" + spaces(513 - 18));
        QCOMPARE(field(file, 1, 2), "11/12/2026 10:15:31:100:0:20" + spaces(513 - 28));
        QCOMPARE(field(file, 1, 3), QByteArray(513, '\0'));
        QCOMPARE(r.control.current().description(), QStringLiteral("Nome del file:prova_11-12-2026@0.txt\r\n"
                                                  "data e ora creazione file: 11/12/2026 10:15:31:100:0:20\r\n"
                                                  "commento: Ficus, foglia alta"));
    }

    // The name's date, the session length and the moment of creation.
    void headerAndName_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<double>("durationMinutes");
        QTest::addColumn<int>("typingMs");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("header");
        const QDateTime dec(QDate(2026, 12, 11), QTime(10, 15, 30));
        QTest::newRow("one-digit day and month")
            << QDateTime(QDate(2026, 3, 5), QTime(9, 4, 5)) << 0.0 << 0 << "prova_5-3-2026@0.txt"
            << QByteArray("05/03/2026 09:04:06:100:0:20");
        QTest::newRow("last day of the year") << QDateTime(QDate(2026, 12, 31), QTime(23, 0, 0)) << 0.0 << 0
                                              << "prova_31-12-2026@0.txt" << QByteArray("31/12/2026 23:00:01:100:0:20");
        QTest::newRow("session length in seconds")
            << dec << 2.5 << 0 << "prova_11-12-2026@0.txt" << QByteArray("11/12/2026 10:15:31:100:150:20");
        // The comment is asked before the recording starts; the name and the
        // header both take the moment it starts: here after midnight.
        QTest::newRow("comment typed for 65 s") << dec << 0.0 << 65000 << "prova_11-12-2026@0.txt"
                                                << QByteArray("11/12/2026 10:16:36:100:0:20");
        QTest::newRow("comment typed past midnight")
            << QDateTime(QDate(2026, 3, 5), QTime(23, 59, 0)) << 0.0 << 120000 << "prova_6-3-2026@0.txt"
            << QByteArray("06/03/2026 00:01:01:100:0:20");
    }
    void headerAndName()
    {
        QFETCH(QDateTime, start);
        QFETCH(double, durationMinutes);
        QFETCH(int, typingMs);
        QFETCH(QString, name);
        QFETCH(QByteArray, header);
        Rig r(start);
        r.settings.durationMinutes = durationMinutes;
        r.slow.typingMs = typingMs;
        r.answer("prova.txt", "", false);
        QVERIFY(r.start());
        QCOMPARE(r.control.current().path(), r.path(name));
        QCOMPARE(field(bytesOf(r.path(name)), 1, 2), header + spaces(513 - header.size()));
    }

    // Numbers in the file are ASCII with "." whatever the user's locale.
    void headerNumbersIgnoreLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt);
        QTest::newRow("Italian") << QLocale(QLocale::Italian, QLocale::Italy);
        QTest::newRow("Persian") << QLocale(QLocale::Persian, QLocale::Iran);
    }
    void headerNumbersIgnoreLocale()
    {
        QFETCH(QLocale, locale);
        DefaultLocale guard(locale);
        Rig r;
        r.settings.nsampleSec = 12000;
        r.settings.secondsPerScreen = 0.5;
        r.settings.durationMinutes = 1.5;
        r.answer("prova.txt", "", false);
        QVERIFY(r.start());
        QCOMPARE(field(bytesOf(r.control.current().path()), 1, 2).trimmed(), QByteArray("11/12/2026 10:15:31:12000:90:0.5"));
    }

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
        if (cancel)
            r.slow.answers.push_back(QVariant::fromValue(FileChoice{}));
        else
            r.answer(name, "", false);
        QCOMPARE(r.start(), started);
        QCOMPARE(r.liveSession.isRunning(), started);
        if (started)
            return;
        QVERIFY(r.control.current().path().isEmpty());
        QVERIFY(r.activity.stopRequested());
        QVERIFY(!r.control.isRecording());
        QVERIFY(r.files().isEmpty());
        if (!cancel)
            QCOMPARE(r.slow.shown,
                     QStringList{"Attenzione nome del file troppo lungo, massimo 50 caratteri consentiti"});
    }

    // A dated name already used that day, by a recording or by a WAV file of
    // a pair, is never reused: the next free number is taken.
    void sameNameSameDay_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first of the day") << QStringList{} << "prova_11-12-2026@0.txt";
        QTest::newRow("second of the day") << QStringList{"prova_11-12-2026@0.txt"} << "prova_11-12-2026@1.txt";
        QTest::newRow("third of the day") << QStringList{"prova_11-12-2026@0.txt", "prova_11-12-2026@1.txt"}
                                          << "prova_11-12-2026@2.txt";
        QTest::newRow("a gap is filled") << QStringList{"prova_11-12-2026@1.txt"} << "prova_11-12-2026@0.txt";
        QTest::newRow("a pair's WAV alone")
            << QStringList{"prova_11-12-2026@0_Marea.wav"} << "prova_11-12-2026@1.txt";
        QTest::newRow("another day's file") << QStringList{"prova_10-12-2026@0.txt"} << "prova_11-12-2026@0.txt";
    }
    void sameNameSameDay()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        Rig r;
        for (const QString &name : existing)
            QVERIFY(writeFile(r.path(name), "older " + name.toLatin1()));
        r.answer("prova.txt", "", true);
        QVERIFY(r.start());
        QCOMPARE(r.control.current().path(), r.path(expected));
        QCOMPARE(r.control.current().wavPair().marea, r.path(expected.chopped(4) + "_Marea.wav"));
        QCOMPARE(r.slow.shown.size(), 2); // no question about replacing
        r.readings(600);
        r.stop();
        for (const QString &name : existing)
            QCOMPARE(bytesOf(r.path(name)), "older " + name.toLatin1());
        QCOMPARE(bytesOf(r.path(expected)).size(), 2 * 2052);
    }

    // An existing file chosen in the dialog is replaced only on Yes, and
    // stays as it was until then.
    void replaceAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void replaceAsksFirst()
    {
        QFETCH(bool, yes);
        Rig r;
        const QByteArray old(10 * 2052, 'x');
        QVERIFY(writeFile(r.path("vecchia.txt"), old));
        r.slow.answers = {QVariant::fromValue(FileChoice{r.path("vecchia.txt"), "vecchia.txt"}), yes, "nuova", false};
        QCOMPARE(r.start(), yes);
        QCOMPARE(r.slow.shown.value(0), QStringLiteral("vecchia.txt esiste già.\nVuoi sostituirlo?"));
        if (!yes) {
            QCOMPARE(r.slow.shown.size(), 1); // no comment asked
            QCOMPARE(bytesOf(r.path("vecchia.txt")), old);
            QCOMPARE(r.files(), QStringList{"vecchia.txt"});
            QVERIFY(!r.control.isRecording());
            return;
        }
        QCOMPARE(r.control.current().path(), r.path("vecchia.txt")); // an existing name is kept
        r.readings(513);
        r.stop();
        const QByteArray now = bytesOf(r.path("vecchia.txt"));
        QCOMPARE(now.size(), 2 * 2052); // no old record left behind
        QCOMPARE(field(now, 1, 1), "nuova" + spaces(508));
        QCOMPARE(r.files(), QStringList{"vecchia.txt"});
    }

    // The old file survives a replacement that fails before its header is in.
    void failedReplacementKeepsOldFile()
    {
        Rig r;
        const QByteArray old(3 * 2052, 'x');
        QVERIFY(writeFile(r.path("vecchia.txt"), old));
        r.io.failOn = "write";
        r.io.failAt = 1;
        r.slow.answers = {QVariant::fromValue(FileChoice{r.path("vecchia.txt"), "vecchia.txt"}), true, "", false};
        QVERIFY(!r.start());
        QCOMPARE(r.slow.shown.last(), "Impossibile scrivere il file " + r.path("vecchia.txt") + ": disco pieno");
        QCOMPARE(bytesOf(r.path("vecchia.txt")), old);
        QCOMPARE(r.files(), QStringList{"vecchia.txt"});
    }

    // A replaced recording without WAV leaves the old pair alone, but says
    // that it belongs to the recording that was replaced.
    void oldPairOfReplacedRecordingIsNamed()
    {
        Rig r;
        QVERIFY(writeFile(r.path("vecchia.txt"), QByteArray(2052, 'x')));
        QVERIFY(writeFile(r.path("vecchia_Increspatura.wav"), "old"));
        QVERIFY(writeFile(r.path("vecchia_Marea.wav"), "old"));
        r.slow.answers = {QVariant::fromValue(FileChoice{r.path("vecchia.txt"), "vecchia.txt"}), true, "", false};
        QVERIFY(r.start());
        QCOMPARE(r.slow.shown.last(), QStringLiteral("I file WAV vecchia_Increspatura.wav e vecchia_Marea.wav "
                                                     "appartengono alla registrazione sostituita, non a quella nuova."));
        QCOMPARE(bytesOf(r.path("vecchia_Marea.wav")), QByteArray("old"));
    }

    // The colours file and the database beside the program never become a
    // recording, and a folder or a FIFO of the chosen name is not waited on.
    void refusedTargets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("colours file") << kColoursFileName << "file"
                                      << "Zelvane_conf.txt è un file del programma e non può diventare una "
                                         "registrazione: scegli un altro nome.";
        QTest::newRow("database") << "zelvane.mdb" << "file"
                                  << "zelvane.mdb è un file del programma e non può diventare una registrazione: "
                                     "scegli un altro nome.";
        QTest::newRow("folder") << "cartella.txt" << "folder" << "Impossibile registrare in %1: è una cartella, non un file";
        QTest::newRow("FIFO") << "pipe.txt" << "fifo" << "Impossibile registrare in %1: è una pipe (FIFO), non un file";
    }
    void refusedTargets()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        Rig r;
        const QString target = r.path(name);
        if (kind == "file")
            QVERIFY(writeFile(target, "255 colore increspatura\r\n65280 colore marea\r\n"));
        else if (kind == "folder")
            QVERIFY(QDir().mkdir(target));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        const QStringList before = r.files();
        r.slow.answers = {QVariant::fromValue(FileChoice{target, name}), true, "", false};
        QVERIFY(!r.start());
        QCOMPARE(r.slow.shown, QStringList{message.arg(target)});
        QCOMPARE(r.files(), before);
        if (kind == "file")
            QCOMPARE(bytesOf(target), QByteArray("255 colore increspatura\r\n65280 colore marea\r\n"));
    }

    void recordCompletesOnlyOnTheNextReading()
    {
        Rig r;
        QSignalSpy completed(&r.control, &RecordingControl::recordCompleted);
        r.answer("prova.txt", "", true);
        QVERIFY(r.start());
        r.readings(512);
        QCOMPARE(bytesOf(r.control.current().path()).size(), 2052);
        QCOMPARE(completed.size(), 0);
        r.readings(1);
        QCOMPARE(bytesOf(r.control.current().path()).size(), 2 * 2052);
        QCOMPARE(completed.size(), 1);
        QCOMPARE(r.numbers.last().at(0).toInt(), 2);
        // The pair is complete on the disk before Stop, so an interrupted
        // recording still plays.
        checkPairMatches(r.control.current().path(), r.control.current().wavPair().increspature, r.control.current().wavPair().marea);
        r.readings(511);
        r.stop();
        checkPairMatches(r.control.current().path(), r.control.current().wavPair().increspature, r.control.current().wavPair().marea);
        QCOMPARE(bytesOf(r.control.current().path()).size(), 2 * 2052); // the record being filled is not written
    }

    // The record's time is that of the reading that completes it, the one
    // after its 512th: here the two fall on either side of a second.
    void stampIsTakenAtTheCompletingReading()
    {
        // The session starts 1 s into the clock, at 10:15:30.875; reading k
        // comes k × 10 ms later: reading 512 at 10:15:35.995, 513 at 10:15:36.005.
        Rig r(QDateTime(QDate(2026, 12, 11), QTime(10, 15, 29, 875)));
        r.answer("prova.txt", "", false);
        QVERIFY(r.start());
        r.readings(513);
        QCOMPARE(field(bytesOf(r.control.current().path()), 2, 4), "011/12/2026-10:15:36" + spaces(493));
    }

    // A mark asked for while a record fills, up to the reading that completes
    // it, flags that record and only that one.
    void markFlags_data()
    {
        QTest::addColumn<QList<int>>("markAfter"); // readings after the start when a mark is asked for
        QTest::addColumn<QByteArray>("flags");     // records 2, 3
        QTest::newRow("none") << QList<int>{} << QByteArray("00");
        QTest::newRow("one in the first") << QList<int>{100} << QByteArray("10");
        QTest::newRow("two in the first") << QList<int>{100, 300} << QByteArray("10");
        QTest::newRow("after its 512th reading") << QList<int>{512} << QByteArray("10");
        QTest::newRow("at its completing reading") << QList<int>{513} << QByteArray("01");
        QTest::newRow("one in each") << QList<int>{1, 600} << QByteArray("11");
        // Set on a playback before the start: that recording's, not this one's.
        QTest::newRow("one before the start") << QList<int>{0} << QByteArray("00");
    }
    void markFlags()
    {
        QFETCH(QList<int>, markAfter);
        QFETCH(QByteArray, flags);
        Rig r;
        r.control.writer().setMarkPending(markAfter.contains(0));
        r.answer("prova.txt", "", false);
        QVERIFY(r.start());
        for (int n = 1; n <= 1025; ++n) {
            r.readings(1);
            if (markAfter.contains(n))
                r.control.writer().setMarkPending(true);
        }
        const QByteArray file = bytesOf(r.control.current().path());
        QCOMPARE(file.size(), 3 * 2052);
        QCOMPARE(QByteArray() + file.at(1 * 2052 + 3 * 513) + file.at(2 * 2052 + 3 * 513), flags);
    }

    // Both channels, in the recording and in its WAV pair: five readings are
    // stored as a neighbour, every other one as itself.
    void readingsAreStoredWithTheFiveSubstitutions_data()
    {
        QTest::addColumn<int>("reading");
        QTest::addColumn<int>("stored");
        for (const auto &[reading, stored] : {std::pair{0, 1}, {9, 8}, {10, 11}, {26, 27}, {255, 254}, {1, 1},
                                              {8, 8}, {11, 11}, {13, 13}, {27, 27}, {128, 128}, {254, 254}})
            QTest::newRow(qPrintable(QString::number(reading))) << reading << stored;
    }
    void readingsAreStoredWithTheFiveSubstitutions()
    {
        QFETCH(int, reading);
        QFETCH(int, stored);
        Rig r;
        // Increspature steady at the reading, marea steady at 255 - reading.
        r.recorder.source = [reading](long long) { return std::pair<int, int>{reading, 255 - reading}; };
        const int mareaStored = 255 - reading == 0     ? 1
                                : 255 - reading == 9   ? 8
                                : 255 - reading == 10  ? 11
                                : 255 - reading == 26  ? 27
                                : 255 - reading == 255 ? 254
                                                       : 255 - reading;
        r.answer("prova.txt", "", true);
        QVERIFY(r.start());
        r.readings(513);
        r.stop();
        const QByteArray file = bytesOf(r.control.current().path());
        QCOMPARE(field(file, 2, 1), QByteArray(512, char(mareaStored)) + '-');
        QCOMPARE(field(file, 2, 2), QByteArray(512, char(stored)) + '-');
        QCOMPARE(field(file, 2, 3), QByteArray(513, '\0'));
        QCOMPARE(bytesOf(r.control.current().wavPair().increspature).mid(44), QByteArray(512, char(stored)));
        QCOMPARE(bytesOf(r.control.current().wavPair().marea).mid(44), QByteArray(512, char(mareaStored)));
    }

    void tenMinutesMake118Records()
    {
        Rig r;
        r.answer("dieci.txt", "", false);
        QVERIFY(r.start());
        r.readings(60000);
        r.stop();
        QCOMPARE(QFileInfo(r.control.current().path()).size(), qint64(242136));
    }

    // Stopped before the first record is complete: two valid empty WAV files.
    void stopBeforeFirstRecordGivesEmptyPair()
    {
        Rig r;
        r.answer("vuota.txt", "", true);
        QVERIFY(r.start());
        r.readings(300);
        r.stop();
        QVERIFY(!r.control.isWavRecording());
        QCOMPARE(bytesOf(r.path("vuota_11-12-2026@0_Increspatura.wav")), wavHeaderBytes(0));
        QCOMPARE(bytesOf(r.path("vuota_11-12-2026@0_Marea.wav")), wavHeaderBytes(0));
        QCOMPARE(bytesOf(r.control.current().path()).size(), 2052);
    }

    // One sync of each file per record, after its size fields; the folder is
    // synced when the files are made.
    void everyRecordIsSyncedOncePerFile()
    {
        Rig r;
        r.answer("prova.txt", "", true);
        QVERIFY(r.start());
        // Once for the recording; for the pair once with its journal and once
        // when both files are in place.
        QCOMPARE(r.io.log.filter("syncfolder").size(), 3);
        r.readings(513);
        r.io.startCounting();
        r.readings(512);
        const QString rec = "prova_11-12-2026@0.txt";
        const QString incr = "prova_11-12-2026@0_Increspatura.wav";
        const QString marea = "prova_11-12-2026@0_Marea.wav";
        QCOMPARE(r.io.log, QStringList({"write " + rec + " 4104 2052", "sync " + rec,
                                        "write " + incr + " 556 512", "write " + incr + " 4 4",
                                        "write " + incr + " 40 4", "sync " + incr, "write " + marea + " 556 512",
                                        "write " + marea + " 4 4", "write " + marea + " 40 4", "sync " + marea}));
    }

    // A write that fails at any point of a record: the recording keeps its
    // whole records, the pair exactly their samples with its sizes right,
    // and the message names the cause and the records kept.
    void failedWriteAtEachPointOfARecord_data()
    {
        QTest::addColumn<int>("failAt"); // call of the third record's writes, counted from 1
        QTest::addColumn<bool>("partial");
        const char *calls[] = {"recording", "recording sync", "ripple samples", "ripple RIFF size",
                               "ripple data size", "ripple sync", "tide samples", "tide RIFF size",
                               "tide data size", "tide sync"};
        for (int i = 0; i < 10; ++i)
            QTest::newRow(calls[i]) << i + 1 << false;
        QTest::newRow("recording cut short") << 1 << true;
        QTest::newRow("tide samples cut short") << 7 << true;
    }
    void failedWriteAtEachPointOfARecord()
    {
        QFETCH(int, failAt);
        QFETCH(bool, partial);
        Rig r;
        r.answer("pieno.txt", "", true);
        QVERIFY(r.start());
        r.readings(513 + 511); // record 2 is written, record 3 waits for one reading
        r.io.startCounting();
        r.io.failAt = failAt;
        r.io.partialWrite = partial;
        r.readings(1);

        QVERIFY(!r.control.isRecording());
        QVERIFY(!r.control.isWavRecording());
        QVERIFY(r.liveSession.isRunning()); // the session itself goes on drawing
        QCoreApplication::sendPostedEvents();
        QCOMPARE(bytesOf(r.control.current().path()).size(), 2 * 2052);
        checkPairMatches(r.control.current().path(), r.control.current().wavPair().increspature, r.control.current().wavPair().marea);
        QCOMPARE(r.numbers.last().at(0).toInt(), 2); // the file's record count
        const QString failed = failAt <= 2   ? r.control.current().path()
                               : failAt <= 6 ? r.control.current().wavPair().increspature
                                             : r.control.current().wavPair().marea;
        QCOMPARE(r.slow.shown.last(),
                 "La registrazione è stata interrotta: Impossibile scrivere il file " + failed
                     + ": disco pieno\r\nRecord completi conservati in " + r.control.current().path()
                     + ": 2 (intestazione compresa).");
    }

    // The record's sync fails and so does cutting the record off again: the
    // message counts the whole records that the file really holds.
    void doubleFaultCountsTheRecordsReallyKept()
    {
        Rig r;
        r.answer("pieno.txt", "", false);
        QVERIFY(r.start());
        r.readings(513 + 511);
        r.io.startCounting();
        r.io.failAt = 2; // the sync of record 3, then the cut back to record 2
        r.io.failCount = 2;
        r.readings(1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(r.io.log.mid(0, 3), QStringList({"write pieno_11-12-2026@0.txt 4104 2052",
                                                  "sync pieno_11-12-2026@0.txt",
                                                  "truncate pieno_11-12-2026@0.txt 4104"}));
        QCOMPARE(bytesOf(r.control.current().path()).size(), 3 * 2052);
        QCOMPARE(r.slow.shown.last(),
                 "La registrazione è stata interrotta: Impossibile scrivere il file " + r.control.current().path()
                     + ": disco pieno\r\nRecord completi conservati in " + r.control.current().path() + ": 3 (intestazione compresa).");
    }

    // The causes a user may meet, named in Italian.
    void failureNamesTheCause_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("cause");
        QTest::newRow("full disk") << ENOSPC << "disco pieno";
        QTest::newRow("permission") << EACCES << "permesso negato";
        QTest::newRow("read-only") << EROFS << "file system di sola lettura";
        QTest::newRow("too big") << EFBIG << "file troppo grande (limite di dimensione dei file)";
        QTest::newRow("removed") << ENODEV << "dispositivo rimosso o non disponibile";
        QTest::newRow("device error") << EIO << "errore del dispositivo (forse è stato rimosso)";
    }
    void failureNamesTheCause()
    {
        QFETCH(int, error);
        QFETCH(QString, cause);
        Rig r;
        r.answer("prova.txt", "", false);
        QVERIFY(r.start());
        r.io.startCounting();
        r.io.failAt = 1;
        r.io.failErrno = error;
        r.readings(513);
        QCoreApplication::sendPostedEvents();
        QVERIFY2(r.slow.shown.last().contains(r.control.current().path() + ": " + cause + "\r\n"), qPrintable(r.slow.shown.last()));
    }

    // A real file-size limit: the write fails with EFBIG instead of the
    // signal killing the program, part way into the third record.
    void fileSizeLimitEndsRecordingWithWholeRecords()
    {
        Rig r;
        r.answer("limite.txt", "", true);
        QVERIFY(r.start());
        r.readings(513 + 511);
        ignoreFileSizeSignal();
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        limit.rlim_cur = 3 * 2052 - 100;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        r.readings(1);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, SIG_DFL);

        QVERIFY(!r.control.isRecording());
        QCoreApplication::sendPostedEvents();
        QVERIFY(r.slow.shown.last().contains("file troppo grande"));
        QCOMPARE(bytesOf(r.control.current().path()).size(), 2 * 2052);
        checkPairMatches(r.control.current().path(), r.control.current().wavPair().increspature, r.control.current().wavPair().marea);
    }

    // The failure's message waits for the pass to end, and the session keeps
    // reading and drawing while it is shown.
    void failureMessageLeavesTheSessionRunning()
    {
        Rig r;
        r.answer("prova.txt", "", false);
        QVERIFY(r.start());
        std::int64_t before = -1;
        std::int64_t during = -1;
        r.slow.whileMessageShown = [&] {
            before = r.liveSession.sampleCount();
            r.readings(50); // what the box's event loop lets run
            during = r.liveSession.sampleCount();
        };
        r.io.startCounting();
        r.io.failAt = 1;
        r.readings(513);
        QCOMPARE(before, -1); // not shown inside the pass
        QCoreApplication::sendPostedEvents();
        QCOMPARE(during - before, 50);
    }

    // A recording that cannot be made leaves no file behind and says why.
    void creationFailures_data()
    {
        QTest::addColumn<QString>("failOn");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("create") << "create" << EACCES << "Impossibile creare il file %1: permesso negato";
        QTest::newRow("header") << "write" << ENOSPC << "Impossibile scrivere il file %1: disco pieno";
        QTest::newRow("header sync") << "sync" << EIO
                                     << "Impossibile scrivere il file %1: errore del dispositivo (forse è stato rimosso)";
        QTest::newRow("folder sync") << "syncfolder" << EROFS
                                     << "Impossibile creare il file %1: file system di sola lettura";
    }
    void creationFailures()
    {
        QFETCH(QString, failOn);
        QFETCH(int, error);
        QFETCH(QString, message);
        Rig r;
        r.io.failOn = failOn;
        r.io.failAt = 1;
        r.io.failErrno = error;
        r.answer("prova.txt", "", false);
        QVERIFY(!r.start());
        QCOMPARE(r.slow.shown.last(), message.arg(r.path("prova_11-12-2026@0.txt")));
        QVERIFY(r.files().isEmpty());
        QVERIFY(!r.control.isRecording());
    }

    // A pair that cannot be made leaves no WAV file at all, and the
    // recording goes on without it.
    void pairCreationFailures_data()
    {
        QTest::addColumn<QString>("failOn");
        QTest::addColumn<int>("failAt");
        QTest::newRow("first file") << "create" << 2;
        QTest::newRow("second file") << "create" << 3;
        QTest::newRow("first header") << "write" << 2;
        QTest::newRow("second header") << "write" << 3;
        QTest::newRow("second sync") << "sync" << 3;
        QTest::newRow("first rename") << "rename" << 1;
        QTest::newRow("second rename") << "rename" << 2;
        QTest::newRow("folder sync") << "syncfolder" << 2;
    }
    void pairCreationFailures()
    {
        QFETCH(QString, failOn);
        QFETCH(int, failAt);
        Rig r;
        r.io.failOn = failOn;
        r.io.failAt = failAt;
        r.answer("prova.txt", "", true);
        QVERIFY(r.start());
        QVERIFY(!r.control.isWavRecording());
        QVERIFY2(r.slow.shown.last().endsWith(": disco pieno\r\nLa registrazione prosegue senza i file WAV."),
                 qPrintable(r.slow.shown.last()));
        QCOMPARE(r.files(), QStringList{"prova_11-12-2026@0.txt"});
        r.readings(513);
        QCOMPARE(bytesOf(r.control.current().path()).size(), 2 * 2052);
    }
};

QTEST_MAIN(TestRecording)
#include "tst_recording.moc"
