#pragma once

#include "platform/RecorderChoice.h"
#include "platform/RecorderList.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>

namespace zelvane::cli {

// A device of the surroundings only, as the command line gives it.
struct SensorPlan
{
    QString name;
    RecorderChoice choice;
    QStringList boundTo; // names of plant recorders; empty: every recorder
};

// "--sensor NAME=serial:PORT[@BAUD]", more than once for several devices.
QCommandLineOption sensorOption();
// "--sensor-for NAME[,NAME...]": the n-th binds the n-th --sensor to the plant
// recorders of those names; a --sensor without one serves every recorder.
QCommandLineOption sensorForOption();
// The sensors given to `parser` for the plant `recorders`. Refused with
// "<command>: reason" in `error`: not NAME=serial:PORT, a name given twice,
// more --sensor-for than --sensor, a recorder name that is not one of
// `recorders`, a device that is a recorder's or another sensor's.
bool readSensorList(const QCommandLineParser &parser, const QCommandLineOption &sensor,
                    const QCommandLineOption &sensorFor, const QString &command,
                    const QList<NamedRecorder> &recorders, QList<SensorPlan> &sensors, QString *error);

} // namespace zelvane::cli
