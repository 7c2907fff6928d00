/*
 * Tests the Database class against SQLite files in a fresh temporary folder per test. The cases
 * cover creating a missing file, adding missing tables and columns at the start-up check, undoing
 * a failed migration, leaving unreadable files untouched, storing texts exactly, navigating and
 * deleting marks, and reporting failed statements through lastError. PlainDb opens a separate
 * named QSQLITE connection, so fixtures are written before a Database is built and results are
 * read after it is released. Each fixture is built inside its own scope, which closes that
 * connection before the class under test opens the file. init makes the folder and turns every Qt
 * warning into a failure, and cleanup deletes the folder.
 */
#include "core/Database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>

using namespace zelvane;

namespace {

// A connection of its own, so fixtures are built and inspected without the
// class under test.
class PlainDb
{
public:
    // A fresh UUID gives each instance its own entry in Qt's global connection list, apart from
    // any other PlainDb. A failed open is not reported here; the queries made later on this
    // connection then fail and carry the driver's reason.
    explicit PlainDb(const QString &path)
        : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    // The inner scope destroys the QSqlDatabase handle before removeDatabase runs. If a handle
    // were still alive, Qt would warn that the connection is still in use, and init makes that
    // warning fail the test.
    ~PlainDb()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // A copy would share the connection name, and both destructors would then remove the same
    // connection.
    PlainDb(const PlainDb &) = delete;
    PlainDb &operator=(const PlainDb &) = delete;

    // Empty on success, otherwise the reason.
    QString exec(const QStringList &statements)
    {
        // Each statement gets its own query on the named connection. The loop stops at the first
        // failure, so later statements never run on a half-built fixture, and the failing SQL is
        // returned together with the driver's text.
        for (const QString &sql : statements) {
            QSqlQuery q(QSqlDatabase::database(m_name, false));
            if (!q.exec(sql))
                return sql + QStringLiteral(": ") + q.lastError().text();
        }
        return {};
    }
    // Returns the first column of every row as text. A failed query returns a single "<failed: …>"
    // entry, so a comparison that expects names fails and shows why, instead of comparing against
    // an empty list.
    QStringList column(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        QStringList out;
        if (!q.exec(sql))
            return {QStringLiteral("<failed: %1>").arg(q.lastError().text())};
        while (q.next())
            out.append(q.value(0).toString());
        return out;
    }
    // Every row of two text columns, as "first|second" ("<null>" for NULL).
    QStringList pairs(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        QStringList out;
        if (!q.exec(sql))
            return {QStringLiteral("<failed: %1>").arg(q.lastError().text())};
        // toString would turn NULL into an empty string, so NULL is spelled out as "<null>". This
        // lets the tests tell a stored empty text apart from a missing one.
        const auto text = [&q](int i) { return q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString(); };
        while (q.next())
            out.append(text(0) + u'|' + text(1));
        return out;
    }
    // Sorting uses QStringList's default case-sensitive order, so capitals come first. For
    // example, "MARKER" sorts before "reginfo", and "RegInfo" sorts before "altro". The expected
    // lists in the data tables are written in that order.
    QStringList tables()
    {
        QStringList names = column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        names.sort();
        return names;
    }
    QStringList columns(const QString &table)
    {
        return column(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(table));
    }

private:
    QString m_name;
};

// Returns an empty array when the file cannot be opened, so a missing file never compares equal to
// non-empty content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Flattens each row to "record:note", with "-" when the note is absent. For example, mark 7 with
// note "sette" becomes "7:sette", and mark 10 without a note becomes "10:-".
QStringList marks(const std::vector<MarkRow> &rows)
{
    QStringList out;
    for (const MarkRow &r : rows)
        out.append(QStringLiteral("%1:%2").arg(r.numeroRecord).arg(r.markNote.value_or(QStringLiteral("-"))));
    return out;
}

// The marker columns as the class creates them, in declaration order.
const QStringList kMarkerColumns = {"NomeFile", "NumeroRecord", "MarkNote"};
// The start-up check creates RegInfo with RegNote first, while connectDatabase creates it with
// NomeFile first. createsMissingFile expects each order from its own entry point.
const QStringList kRegInfoCheckColumns = {"RegNote", "NomeFile", "mG1", "mG2", "mR1", "mR2"};
const QStringList kRegInfoConnectColumns = {"NomeFile", "RegNote", "mG1", "mG2", "mR1", "mR2"};
// A complete marker table for fixtures, so that only RegInfo differs between rows that test
// RegInfo.
const QString kFullMarker = QStringLiteral(
    "CREATE TABLE marker (NomeFile VARCHAR(50), NumeroRecord INTEGER, MarkNote TEXT)");

} // namespace

