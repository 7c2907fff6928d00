/*
 * Defines the five event options shared by several commands and turns their parsed values into an
 * EventRule. addTo must be given the parser before parsing. rule() then checks that exactly one of
 * --squares and --volts is set, validates each value given, and prints the first problem on
 * stderr, prefixed by the command name. The channel, the minimum duration and the join keep
 * EventRule's defaults when not given.
 */
#include "cli/EventOptions.h"
#include "core/FullScale.h"

#include "cli/Console.h"


#include <cmath>

namespace zelvane::cli {

EventOptions::EventOptions()
    : m_squares(QStringLiteral("squares"), QStringLiteral("squares"), QStringLiteral("N"))
    , m_volts(QStringLiteral("volts"), QStringLiteral("volts"), QStringLiteral("V"))
    , m_channel(QStringLiteral("channel"), QStringLiteral("channel"), QStringLiteral("NAME"))
    , m_minDuration(QStringLiteral("min-duration"), QStringLiteral("seconds"), QStringLiteral("S"))
    , m_join(QStringLiteral("join"), QStringLiteral("seconds"), QStringLiteral("S"))
{
}

void EventOptions::addTo(QCommandLineParser &parser) const
{
    parser.addOptions({m_squares, m_volts, m_channel, m_minDuration, m_join});
}

bool EventOptions::anySet(const QCommandLineParser &parser) const
{
    for (const QCommandLineOption *o : {&m_squares, &m_volts, &m_channel, &m_minDuration, &m_join})
        if (parser.isSet(*o))
            return true;
    return false;
}

QString EventOptions::usage()
{
    return QStringLiteral("--squares N | --volts V [--channel increspatura|marea] [--min-duration S] [--join S]");
}

namespace {
// A finite number of at least 0, "." as the decimal point.
bool seconds(const QString &text, double &value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value) && value >= 0 && value <= 1e9;
}
} // namespace

bool EventOptions::rule(const QCommandLineParser &parser, const QString &command, EventRule &rule) const
{
    const auto fail = [&](const QString &why) {
        printError(QStringLiteral("%1: %2").arg(command, why));
        return false;
    };
    // Setting both options fails, and so does setting neither.
    if (parser.isSet(m_squares) == parser.isSet(m_volts))
        return fail(QStringLiteral("give either --squares N or --volts V"));
    // The rule is reset only after the either-or check; from here on, options left unset keep
    // EventRule's defaults.
    rule = EventRule{};
    rule.fullScaleVolt = kFullScaleVolt;
    if (parser.isSet(m_squares)) {
        bool ok = false;
        const int n = parser.value(m_squares).toInt(&ok);
        if (!ok || n < 0 || n > 4)
            return fail(QStringLiteral("--squares must be a whole number from 0 to 4, not '%1'")
                            .arg(parser.value(m_squares)));
        rule.squares = n;
    } else {
        double v = 0;
        // Volts must stay below half the full scale: with a full scale of 10, every value under 5
        // is accepted.
        if (!seconds(parser.value(m_volts), v) || v >= rule.fullScaleVolt / 2)
            return fail(QStringLiteral("--volts must be a number from 0 to less than %1, not '%2'")
                            .arg(rule.fullScaleVolt / 2)
                            .arg(parser.value(m_volts)));
        rule.volts = v;
    }
    if (parser.isSet(m_channel)) {
        const QString name = parser.value(m_channel);
        if (name == QLatin1String("increspatura"))
            rule.channel = RecordingOverview::Increspatura;
        else if (name == QLatin1String("marea"))
            rule.channel = RecordingOverview::Marea;
        else
            return fail(QStringLiteral("--channel must be increspatura or marea, not '%1'").arg(name));
    }
    // Each of these two is checked only when given; seconds() writes the parsed number straight
    // into the rule.
    if (parser.isSet(m_minDuration) && !seconds(parser.value(m_minDuration), rule.minDuration))
        return fail(QStringLiteral("--min-duration must be a number of seconds, not '%1'")
                        .arg(parser.value(m_minDuration)));
    if (parser.isSet(m_join) && !seconds(parser.value(m_join), rule.join))
        return fail(QStringLiteral("--join must be a number of seconds, not '%1'").arg(parser.value(m_join)));
    return true;
}

} // namespace zelvane::cli
