/*
 * The conversion window, which turns a recording chosen in the file dialog into WAV output through
 * ConversionEngine. Its option groups are disabled and only show the one format produced.
 * startConversion disables the button, shows the wait window and progress bar and starts the
 * engine; the engine's progress signal drives the bar, and its finished signal reaches
 * conversionEnded, which restores everything. The engine is a member, so it lives exactly as long
 * as the window.
 */
#include "app/ConvertWindow.h"

#include "app/Glyphs.h"
#include "app/Twips.h"
#include "app/WaitWindow.h"

#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace zelvane {

namespace {

// Radio buttons are laid out in twips. Each index moves the button 280 twips down from a top of
// 240, so index 2 sits at 800.
QRadioButton *option(QGroupBox *group, const QString &caption, const char *name, int index)
{
    auto *b = new QRadioButton(caption, group);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(twipsRect(120, 240 + index * 280, 1300, 260));
    return b;
}

// Disabling the group disables all its options, so the shown format cannot be changed.
QGroupBox *group(QWidget *parent, const QString &caption, const char *name, QRect rect)
{
    auto *g = new QGroupBox(caption, parent);
    g->setObjectName(QLatin1String(name));
    g->setGeometry(rect);
    // Shown for what they are, never changed: every conversion is 8000 Hz mono 8 bits.
    g->setEnabled(false);
    return g;
}

} // namespace

ConvertWindow::ConvertWindow(Prompts &prompts, WaitWindow *waitWindow, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_prompts(prompts)
    , m_wait(waitWindow)
    , m_engine(prompts)
{
    setObjectName(QStringLiteral("ConvertWindow"));
    setWindowTitle(tr("Zelvane - conversione registrazione in file WAV"));
    setWindowIcon(programIcon());

    m_rateFrame = group(this, tr("Hz"), "rateFrame", twipsRect(240, 240, 1700, 1800));
    option(m_rateFrame, QStringLiteral("48000"), "rate48000", 0);
    option(m_rateFrame, QStringLiteral("44100"), "rate44100", 1);
    option(m_rateFrame, QStringLiteral("22050"), "rate22050", 2);
    option(m_rateFrame, QStringLiteral("11025"), "rate11025", 3);
    m_rate8000 = option(m_rateFrame, QStringLiteral("8000"), "rate8000", 4);
    // The checked options, 8000 Hz, mono and 8 bits, are the output format; the other options are
    // there only to show what is not offered.
    m_rate8000->setChecked(true);

    m_channelsFrame = group(this, tr("Channel"), "channelsFrame", twipsRect(2160, 240, 1700, 900));
    m_mono = option(m_channelsFrame, tr("Mono"), "mono", 0);
    m_stereo = option(m_channelsFrame, tr("Stereo"), "stereo", 1);
    m_mono->setChecked(true);

    m_bitsFrame = group(this, tr("Bits"), "bitsFrame", twipsRect(2160, 1140, 1700, 900));
    m_bits8 = option(m_bitsFrame, QStringLiteral("8"), "bits8", 0);
    m_bits16 = option(m_bitsFrame, QStringLiteral("16"), "bits16", 1);
    m_bits8->setChecked(true);

    m_convertButton = new QPushButton(tr("Converti registrazione in file WAV"), this);
    m_convertButton->setObjectName(QStringLiteral("convertButton"));
    m_convertButton->setGeometry(twipsRect(4140, 360, 3900, 600));
    m_exitButton = new QPushButton(tr("Esci"), this);
    m_exitButton->setObjectName(QStringLiteral("exitButton"));
    m_exitButton->setGeometry(twipsRect(4140, 1440, 3900, 600));

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setGeometry(twipsRect(240, 2220, 7800, 300));
    m_progress->setVisible(false);

    // The size is fixed in twips, so the absolute layout above keeps its margins.
    setFixedSize(px(8340), px(2760));

    connect(m_convertButton, &QPushButton::clicked, this, &ConvertWindow::startConversion);
    connect(m_exitButton, &QPushButton::clicked, this, &QWidget::close);
    // A zero total would make QProgressBar show a busy indicator. The range is therefore kept at 1
    // or more, and a full bar is shown instead; for example, done 40 of total 200 gives 20%, while
    // total 0 gives 1 of 1.
    connect(&m_engine, &ConversionEngine::progress, this, [this](qint64 done, qint64 total) {
        m_progress->setRange(0, int(std::max<qint64>(total, 1)));
        m_progress->setValue(int(total > 0 ? done : 1));
    });
    connect(&m_engine, &ConversionEngine::finished, this, &ConvertWindow::conversionEnded);
}

void ConvertWindow::startConversion()
{
    // A conversion already running is not restarted, even if the slot is called directly.
    if (m_engine.isRunning())
        return;
    // Disabled before the prompt, so a second click cannot open another prompt or start a second
    // conversion.
    m_convertButton->setEnabled(false);
    const FileChoice choice = m_prompts.openFile(tr("Text files (*.TXT)|*.txt"));
    // A blank name means the prompt was cancelled; only the button needs restoring.
    if (choice.fileName.trimmed().isEmpty()) {
        m_convertButton->setEnabled(true);
        return;
    }
    if (m_wait)
        m_wait->showWaiting(tr("Zelvane - attendere elaborazione in corso"));
    setCursor(Qt::WaitCursor);
    m_progress->setValue(0);
    m_progress->setVisible(true);
    // The engine works on its own; the progress and finished connections made in the constructor
    // report back.
    m_engine.start(choice.fileName);
}

// Restores, in turn, everything startConversion changed; the button comes back last, so a new
// conversion can start only after the window is reset.
void ConvertWindow::conversionEnded()
{
    unsetCursor();
    m_progress->setVisible(false);
    if (m_wait)
        m_wait->hideWaiting();
    m_convertButton->setEnabled(true);
}

} // namespace zelvane
