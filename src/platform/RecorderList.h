#pragma once

#include "platform/RecorderChoice.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zelvane {

// A recorder of a plant, with the name its recordings carry ("Pianta A"); or
// a device that measures only the plants' surroundings, bound to the plant
// recorders it serves (by their names), whose recordings take its values.
struct NamedRecorder
{
    enum class Role { Plant, Sensor };
    NamedRecorder() = default;
    NamedRecorder(const QString &name, const RecorderChoice &choice, Role role = Role::Plant,
                  const QStringList &serves = {})
        : name(name), choice(choice), role(role), serves(serves)
    {
    }
    QString name;
    RecorderChoice choice;
    Role role = Role::Plant;
    QStringList serves; // a sensor's plant recorders; empty for a plant recorder
    bool isSensor() const { return role == Role::Sensor; }
    bool operator==(const NamedRecorder &) const = default;
};

// The plant recorders of `recorders`, in their order: the ones that record.
QList<NamedRecorder> plantRecorders(const QList<NamedRecorder> &recorders);

// Why a list of recorders cannot record side by side. `first` and `second`
// index the recorders concerned (second is -1 when one is enough).
struct RecorderListProblem
{
    enum class Kind {
        None,
        BadName,    // empty, or a character no file name may hold
        SameName,   // two names that give one file name
        SameDevice, // two ports that lead to one device
        // a sensor that serves no plant recorder, or names one the list
        // does not hold as a plant recorder
        BadSensor,
    };
    Kind kind = Kind::None;
    int first = -1;
    int second = -1;
    bool ok() const { return kind == Kind::None; }
};
RecorderListProblem checkRecorderList(const QList<NamedRecorder> &recorders);

// What a serial port name leads to, links followed, so that a /dev/serial/by-id
// link and the tty it points at compare equal. The name itself when it leads
// nowhere (yet); empty for the simulated recorder, of which any number may run.
QString deviceKey(const RecorderChoice &choice);

// The recorders kept in the settings file, in their order; none when the
// file keeps no list (one recorder, the saved choice, is used then). Entries
// that name no recorder are left out with a reason in `warning`.
QList<NamedRecorder> readRecorderList(const QString &path, QString *warning);
bool writeRecorderList(const QString &path, const QList<NamedRecorder> &recorders, QString *error);

} // namespace zelvane
