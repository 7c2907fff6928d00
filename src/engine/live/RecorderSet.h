#pragma once

#include "engine/live/RecorderSession.h"
#include "engine/live/StartDialogs.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/Recorder.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelvane {

// Prompts that put a recorder's name before every message it gives, so that
// with several recorders the user reads which one spoke ("Pianta A: ...").
// Questions go through unchanged: a session asks none once it runs.
class NamedPrompts : public Prompts
{
public:
    NamedPrompts(Prompts &inner, const QString &name) : m_inner(inner), m_name(name) {}

    void message(const QString &text, const QString &title = {}, Icon icon = Icon::None) override
    {
        m_inner.message(QStringLiteral("%1: %2").arg(m_name, text), title, icon);
    }
    bool askYesNo(const QString &text, const QString &title, Icon icon, bool defaultNo) override
    {
        return m_inner.askYesNo(text, title, icon, defaultNo);
    }
    std::optional<QString> inputText(const QString &prompt, const QString &title, const QString &initial) override
    {
        return m_inner.inputText(prompt, title, initial);
    }
    FileChoice saveFile(const QString &filter, const QString &initialPath) override
    {
        return m_inner.saveFile(filter, initialPath);
    }
    FileChoice openFile(const QString &filter, const QString &initialPath) override
    {
        return m_inner.openFile(filter, initialPath);
    }
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override { return m_inner.chooseColour(initial); }

private:
    Prompts &m_inner;
    QString m_name;
};

// The recorders of the window when it has several: one RecorderSession per
// recorder, side by side on one clock, started, paused and stopped together
// or one by one. Each session keeps its own state; the set only hands the
// same commands to several of them and names their recordings.
class RecorderSet : public QObject
{
    Q_OBJECT

public:
    RecorderSet(Clock &clock, Prompts &prompts, QObject *parent = nullptr);
    ~RecorderSet() override;

    // A session for `device`, whose recordings carry `name`; its messages
    // are prefixed with the name.
    RecorderSession &add(const QString &name, std::unique_ptr<Recorder> device);
    // Ends every session and lets its device go.
    void clear();

    int size() const { return static_cast<int>(m_entries.size()); }
    RecorderSession &at(int i) { return *m_entries[static_cast<size_t>(i)].session; }
    const RecorderSession &at(int i) const { return *m_entries[static_cast<size_t>(i)].session; }
    // What session `i` tells its user through: the set's prompts, its name first.
    Prompts &promptsOf(int i) { return *m_entries[static_cast<size_t>(i)].prompts; }

    bool anyRunning() const;
    bool anyStopped() const;
    // Every running session paused (false when none runs).
    bool allPaused() const;

    // The recording a recorder named `name` makes of the one the user asked
    // for: its name goes into the file name ("prova.txt" becomes
    // "prova_Pianta-A.txt", then dated with its own @N). The question before
    // replacing was about the chosen name, not this one: an existing file of
    // this name is never replaced, it gets the next number.
    static RecordingRequest requestFor(const RecordingRequest &chosen, const QString &name);

    // Starts session `i` unless it runs, recording as `chosen` asks under
    // its own name. False when it did not start (its message was shown).
    bool start(int i, const std::optional<RecordingRequest> &chosen);
    // Starts every session that does not run; the number started.
    int startStopped(const std::optional<RecordingRequest> &chosen);
    void stopAll();
    void setPausedAll(bool paused);

Q_SIGNALS:
    // Any session's activity changed.
    void activityChanged();

private:
    struct Entry
    {
        std::unique_ptr<NamedPrompts> prompts;
        std::unique_ptr<RecorderSession> session;
    };
    Clock &m_clock;
    Prompts &m_prompts;
    std::vector<Entry> m_entries;
};

} // namespace zelvane
