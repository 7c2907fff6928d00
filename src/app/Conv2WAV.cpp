/*
 * The conversion window: disabled option groups that show the fixed output format, a button that
 * asks for a text recording and hands it to ConversionEngine, and a progress bar fed by the
 * engine's progress signal. From startConversion until the engine's finished signal, the button
 * stays disabled, the cursor shows waiting and the optional wait window is up; conversionEnded
 * undoes all of these.
 */
#include "app/Conv2WAV.h"

#include "app/Glyphs.h"
#include "app/Twips.h"
#include "app/WaitWindow.h"

#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace zelvane {

namespace {

// Positions are given in twips and converted by twipsRect. Each option sits 280 twips below the
// one before, starting at 240; for example, index 4 is at 240 + 4 * 280 = 1360.
QRadioButton *option(QGroupBox *group, const QString &caption, const char *name, int index)
{
    auto *b = new QRadioButton(caption, group);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(twipsRect(120, 240 + index * 280, 1300, 260));
    return b;
}

// The group is disabled, so its radio buttons show the format but cannot be clicked.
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

Conv2WAV::Conv2WAV(Prompts &prompts, WaitWindow *waitWindow, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_prompts(prompts)
    , m_wait(waitWindow)
    , m_engine(prompts)
{
    setObjectName(QStringLiteral("Conv2WAV"));
    setWindowTitle(tr("Zelvane - conversione registrazione in file WAV"));
    setWindowIcon(programIcon());

    Frame1 = group(this, tr("Hz"), "Frame1", twipsRect(240, 240, 1700, 1800));
    option(Frame1, QStringLiteral("48000"), "freq1", 0);
    option(Frame1, QStringLiteral("44100"), "freq2", 1);
    option(Frame1, QStringLiteral("22050"), "freq3", 2);
    option(Frame1, QStringLiteral("11025"), "freq4", 3);
    freq5 = option(Frame1, QStringLiteral("8000"), "freq5", 4);
    // The checked options are 8000 Hz, mono and 8 bits, the only format every conversion produces.
    freq5->setChecked(true);

    Frame2 = group(this, tr("Channel"), "Frame2", twipsRect(2160, 240, 1700, 900));
    canali1 = option(Frame2, tr("Mono"), "canali1", 0);
    canali2 = option(Frame2, tr("Stereo"), "canali2", 1);
    canali1->setChecked(true);

    Frame3 = group(this, tr("Bits"), "Frame3", twipsRect(2160, 1140, 1700, 900));
    bit1 = option(Frame3, QStringLiteral("8"), "bit1", 0);
    bit2 = option(Frame3, QStringLiteral("16"), "bit2", 1);
    bit1->setChecked(true);

    cmd_startWAV = new QPushButton(tr("Converti registrazione in file WAV"), this);
    cmd_startWAV->setObjectName(QStringLiteral("cmd_startWAV"));
    cmd_startWAV->setGeometry(twipsRect(4140, 360, 3900, 600));
    cmdExit = new QPushButton(tr("Esci"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setGeometry(twipsRect(4140, 1440, 3900, 600));

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setGeometry(twipsRect(240, 2220, 7800, 300));
    m_progress->setVisible(false);

    // The fixed size is in twips too, matching the right and bottom edges of the progress bar plus
    // a margin.
    setFixedSize(px(8340), px(2760));

    connect(cmd_startWAV, &QPushButton::clicked, this, &Conv2WAV::startConversion);
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    // The range is never below 1, so a zero total does not turn the bar into a busy indicator:
    // with total 0 the range is 0 to 1 and the value is 1, a full bar. Totals above the int range
    // would be cut by the casts.
    connect(&m_engine, &ConversionEngine::progress, this, [this](qint64 done, qint64 total) {
        m_progress->setRange(0, int(std::max<qint64>(total, 1)));
        m_progress->setValue(int(total > 0 ? done : 1));
    });
    connect(&m_engine, &ConversionEngine::finished, this, &Conv2WAV::conversionEnded);
}

void Conv2WAV::startConversion()
{
    // Guards against a second start while a conversion runs, for example from a direct slot call,
    // since the button is already disabled.
    if (m_engine.isRunning())
        return;
    // The button is disabled before the file prompt, so it cannot be pressed again while the
    // prompt is open.
    cmd_startWAV->setEnabled(false);
    const FileChoice choice = m_prompts.openFile(tr("Text files (*.TXT)|*.txt"));
    // A blank file name is taken as a cancelled prompt; the button is re-enabled and nothing else
    // has changed.
    if (choice.fileName.trimmed().isEmpty()) {
        cmd_startWAV->setEnabled(true);
        return;
    }
    if (m_wait)
        m_wait->showWaiting(tr("Zelvane - attendere elaborazione in corso"));
    setCursor(Qt::WaitCursor);
    m_progress->setValue(0);
    m_progress->setVisible(true);
    // Returns at once. conversionEnded runs when the engine emits finished.
    m_engine.start(choice.fileName);
}

// Undoes each step of startConversion: the cursor, the progress bar, the wait window and, last,
// the button.
void Conv2WAV::conversionEnded()
{
    unsetCursor();
    m_progress->setVisible(false);
    if (m_wait)
        m_wait->hideWaiting();
    cmd_startWAV->setEnabled(true);
}

} // namespace zelvane