class tst_Database : public QObject
{
    Q_OBJECT

private:
    // Created in init and deleted in cleanup, both of which run around every test function and
    // every data row. Each row therefore starts in an empty folder.
    QTemporaryDir *m_dir = nullptr;
    QString dbPath() const { return m_dir->filePath(QStringLiteral("zelvane.mdb")); }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        // A connection removed while still in use, or a column read by a
        // name the result lacks, shows up only as a Qt warning.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }
    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    // startUp picks checkSchema or connectDatabase as the way in. The "a/b" rows need the missing
    // parent folders to be created as well.
    void createsMissingFile_data()
    {
        QTest::addColumn<bool>("startUp");
        QTest::addColumn<QString>("subPath");
        QTest::addColumn<QStringList>("regInfoColumns");

        QTest::newRow("start-up check") << true << "zelvane.mdb" << kRegInfoCheckColumns;
        QTest::newRow("start-up check, missing folder") << true << "a/b/zelvane.mdb" << kRegInfoCheckColumns;
        QTest::newRow("connect") << false << "zelvane.mdb" << kRegInfoConnectColumns;
        QTest::newRow("connect, missing folder") << false << "a/b/zelvane.mdb" << kRegInfoConnectColumns;
    }
    void createsMissingFile()
    {
        QFETCH(bool, startUp);
        QFETCH(QString, subPath);
        QFETCH(QStringList, regInfoColumns);
        const QString path = m_dir->filePath(subPath);

        Database db(path);
        QString error;
        // Either entry point must succeed, leave the error text empty and keep the connection
        // open.
        QVERIFY2(startUp ? db.checkSchema(&error) : db.connectDatabase(&error), qPrintable(error));
        QVERIFY(error.isEmpty());
        QVERIFY(db.isOpen());

        // A mark inserted and found right after creation shows that marker is usable. "1:-" shows
        // the row has no note.
        QVERIFY2(db.insertMark(QStringLiteral("prima.rec"), 1), qPrintable(db.lastError()));
        QCOMPARE(marks(db.findMark(QStringLiteral("prima.rec"), 1)), QStringList{"1:-"});
        // The connection is released before the folder is listed and before PlainDb opens the
        // file.
        db.release();

        // Built aside and renamed into place: nothing but the file is left.
        QCOMPARE(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden),
                 QStringList{"zelvane.mdb"});
        PlainDb plain(path);
        QCOMPARE(plain.tables(), (QStringList{"RegInfo", "marker"}));
        QCOMPARE(plain.columns("RegInfo"), regInfoColumns);
        QCOMPARE(plain.columns("marker"), kMarkerColumns);
    }

    // Each row gives the fixture statements, the sorted tables expected afterwards, and the
    // expected RegInfo and marker columns in order. Missing columns are appended after the
    // existing ones, and existing names keep their own letter case. The four knob columns are
    // decided by mG1 alone, and a RegNote or mG1 found in any table counts as present.
    void migratesExistingFile_data()
    {
        QTest::addColumn<QStringList>("fixture");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("regInfoColumns");
        QTest::addColumn<QStringList>("markerColumns");

        const QStringList knobs = {"mG1", "mG2", "mR1", "mR2"};
        const QString fullRegInfo = QStringLiteral(
            "CREATE TABLE RegInfo (NomeFile VARCHAR(50), RegNote TEXT, "
            "mG1 SMALLINT, mG2 SMALLINT, mR1 SMALLINT, mR2 SMALLINT)");

        // RegNote is appended first, then the four knobs, which gives the connect order.
        QTest::newRow("RegInfo lacks note and knobs")
            << QStringList{"CREATE TABLE RegInfo (NomeFile VARCHAR(50))", kFullMarker}
            << QStringList{"RegInfo", "marker"}
            << QStringList{"NomeFile", "RegNote"} + knobs << kMarkerColumns;
        QTest::newRow("RegInfo lacks knobs")
            << QStringList{"CREATE TABLE RegInfo (RegNote TEXT, NomeFile VARCHAR(50))", kFullMarker}
            << QStringList{"RegInfo", "marker"}
            << QStringList{"RegNote", "NomeFile"} + knobs << kMarkerColumns;
        // mG1 is present, so mG2, mR1 and mR2 are not added even though they are missing.
        QTest::newRow("mG1 alone decides: mG2 missing is left so")
            << QStringList{"CREATE TABLE RegInfo (NomeFile VARCHAR(50), RegNote TEXT, mG1 SMALLINT)", kFullMarker}
            << QStringList{"RegInfo", "marker"}
            << QStringList{"NomeFile", "RegNote", "mG1"} << kMarkerColumns;
        QTest::newRow("REGINFO in capitals")
            << QStringList{"CREATE TABLE REGINFO (NomeFile VARCHAR(50))", kFullMarker}
            << QStringList{"REGINFO", "marker"}
            << QStringList{"NomeFile", "RegNote"} + knobs << kMarkerColumns;
        // Both tables and columns keep the case of the fixture, and only MarkNote is appended to
        // MARKER.
        QTest::newRow("reginfo and MARKER, columns in other cases")
            << QStringList{"CREATE TABLE reginfo (nomefile TEXT, REGNOTE TEXT, mg1 INT, MG2 INT, mr1 INT, Mr2 INT)",
                           "CREATE TABLE MARKER (nomefile TEXT, numerorecord INT)"}
            << QStringList{"MARKER", "reginfo"}
            << QStringList{"nomefile", "REGNOTE", "mg1", "MG2", "mr1", "Mr2"}
            << QStringList{"nomefile", "numerorecord", "MarkNote"};
        // RegInfo lacks RegNote, but a RegNote column in appunti stops it from being added.
        QTest::newRow("RegNote in another table counts")
            << QStringList{"CREATE TABLE RegInfo (NomeFile VARCHAR(50), mG1 INT, mG2 INT, mR1 INT, mR2 INT)",
                           "CREATE TABLE appunti (RegNote TEXT)", kFullMarker}
            << QStringList{"RegInfo", "appunti", "marker"}
            << QStringList{"NomeFile"} + knobs << kMarkerColumns;
        QTest::newRow("mG1 in another table counts")
            << QStringList{"CREATE TABLE RegInfo (NomeFile VARCHAR(50), RegNote TEXT)",
                           "CREATE TABLE manopole (mG1 INT)", kFullMarker}
            << QStringList{"RegInfo", "manopole", "marker"}
            << QStringList{"NomeFile", "RegNote"} << kMarkerColumns;
        // The second table's name holds a space and doubled quotes. The check must read its
        // columns all the same, and the expected list shows the name as stored.
        QTest::newRow("RegNote in a table whose name needs quoting")
            << QStringList{"CREATE TABLE RegInfo (NomeFile VARCHAR(50))",
                           "CREATE TABLE \"note \"\"vecchie\"\"\" (RegNote TEXT)", kFullMarker}
            << QStringList{"RegInfo", "marker", "note \"vecchie\""}
            << QStringList{"NomeFile"} + knobs << kMarkerColumns;
        // Past the tenth column a name is not seen; the table has it all the
        // same, so it must not be added twice.
        QTest::newRow("RegNote as eleventh column")
            << QStringList{"CREATE TABLE RegInfo (NomeFile TEXT, mG1 INT, mG2 INT, mR1 INT, mR2 INT,"
                           " c6, c7, c8, c9, c10, RegNote TEXT)", kFullMarker}
            << QStringList{"RegInfo", "marker"}
            << QStringList{"NomeFile"} + knobs + QStringList{"c6", "c7", "c8", "c9", "c10", "RegNote"}
            << kMarkerColumns;
        // Here mG1 is the eleventh column and is not seen, so mG2, mR1 and mR2 are appended. mG1
        // is not appended again, because the table already has it.
        QTest::newRow("mG1 as eleventh column")
            << QStringList{"CREATE TABLE RegInfo (NomeFile TEXT, RegNote TEXT, c3, c4, c5, c6, c7, c8, c9, c10,"
                           " mG1 INT)", kFullMarker}
            << QStringList{"RegInfo", "marker"}
            << QStringList{"NomeFile", "RegNote", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10",
                           "mG1", "mG2", "mR1", "mR2"}
            << kMarkerColumns;
        // Only the missing MarkNote is appended to an existing marker table.
        QTest::newRow("marker lacks MarkNote")
            << QStringList{fullRegInfo, "CREATE TABLE marker (NomeFile VARCHAR(50), NumeroRecord INTEGER)"}
            << QStringList{"RegInfo", "marker"}
            << kRegInfoConnectColumns << kMarkerColumns;
        QTest::newRow("marker missing")
            << QStringList{fullRegInfo}
            << QStringList{"RegInfo", "marker"}
            << kRegInfoConnectColumns << kMarkerColumns;
        // AUTOINCREMENT makes SQLite add sqlite_sequence, so it appears in the list. RegInfo is
        // created in the start-up check's order.
        QTest::newRow("only a foreign table")
            << QStringList{"CREATE TABLE altro (x INTEGER PRIMARY KEY AUTOINCREMENT)",
                           "INSERT INTO altro DEFAULT VALUES"}
            << QStringList{"RegInfo", "altro", "marker", "sqlite_sequence"}
            << kRegInfoCheckColumns << kMarkerColumns;
        // A zero-length file is taken as an empty database, and both tables are created in it.
        QTest::newRow("empty file") // what a crash during creation would leave
            << QStringList{}
            << QStringList{"RegInfo", "marker"}
            << kRegInfoCheckColumns << kMarkerColumns;
    }
    void migratesExistingFile()
    {
        QFETCH(QStringList, fixture);
        QFETCH(QStringList, tables);
        QFETCH(QStringList, regInfoColumns);
        QFETCH(QStringList, markerColumns);

        // A fixture with no statements is written as a zero-length file instead of going through
        // PlainDb.
        if (fixture.isEmpty()) {
            QFile f(dbPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            PlainDb plain(dbPath());
            const QString err = plain.exec(fixture);
            QVERIFY2(err.isEmpty(), qPrintable(err));
        }

        Database db(dbPath());
        QString error;
        QVERIFY2(db.checkSchema(&error), qPrintable(error));
        QVERIFY(db.isOpen());
        // The file is released so that PlainDb reads what was committed.
        db.release();

        PlainDb plain(dbPath());
        QCOMPARE(plain.tables(), tables);
        QCOMPARE(plain.columns("RegInfo"), regInfoColumns);
        QCOMPARE(plain.columns("marker"), markerColumns);
    }

    void migrationKeepsRowsAndReadsNewColumnsAsNull()
    {
        {
            // The scope closes the fixture connection before the class under test opens the same
            // file.
            PlainDb plain(dbPath());
            const QString err = plain.exec({"CREATE TABLE RegInfo (NomeFile VARCHAR(50))",
                                            "INSERT INTO RegInfo VALUES ('a.rec')",
                                            "INSERT INTO RegInfo VALUES ('b.rec')"});
            QVERIFY2(err.isEmpty(), qPrintable(err));
        }
        Database db(dbPath());
        // Called without an error pointer, so a failure shows only through lastError.
        QVERIFY2(db.checkSchema(), qPrintable(db.lastError()));

        const auto a = db.findRegInfo(QStringLiteral("a.rec"));
        QVERIFY2(a.has_value(), qPrintable(db.lastError()));
        QCOMPARE(a->nomeFile, QStringLiteral("a.rec"));
        // Every column added by the migration reads as an empty optional on rows that existed
        // before it.
        QVERIFY(!a->regNote && !a->mG1 && !a->mG2 && !a->mR1 && !a->mR2);
        QVERIFY(db.findRegInfo(QStringLiteral("b.rec")).has_value());

        // The new marker table is usable at once.
        QVERIFY2(db.insertMark(QStringLiteral("a.rec"), 12), qPrintable(db.lastError()));
        QCOMPARE(marks(db.listMarks(QStringLiteral("a.rec"))), QStringList{"12:-"});
    }

    void failedMigrationChangesNothing()
    {
        // A view named marker is not a table, so the check tries to create
        // one and fails after RegInfo has gained its columns; those must go
        // back too.
        {
            PlainDb plain(dbPath());
            const QString err = plain.exec({"CREATE TABLE RegInfo (NomeFile TEXT)",
                                            "CREATE VIEW marker AS SELECT * FROM RegInfo"});
            QVERIFY2(err.isEmpty(), qPrintable(err));
        }
        Database db(dbPath());
        QString error;
        // The check fails, and its message starts with the update prefix for this file.
        QVERIFY(!db.checkSchema(&error));
        QVERIFY2(error.startsWith(QStringLiteral("Impossibile aggiornare il database %1: ").arg(dbPath())),
                 qPrintable(error));
        // The text handed back through the pointer is also kept as lastError.
        QCOMPARE(db.lastError(), error);
        // A failed check leaves no open connection behind.
        QVERIFY(!db.isOpen());

        PlainDb plain(dbPath());
        // Only tables are listed, so the view is not shown. RegInfo still having only NomeFile
        // shows that the columns added before the failure were undone.
        QCOMPARE(plain.tables(), QStringList{"RegInfo"});
        QCOMPARE(plain.columns("RegInfo"), QStringList{"NomeFile"});
    }

    void unreadableFileIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content");

        // A real SQLite file holding one table is built in a throwaway folder, read into memory,
        // and then damaged in different ways.
        QByteArray real;
        {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("real.db"));
            {
                PlainDb plain(path);
                QCOMPARE(plain.exec({kFullMarker}), QString());
            }
            real = readAll(path);
            // At least 512 bytes are needed so that the header offsets changed below exist.
            QVERIFY(real.size() >= 512);
        }
        QByteArray badPageSize = real;
        // Bytes 16 and 17 of the SQLite header hold the page size, big-endian. Writing 0 and 3
        // gives a size of 3, which is no valid page size.
        badPageSize[16] = 0;
        badPageSize[17] = 3;

        // 1024 bytes of text with no SQLite header at all.
        QTest::newRow("foreign file") << QByteArray("Standard Jet DB\n").repeated(64);
        QTest::newRow("bad page size") << badPageSize;
        // The 100-byte header stays whole, but everything after it is 0xff, so the file looks like
        // SQLite yet its schema cannot be read.
        QTest::newRow("damaged schema") << real.left(100) + QByteArray(4000, '\xff');
    }
    void unreadableFileIsLeftAlone()
    {
        QFETCH(QByteArray, content);
        {
            QFile f(dbPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(content), content.size());
        }
        const QString expected = QStringLiteral("Il database %1 non è leggibile: ").arg(dbPath());

        Database db(dbPath());
        QString error;
        // The check must fail with the "not readable" prefix and must not leave the file open.
        QVERIFY(!db.checkSchema(&error));
        QVERIFY2(error.startsWith(expected), qPrintable(error));
        QVERIFY(!db.isOpen());

        // Cleared so that connectDatabase has to set its own message.
        error.clear();
        QVERIFY(!db.connectDatabase(&error));
        QVERIFY2(error.startsWith(expected), qPrintable(error));

        // A statement on its own also tries to open the file, and it fails with the same prefix.
        QVERIFY(!db.insertMark(QStringLiteral("x.rec"), 1));
        QVERIFY2(db.lastError().startsWith(expected), qPrintable(db.lastError()));

        // Every failure above leaves the bytes unchanged, and no side or temporary file is left
        // next to it.
        QCOMPARE(readAll(dbPath()), content);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"zelvane.mdb"});
    }

    // The titles and texts carry quotes, SQL fragments, line breaks and accents, and each must
    // come back byte for byte. A null QString is stored as an empty text.
    void textsAreStoredAndMatchedExactly_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");

        QTest::newRow("apostrophes") << "l'orto.rec" << "foglia d'ulivo";
        QTest::newRow("double quotes") << "\"basilico\".rec" << "disse \"ciao\"";
        QTest::newRow("statement breakers") << "a'\"); DROP TABLE marker; --.rec"
                                            << "'); DELETE FROM RegInfo; --\"";
        QTest::newRow("line breaks") << "Riga.rec" << "prima\r\nseconda\nterza\r\n";
        QTest::newRow("accents") << "Càvolo.rec" << "perché è così";
        QTest::newRow("empty text is not null") << "Vuoto.rec" << "";
        QTest::newRow("null text is stored empty") << "Nulla.rec" << QString();
    }
    void textsAreStoredAndMatchedExactly()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);

        Database db(dbPath());
        QVERIFY2(db.checkSchema(), qPrintable(db.lastError()));
        // A neighbour whose title differs only in letter case must not match.
        const QString other = title.toUpper();
        // Each title holds lowercase letters, so its uppercase form is a different name.
        QVERIFY(other != title);
        // The neighbour gets a mark without a note and a note of its own. These must stay apart
        // from the title's rows.
        QVERIFY(db.insertMark(other, 7));
        QVERIFY(db.insertNote(other, QStringLiteral("altra")));

        QVERIFY2(db.insertMark(title, 7), qPrintable(db.lastError()));
        QVERIFY2(db.updateMarkNote(title, 7, text), qPrintable(db.lastError()));
        const auto found = db.findMark(title, 7);
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found[0].nomeFile, title);
        QCOMPARE(found[0].numeroRecord, 7);
        QVERIFY(found[0].markNote.has_value());
        QCOMPARE(*found[0].markNote, text);
        // Setting the title's mark note must leave the neighbour's mark with no note.
        QCOMPARE(marks(db.findMark(other, 7)), QStringList{"7:-"});

        QVERIFY2(db.insertNote(title, text), qPrintable(db.lastError()));
        auto info = db.findRegInfo(title);
        QVERIFY(info && info->regNote);
        QCOMPARE(info->nomeFile, title);
        QCOMPARE(*info->regNote, text);

        // What the file holds, read without the class: the texts as given.
        {
            PlainDb plain(dbPath());
            // A null text is expected in the file as an empty string. Only the neighbour's mark
            // shows "<null>". For the row "Nulla.rec" the expected entries are "NULLA.REC|<null>"
            // and "Nulla.rec|".
            const QString stored = text.isNull() ? QStringLiteral("") : text;
            QStringList marker = plain.pairs("SELECT NomeFile, MarkNote FROM marker");
            // SQL gives no row order, so both sides are sorted before they are compared.
            marker.sort();
            QStringList want{other + QStringLiteral("|<null>"), title + u'|' + stored};
            want.sort();
            QCOMPARE(marker, want);
            QStringList notes = plain.pairs("SELECT NomeFile, RegNote FROM RegInfo");
            notes.sort();
            want = QStringList{other + QStringLiteral("|altra"), title + u'|' + stored};
            want.sort();
            QCOMPARE(notes, want);
        }

        // Quote characters appended in an update must reach only the title's row.
        QVERIFY(db.updateNote(title, text + QStringLiteral("'\"")));
        QCOMPARE(db.findRegInfo(title)->regNote, std::optional(text + QStringLiteral("'\"")));
        QCOMPARE(db.findRegInfo(other)->regNote, std::optional(QStringLiteral("altra")));

        // Deleting every mark of the title leaves the neighbour's single mark in place.
        QVERIFY(db.deleteAllMarks(title));
        QVERIFY(db.listMarks(title).empty());
        QCOMPARE(db.listMarks(other).size(), size_t(1));
    }

    // uno.rec has marks 3, 7 and 10. Marks in "due.rec" and "Uno.rec" must never be returned. For
    // example, the next mark after 7 is 10, not Uno.rec's 8, and the previous mark before 9 is 7.
    void markNavigation_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected"); // -1: none

        QTest::newRow("previous of a mark") << false << 7 << 3;
        QTest::newRow("previous between marks") << false << 9 << 7;
        QTest::newRow("previous of the first") << false << 3 << -1;
        QTest::newRow("previous past the last") << false << 100 << 10;
        QTest::newRow("next of a mark") << true << 7 << 10;
        QTest::newRow("next skips other recordings") << true << 3 << 7;
        QTest::newRow("next below all") << true << -5 << 3;
        QTest::newRow("next of the last") << true << 10 << -1;
    }
    void markNavigation()
    {
        QFETCH(bool, forward);
        QFETCH(int, from);
        QFETCH(int, expected);

        Database db(dbPath());
        QVERIFY(db.checkSchema());
        // The marks are inserted out of order, so the results cannot rely on insertion order.
        for (int n : {10, 3, 7})
            QVERIFY(db.insertMark(QStringLiteral("uno.rec"), n));
        QVERIFY(db.insertMark(QStringLiteral("due.rec"), 5));
        QVERIFY(db.insertMark(QStringLiteral("Uno.rec"), 8));

        const auto mark = forward ? db.nextMark(QStringLiteral("uno.rec"), from)
                                  : db.previousMark(QStringLiteral("uno.rec"), from);
        // When no mark is found, the result is empty but no error is recorded.
        QVERIFY(db.lastError().isEmpty());
        QCOMPARE(mark ? mark->numeroRecord : -1, expected);
    }

    // listMarks returns ascending record numbers whatever the insertion order, so 10, 3, 7 comes
    // back as 3, 7, 10. deleteMark removes uno.rec's 3 but leaves due.rec's 3.
    void listAndDeleteMarks()
    {
        Database db(dbPath());
        QVERIFY(db.checkSchema());
        for (int n : {10, 3, 7})
            QVERIFY(db.insertMark(QStringLiteral("uno.rec"), n));
        QVERIFY(db.insertMark(QStringLiteral("due.rec"), 3));
        QVERIFY(db.updateMarkNote(QStringLiteral("uno.rec"), 7, QStringLiteral("sette")));

        QCOMPARE(marks(db.listMarks(QStringLiteral("uno.rec"))), (QStringList{"3:-", "7:sette", "10:-"}));
        QVERIFY(db.deleteMark(QStringLiteral("uno.rec"), 3));
        QCOMPARE(marks(db.listMarks(QStringLiteral("uno.rec"))), (QStringList{"7:sette", "10:-"}));
        QCOMPARE(marks(db.listMarks(QStringLiteral("due.rec"))), QStringList{"3:-"});
        QVERIFY(db.deleteAllMarks(QStringLiteral("uno.rec")));
        QVERIFY(db.listMarks(QStringLiteral("uno.rec")).empty());
        QCOMPARE(marks(db.listMarks(QStringLiteral("due.rec"))), QStringList{"3:-"});
    }

    // Two rows with the same name and record number can exist only through a fixture.
    // connectDatabase is used because the tables are already complete.
    void duplicateMarksAreAllReturned()
    {
        {
            PlainDb plain(dbPath());
            const QString err = plain.exec({kFullMarker,
                                            "CREATE TABLE RegInfo (NomeFile TEXT, RegNote TEXT,"
                                            " mG1 INT, mG2 INT, mR1 INT, mR2 INT)",
                                            "INSERT INTO marker VALUES ('d.rec', 4, 'uno')",
                                            "INSERT INTO marker VALUES ('d.rec', 4, 'due')"});
            QVERIFY2(err.isEmpty(), qPrintable(err));
        }
        Database db(dbPath());
        QVERIFY(db.connectDatabase());
        // Both rows are returned, in no fixed order, hence the sort.
        QStringList found = marks(db.findMark(QStringLiteral("d.rec"), 4));
        found.sort();
        QCOMPARE(found, (QStringList{"4:due", "4:uno"}));
        QCOMPARE(db.listMarks(QStringLiteral("d.rec")).size(), size_t(2));
        // One deleteMark call removes every row that matches the name and record.
        QVERIFY(db.deleteMark(QStringLiteral("d.rec"), 4));
        QVERIFY(db.findMark(QStringLiteral("d.rec"), 4).empty());
    }

    void notesAndKnobs()
    {
        Database db(dbPath());
        QVERIFY(db.checkSchema());
        QVERIFY(!db.findRegInfo(QStringLiteral("k.rec")));
        QVERIFY(db.lastError().isEmpty()); // not found is no failure

        // The arguments are in the order mG1, mG2, mR1, mR2, as the comparisons below show.
        QVERIFY(db.insertKnobs(QStringLiteral("k.rec"), 0, 11, 5, 3));
        auto k = db.findRegInfo(QStringLiteral("k.rec"));
        QVERIFY(k);
        QCOMPARE(k->mG1, std::optional(0)); // zero is a setting, not a missing one
        QCOMPARE(k->mG2, std::optional(11));
        QCOMPARE(k->mR1, std::optional(5));
        QCOMPARE(k->mR2, std::optional(3));
        QVERIFY(!k->regNote);

        QVERIFY(db.updateKnobs(QStringLiteral("k.rec"), 1, 2, 3, 4));
        QVERIFY(db.updateNote(QStringLiteral("k.rec"), QStringLiteral("nota")));
        k = db.findRegInfo(QStringLiteral("k.rec"));
        QVERIFY(k);
        QCOMPARE(k->regNote, std::optional(QStringLiteral("nota")));
        QCOMPARE((std::vector{*k->mG1, *k->mG2, *k->mR1, *k->mR2}), (std::vector{1, 2, 3, 4}));

        // A note alone creates the row with all four knobs left NULL.
        QVERIFY(db.insertNote(QStringLiteral("n.rec"), QStringLiteral("solo nota")));
        const auto n = db.findRegInfo(QStringLiteral("n.rec"));
        QVERIFY(n);
        QVERIFY(!n->mG1 && !n->mG2 && !n->mR1 && !n->mR2);
    }

    // Table and column names use other cases, and the columns are in a different order. Values
    // must be read by name, whatever the case, not by position.
    void readsColumnsWhateverTheirCase()
    {
        {
            PlainDb plain(dbPath());
            const QString err = plain.exec(
                {"CREATE TABLE reginfo (MG1 INT, nomefile TEXT, regnote TEXT, Mg2 INT, MR1 INT, mr2 INT)",
                 "CREATE TABLE MARKER (MARKNOTE TEXT, numerorecord INT, NOMEFILE TEXT)",
                 "INSERT INTO reginfo VALUES (1, 'c.rec', 'nota', 2, 3, 4)",
                 "INSERT INTO MARKER VALUES ('commento', 9, 'c.rec')"});
            QVERIFY2(err.isEmpty(), qPrintable(err));
        }
        Database db(dbPath());
        QVERIFY2(db.checkSchema(), qPrintable(db.lastError()));
        const auto info = db.findRegInfo(QStringLiteral("c.rec"));
        QVERIFY(info);
        QCOMPARE(info->nomeFile, QStringLiteral("c.rec"));
        QCOMPARE(info->regNote, std::optional(QStringLiteral("nota")));
        QCOMPARE((std::vector{*info->mG1, *info->mG2, *info->mR1, *info->mR2}), (std::vector{1, 2, 3, 4}));
        QCOMPARE(marks(db.findMark(QStringLiteral("c.rec"), 9)), QStringList{"9:commento"});
    }

    void missingKnobColumnReadsNull()
    {
        // Left so by the check (only mG1 decides): reading must not trip on it.
        {
            PlainDb plain(dbPath());
            const QString err = plain.exec({kFullMarker,
                                            "CREATE TABLE RegInfo (NomeFile TEXT, RegNote TEXT, mG1 INT)",
                                            "INSERT INTO RegInfo VALUES ('m.rec', NULL, 6)"});
            QVERIFY2(err.isEmpty(), qPrintable(err));
        }
        Database db(dbPath());
        QVERIFY(db.checkSchema());
        const auto info = db.findRegInfo(QStringLiteral("m.rec"));
        QVERIFY(info);
        QCOMPARE(info->mG1, std::optional(6));
        QVERIFY(!info->mG2 && !info->mR1 && !info->mR2 && !info->regNote);
        // Writing the knobs fails because mG2 does not exist, and the failure is recorded in
        // lastError.
        QVERIFY(!db.updateKnobs(QStringLiteral("m.rec"), 1, 2, 3, 4));
        QVERIFY(!db.lastError().isEmpty());
    }

    void statementsReconnectAfterRelease()
    {
        Database db(dbPath());
        QVERIFY(db.checkSchema());
        db.release();
        QVERIFY(!db.isOpen());
        db.release(); // releasing twice is harmless

        // A statement after release opens the connection again on its own.
        QVERIFY2(db.insertKnobs(QStringLiteral("r.rec"), 1, 2, 3, 4), qPrintable(db.lastError()));
        QVERIFY(db.isOpen());
        db.release();

        PlainDb plain(dbPath());
        // Joining the four values in one query checks every knob in a single row. "1234" means 1,
        // 2, 3 and 4 were written.
        QCOMPARE(plain.column("SELECT mG1 || mG2 || mR1 || mR2 FROM RegInfo WHERE NomeFile = 'r.rec'"),
                 QStringList{"1234"});
    }

    // The file is deleted while a connection is open. connectDatabase must create a new file, and
    // the old mark must be gone from it.
    void connectRecreatesDeletedFile()
    {
        Database db(dbPath());
        QVERIFY(db.checkSchema());
        QVERIFY(db.insertMark(QStringLiteral("v.rec"), 2));
        QVERIFY(QFile::remove(dbPath()));

        QString error;
        QVERIFY2(db.connectDatabase(&error), qPrintable(error));
        QVERIFY(QFile::exists(dbPath()));
        QVERIFY(db.listMarks(QStringLiteral("v.rec")).empty());
        QVERIFY(db.lastError().isEmpty());
        QVERIFY(db.insertMark(QStringLiteral("v.rec"), 3));
        QCOMPARE(marks(db.listMarks(QStringLiteral("v.rec"))), QStringList{"3:-"});
    }

    // Destroying the second instance must leave the first one's connection open and usable.
    void instancesKeepTheirOwnConnections()
    {
        Database first(dbPath());
        QVERIFY(first.checkSchema());
        {
            Database second(dbPath());
            QVERIFY(second.connectDatabase());
            QVERIFY(second.insertMark(QStringLiteral("s.rec"), 1));
        }
        QVERIFY(first.isOpen());
        QCOMPARE(first.listMarks(QStringLiteral("s.rec")).size(), size_t(1));
    }

    void failedStatementIsReported()
    {
        // An existing file is taken as it is by connectDatabase; only the
        // start-up check adds what is missing.
        {
            PlainDb plain(dbPath());
            const QString err = plain.exec({"CREATE TABLE RegInfo (NomeFile TEXT, RegNote TEXT)"});
            QVERIFY2(err.isEmpty(), qPrintable(err));
        }
        Database db(dbPath());
        QVERIFY(db.connectDatabase());
        // connectDatabase did not add marker, so the insert fails. Its message starts with the
        // general error prefix for this file and names the missing table.
        QVERIFY(!db.insertMark(QStringLiteral("f.rec"), 1));
        QVERIFY2(db.lastError().startsWith(QStringLiteral("Errore nel database %1: ").arg(dbPath())),
                 qPrintable(db.lastError()));
        QVERIFY2(db.lastError().contains(QStringLiteral("marker")), qPrintable(db.lastError()));
        // A failed read returns an empty list and leaves the error set.
        QVERIFY(db.findMark(QStringLiteral("f.rec"), 1).empty());
        QVERIFY(!db.lastError().isEmpty());

        // The next good statement clears it.
        QVERIFY(!db.findRegInfo(QStringLiteral("f.rec")));
        QVERIFY(db.lastError().isEmpty());
    }
};

QTEST_MAIN(tst_Database)
#include "tst_database.moc"
