#pragma once

// Recordings the overview's tests, of the engine and of the picture, share.
#include "engine/RecordingBuilder.h"

#include <QDateTime>

namespace zelvane::test {

// Milliseconds of the plain clock of the stamps on 11/12/2026.
inline qint64 at(const char *hhmmsszzz)
{
    return QDateTime(QDate(2026, 12, 11), QTime::fromString(QString::fromLatin1(hhmmsszzz), QStringLiteral("HH:mm:ss.zzz")),
                     Qt::UTC)
        .toMSecsSinceEpoch();
}

// 100 readings a second. Record 2 (stamped 10:15:35, so its first reading
// came at 10:15:29.880) has increspatura 230 at 100..120 and 20 at 300,
// marea byte 0 (read as 1) at 0..31; record 3 carries the mark flag and a
// byte 255 (read as 254) at its last position; record 4 comes after a pause.
inline QByteArray envelopeRecording()
{
    return header() + record("011/12/2026-10:15:35", [](int p) { return p >= 100 && p <= 120 ? 230 : p == 300 ? 20 : 128; },
                              [](int p) { return p < 32 ? 0 : 128; })
           + record("111/12/2026-10:15:40", [](int p) { return p == 511 ? 255 : 128; }, [](int) { return 128; })
           + flat("011/12/2026-10:20:00");
}

} // namespace zelvane::test
