/*
 * Turns each reading batch into a server-sent-events text block with a running id and keeps those
 * blocks in a deque, ordered by id, alongside their arrival time. add() numbers, formats and
 * stores a batch, then drops events that arrived more than m_keepMs earlier. since()
 * binary-searches the deque, which stays sorted because ids only grow. The text is held by a
 * shared pointer, so the stored event and every caller refer to one string.
 */
#include "web/LiveFeed.h"

#include <algorithm>

namespace zelvane::web {

namespace {

template <typename T>
void appendList(std::string &out, const std::vector<T> &values)
{
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ',';
        // A common cast lets one template serve both the uint8_t channel lists and the int32_t
        // offsets; a byte value of 200 prints as "200".
        out += std::to_string(static_cast<long long>(values[i]));
    }
    out += ']';
}

} // namespace

std::string LiveFeed::eventText(std::uint64_t id, const ReadingBatch &b)
{
    std::string out = "id: " + std::to_string(id) + "\nevent: r\ndata: {\"r\":" + std::to_string(b.recorder)
                      + ",\"n\":" + std::to_string(b.first) + ",\"t\":" + std::to_string(b.startMs)
                      + ",\"m\":" + std::to_string(b.missed) + ",\"d\":";
    appendList(out, b.offsetsMs);
    out += ",\"i\":";
    appendList(out, b.increspature);
    out += ",\"a\":";
    appendList(out, b.marea);
    out += "}\n\n";
    return out;
}

std::shared_ptr<const std::string> LiveFeed::add(const ReadingBatch &batch, std::int64_t nowMs)
{
    const std::uint64_t id = m_next++;
    auto text = std::make_shared<const std::string>(eventText(id, batch));
    m_events.push_back({id, nowMs, text});
    // Pruning only from the front assumes nowMs never goes backward between calls.
    while (!m_events.empty() && m_events.front().arrivedMs < nowMs - m_keepMs)
        m_events.pop_front();
    return text;
}

std::vector<std::shared_ptr<const std::string>> LiveFeed::since(std::optional<std::uint64_t> lastId) const
{
    std::vector<std::shared_ptr<const std::string>> out;
    auto from = m_events.begin();
    // upper_bound finds the first event whose id exceeds lastId. If lastId has already aged out,
    // every held event is returned; if it is beyond the newest event, none is.
    if (lastId)
        from = std::upper_bound(m_events.begin(), m_events.end(), *lastId,
                                [](std::uint64_t id, const Event &e) { return id < e.id; });
    for (auto it = from; it != m_events.end(); ++it)
        out.push_back(it->text);
    return out;
}

} // namespace zelvane::web
