// CSV: comma-separated, "." decimals, UTF-8, LF. One line per reading:
// elapsed seconds, clock time, both readings in volts, the record's mark flag;
// with a ledger beside the recording also what happened at that reading
// (losses, stalls, reconnections, pauses) and a column per environment
// quantity, its last value held and empty before the first.
// A two-day recording makes some 17 million lines, so the numbers are
// written straight into the output buffer.

#include "engine/export/ExportSink.h"

#include <QDate>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace zelvane {

namespace {

constexpr std::size_t kFlushBytes = 1 << 20;
constexpr std::size_t kLineBytes = 160; // more than any line needs

// The shortest decimal that reads back as the same number, never with an
// exponent.
char *writeNumber(char *at, double value)
{
    return std::to_chars(at, at + 64, value, std::chars_format::fixed).ptr;
}

char *writeDigits(char *at, unsigned long long value)
{
    return std::to_chars(at, at + 24, value).ptr;
}

void twoDigits(char *at, int v)
{
    at[0] = char('0' + v / 10);
    at[1] = char('0' + v % 10);
}

// n / rate as an exact decimal when the rate divides a power of ten (100,
// 50, 200, 1000 ...): the integer part, then up to `m_places` digits with
// the trailing zeros dropped. That is the shortest form of the quotient.
class ElapsedWriter
{
public:
    explicit ElapsedWriter(double rate)
    {
        if (rate != std::floor(rate) || rate > 1e6)
            return;
        long long scale = 1;
        for (int places = 0; places <= 6; ++places, scale *= 10) {
            if (scale % static_cast<long long>(rate) == 0) {
                m_places = places;
                m_factor = scale / static_cast<long long>(rate);
                m_scale = scale;
                return;
            }
        }
    }

    char *write(char *at, double numerator, double rate) const
    {
        if (m_places < 0 || std::abs(numerator) > 1e12)
            return writeNumber(at, numerator / rate);
        long long n = static_cast<long long>(numerator) * m_factor;
        if (n < 0) {
            *at++ = '-';
            n = -n;
        }
        at = writeDigits(at, static_cast<unsigned long long>(n / m_scale));
        long long rest = n % m_scale;
        if (rest == 0)
            return at;
        *at++ = '.';
        for (long long digit = m_scale / 10; rest != 0; digit /= 10) {
            *at++ = char('0' + rest / digit);
            rest %= digit;
        }
        return at;
    }

private:
    int m_places = -1;
    long long m_factor = 1;
    long long m_scale = 1;
};

class CsvSink : public ExportSink
{
public:
    explicit CsvSink(FileIO &io) : m_io(io) {}

    bool begin(const ExportPlan &plan, const QString &tempPath, QString *error) override
    {
        int err = 0;
        m_file = m_io.create(tempPath, FileIO::Create::Replace, &err);
        if (!m_file) {
            *error = fileFailureText("creare", plan.outPath, err);
            return false;
        }
        m_rate = plan.rate;
        m_outPath = plan.outPath;
        m_elapsed = ElapsedWriter(plan.rate);
        // 256 byte values, each written the same way every time.
        for (int b = 0; b < 256; ++b) {
            char text[64];
            char *end = writeNumber(text, b * plan.fullScaleVolt / 256.0);
            m_volts[std::size_t(b)].assign(text, std::size_t(end - text));
        }
        m_ledger = plan.ledger;
        m_readings = plan.dataRecords * kSamplesPerRecord;
        std::string header = "elapsed_s,clock,increspatura_V,marea_V,mark";
        if (m_ledger && m_ledger->hasLedger) {
            header += ",event";
            for (const QString &name : m_ledger->quantities)
                header += ',' + environmentColumn(name).toStdString();
            m_held.assign(std::size_t(m_ledger->quantities.size()), std::string());
        }
        header += '\n';
        m_buffer.resize(kFlushBytes + kSamplesPerRecord * kLineBytes + header.size());
        std::memcpy(m_buffer.data(), header.data(), header.size());
        m_used = header.size();
        return true;
    }

