#pragma once

#include "core/RecordingFile.h"

#include <QDateTime>
#include <QString>

namespace zelvane {

// A date and time as the user types it, "dd/mm/yyyy hh:mm:ss"; invalid when
// it is not one. Same plain clock as stampDateTime().
QDateTime parseGoToTime(const QString &text);

enum class FindTimeResult { Found, TooLate, Damaged };

// The first data record whose stamp is at or after `when`, by a binary search
// over the stamps (dates included, so midnight is no problem): a handful of
// reads even on a two-day recording. Damaged: a stamp that is not a date and
// time was met, with the reason in *error.
FindTimeResult findRecordAtOrAfter(RecordingFileReader &reader, const QDateTime &when, qint64 *record,
                                   QDateTime *stamp, QString *error = nullptr);

} // namespace zelvane
