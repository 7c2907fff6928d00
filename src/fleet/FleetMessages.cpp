/*
 * Builds the JSON payloads and Home Assistant discovery messages the publisher sends, and folds
 * readings into one-second summaries. SummaryBuilder::add() keeps one open SecondSummary and
 * returns the previous one when a reading of a different second arrives; flush() hands over the
 * open one when a session ends. summaryPayload() turns a summary into min, mean and max in volts
 * per channel. The status, offline and event payloads carry their times through isoUtc().
 */
#include "fleet/FleetMessages.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace zelvane::fleet {

namespace {
QByteArray compact(const QJsonObject &o)
{
    // The compact form puts no newline in a payload, so each message fits one journal line.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Volts to a tenth of a millivolt: finer than one step (23.4 mV) needs, and
// short on the wire.
double roundedVolts(double reading)
{
    // For example, reading 1 gives 6 × 1 / 256 = 0.0234375 V, stored as 0.0234, and reading 128
    // gives exactly 3.0.
    return std::round(readingVolts(reading) * 10000.0) / 10000.0;
}
} // namespace

QString isoUtc(const QDateTime &t, bool seconds)
{
    // An invalid time gives an empty string rather than a formatted date.
    if (!t.isValid())
        return {};
    return t.toUTC().toString(seconds ? QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")
                                      : QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

std::optional<SecondSummary> SummaryBuilder::add(int increspature, int marea, std::int64_t takenMs)
{
    // Floor division places times before the epoch in the right second. For example, -1 ms gives
    // (-1 - 999) / 1000 = -1, where plain division would give 0 and merge it with the first second
    // after the epoch.
    const std::int64_t second = takenMs >= 0 ? takenMs / 1000 : (takenMs - 999) / 1000;
    std::optional<SecondSummary> closed;
    // A reading stamped earlier than the open second (the clock was set back)
    // closes it too: every second is told once, in the order it was taken.
    if (m_open && m_openSecond != second)
        closed = std::exchange(m_open, std::nullopt);
    // Reached for the first reading or one that just closed a second. The fresh summary's min of
    // 255 and max of 0 let the first reading set both.
    if (!m_open) {
        m_open = SecondSummary{};
        m_open->second = QDateTime::fromSecsSinceEpoch(second, Qt::UTC);
        m_openSecond = second;
    }
    SecondSummary &s = *m_open;
    const std::array<int, 2> v{increspature, marea};
    for (int c = 0; c < 2; ++c) {
        s.min[c] = std::min(s.min[c], v[c]);
        s.max[c] = std::max(s.max[c], v[c]);
        s.sum[c] += v[c];
    }
    // count is the divisor for the mean that summaryPayload computes from the sums.
    ++s.count;
    return closed;
}

std::optional<SecondSummary> SummaryBuilder::flush()
{
    // Leaves the builder empty, so a second flush gives nothing.
    return std::exchange(m_open, std::nullopt);
}

QByteArray summaryPayload(const SecondSummary &s)
{
    QJsonObject o;
    o[QStringLiteral("time")] = isoUtc(s.second, true);
    o[QStringLiteral("readings")] = s.count;
    const char *names[2] = {"increspature", "marea"};
    for (int c = 0; c < 2; ++c) {
        QJsonObject ch;
        // A summary with no readings gets a mean of 0 instead of a division by zero.
        const double mean = s.count > 0 ? double(s.sum[c]) / s.count : 0.0;
        ch[QStringLiteral("min")] = roundedVolts(s.min[c]);
        ch[QStringLiteral("mean")] = roundedVolts(mean);
        ch[QStringLiteral("max")] = roundedVolts(s.max[c]);
        o[QLatin1String(names[c])] = ch;
    }
    // The environment object appears only when the device sent some values, with the keys as the
    // device named them.
    if (!s.environment.isEmpty()) {
        QJsonObject environment;
        for (auto it = s.environment.cbegin(); it != s.environment.cend(); ++it)
            environment[it.key()] = it.value();
        o[QStringLiteral("environment")] = environment;
    }
    return compact(o);
}

QByteArray statusPayload(const StatusInfo &s)
{
    QJsonObject o;
    o[QStringLiteral("state")] = s.state;
    o[QStringLiteral("file")] = s.file;
    // The counts go out as doubles, the number type JSON holds.
    o[QStringLiteral("readings")] = double(s.readings);
    o[QStringLiteral("losses")] = double(s.losses);
    // Before any reading the field is null rather than an empty string.
    o[QStringLiteral("last_reading")] = s.lastReading.isValid() ? QJsonValue(isoUtc(s.lastReading)) : QJsonValue();
    o[QStringLiteral("time")] = isoUtc(s.time);
    return compact(o);
}

QByteArray offlinePayload()
{
    // This is the exact text the discovery messages' availability template tests: a state of
    // "offline" marks every sensor unavailable.
    return QByteArrayLiteral("{\"state\":\"offline\"}");
}

QByteArray eventPayload(const QString &kind, const QDateTime &time, const QJsonObject &fields)
{
    // kind and time are set after copying fields, so they override any members of the same name.
    QJsonObject o = fields;
    o[QStringLiteral("kind")] = kind;
    o[QStringLiteral("time")] = isoUtc(time);
    return compact(o);
}

QList<OutMessage> discoveryMessages(const DiscoveryNames &n)
{
    // Home Assistant takes only letters, digits, '_' and '-' in ids.
    QString deviceId = QStringLiteral("zelvane_%1_%2").arg(n.machine, n.recorder);
    // Non-ASCII characters and anything other than letters, digits and '-' become '_'. For
    // example, machine "serra.local" and recorder "ttyACM0" give "zelvane_serra_local_ttyACM0".
    for (QChar &c : deviceId) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-')
            c = u'_';
    }
    QJsonObject device;
    device[QStringLiteral("identifiers")] = QJsonArray{deviceId};
    device[QStringLiteral("name")] = QStringLiteral("Zelvane %1 (%2)").arg(n.recorder, n.machine);
    device[QStringLiteral("manufacturer")] = QStringLiteral("Zelvane");
    device[QStringLiteral("sw_version")] = n.version;

    const QString status = n.topicPrefix + QStringLiteral("status");
    const QString summary = n.topicPrefix + QStringLiteral("summary");
    QList<OutMessage> out;
    // Each call adds one retained config message whose id is the device id plus the key. A
    // non-empty unit also makes the sensor a measurement, and the unit "V" makes it a voltage.
    const auto sensor = [&](const QString &key, const QString &name, const QString &stateTopic,
                            const QString &valueTemplate, const QString &unit) {
        QJsonObject c;
        const QString id = deviceId + u'_' + key;
        c[QStringLiteral("name")] = name;
        c[QStringLiteral("unique_id")] = id;
        c[QStringLiteral("object_id")] = id;
        c[QStringLiteral("state_topic")] = stateTopic;
        c[QStringLiteral("value_template")] = valueTemplate;
        if (!unit.isEmpty()) {
            c[QStringLiteral("unit_of_measurement")] = unit;
            c[QStringLiteral("state_class")] = QStringLiteral("measurement");
            if (unit == QLatin1String("V"))
                c[QStringLiteral("device_class")] = QStringLiteral("voltage");
        }
        c[QStringLiteral("availability_topic")] = status;
        c[QStringLiteral("availability_template")] =
            QStringLiteral("{{ 'offline' if value_json.state == 'offline' else 'online' }}");
        c[QStringLiteral("device")] = device;
        // Topic levels allow only what the ids are made of.
        const QString topic = QStringLiteral("%1/sensor/%2/config").arg(n.discoveryPrefix, id);
        out.append({MessageKind::Other, topic, compact(c), true});
    };
    // Six voltage sensors (mean, min and max of both channels) read the summary topic. Then state,
    // readings and losses read the status topic, for nine messages in all.
    for (const char *channel : {"increspature", "marea"}) {
        const QString ch = QLatin1String(channel);
        for (const char *stat : {"mean", "min", "max"}) {
            const QString st = QLatin1String(stat);
            sensor(ch + u'_' + st, ch + u' ' + st, summary,
                   QStringLiteral("{{ value_json.%1.%2 }}").arg(ch, st), QStringLiteral("V"));
        }
    }
    sensor(QStringLiteral("state"), QStringLiteral("state"), status, QStringLiteral("{{ value_json.state }}"), {});
    sensor(QStringLiteral("readings"), QStringLiteral("readings"), status,
           QStringLiteral("{{ value_json.readings }}"), QStringLiteral("readings"));
    sensor(QStringLiteral("losses"), QStringLiteral("losses"), status, QStringLiteral("{{ value_json.losses }}"),
           QStringLiteral("readings"));
    return out;
}

} // namespace zelvane::fleet
