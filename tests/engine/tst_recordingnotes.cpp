/*
 * Tests RecordingNotes, which keeps a recording's free-text note and its four knob values in one
 * database row keyed by the recording's title. Every test builds a fresh MarksRig, which supplies
 * the database and a fake prompt object that records the messages shown, the dialog filters, and
 * the queued dialog answers. Saves go through saveNote or saveKnobs and are read back with
 * findRegInfo or loadNote. saveKnobs takes a CurrentRecording and opens a file dialog when that
 * recording has no path.
 */
#include "fakes/MarksFixtures.h"
#include "engine/review/RecordingNotes.h"

#include <QTest>

using namespace zelvane;
using namespace zelvane::test;

namespace {
// The title mixes double quotes, an apostrophe and spaces, so the row key is checked with quoting
// characters in it.
const QString kTitle = QStringLiteral("Ficus \"grande\" d'estate.txt");
} // namespace

class TestRecordingNotes : public QObject
{
    Q_OBJECT

private slots:
    void noteAndKnobsShareOneRow_data();
    void noteAndKnobsShareOneRow();
    void noteKeepsItsLineBreaks();
    void blankNoteIsNotSaved();
    void knobsWithoutRecordingAskForOne();
    void failedSaveSaysWhy();
};

// Runs the shared-row test twice, once with each kind of save creating the row.
void TestRecordingNotes::noteAndKnobsShareOneRow_data()
{
    QTest::addColumn<bool>("noteFirst");
    QTest::newRow("note, then knobs") << true;
    QTest::newRow("knobs, then note") << false;
}

// Whichever save comes first creates the row, and the other kind only fills the remaining columns.
// The end state must be a single row with the last note and the last knob values.
void TestRecordingNotes::noteAndKnobsShareOneRow()
{
    QFETCH(bool, noteFirst);
    MarksRig rig;
    CurrentRecording current;
    current.set(rig.path(kTitle), kTitle);
    RecordingNotes notes(*rig.db, rig.prompts);

    const auto saveNote = [&](const QString &t) { QCOMPARE(notes.saveNote(kTitle, t), RecordingNotes::Saved::Yes); };
    // Knobs are given in the order mG1, mG2, mR1, mR2, as the final checks show: {7, 1, 11, 3}
    // reads back as 7, 1, 11 and 3.
    const auto saveKnobs = [&](RecordingNotes::Knobs k) {
        QCOMPARE(notes.saveKnobs(current, k), RecordingNotes::Saved::Yes);
    };
    if (noteFirst) {
        saveNote(QStringLiteral("prima"));
        std::optional<RegInfoRow> row = rig.db->findRegInfo(kTitle);
        QVERIFY(row && !row->mG1 && !row->mR2); // a note row has no knobs
        saveKnobs({7, 0, 11, 3});
        // Only mG2 changes, from 0 to 1, so the second knob save must overwrite the values rather
        // than add a row.
        saveKnobs({7, 1, 11, 3});
    } else {
        saveKnobs({7, 1, 11, 0});
        std::optional<RegInfoRow> row = rig.db->findRegInfo(kTitle);
        QVERIFY(row && !row->regNote); // a knob row has no note
        saveNote(QStringLiteral("prima"));
        saveKnobs({7, 1, 11, 3});
    }
    saveNote(QStringLiteral("seconda"));

    // Both branches make two note saves and two knob saves, so each confirmation text is counted
    // twice.
    QCOMPARE(rig.prompts.shown.count(QStringLiteral("Note salvate")), 2);
    QCOMPARE(rig.prompts.shown.count(QStringLiteral("Regolazioni salvate")), 2);
    QCOMPARE(rig.prompts.unexpected, 0);
    const std::optional<RegInfoRow> row = rig.db->findRegInfo(kTitle);
    QVERIFY(row);
    QCOMPARE(row->regNote, std::optional<QString>(QStringLiteral("seconda")));
    QCOMPARE(row->mG1, std::optional<int>(7));
    QCOMPARE(row->mG2, std::optional<int>(1));
    QCOMPARE(row->mR1, std::optional<int>(11));
    QCOMPARE(row->mR2, std::optional<int>(3));

    // Still one row: the second would have come first in an unordered read.
    rig.db->updateNote(kTitle, QStringLiteral("controllo"));
    // updateNote wrote the database directly, so this shows that loadNote reads the stored row and
    // not the last value saved through notes.
    QCOMPARE(notes.loadNote(kTitle), QStringLiteral("controllo"));
    // A title with no row gives an empty QString.
    QCOMPARE(notes.loadNote(QStringLiteral("altro.txt")), QString());
}

