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
bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "NAME=VALUE", or nothing.
std::optional<std::pair<QString, double>> parseNamedValue(QByteArrayView token)
{
    const qsizetype equals = token.indexOf('=');
    if (equals < 1 || equals > 16 || !isLetter(token[0]))
        return std::nullopt;
    for (qsizetype i = 1; i < equals; ++i)
        if (!isLetter(token[i]) && !isDigit(token[i]) && token[i] != '_')
            return std::nullopt;
    QByteArrayView number = token.sliced(equals + 1);
    // Digits, at most one ".", a leading sign; never an exponent, inf or nan.
    qsizetype i = (!number.isEmpty() && (number[0] == '-' || number[0] == '+')) ? 1 : 0;
    int digits = 0;
    int points = 0;
    for (; i < number.size(); ++i) {
        if (isDigit(number[i]))
            ++digits;
        else if (number[i] == '.' && ++points == 1)
            continue;
        else
            return std::nullopt;
    }
    if (digits == 0 || digits > 15)
        return std::nullopt;
    bool ok = false;
    const double value = number.toByteArray().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return std::pair<QString, double>{QString::fromLatin1(token.first(equals)), value};
}

} // namespace

std::optional<QList<std::pair<QString, double>>> SerialRecorder::parseEnvironmentLine(QByteArrayView line)
{
    if (line.size() < 2 || line[0] != 'E' || !isBlank(line[1]))
        return std::nullopt;
    QList<std::pair<QString, double>> values;
    qsizetype at = 1;
    for (;;) {
        while (at < line.size() && (isBlank(line[at]) || line[at] == ','))
            ++at;
        if (at == line.size())
            break;
        qsizetype end = at;
        while (end < line.size() && !isBlank(line[end]) && line[end] != ',')
            ++end;
        const std::optional<std::pair<QString, double>> value = parseNamedValue(line.sliced(at, end - at));
        if (!value)
            return std::nullopt;
        values << *value;
        at = end;
    }
    if (values.isEmpty())
        return std::nullopt;
    return values;
}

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
    // Whatever follows a separator is a further value and ignored, but for
    // environment values; anything stuck to the second number makes it
    // something else than a number.
    if (at < line.size() && !takeSeparator(line, at))
        return std::nullopt;
    while (at < line.size()) {
        qsizetype end = at;
        while (end < line.size() && !isBlank(line[end]) && line[end] != ',')
            ++end;
        if (const std::optional<std::pair<QString, double>> value = parseNamedValue(line.sliced(at, end - at)))
            result.environment << *value;
        at = end;
        while (at < line.size() && (isBlank(line[at]) || line[at] == ','))
            ++at;
    }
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
