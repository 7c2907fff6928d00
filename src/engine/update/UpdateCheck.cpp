/*
 * Runs one update check as a small state machine driven by a single-shot timer. check() starts
 * loading the version page and enters the page phase. step() waits out the page, then asks the
 * source for the cookie until one comes or the wait runs out. Every path ends in finish(), which
 * stops the timer, cancels the load and reports the result. A generation counter shared with the
 * load's callback makes a late answer be dropped, and evaluate() opens the download page for the
 * first version that is newer than the program.
 */
#include "engine/update/UpdateCheck.h"

#include "engine/update/CookieText.h"
#include "engine/update/UpdateAddress.h"

#include "Version.h"

#include <algorithm>

#include <QCoreApplication>

namespace zelvane {

QString UpdateCheck::upToDateText(const QString &version)
{
    return QCoreApplication::translate("zelvane::UpdateCheck", "Il tuo programma è già aggiornato all'ultima versione disponibile -> Ver.") + version;
}

QString UpdateCheck::newerVersionText(const QString &version)
{
    return QCoreApplication::translate("zelvane::UpdateCheck", "E' disponibile una versione più aggiornata del programma (Versione ") + version
           + QCoreApplication::translate("zelvane::UpdateCheck", "), adesso il programma sarà chiuso e verrà aperto un browser da dove puoi scaricare "
                            "l'aggiornamento, dopo riavvia il programma");
}

UpdateCheck::UpdateCheck(UpdateSource &source, Clock &clock, Prompts &prompts, QObject *parent)
    : QObject(parent)
    , m_source(source)
    , m_clock(clock)
    , m_prompts(prompts)
    , m_host(updateHost())
{
    setProgramVersion(kVersionMajor, kVersionMinor);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &UpdateCheck::step);
}

void UpdateCheck::setProgramVersion(int major, int minor)
{
    // Goes through versionNumber like the cookie's versions do, so major 5 and minor 10 give
    // "5.10", which reads 5.1, the same number a cookie's "5.10" reads.
    m_programNumber = versionNumber(QStringLiteral("%1.%2").arg(major).arg(minor));
}

void UpdateCheck::check()
{
    if (isRunning())
        return;
    m_phase = Phase::Page;
    m_pageDone = false;
    m_pageAnswered = false;
    m_newerVersion.clear();
    Q_EMIT waitWindowChanged(true);

    m_pageDeadline = m_clock.nowMs() + kPageWaitMs;
    const int generation = ++*m_generation;
    // The weak pointer no longer locks once this object and its counter are gone, so the callback
    // never touches a destroyed check.
    const std::weak_ptr<int> alive = m_generation;
    m_source.loadPage(versionPageUrl(m_host), [this, generation, alive](bool answered) {
        const std::shared_ptr<int> current = alive.lock();
        if (!current || *current != generation || m_phase == Phase::Idle)
            return;
        // Answered or failed, the page has done all it can for the cookie.
        m_pageDone = true;
        m_pageAnswered = answered;
        // Pulls the next cookie ask forward to now, so a page that has finished is followed by an
        // ask at once, without waiting out the rest of a 5 s retry interval.
        m_nextAsk = std::min(m_nextAsk, m_clock.nowMs());
        schedule(m_clock.nowMs());
    });
    schedule(m_pageDeadline);
}

void UpdateCheck::openDownloadPage()
{
    const QUrl page = downloadPageUrl(m_host);
    if (!m_source.openInBrowser(page))
        Q_EMIT browserNotOpened(page);
}

void UpdateCheck::step()
{
    // A nested call while a step is running does nothing, and so does any call after finish.
    if (m_inStep || m_phase == Phase::Idle)
        return;
    m_inStep = true;
    const std::int64_t now = m_clock.nowMs();

    if (m_phase == Phase::Page) {
        if (!m_pageDone && now < m_pageDeadline) {
            schedule(m_pageDeadline);
            m_inStep = false;
            return;
        }
        if (!m_pageDone)
            m_prompts.message(kSlowPageText, kTitle);
        // The page may go on loading: a cookie it sets later still counts.
        if (askCookie()) {
            m_inStep = false;
            return;
        }
        m_phase = Phase::Cookie;
        m_cookieDeadline = m_clock.nowMs() + m_cookieWaitMs;
        // With the next ask set to now, the branch below asks once more straight away, before the
        // 5 s retries begin.
        m_nextAsk = m_clock.nowMs();
    }

    const std::int64_t at = m_clock.nowMs();
    if (at >= m_cookieDeadline) {
        // One last ask when the time is up. A server that answered is there:
        // what it lacks is the version, not the connection.
        if (!askCookie()) {
            m_prompts.message(m_pageAnswered ? kNoVersionText : kNoConnectionText, kTitle);
            finish(m_pageAnswered ? Result::NoVersion : Result::NoConnection);
        }
    } else if (at >= m_nextAsk) {
        if (askCookie()) {
            // done
        } else if (m_pageDone && !m_pageAnswered) {
            // The load failed and left no cookie: waiting cannot bring one.
            m_prompts.message(kNoConnectionText, kTitle);
            finish(Result::NoConnection);
        } else {
            // Moves the next ask past now in whole retry intervals: if the ask was due at 0 and
            // this step runs at 12000, the next ask is at 15000.
            while (m_nextAsk <= at)
                m_nextAsk += kCookieRetryMs;
            schedule(std::min(m_nextAsk, m_cookieDeadline));
        }
    } else {
        schedule(std::min(m_nextAsk, m_cookieDeadline));
    }
    m_inStep = false;
}

bool UpdateCheck::askCookie()
{
    const std::optional<QByteArray> text = m_source.takeCookieText(versionPageUrl(m_host));
    if (!text)
        return false;
    finish(evaluate(*text));
    return true;
}

UpdateCheck::Result UpdateCheck::evaluate(const QByteArray &cookieText)
{
    const QStringList versions = versionsInCookie(decodeCookieText(cookieText.left(kCookieTextLimit)));
    for (const QString &version : versions) {
        // A version that is not newer gets its own up-to-date message and the loop goes on, so a
        // cookie that names several versions can show several messages.
        if (m_programNumber >= versionNumber(version)) {
            m_prompts.message(upToDateText(version), kTitle);
            continue;
        }
        m_newerVersion = version;
        Q_EMIT waitWindowChanged(false);
        m_prompts.message(newerVersionText(version), kTitle);
        openDownloadPage();
        return Result::NewerVersion;
    }
    return versions.isEmpty() ? Result::NoVersion : Result::UpToDate;
}

void UpdateCheck::finish(Result result)
{
    m_phase = Phase::Idle;
    m_timer.stop();
    // Bumping the generation makes any later page callback return without doing anything.
    ++*m_generation;
    m_source.cancelLoad();
    Q_EMIT waitWindowChanged(false);
    Q_EMIT finished(result);
}

void UpdateCheck::schedule(std::int64_t atMs)
{
    // The delay is clamped to 0..30000 ms. A deadline further off just wakes step early, and step
    // schedules again; the clamp also keeps the cast to int in range.
    const std::int64_t delay = std::clamp<std::int64_t>(atMs - m_clock.nowMs(), 0, kCookieWaitMs);
    m_timer.start(static_cast<int>(delay));
}

} // namespace zelvane
