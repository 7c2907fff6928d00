/*
 * Checks, reads and writes the list of named recorders that record side by side, kept as an INI
 * array under "registratori" in the settings file. Each entry holds a name, a choice in
 * RecorderChoice's text form and a role, and a sensor entry also holds the plant names it serves.
 * readRecorderList drops entries that do not parse but does not check the list as a whole.
 * checkRecorderList is what finds clashing names or devices and sensors bound to no plant. Names
 * compare through recorderNamePart without regard to case, and devices compare through deviceKey.
 */
#include "platform/RecorderList.h"

#include "core/RecordingNames.h"
#include "platform/FileIO.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace zelvane {

namespace {
const QString kListGroup = QStringLiteral("registratori");
const QString kNameKey = QStringLiteral("nome");
const QString kChoiceKey = QStringLiteral("scelta");
const QString kRoleKey = QStringLiteral("tipo");
const QString kServesKey = QStringLiteral("serve");
const QString kSensorRole = QStringLiteral("sensore");
const QString kPlantRole = QStringLiteral("pianta");

// Served names match plant names in the same way that checkRecorderList compares names, so a
// served name that differs from the plant's name only in case still matches.
bool samePlantName(const QString &a, const QString &b)
{
    return recorderNamePart(a).compare(recorderNamePart(b), Qt::CaseInsensitive) == 0;
}
} // namespace

QList<NamedRecorder> plantRecorders(const QList<NamedRecorder> &recorders)
{
    QList<NamedRecorder> plants;
    for (const NamedRecorder &r : recorders) {
        if (!r.isSensor())
            plants.append(r);
    }
    return plants;
}

// Only the first problem found is reported, and the name and device pass runs over the whole list
// before any sensor is checked. Each recorder is compared only with the ones before it, so `first`
// is always the earlier index. For example, two validly and differently named recorders on the
// same port give SameDevice with first 0 and second 1.
RecorderListProblem checkRecorderList(const QList<NamedRecorder> &recorders)
{
    using Kind = RecorderListProblem::Kind;
    for (int i = 0; i < recorders.size(); ++i) {
        const QString part = recorderNamePart(recorders[i].name);
        if (part.isEmpty())
            return {Kind::BadName, i, -1};
        // Sensors take part in this pass too, so a sensor may not share a name or a port with any
        // other recorder.
        const QString key = deviceKey(recorders[i].choice);
        for (int j = 0; j < i; ++j) {
            // Case-blind, so the recordings stay apart on a file system that is.
            if (recorderNamePart(recorders[j].name).compare(part, Qt::CaseInsensitive) == 0)
                return {Kind::SameName, j, i};
            // Simulated recorders have an empty key, so they never clash on device.
            if (!key.isEmpty() && key == deviceKey(recorders[j].choice))
                return {Kind::SameDevice, j, i};
        }
    }
    for (int i = 0; i < recorders.size(); ++i) {
        if (!recorders[i].isSensor())
            continue;
        if (recorders[i].serves.isEmpty())
            return {Kind::BadSensor, i, -1};
        // Each served name must match a plant recorder; a name that matches only another sensor
        // counts as missing.
        for (const QString &served : recorders[i].serves) {
            const auto plant = std::find_if(recorders.begin(), recorders.end(), [&](const NamedRecorder &r) {
                return !r.isSensor() && samePlantName(r.name, served);
            });
            if (plant == recorders.end())
                return {Kind::BadSensor, i, -1};
        }
    }
    // A default problem has Kind::None, so ok() is true.
    return {};
}

QString deviceKey(const RecorderChoice &choice)
{
    if (!choice.isSerial())
        return {};
    // canonicalFilePath follows links and is empty for a path that does not exist, so an unplugged
    // device still gets a key from its absolute path.
    const QString canonical = QFileInfo(choice.port).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(choice.port).absoluteFilePath() : canonical;
}

QList<NamedRecorder> readRecorderList(const QString &path, QString *warning)
{
    QList<NamedRecorder> list;
    if (!QFileInfo::exists(path))
        return list;
    if (const QString reason = notAFileToOpen(path); !reason.isEmpty()) {
        *warning = QCoreApplication::translate("zelvane::RecorderList", "Il file %1 non si legge (%2).").arg(path, reason);
        return list;
    }
    QSettings settings(path, QSettings::IniFormat);
    // beginReadArray returns the count stored with the array, and 0 when the group is absent, so a
    // file that holds only the single saved choice gives an empty list.
    const int size = settings.beginReadArray(kListGroup);
    QStringList refused;
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        const QString name = settings.value(kNameKey).toString();
        const QString text = settings.value(kChoiceKey).toString();
        QString why;
        const std::optional<RecorderChoice> choice = RecorderChoice::parse(text, &why);
        // An entry with a bad choice or an empty name part is left out, but the warning names it
        // by its raw name and text.
        if (!choice || recorderNamePart(name).isEmpty()) {
            refused << QStringLiteral("%1 (%2)").arg(name, text);
            continue;
        }
        // The name is kept simplified, with ends trimmed and inner runs of blanks made one space,
        // and that is the form a later write stores.
        NamedRecorder entry{name.simplified(), *choice};
        // Any role other than "sensore", a missing one included, reads as a plant recorder. The
        // served names are taken as stored and are checked only by checkRecorderList.
        if (settings.value(kRoleKey).toString() == kSensorRole) {
            entry.role = NamedRecorder::Role::Sensor;
            entry.serves = settings.value(kServesKey).toStringList();
        }
        list.append(entry);
    }
    settings.endArray();
    if (!refused.isEmpty())
        *warning = QCoreApplication::translate("zelvane::RecorderList",
                                               "Il file %1 indica registratori che non esistono: %2.")
                       .arg(path, refused.join(QStringLiteral(", ")));
    return list;
}

bool writeRecorderList(const QString &path, const QList<NamedRecorder> &recorders, QString *error)
{
    if (const QString reason = notAFileToOpen(path); !reason.isEmpty()) {
        *error = QCoreApplication::translate("zelvane::RecorderList", "Impossibile salvare i registratori in %1: %2.")
                     .arg(path, reason);
        return false;
    }
    // QSettings writes through a temporary file renamed into place, so a
    // failed write leaves the old list whole.
    QSettings settings(path, QSettings::IniFormat);
    // The old array is removed first; otherwise, when the new list is shorter, the entries past
    // its end would stay behind in the file.
    settings.remove(kListGroup);
    settings.beginWriteArray(kListGroup, static_cast<int>(recorders.size()));
    for (int i = 0; i < recorders.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(kNameKey, recorders[i].name);
        settings.setValue(kChoiceKey, recorders[i].choice.toString());
        settings.setValue(kRoleKey, recorders[i].isSensor() ? kSensorRole : kPlantRole);
        // Plant recorders get no "serve" key, so reading one back gives empty serves whatever the
        // list in memory held.
        if (recorders[i].isSensor())
            settings.setValue(kServesKey, recorders[i].serves);
    }
    settings.endArray();
    // sync writes the file now, so the status check below tells whether this write succeeded.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        *error = QCoreApplication::translate("zelvane::RecorderList", "Impossibile salvare i registratori in %1.").arg(path);
        return false;
    }
    return true;
}

} // namespace zelvane
