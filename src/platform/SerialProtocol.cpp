// The device's line protocol: "[N:]A<sep>B", two 10-bit converter values
// and an optional sequence number, as SerialRecorder.h describes it.
#include "platform/SerialRecorder.h"

#include <algorithm>
#include <limits>

namespace zelvane {

namespace {
// The converter gives 10 bits.
constexpr int kLargestValue = 1023;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits at `at`, as a converter value; advances past them.
std::optional<int> takeValue(QByteArrayView line, qsizetype &at)
{
    const qsizetype start = at;
    int value = 0;
    while (at < line.size() && isDigit(line[at])) {
        value = value * 10 + (line[at] - '0');
        if (value > kLargestValue)
            return std::nullopt;
        ++at;
    }
    if (at == start)
        return std::nullopt;
    return value;
}

// "digits:" at `at`; advances past the colon. Leaves `at` alone otherwise.
std::optional<std::uint64_t> takeSequence(QByteArrayView line, qsizetype &at)
{
    qsizetype i = at;
    std::uint64_t value = 0;
    while (i < line.size() && isDigit(line[i])) {
        const unsigned digit = unsigned(line[i] - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
        ++i;
    }
    if (i == at || i >= line.size() || line[i] != ':')
        return std::nullopt;
    at = i + 1;
    return value;
}

// Blanks, at most one comma, blanks; at least one of them.
bool takeSeparator(QByteArrayView line, qsizetype &at)
{
    const qsizetype start = at;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    if (at < line.size() && line[at] == ',')
        ++at;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    return at > start;
}
} // namespace

std::optional<SerialRecorder::Line> SerialRecorder::parseProtocolLine(QByteArrayView line)
{
    qsizetype at = 0;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    Line result;
    result.sequence = takeSequence(line, at);
    const std::optional<int> first = takeValue(line, at);
    if (!first || !takeSeparator(line, at))
        return std::nullopt;
    const std::optional<int> second = takeValue(line, at);
    if (!second)
        return std::nullopt;
    // Whatever follows a separator is a further value and ignored; anything
    // stuck to the second number makes it something else than a number.
    if (at < line.size() && !takeSeparator(line, at))
        return std::nullopt;
    result.increspature = *first / 4;
    result.marea = *second / 4;
    return result;
}

std::optional<QString> SerialRecorder::parseIdentityLine(QByteArrayView line)
{
    if (!line.startsWith("I "))
        return std::nullopt;
    QByteArrayView id = line.sliced(2);
    while (!id.isEmpty() && isBlank(id.back()))
        id.chop(1);
    while (!id.isEmpty() && isBlank(id.front()))
        id = id.sliced(1);
    if (id.isEmpty() || id.size() > 32)
        return std::nullopt;
    for (const char c : id)
        if (c <= ' ' || c > '~')
            return std::nullopt;
    return QString::fromLatin1(id);
}

std::optional<std::pair<int, int>> SerialRecorder::parseLine(QByteArrayView line)
{
    const std::optional<Line> parsed = parseProtocolLine(line);
    if (!parsed)
        return std::nullopt;
    return std::pair<int, int>{parsed->increspature, parsed->marea};
}

std::int64_t SerialRecorder::missedBetween(std::uint64_t previous, std::uint64_t next, std::uint64_t largestSeen)
{
    if (next == previous + 1)
        return 0;
    if (next > previous) {
        const std::uint64_t missed = next - previous - 1;
        return missed > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                                 : std::int64_t(missed);
    }
    const std::uint64_t largest = std::max(largestSeen, previous);
    std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    for (const std::uint64_t t : {std::uint64_t(0xFF), std::uint64_t(0xFFFF), std::uint64_t(0xFFFFFFFF)}) {
        if (largest <= t) {
            top = t;
            break;
        }
    }
    // Numbers after `previous` up to the top, then from 0 up to `next`.
    const std::uint64_t missed = (top - previous) + next;
    const std::uint64_t half = top / 2 + 1;
    if (missed >= half)
        return -1;
    return std::int64_t(missed);
}

} // namespace zelvane
