#pragma once

// What the EDF+ exports of one recording and of several lined up share; not
// for use elsewhere.

#include "core/Numbers.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelvane::edf {

// EDFlib writes at most this many annotation signals, and keeps one
// annotation per annotation signal and data record.
constexpr qint64 kMostAnnotationSignals = 64;

// EDFlib counts a data record's duration in units of 10 microseconds.
constexpr double kUnitsPerSecond = 100000.0;

// The seconds, up to a minute, of the shortest data record that holds a
// whole number of readings at each of these rates (at most 30000 each), as
// signals at 1 Hz beside the readings need; 0 when there is none.
inline int wholeSeconds(const std::vector<double> &rates)
{
    for (int seconds = 1; seconds <= 60; ++seconds) {
        const bool fits = std::all_of(rates.begin(), rates.end(), [seconds](double rate) {
            const double samples = rate * seconds;
            return std::abs(samples - std::round(samples)) <= 1e-9 * samples && samples >= 1 && samples <= 30000;
        });
        if (fits)
            return seconds;
    }
    return 0;
}

// An environment quantity as 16-bit digital values: value = digital x step,
// the step the finest of 1, 2, 5 times a power of ten that holds every value
// (and no finer than a thousandth). The digital minimum, -32768, is never a
// value: it stands where the quantity has none.
struct EnvironmentScale
{
    double step = 1.0;
    static constexpr short kNone = -32768;

    static EnvironmentScale of(double largest)
    {
        for (double power = 0.001; power <= 100; power *= 10)
            for (const double m : {1.0, 2.0, 5.0})
                if (32767 * m * power >= largest)
                    return {m * power};
        // Beyond what an 8-character header field shows: values are cut.
        return {100.0};
    }

    short digital(double value) const
    {
        return short(std::clamp<long long>(roundHalfEven(value / step), -32767, 32767));
    }
};

// EDFlib keeps the first 40 bytes of an annotation, wherever they end: cut
// here at a whole character, so the file never holds half of one.
constexpr int kAnnotationBytes = 40;

inline QByteArray annotationText(QString text)
{
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    text = text.simplified();
    while (text.toUtf8().size() > kAnnotationBytes)
        text.chop(text.size() >= 2 && text.back().isLowSurrogate() ? 2 : 1);
    return text.trimmed().toUtf8();
}

} // namespace zelvane::edf

namespace zelvane::edf {

// After EDFlib closed the file at `path` (to become `outPath`): it reads back
// whole with `records` data records and is synced to the disk, else false
// with the reason. EDFlib writes through stdio, where a full disk can go
// unnoticed; `cause` is the last errno its calls left.
bool confirmWritten(const QString &path, const QString &outPath, qint64 records, int cause, QString *error);

} // namespace zelvane::edf