    bool add(const RecordingRecord &record, const RecordingTimeline &timeline, bool marked, QString *error) override
    {
        const char mark = marked ? '1' : '0';
        const auto *incr = reinterpret_cast<const unsigned char *>(record.field(fieldIncrespature));
        const auto *marea = reinterpret_cast<const unsigned char *>(record.field(fieldMarea));
        const bool ledger = m_ledger && m_ledger->hasLedger;
        char *at = m_buffer.data() + m_used;
        for (int i = 0; i < kSamplesPerRecord; ++i, ++m_reading) {
            if (ledger) {
                // The ledger's cells have no fixed bound: make room first.
                takeLedger(std::exchange(m_pause, false));
                const std::size_t need = std::size_t(at - m_buffer.data()) + kLineBytes + m_cells.size();
                if (need > m_buffer.size()) {
                    const std::size_t used = std::size_t(at - m_buffer.data());
                    m_buffer.resize(need + kSamplesPerRecord * kLineBytes);
                    at = m_buffer.data() + used;
                }
            }
            at = m_elapsed.write(at, timeline.elapsedReadings(i), m_rate);
            *at++ = ',';
            at = writeClock(at, timeline.clockMs(i));
            *at++ = ',';
            const std::string &v1 = m_volts[incr[i]];
            std::memcpy(at, v1.data(), v1.size());
            at += v1.size();
            *at++ = ',';
            const std::string &v2 = m_volts[marea[i]];
            std::memcpy(at, v2.data(), v2.size());
            at += v2.size();
            *at++ = ',';
            *at++ = mark;
            if (ledger) {
                std::memcpy(at, m_cells.data(), m_cells.size());
                at += m_cells.size();
            }
            *at++ = '\n';
        }
        m_used = std::size_t(at - m_buffer.data());
        return m_used < kFlushBytes || flush(error);
    }

    void gap(const RecordingTimeline &, const ExportGap &) override { m_pause = true; }

    // The ledger's cells of the reading about to be written, into m_cells:
    // ",event" then one ",value" per quantity. Events past the last reading
    // go on the last line.
    void takeLedger(bool pause)
    {
        const auto &events = m_ledger->events;
        std::string event = pause ? std::string("pausa") : std::string();
        const bool lastLine = m_reading + 1 == m_readings;
        while (m_nextEvent < events.size() && (events[m_nextEvent].reading <= m_reading || lastLine)) {
            if (!event.empty())
                event += "; ";
            event += events[m_nextEvent++].text.toStdString();
        }
        const auto &environment = m_ledger->environment;
        while (m_nextEnvironment < environment.size() && environment[m_nextEnvironment].reading <= m_reading) {
            for (const auto &[name, value] : environment[m_nextEnvironment].values) {
                // Fixed notation as the readings have; a double's longest
                // fixed form fits.
                char text[400];
                char *end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
                m_held[std::size_t(m_ledger->quantities.indexOf(name))].assign(text, end);
            }
            ++m_nextEnvironment;
        }
        m_cells.clear();
        m_cells += ',';
        m_cells += event;
        for (const std::string &held : m_held) {
            m_cells += ',';
            m_cells += held;
        }
    }

    bool end(const ExportNotes &, QString *error) override
    {
        if (!flush(error))
            return false;
        if (!m_file->sync()) {
            *error = fileFailureText("scrivere", m_outPath, m_file->error());
            return false;
        }
        m_file.reset();
        return true;
    }

    void close() override { m_file.reset(); }

private:
    bool flush(QString *error)
    {
        if (!m_file->writeAt(m_offset, m_buffer.data(), qint64(m_used))) {
            *error = fileFailureText("scrivere", m_outPath, m_file->error());
            return false;
        }
        m_offset += qint64(m_used);
        m_used = 0;
        return true;
    }

    // "YYYY-MM-DD hh:mm:ss.mmm"; the date part is made once per day.
    char *writeClock(char *at, qint64 ms)
    {
        const qint64 day = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
        if (day != m_day || !m_dayValid) {
            m_day = day;
            m_dayValid = true;
            const QDate date = QDate(1970, 1, 1).addDays(day);
            std::snprintf(m_dayText, sizeof m_dayText, "%04d-%02d-%02d ", date.year(), date.month(), date.day());
        }
        std::memcpy(at, m_dayText, 11);
        at += 11;
        qint64 rest = ms - day * 86400000;
        const int msPart = int(rest % 1000);
        rest /= 1000;
        twoDigits(at, int(rest / 3600));
        at[2] = ':';
        twoDigits(at + 3, int(rest / 60 % 60));
        at[5] = ':';
        twoDigits(at + 6, int(rest % 60));
        at[8] = '.';
        at[9] = char('0' + msPart / 100);
        at[10] = char('0' + msPart / 10 % 10);
        at[11] = char('0' + msPart % 10);
        return at + 12;
    }

    FileIO &m_io;
    QString m_outPath;
    const LedgerPlacement *m_ledger = nullptr;
    qint64 m_readings = 0; // in the file
    qint64 m_reading = 0;  // the next one to be written
    std::size_t m_nextEvent = 0;
    std::size_t m_nextEnvironment = 0;
    std::vector<std::string> m_held; // each quantity's last value as written
    std::string m_cells;
    bool m_pause = false; // the next record starts again after a pause
    std::unique_ptr<OutputFile> m_file;
    qint64 m_offset = 0;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    double m_rate = 1.0;
    ElapsedWriter m_elapsed{0.5};
    std::array<std::string, 256> m_volts;
    qint64 m_day = 0;
    bool m_dayValid = false;
    char m_dayText[32] = {};
};

} // namespace

std::unique_ptr<ExportSink> makeCsvSink(FileIO &io)
{
    return std::make_unique<CsvSink>(io);
}

} // namespace zelvane
