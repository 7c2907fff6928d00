/*
 * Keeps one entry per recorder, each pairing a NamedPrompts with the RecorderSession that messages
 * through it, in the order add() was called. start, startStopped, stopAll and setPausedAll hand
 * the same command to the sessions, and every session's activityChanged is forwarded as the set's
 * own activityChanged. Each session holds a reference to its entry's prompts, so every teardown
 * path must end the session first.
 */
#include "engine/live/RecorderSet.h"

#include "core/RecordingNames.h"

#include <algorithm>

namespace zelvane {

RecorderSet::RecorderSet(Clock &clock, Prompts &prompts, QObject *parent)
    : QObject(parent), m_clock(clock), m_prompts(prompts)
{
}

RecorderSet::~RecorderSet()
{
    // Ends every session here, before the set's own members are destroyed.
    clear();
}

RecorderSession &RecorderSet::add(const QString &name, std::unique_ptr<Recorder> device)
{
    Entry entry;
    // Created before the session, which keeps a reference to it; the unique_ptr keeps that address
    // fixed when push_back moves entries.
    entry.prompts = std::make_unique<NamedPrompts>(m_prompts, name);
    entry.session = std::make_unique<RecorderSession>(name, std::move(device), m_clock, *entry.prompts);
    RecorderSession &session = *entry.session;
    connect(&session, &RecorderSession::activityChanged, this, &RecorderSet::activityChanged);
    // A recording that cannot be written ends that recorder's session alone;
    // the message names it, and the others go on.
    connect(&session.control(), &RecordingControl::writeFailed, &session, &RecorderSession::stop, Qt::QueuedConnection);
    m_entries.push_back(std::move(entry));
    return session;
}

void RecorderSet::clear()
{
    // Out of the set before they end, so what they tell on the way finds
    // the set as it will be. Each session ends before its prompts go.
    std::vector<Entry> gone = std::move(m_entries);
    // A moved-from vector is valid but unspecified, so it is emptied explicitly.
    m_entries.clear();
    // Only the session is reset here; its prompts go when `gone` leaves scope, after the loop.
    for (Entry &e : gone)
        e.session.reset();
}

bool RecorderSet::anyRunning() const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const Entry &e) { return e.session->activity() != RecorderSession::Activity::Stopped; });
}

bool RecorderSet::anyStopped() const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const Entry &e) { return e.session->activity() == RecorderSession::Activity::Stopped; });
}

bool RecorderSet::allPaused() const
{
    // One stopped session and one paused gives true; if every session is stopped, `any` stays
    // false.
    bool any = false;
    for (const Entry &e : m_entries) {
        if (e.session->activity() == RecorderSession::Activity::Stopped)
            continue;
        if (!e.session->sessionActivity().isPaused())
            return false;
        any = true;
    }
    return any;
}

RecordingRequest RecorderSet::requestFor(const RecordingRequest &chosen, const QString &name)
{
    RecordingRequest request = chosen;
    request.path = recorderChosenName(chosen.path, name);
    // With replace false, recordingStart gives an existing file a dated name beside it.
    request.replace = false;
    return request;
}

bool RecorderSet::start(int i, const std::optional<RecordingRequest> &chosen)
{
    RecorderSession &session = at(i);
    // A NotResponding session also counts as running and is refused.
    if (session.activity() != RecorderSession::Activity::Stopped)
        return false;
    std::optional<RecordingRequest> request;
    if (chosen)
        request = requestFor(*chosen, session.name());
    return session.start(request);
}

int RecorderSet::startStopped(const std::optional<RecordingRequest> &chosen)
{
    int started = 0;
    for (int i = 0; i < size(); ++i) {
        // Counted only when the session's own start succeeds.
        if (at(i).activity() == RecorderSession::Activity::Stopped && start(i, chosen))
            ++started;
    }
    return started;
}

void RecorderSet::stopAll()
{
    for (Entry &e : m_entries)
        e.session->stop();
}

void RecorderSet::setPausedAll(bool paused)
{
    for (Entry &e : m_entries)
        e.session->setPaused(paused);
}

} // namespace zelvane
