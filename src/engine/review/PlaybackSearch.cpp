// "Cerca >": the search for the next increspature peak beyond N squares,
// run while the playback it belongs to waits paused.

#include "engine/review/Playback.h"

#include "core/PeakSearch.h"

#include <QCoreApplication>

#include <optional>

namespace zelvane {

namespace {
// The record number shown follows the search this often.
constexpr std::int64_t kProgressMs = 250;
} // namespace

void Playback::searchClicked()
{
    if (m_chart.look().triggerSquares <= 0 || m_current.path().isEmpty() || m_searching)
        return;
    m_searchSquares = m_chart.look().triggerSquares;
    if (m_searchSquares > 3)
        Q_EMIT waitWindowChanged(true);

    m_searchNext = m_recordNumber;
    m_searchScreen = m_recordNumber - 1;
    m_searchReadRecord = false;
    // The peak just shown is not found again: the search goes on after it.
    if (m_searchScreen == m_lastPeakRecord && m_posInRecord > 0 && m_posInRecord < m_lastPeakPosition)
        m_posInRecord = static_cast<std::int16_t>(m_lastPeakPosition);
    m_recordNumber += 1;
    m_activity.startPeakSearch();
    Q_EMIT pauseChanged(true);
    m_searching = true;
    m_lastProgress = m_clock.nowMs();
    m_searchStepper.wakeIn(0);
}

void Playback::searchStep()
{
    if (!m_searching)
        return;
    std::optional<SearchEnd> end;

    m_searchStepper.runSlice([&] {
        // Without a playback there is no open recording to search.
        if (!m_playing || !m_file.isOpen()) {
            end = SearchEnd::Error;
            return false;
        }
        if (m_activity.stopRequested()) {
            end = SearchEnd::NoPeak;
            return false;
        }
        if (m_posInRecord <= 0 || m_posInRecord >= kSamplesPerRecord) {
            if (m_recordNumber > m_recordCount) {
                end = SearchEnd::NoPeak;
                return false;
            }
            if (!m_file.read(m_recordNumber, m_record)) {
                end = SearchEnd::Error;
                return false;
            }
            m_posInRecord = 0;
            m_recordNumber += 1;
            m_searchReadRecord = true;
        }
        const int peak = firstPeakIn(m_record, m_posInRecord + 1, m_searchSquares);
        m_posInRecord = static_cast<std::int16_t>(peak > 0 ? peak : kSamplesPerRecord);
        decodeAt(m_posInRecord);
        if (peak > 0) {
            end = SearchEnd::Peak;
            return false;
        }
        return true;
    });
    if (end) {
        endSearch(*end);
        return;
    }

    const std::int64_t now = m_clock.nowMs();
    if (now - m_lastProgress >= kProgressMs) {
        m_lastProgress = now;
        Q_EMIT recordNumberChanged(m_recordNumber);
    }
    m_searchStepper.wakeIn(0);
}

void Playback::endSearch(SearchEnd how)
{
    m_searching = false;
    m_searchStepper.stop();

    switch (how) {
    case SearchEnd::Peak:
        // A new screen starts with the record that holds the peak, the one
        // on screen when the peak lay in its rest.
        m_lastPeakRecord = m_searchReadRecord ? m_recordNumber - 1 : m_searchScreen;
        m_lastPeakPosition = m_posInRecord;
        m_posInRecord = 0;
        m_chart.endSweep();
        m_recordNumber = m_lastPeakRecord;
        m_activity.endPeakSearch(true);
        Q_EMIT pauseChanged(false);
        break;
    case SearchEnd::NoPeak:
        // A running playback stays paused on its last record; the record
        // box goes back to the screen still shown, and the user is told.
        m_activity.endPeakSearch(false);
        if (m_activity.isRunning()) {
            Q_EMIT recordNumberChanged(m_searchNext);
            Q_EMIT waitWindowChanged(false);
            m_prompts.message(QCoreApplication::translate("zelvane::Playback", "Nessun picco oltre %1 quadretti fino alla fine della registrazione.")
                                  .arg(m_searchSquares));
            if (m_playing)
                schedule(0);
            return;
        }
        break;
    case SearchEnd::Error:
        m_activity.endPeakSearch(true);
        Q_EMIT pauseChanged(false);
        break;
    }
    Q_EMIT recordNumberChanged(m_recordNumber);
    Q_EMIT waitWindowChanged(false);
    if (m_playing)
        schedule(0);
}

} // namespace zelvane
