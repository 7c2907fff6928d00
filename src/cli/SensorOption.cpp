/*
 * Builds the two sensor options and turns their values into SensorPlan entries, checked against
 * the plant recorders already read. The n-th --sensor-for value is paired by position with the
 * n-th --sensor value. Each sensor is parsed and given its bindings. It is then compared by
 * deviceKey with every recorder and with the sensors accepted before it, and the first clash found
 * decides the error.
 */
#include "cli/SensorOption.h"

namespace zelvane::cli {

QCommandLineOption sensorOption()
{
    return QCommandLineOption(QStringLiteral("sensor"), {}, QStringLiteral("NAME=serial:PORT"));
}

QCommandLineOption sensorForOption()
{
    return QCommandLineOption(QStringLiteral("sensor-for"), {}, QStringLiteral("RECORDER[,RECORDER...]"));
}

bool readSensorList(const QCommandLineParser &parser, const QCommandLineOption &sensor,
                    const QCommandLineOption &sensorFor, const QString &command,
                    const QList<NamedRecorder> &recorders, QList<SensorPlan> &sensors, QString *error)
{
    // Cleared first, so a refused call leaves only the sensors accepted before the refusal, never
    // entries from an earlier call.
    sensors.clear();
    const QStringList texts = parser.values(sensor);
    const QStringList bindings = parser.values(sensorFor);
    if (bindings.size() > texts.size()) {
        *error = QStringLiteral("%1: %2 --sensor-for for %3 --sensor; each binds the --sensor of its place")
                     .arg(command)
                     .arg(bindings.size())
                     .arg(texts.size());
        return false;
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString &text = texts[i];
        const qsizetype equals = text.indexOf(u'=');
        QString why;
        const std::optional<RecorderChoice> choice =
            equals > 0 ? RecorderChoice::parse(text.mid(equals + 1), &why) : std::nullopt;
        if (!choice || !choice->isSerial()) {
            *error = QStringLiteral("%1: --sensor needs NAME=serial:PORT, not '%2'").arg(command, text);
            return false;
        }
        // The name is simplified, so ' temp ' and 'temp' are the same name; a name of only spaces
        // becomes empty and is refused next.
        SensorPlan plan{text.left(equals).simplified(), *choice, {}};
        if (plan.name.isEmpty()) {
            *error = QStringLiteral("%1: --sensor needs NAME=serial:PORT, not '%2'").arg(command, text);
            return false;
        }
        if (i < bindings.size()) {
            // Empty parts are skipped and repeats are kept once, so 'a,,b,a' binds a then b; a
            // value of only commas leaves boundTo empty and is refused below.
            for (const QString &part : bindings[i].split(u',', Qt::SkipEmptyParts)) {
                const QString name = part.simplified();
                // A recorder without a name never matches, so only named recorders can be bound.
                const bool known = std::any_of(recorders.begin(), recorders.end(),
                                               [&](const NamedRecorder &r) { return !r.name.isEmpty() && r.name == name; });
                if (!known) {
                    *error = QStringLiteral("%1: --sensor-for: no --recorder is named '%2'").arg(command, name);
                    return false;
                }
                if (!plan.boundTo.contains(name))
                    plan.boundTo << name;
            }
            if (plan.boundTo.isEmpty()) {
                *error = QStringLiteral("%1: --sensor-for needs the name of a --recorder").arg(command);
                return false;
            }
        }
        const QString key = deviceKey(plan.choice);
        for (const NamedRecorder &r : recorders) {
            if (deviceKey(r.choice) == key) {
                *error = QStringLiteral("%1: sensor '%2' is on the port of %3 (%4)")
                             .arg(command, plan.name,
                                  r.name.isEmpty() ? QStringLiteral("the recorder") : QStringLiteral("'%1'").arg(r.name),
                                  r.choice.toString());
                return false;
            }
        }
        for (const SensorPlan &other : std::as_const(sensors)) {
            if (other.name == plan.name) {
                *error = QStringLiteral("%1: two sensors are named '%2'").arg(command, plan.name);
                return false;
            }
            if (deviceKey(other.choice) == key) {
                *error = QStringLiteral("%1: sensors '%2' and '%3' are the same device %4")
                             .arg(command, other.name, plan.name, key);
                return false;
            }
        }
        sensors << plan;
    }
    return true;
}

} // namespace zelvane::cli