void TestRecordingNotes::noteKeepsItsLineBreaks()
{
    MarksRig rig;
    RecordingNotes notes(*rig.db, rig.prompts);
    // Quotes, accented letters, blank lines and leading and trailing spaces must all come back
    // unchanged, so a note that is not blank is stored untrimmed.
    const QString note = QStringLiteral("riga \"uno\"\nriga 'due' è più lunga\n\n  fine ");
    QCOMPARE(notes.saveNote(kTitle, note), RecordingNotes::Saved::Yes);
    rig.db->release();
    QCOMPARE(notes.loadNote(kTitle), note);
}

void TestRecordingNotes::blankNoteIsNotSaved()
{
    MarksRig rig;
    RecordingNotes notes(*rig.db, rig.prompts);
    // Text of only spaces and newlines counts as blank: it returns Nothing, shows no prompt and
    // creates no row.
    QCOMPARE(notes.saveNote(kTitle, QStringLiteral("  \n ")), RecordingNotes::Saved::Nothing);
    QVERIFY(rig.prompts.shown.isEmpty());
    QVERIFY(!rig.db->findRegInfo(kTitle));
}

void TestRecordingNotes::knobsWithoutRecordingAskForOne()
{
    MarksRig rig;
    CurrentRecording current;
    RecordingNotes notes(*rig.db, rig.prompts);

    // An empty FileChoice is a cancelled dialog. saveKnobs then returns Nothing without a message,
    // but the filter it offered is still recorded.
    rig.prompts.answers = {QVariant::fromValue(FileChoice{})};
    QCOMPARE(notes.saveKnobs(current, {1, 2, 3, 4}), RecordingNotes::Saved::Nothing);
    QVERIFY(rig.prompts.shown.isEmpty());
    QCOMPARE(rig.prompts.filters, QStringList{QStringLiteral("Text files (*.TXT)|*.txt")});

    const QString path = rig.path(kTitle);
    rig.prompts.answers = {QVariant::fromValue(choiceOf(path))};
    QCOMPARE(notes.saveKnobs(current, {1, 2, 3, 4}), RecordingNotes::Saved::Yes);
    // The chosen path and its file name as the title are kept in current, and the row is saved
    // under that title.
    QCOMPARE(current.path(), path);
    QCOMPARE(current.title(), kTitle);
    const std::optional<RegInfoRow> row = rig.db->findRegInfo(kTitle);
    QVERIFY(row);
    QCOMPARE(row->mG2, std::optional<int>(2));
    QCOMPARE(row->mR1, std::optional<int>(3));
}

void TestRecordingNotes::failedSaveSaysWhy()
{
    MarksRig rig;
    CurrentRecording current;
    current.set(rig.path(kTitle), kTitle);
    RecordingNotes notes(*rig.db, rig.prompts);
    // After breakDatabase every write fails. Each save returns Failed and shows one message whose
    // fixed prefix is followed by the reason.
    rig.breakDatabase();

    QCOMPARE(notes.saveNote(kTitle, QStringLiteral("nota")), RecordingNotes::Saved::Failed);
    QCOMPARE(notes.saveKnobs(current, {1, 2, 3, 4}), RecordingNotes::Saved::Failed);
    QCOMPARE(rig.prompts.shown.size(), 2);
    QVERIFY(rig.prompts.shown.at(0).startsWith(QStringLiteral("Le note non sono state salvate: ")));
    QVERIFY(rig.prompts.shown.at(1).startsWith(QStringLiteral("Le regolazioni non sono state salvate: ")));
}

QTEST_GUILESS_MAIN(TestRecordingNotes)
#include "tst_recordingnotes.moc"
