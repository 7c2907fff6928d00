/*
 * Checks the program under the English translation built into it, and under Italian without it.
 * Helpers gather every text a menu bar or window shows, along with the .ts file's Italian sources
 * whose translation differs. With these, a test can report any Italian text left on screen or in a
 * message. Each test installs its translators first and holds the returned list to its end. Other
 * tests check that written files keep their Italian text. Others check that the language menu
 * saves its choice and warns when ZELVANE_LANG will override it.
 */
#include "Version.h"
#include "fakes/MainWindowRig.h"
#include "engine/live/LiveSession.h"
#include "engine/export/NotesExport.h"
#include "platform/DialogPrompts.h"
#include "platform/Language.h"
#include "fakes/FakeWavePlayer.h"
#include "platform/RecorderChoice.h"
#include "app/ConvertWindow.h"
#include "app/WavAnalyzerWindow.h"
#include "app/FrequencyPlotWindow.h"
#include "app/RecordingViewerWindow.h"
#include "app/Translations.h"
#include "app/WaveformWindow.h"
#include "app/AboutWindow.h"
#include "app/RecorderWindow.h"
#include "app/SpectrumWindow.h"
#include "app/KnobsWindow.h"
#include "app/WaitWindow.h"
#include "app/MarkCommentWindow.h"
#include "engine/review/RecordingTableModel.h"
#include "core/Database.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QMessageBox>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QHeaderView>
#include <QTableView>
#include <QCheckBox>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

using namespace zelvane;
using namespace zelvane::test;

namespace {
// Every entry of the menu bar in order, a submenu as "title ›" then its entries.
QStringList menuTexts(const QList<QAction *> &actions, const QString &indent = {})
{
    // Each level of submenu adds two spaces. For example, Tools › Set chart colours › Ripple
    // colour gives "Tools ›", "  Set chart colours ›" and "    Ripple colour", the shape of the
    // expected list below.
    QStringList texts;
    for (QAction *a : actions) {
        // Separators carry no text and are left out.
        if (a->isSeparator())
            continue;
        if (QMenu *sub = a->menu()) {
            texts << indent + a->text() + QStringLiteral(" ›");
            texts << menuTexts(sub->actions(), indent + QStringLiteral("  "));
        } else {
            texts << indent + a->text();
        }
    }
    return texts;
}
// Every text a window and its children show: titles, captions, tool tips,
// placeholders and the entries of its menus.
QStringList shownTexts(QWidget *window)
{
    QStringList texts{window->windowTitle()};
    // Every descendant widget is read, plus the window itself, which findChildren does not return.
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets << window;
    for (QWidget *w : widgets) {
        texts << w->toolTip();
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        if (auto *box = qobject_cast<QGroupBox *>(w))
            texts << box->title();
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            texts << edit->placeholderText();
        // Each widget's own actions are read, so a menu that is a descendant contributes its
        // entries.
        for (QAction *a : w->actions())
            texts << a->text() << a->toolTip();
    }
    // Widgets without a caption or tool tip add empty strings, which are dropped so they cannot
    // match.
    texts.removeAll(QString());
    return texts;
}

// The Italian texts of the .ts whose English differs.
QSet<QString> italianSources()
{
    // ZELVANE_TS_FILE is a macro holding the path of the translation source.
    QFile ts(QStringLiteral(ZELVANE_TS_FILE));
    if (!ts.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(ts.fileName()));
    QSet<QString> sources;
    QXmlStreamReader xml(&ts);
    QString source;
    // Each message gives its source before its translation, so source keeps the last one read
    // until its translation is compared.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A carriage return is written as an element of its own inside a text.
        if (xml.name() == QLatin1String("source"))
            source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == QLatin1String("translation")
                 && xml.readElementText(QXmlStreamReader::IncludeChildElements) != source)
            sources.insert(source);
    }
    // A malformed file ends the run rather than give an empty set that would let every check pass.
    if (xml.hasError())
        qFatal("%s", qPrintable(xml.errorString()));
    return sources;
}
} // namespace

