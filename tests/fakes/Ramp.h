#pragma once

#include "core/RecordingFile.h"

#include <QByteArray>
#include <QString>

#include <utility>

namespace zelvane::test {

// A counting ramp as a device sends it: line k carries k in base 251 over
// the two channels, in byte values that a recording keeps as they are, so
// each stored reading tells which line it came from. Used by the suites and
// by bench_ramp.
struct Ramp
{
    static constexpr int kDigits = 251;
    static constexpr long long kPeriod = 251LL * 251;

    // Digit 0..250 as a reading: 1..254 without 9, 10 and 26, which a
    // recording would store as another byte.
    static int readingOf(int digit)
    {
        int r = digit + 1;
        if (r >= 9)
            r += 2;
        if (r >= 26)
            r += 1;
        return r;
    }
    static int digitOf(int reading)
    {
        if (reading < 1 || reading > 254 || reading == 9 || reading == 10 || reading == 26)
            return -1;
        return reading - 1 - (reading > 10 ? 2 : 0) - (reading > 26 ? 1 : 0);
    }
    static std::pair<int, int> readings(long long k)
    {
        const long long i = k % kPeriod;
        return {readingOf(int(i % kDigits)), readingOf(int(i / kDigits))};
    }
    // The line of the protocol, with 10-bit values whose low bits vary, and
    // the sequence number in front when asked for.
    static QByteArray line(long long k, bool numbered)
    {
        const auto [a, b] = readings(k);
        QByteArray text = numbered ? QByteArray::number(k) + ':' : QByteArray();
        return text + QByteArray::number(a * 4 + k % 4) + ',' + QByteArray::number(b * 4 + (k + 1) % 4) + '\n';
    }
    // k modulo the period, or -1 for a pair that no line carries.
    static long long indexOf(int increspature, int marea)
    {
        const int low = digitOf(increspature);
        const int high = digitOf(marea);
        return low < 0 || high < 0 ? -1 : (long long)high * kDigits + low;
    }
};

// Walks the readings of a recording and counts what a ramp must not show:
// a reading equal to the one before (a duplicate), one further on than the
// next (a jump, `missing` counting the lines left out) or one that is no
// line of the ramp at all.
struct RampCheck
{
    long long readings = 0;
    long long duplicates = 0;
    long long jumps = 0;
    long long missing = 0;
    long long strangers = 0;
    long long first = -1;
    long long last = -1;

    void add(long long index)
    {
        ++readings;
        if (index < 0) {
            ++strangers;
            return;
        }
        if (last >= 0) {
            const long long step = ((index - last) % Ramp::kPeriod + Ramp::kPeriod) % Ramp::kPeriod;
            if (step == 0)
                ++duplicates;
            else if (step != 1) {
                ++jumps;
                missing += step - 1;
            }
        } else {
            first = index;
        }
        last = index;
    }
    // Every reading of every data record of `path`; false when it cannot be read.
    bool addRecording(const QString &path)
    {
        RecordingFileReader reader;
        if (!reader.open(path))
            return false;
        RecordingRecord record;
        for (qint64 n = 2; n <= reader.recordCount(); ++n) {
            if (!reader.read(n, record))
                return false;
            for (int p = 1; p <= kSamplesPerRecord; ++p)
                add(Ramp::indexOf(record.sample(fieldIncrespature, p), record.sample(fieldMarea, p)));
        }
        return true;
    }
    bool clean() const { return duplicates == 0 && jumps == 0 && strangers == 0; }
};

} // namespace zelvane::test
