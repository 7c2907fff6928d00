// CSV: comma-separated, "." decimals, UTF-8, LF. One line per reading:
// elapsed seconds, clock time, both readings in volts, the record's mark flag.

#include "export/ExportSink.h"

#include <QDate>

#include <array>
#include <charconv>
#include <cstring>

namespace zelvane {

namespace {

// Buffer size at which add writes the buffered lines to the file; begin reserves 4096 bytes more
// than this.
constexpr qsizetype kFlushBytes = 1 << 20;

// The shortest decimal that reads back as the same number, never with an
// exponent.
void appendNumber(QByteArray &out, double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    out.append(buffer, result.ptr - buffer);
}

// Writes v as two ASCII digits; v must be in 0..99.
void twoDigits(char *at, int v)
{
    at[0] = char('0' + v / 10);
    at[1] = char('0' + v % 10);
}

class CsvSink : public ExportSink
{
public:
    explicit CsvSink(FileIO &io) : m_io(io) {}

    bool begin(const ExportPlan &plan, const QString &tempPath, QString *error) override
    {
        int err = 0;
        m_file = m_io.create(tempPath, FileIO::Create::Replace, &err);
        if (!m_file) {
            *error = fileFailureText("creare", tempPath, err);
            return false;
        }
        // 256 byte values, each written the same way every time.
        for (int b = 0; b < 256; ++b) {
            QByteArray text;
            // Byte b stands for b/256 of full scale: with a 5 V full scale, byte 128 is written as
            // 2.5.
            appendNumber(text, b * plan.fullScaleVolt / 256.0);
            m_volts[std::size_t(b)] = text;
        }
        m_buffer.reserve(kFlushBytes + 4096);
        m_buffer.append("elapsed_s,clock,increspatura_V,marea_V,mark\n");
        return true;
    }

    bool add(const RecordingRecord &record, const RecordingTimeline &timeline, bool marked, QString *error) override
    {
        const char mark = marked ? '1' : '0';
        for (int i = 0; i < kSamplesPerRecord; ++i) {
            appendNumber(m_buffer, timeline.elapsedSeconds(i));
            m_buffer.append(',');
            appendClock(timeline.clockMs(i));
            m_buffer.append(',');
            // The cast to uint8_t maps a signed char to 0..255 before it is used to index the
            // table.
            m_buffer.append(m_volts[std::uint8_t(record.field(fieldIncrespature)[i])]);
            m_buffer.append(',');
            m_buffer.append(m_volts[std::uint8_t(record.field(fieldMarea)[i])]);
            m_buffer.append(',');
            m_buffer.append(mark);
            m_buffer.append('\n');
        }
        // Lines stay in memory until the buffer holds at least 1 MiB; only then does add's result
        // depend on a write.
        return m_buffer.size() < kFlushBytes || flush(error);
    }

    void gap(const RecordingTimeline &, const ExportGap &) override {}

    bool end(const ExportNotes &, QString *error) override
    {
        if (!flush(error))
            return false;
        if (!m_file->sync()) {
            *error = fileFailureText("scrivere", m_file->path(), m_file->error());
            return false;
        }
        m_file.reset();
        return true;
    }

    // Drops the file without writing what is still in the buffer.
    void close() override { m_file.reset(); }

private:
    bool flush(QString *error)
    {
        // Each write goes at an explicit offset that then advances by the size just written, so
        // the file grows in order.
        if (!m_file->writeAt(m_offset, m_buffer.constData(), m_buffer.size())) {
            *error = fileFailureText("scrivere", m_file->path(), m_file->error());
            return false;
        }
        m_offset += m_buffer.size();
        m_buffer.resize(0);
        return true;
    }

    // "YYYY-MM-DD hh:mm:ss.mmm"; the date part is made once per day.
    void appendClock(qint64 ms)
    {
        // Uses floor division, so times before 1970 fall on the day before: ms = -1 gives day -1
        // and rest 86399999, which is written as 23:59:59.999.
        const qint64 day = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
        // m_dayValid tells day 0 apart from no day yet, so the first reading always builds the
        // date text.
        if (day != m_day || !m_dayValid) {
            m_day = day;
            m_dayValid = true;
            const QDate date = QDate(1970, 1, 1).addDays(day);
            std::snprintf(m_dayText, sizeof m_dayText, "%04d-%02d-%02d ", date.year(), date.month(), date.day());
        }
        qint64 rest = ms - day * 86400000;
        char text[12];
        const int msPart = int(rest % 1000);
        rest /= 1000;
        // Here rest holds seconds within the day, so 3661 is written as 01:01:01.
        twoDigits(text, int(rest / 3600));
        text[2] = ':';
        twoDigits(text + 3, int(rest / 60 % 60));
        text[5] = ':';
        twoDigits(text + 6, int(rest % 60));
        text[8] = '.';
        text[9] = char('0' + msPart / 100);
        text[10] = char('0' + msPart / 10 % 10);
        text[11] = char('0' + msPart % 10);
        // The date text is 11 characters including its trailing blank, and the time text is 12.
        m_buffer.append(m_dayText, 11);
        m_buffer.append(text, 12);
    }

    FileIO &m_io;
    std::unique_ptr<OutputFile> m_file;
    qint64 m_offset = 0;
    QByteArray m_buffer;
    std::array<QByteArray, 256> m_volts;
    qint64 m_day = 0;
    bool m_dayValid = false;
    char m_dayText[16] = {};
};

} // namespace

// Each call gives a new sink, which has no file open until begin is called.
std::unique_ptr<ExportSink> makeCsvSink(FileIO &io)
{
    return std::make_unique<CsvSink>(io);
}

} // namespace zelvane
