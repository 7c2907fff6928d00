#pragma once

#include <QString>

#include <optional>

namespace zelvane {

// The six boxes of the frame "Schedulatore" as typed: hours and minutes of
// the start time, of each cycle's duration and of the interval between starts.
struct ScheduleBoxes
{
    QString oreInizio;      // start hour
    QString minInizio;      // start minute
    QString oreDurata;      // cycle length, hours
    QString minDurata;      // cycle length, minutes
    QString oreIntervallo;  // time between starts, hours
    QString minIntervallo;  // time between starts, minutes
};

// The box a failed test puts back to "00".
enum class ScheduleBox { None, OreInizio, MinInizio, OreDurata, MinDurata, OreIntervallo };

// What the validation found. The tests run in a fixed order and the first
// that fails ends it; the values written on the way (the hidden start and
// cycle texts, the session length) stay written even when a later test fails.
struct ScheduleCheck
{
    QString message;                       // empty when every test passed
    ScheduleBox reset = ScheduleBox::None;
    std::optional<QString> startText;      // start time of day, "h:m:00"
    std::optional<QString> cycleText;      // cycle length, "h:m:00"
    std::optional<int> durationMinutes;    // cycle length in minutes
    int startMinutes = 0;                  // minutes after midnight
    int intervalMinutes = 0;

    bool ok() const { return message.isEmpty(); }
};

ScheduleCheck checkSchedule(const ScheduleBoxes &boxes);

} // namespace zelvane