// The Italian texts among `texts`, whole or line by line, as the real
// dialogs would show them (an engine's fixed text is translated there).
QStringList italianAmong(const QStringList &texts, const QSet<QString> &italian)
{
    QStringList left;
    for (const QString &t : texts) {
        // Each text goes through translatedText first, as the real dialogs do, so an engine's
        // fixed text with a translation does not count.
        const QString shown = translatedText(t);
        // Every line and the whole text are tested, so "a\r\nb" is checked as "a", "b" and
        // "a\r\nb".
        QStringList pieces = shown.split(QRegularExpression(QStringLiteral("\\r?\\n")));
        pieces << shown;
        for (const QString &piece : pieces)
            if (italian.contains(piece))
                left << piece;
    }
    return left;
}

// The windows under the English translation built into the program, and the
// Italian texts, unchanged, without it.
class TestEnglish : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menusInEnglish()
    {
        const auto translators = installTranslators(Language::English);
        // Exactly one translator is installed for English.
        QCOMPARE(translators.size(), std::size_t(1));
        MainWindowRig h;
        const QStringList expected = {
            "File ›",
            "  Restore starting values",
            "  Check for updates now",
            "  Open the download page",
            "  Export CSV...",
            "  Export EDF+...",
            "Tools ›",
            "  Fourier (test)",
            "  Knob settings",
            "  View recording file",
            "  Delete all marks",
            "  Export notes and marks",
            "  Convert to WAV",
            "  Set chart colours ›",
            "    Ripple colour",
            "    Tide colour",
            "  WAV Analyser",
            "  Recorder...",
            "  Recorders...",
            "  Recording overview",
            "  Events",
            "  Language ›",
            "    Same as the system",
            "    Italiano",
            "    English",
            "  MQTT...",
            "  Browser access...",
            "About",
            "Quit",
        };
        // The whole list is compared, so a change of order, a missing entry or an extra one all
        // fail.
        QCOMPARE(menuTexts(h.form->menuBar()->actions()), expected);
    }

    void mainWindowInEnglish()
    {
        const auto translators = installTranslators(Language::English);
        MainWindowRig h;
        // The version comes from kVersionText.
        QCOMPARE(h.form->windowTitle(), QStringLiteral("Zelvane - Ver. %1 - A project for studying the behaviour of plants ")
                                             .arg(QLatin1String(kVersionText)));
        QCOMPARE(h.child<QGroupBox>("startFrame")->title(), QStringLiteral("Start recording"));
        QCOMPARE(h.child<QGroupBox>("peaksFrame")->title(), QStringLiteral("Ripple peaks"));
        QCOMPARE(h.child<QGroupBox>("schedulerFrame")->title(), QStringLiteral("Scheduler"));
        QCOMPARE(h.child("backButton")->text(), QStringLiteral("<  Back"));
        QCOMPARE(h.child("peakSearchButton")->text(), QStringLiteral("Find >"));
        QCOMPARE(h.child("markListButton")->text(), QStringLiteral("List marks"));
    }

    // No window shows an Italian text that has an English translation: a text
    // looked up under the wrong name would show up here.
    void noItalianLeftInTheWindows()
    {
        const auto translators = installTranslators(Language::English);
        const QSet<QString> italian = italianSources();
        // This confirms the set was read, since an empty set would make the search below pass.
        QVERIFY(italian.contains(QStringLiteral("Strumenti")));
        MainWindowRig h;
        FakeClock clock;
        WaitWindow wait;
        std::vector<std::unique_ptr<QWidget>> windows;
        // The windows are read right after construction, without being shown.
        windows.emplace_back(new AboutWindow);
        windows.emplace_back(new KnobsWindow);
        windows.emplace_back(new RecordingViewerWindow(h.prompts, [] { return 6.0; }));
        windows.emplace_back(new SpectrumLegendWindow);
        windows.emplace_back(new RecorderWindow({}, RecorderChoice::simulated()));
        windows.emplace_back(new FrequencyPlotWindow);
        windows.emplace_back(new ConvertWindow(h.prompts, &wait));
        windows.emplace_back(new WaveformWindow(h.prompts, std::make_unique<FakeWavePlayer>(clock)));
        windows.emplace_back(new WavAnalyzerWindow(h.prompts, [&clock] { return std::make_unique<FakeWavePlayer>(clock); }));
        // The texts of the main window, the wait window and each window above are read together,
        // while all are alive.
        QStringList texts = shownTexts(h.form.get()) + shownTexts(&wait);
        for (const auto &w : windows)
            texts << shownTexts(w.get());
        QStringList left;
        for (const QString &t : texts)
            if (italian.contains(t))
                left << t;
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(" | "))));
        // Proves English texts were really read, not merely that nothing was read.
        QVERIFY(texts.contains(QStringLiteral("Measurements")));
    }

    // Not only the texts at rest: the note box after a start, the comment
    // window of a mark and its list, and every message on the way.
    void messagesInEnglish()
    {
        const auto translators = installTranslators(Language::English);
        const QSet<QString> italian = italianSources();
        MainWindowRig h;
        h.form->show();
        auto *noteBox = h.child<QPlainTextEdit>("markNoteBox");
        QStringList boxes;
        h.prompts.shown.clear();
        h.prompts.answers = {false}; // only watch
        h.child("startButton")->click();
        QVERIFY(h.form->session().isRunning());
        boxes << noteBox->toPlainText();
        QCOMPARE(noteBox->toPlainText(),
                 QStringLiteral("This box shows the comments on the marks while the recording plays"));
        h.child("stopButton")->click();

        const QString title = QStringLiteral("p.txt");
        // The form gets a current recording named p.txt in the rig's folder and record 4 on
        // display.
        h.form->currentRecording().set(h.dir.filePath(title), title);
        h.form->trace().setDisplayedRecord(4);
        // The list of a recording without comments.
        h.child("markListButton")->click();
        auto *window = h.form->findChild<MarkCommentWindow *>();
        QVERIFY(window);
        // listButton fills the comment box with the recording's marks; here there are none.
        window->listButton->click();
        boxes << window->commentBox->toPlainText();
        QCOMPARE(window->commentBox->toPlainText(), QStringLiteral("No marks have been set on this recording..."));
        window->close();
        // Pending deferred deletions run here, so a window closed through deleteLater is gone
        // before findChild looks again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // A mark, its comment window with the pre-fill, saved as it stands.
        h.child<QCheckBox>("markBox")->setChecked(true);
        h.prompts.answers = {true};
        // With markBox checked, a left click on the chart sets a mark on record 4 and opens its
        // comment window.
        QTest::mouseClick(h.child<QWidget>("chartView"), Qt::LeftButton, {}, QPoint(20, 20));
        window = h.form->findChild<MarkCommentWindow *>();
        QVERIFY(window);
        boxes << window->commentBox->toPlainText();
        QCOMPARE(window->commentBox->toPlainText(),
                 QStringLiteral("record no.=4\na mark has been set, but without a comment. Write a comment..."));
        // The comment is saved unchanged, so what is stored is the pre-fill.
        window->saveButton->click();
        window->close();

        // The prompts and the three box texts are checked together, line by line.
        const QStringList left = italianAmong(h.prompts.shown + boxes, italian);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(" | "))));
        QCOMPARE(h.prompts.unexpected, 0);

        // What was stored is what the Italian window stores, and so is the
        // notes export made from it.
        Database db(h.dir.filePath(QStringLiteral("zelvane.mdb")));
        NotesExportContent content;
        QString error;
        QVERIFY2(readNotesAndMarks(db, title, content, error), qPrintable(error));
        // headerInfo is set by hand so the expected bytes are fixed.
        content.headerInfo = QStringLiteral("11/12/2026 10:15:30:100:5:20");
        // The first "record=4" line heads the mark, and the second begins its stored comment,
        // which is the Italian pre-fill and not the English text shown.
        QCOMPARE(notesExportBytes(content), QByteArray("Nome del file: p.txt\r\n"
                                                       "Data e ora creazione file: 11/12/2026 10:15:30:100:5:20\r\n"
                                                       "\r\n"
                                                       "-------------- Mark e commenti --------------\r\n"
                                                       "n\xb0 record=4\r\n"
                                                       "n\xb0 record=4\r\n"
                                                       "\xe8 stato inserito un mark, ma senza nessun commento. "
                                                       "Inserire un commento...\r\n\r\n"));
    }

    // English texts are longer than the Italian ones the windows were laid
    // out for: frame titles, the analyser's measures and the viewer's volts
    // are seen whole.
    void englishFits()
    {
        const auto translators = installTranslators(Language::English);
        MainWindowRig h;
        h.form->show();
        QStringList cut;
        for (QGroupBox *box : h.form->findChildren<QGroupBox *>()) {
            // The title's own margins in the style, on both sides.
            const int title = box->fontMetrics().horizontalAdvance(box->title()) + 16;
            // Only visible boxes count, since a hidden frame's width says nothing.
            if (box->isVisible() && title > box->width())
                cut << box->title();
        }
        FakeClock clock;
        WaveformWindow waveform(h.prompts, std::make_unique<FakeWavePlayer>(clock));
        // A measure label is cut when it is narrower than its size hint.
        for (QLabel *label : waveform.findChild<QGroupBox *>("measuresFrame")->findChildren<QLabel *>())
            if (label->sizeHint().width() > label->width())
                cut << label->text();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));

        RecordingViewerWindow viewer(h.prompts, [] { return 6.0; });
        auto *table = viewer.findChild<QTableView *>();
        QVERIFY(table);
        // 6 / 256 x 255, the longest a volt can be written.
        const int volts = table->fontMetrics().horizontalAdvance(QStringLiteral("5.9765625"));
        // Both volt columns must be wider than that text in the table's font.
        for (int column : {RecordingTableModel::VoltIncrespatura, RecordingTableModel::VoltMarea})
            QVERIFY2(table->horizontalHeader()->sectionSize(column) > volts, qPrintable(QString::number(column)));
    }

    // Starting a recording asks its questions in English; the file it writes
    // is the same as under Italian.
    void recordingMessagesInEnglish()
    {
        const auto translators = installTranslators(Language::English);
        MainWindowRig h;
        h.prompts.shown.clear();
        // In order, the answers are yes to recording, the file, the comment, and no to WAV.
        h.prompts.answers = {true, QVariant::fromValue(FileChoice{h.dir.filePath("p.txt"), "p.txt"}),
                             QStringLiteral("basilico"), false};
        h.child("startButton")->click();
        QVERIFY(h.form->recordingControl().isRecording());
        QCOMPARE(h.prompts.shown, (QStringList{
                                      "Do you want to record? (a file name may be at most 45 characters long) ",
                                      "Write a comment on the file you are about to record",
                                      "Do you also want to record as WAV?",
                                  }));
        // Once recording, the lamp shows its English text.
        QCOMPARE(h.child("recLamp")->text(), QStringLiteral("REC on"));
        // The fixed texts the engines keep, as the real dialogs show them.
        QCOMPARE(translatedText(kSchedulerBusyText),
                 QStringLiteral("The scheduler is on: press Stop in the Scheduler frame before starting a session."));
        // A text with no translation comes back unchanged.
        QCOMPARE(translatedText(QStringLiteral("a text of no one's")), QStringLiteral("a text of no one's"));
    }

    // The real message boxes show the engines' fixed texts translated.
    void realDialogsTranslateFixedTexts()
    {
        const auto translators = installTranslators(Language::English);
        DialogPrompts prompts;
        QString shown;
        // A zero-time timer fires inside the message box's modal loop, reads the box and accepts
        // it so message() returns. If no modal box is found, shown stays empty and the comparison
        // fails.
        QTimer::singleShot(0, this, [&shown] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        prompts.message(kSchedulerBusyText, {}, Prompts::Icon::None);
        QCOMPARE(shown,
                 QStringLiteral("The scheduler is on: press Stop in the Scheduler frame before starting a session."));
    }

    // Files are the same in every language: the notes export keeps its
    // Italian headings under the English windows.
    void filesStayItalian()
    {
        const auto translators = installTranslators(Language::English);
        NotesExportContent content;
        content.title = QStringLiteral("p.txt");
        content.headerInfo = QStringLiteral("11/12/2026 10:15:30:100:5:20");
        content.note = QStringLiteral("basilico");
        // One mark on record 3 with no comment, written out as " senza commento ".
        content.marks = {{QStringLiteral("p.txt"), 3, std::nullopt}};
        QCOMPARE(notesExportBytes(content), QByteArray("Nome del file: p.txt\r\n"
                                                       "Data e ora creazione file: 11/12/2026 10:15:30:100:5:20\r\n"
                                                       "basilico\r\n"
                                                       "-------------- Mark e commenti --------------\r\n"
                                                       "n\xb0 record=3\r\n"
                                                       " senza commento \r\n\r\n"));
    }

    // ZELVANE_LANG=it, or any locale but English: Italian, character for character.
    void italianWithoutTheTranslation()
    {
        const auto translators = installTranslators(Language::Italian);
        MainWindowRig h;
        const QStringList texts = menuTexts(h.form->menuBar()->actions());
        QCOMPARE(texts.first(), QStringLiteral("File ›"));
        QVERIFY(texts.contains(QStringLiteral("Strumenti ›")));
        QVERIFY(texts.contains(QStringLiteral("  Reimposta valori di partenza")));
        QCOMPARE(h.child("backButton")->text(), QStringLiteral("<  Indietro"));
        // Under Italian the fixed text comes back as it is.
        QCOMPARE(translatedText(kSchedulerBusyText), kSchedulerBusyText);
    }

    // The menu keeps the choice for the next start and says so.
    void languageMenuKeepsTheChoice()
    {
        MainWindowRig h;
        // The rig's settings file, read here directly with QSettings.
        const QString settings = h.dir.filePath(QStringLiteral("Zelvane_impostazioni.ini"));
        auto *system = h.child<QAction>("systemLanguageAction");
        auto *english = h.child<QAction>("englishAction");
        // With nothing saved, the system choice is the checked one.
        QVERIFY(system->isChecked());
        h.prompts.shown.clear();
        english->trigger();
        QVERIFY(english->isChecked());
        // English is stored as "en" under lingua/scelta.
        QCOMPARE(QSettings(settings, QSettings::IniFormat).value("lingua/scelta").toString(), QStringLiteral("en"));
        QCOMPARE(h.prompts.shown, QStringList{"La lingua scelta sarà usata dal prossimo avvio di Zelvane."});
        // With the variable unset, startupLanguage decides from the settings file alone.
        qunsetenv("ZELVANE_LANG");
        QCOMPARE(startupLanguage(settings), Language::English); // under LC_ALL=C.UTF-8
        system->trigger();
        // Choosing the system language removes the key instead of storing a value.
        QVERIFY(!QSettings(settings, QSettings::IniFormat).contains("lingua/scelta"));

        // A window opened later shows the saved choice.
        h.child<QAction>("italianAction")->trigger();
        FakeClock clock;
        ScriptedRecorder recorder;
        ScriptedPrompts prompts;
        // A second window, built after Italian was saved, checks italianAction from the start.
        MainWindow form(recorder, clock, prompts);
        QVERIFY(form.findChild<QAction *>("italianAction")->isChecked());
    }

    // ZELVANE_LANG wins at the next start: a choice it overrides says so.
    void languageMenuUnderTheEnvironment()
    {
        MainWindowRig h;
        qputenv("ZELVANE_LANG", "it");
        h.prompts.shown.clear();
        // English differs from ZELVANE_LANG=it, so it gets the warning. Italian, and the system
        // language, which is Italian under the C locale, match it and get the plain message.
        h.child<QAction>("englishAction")->trigger();
        h.child<QAction>("italianAction")->trigger();
        h.child<QAction>("systemLanguageAction")->trigger(); // the locale is C: Italian
        qputenv("ZELVANE_LANG", "en");
        // The environment now matches the choice, so the plain message is shown again.
        h.child<QAction>("englishAction")->trigger();
        // Unset so the variable does not reach the tests that follow.
        qunsetenv("ZELVANE_LANG");
        QCOMPARE(h.prompts.shown, (QStringList{
                                      "La lingua scelta è stata salvata, ma la variabile d'ambiente ZELVANE_LANG=it "
                                      "ha la precedenza: sarà usata dal primo avvio di Zelvane senza di essa.",
                                      "La lingua scelta sarà usata dal prossimo avvio di Zelvane.",
                                      "La lingua scelta sarà usata dal prossimo avvio di Zelvane.",
                                      "La lingua scelta sarà usata dal prossimo avvio di Zelvane.",
                                  }));
    }
};

QTEST_MAIN(TestEnglish)
#include "tst_english.moc"
