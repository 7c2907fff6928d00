/*
 * Validates the schedule boxes in order: start time, then cycle duration, then interval. The first
 * failure ends the check with its message, and for a range error also names the box to put back.
 */
#include "engine/schedule/ScheduleCheck.h"

#include <QCoreApplication>

namespace zelvane {

namespace {

// The boxes take digits only, so a box is either empty (spaces do not count)
// or a whole number.
bool isEmpty(const QString &box)
{
    return box.trimmed().isEmpty();
}

// QString::toInt gives 0 for text it cannot read, so such a box counts as 0.
int number(const QString &box)
{
    return box.trimmed().toInt();
}

// Returns the same object, so values set before the failure stay in the result.
ScheduleCheck &fail(ScheduleCheck &check, const QString &message, ScheduleBox reset = ScheduleBox::None)
{
    check.message = message;
    check.reset = reset;
    return check;
}

const QString kHoursRange = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts", "Le ore vanno da 0 a 23"));
const QString kMinutesRange = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts", "I minuti vanno da 0 a 59"));

} // namespace

ScheduleCheck checkSchedule(const ScheduleBoxes &b)
{
    ScheduleCheck c;

    if (isEmpty(b.oreInizio) || isEmpty(b.minInizio))
        return fail(c, QCoreApplication::translate("zelvane::ScheduleCheck", "Inserire ora e minuti inizio"));
    if (number(b.oreInizio) > 23)
        return fail(c, kHoursRange, ScheduleBox::OreInizio);
    if (number(b.minInizio) > 59)
        return fail(c, kMinutesRange, ScheduleBox::MinInizio);
    // Built from the boxes as typed, without padding: "7" and "5" give "7:5:00".
    c.startText = b.oreInizio.trimmed() + u':' + b.minInizio.trimmed() + QStringLiteral(":00");
    c.startMinutes = number(b.oreInizio) * 60 + number(b.minInizio);
    // A start of 0:00 is refused, since the start must be after midnight.
    if (c.startMinutes <= 0)
        return fail(c, QCoreApplication::translate("zelvane::ScheduleCheck", "Inserire ora e minuti maggiore di 0 "));

    if (isEmpty(b.oreDurata) || isEmpty(b.minDurata))
        return fail(c, QCoreApplication::translate("zelvane::ScheduleCheck", "Inserire ora e minuti durata acquisizione"));
    if (number(b.oreDurata) > 23)
        return fail(c, kHoursRange, ScheduleBox::OreDurata);
    if (number(b.minDurata) > 59)
        return fail(c, kMinutesRange, ScheduleBox::MinDurata);
    c.cycleText = b.oreDurata.trimmed() + u':' + b.minDurata.trimmed() + QStringLiteral(":00");
    const int duration = number(b.oreDurata) * 60 + number(b.minDurata);
    if (duration <= 0)
        return fail(c, QCoreApplication::translate("zelvane::ScheduleCheck", "Inserira una durata maggiore di 0 ore e minuti"));
    c.durationMinutes = duration;

    if (isEmpty(b.oreIntervallo) || isEmpty(b.minIntervallo))
        return fail(c, QCoreApplication::translate("zelvane::ScheduleCheck", "Inserire ora e minuti intervallo schdeulazione"));
    // The interval's hours may reach 24, and its minutes have no upper test here.
    if (number(b.oreIntervallo) > 24)
        return fail(c, QCoreApplication::translate("zelvane::ScheduleCheck", "Le ore schedulazione vanno fino ad un massimo di 24 ore"),
                    ScheduleBox::OreIntervallo);
    c.intervalMinutes = number(b.oreIntervallo) * 60 + number(b.minIntervallo);
    // An interval equal to the duration passes. A 90-minute cycle with a 60-minute interval fails.
    if (c.intervalMinutes < duration)
        return fail(c, QCoreApplication::translate("zelvane::ScheduleCheck", "L'intervallo di schedulazione non può essere inferiore alla durata del ciclo!!"));
    return c;
}

} // namespace zelvane
