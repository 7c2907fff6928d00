#include "cli/Commands.h"
#include "cli/Console.h"

#include "core/RecordingSummary.h"
#include "engine/export/Conversion.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace zelvane::cli {

namespace {

using Lines = std::vector<std::pair<QString, QString>>;

// One key per line: a control character in a file from elsewhere must not
// start a line of its own that a script would take for a key, nor steer the
// terminal. C1 controls count too (NEL ends a line for some readers), and so
// do the Unicode line and paragraph separators.
QString oneLine(QString value)
{
    for (QChar &c : value) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            c = u' ';
    }
    return value;
}

bool describe(const QString &path, bool readMarks, Lines &lines, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("%1: no such file").arg(path);
        return false;
    }
    // The reader refuses a folder, a FIFO or a device before opening it.
    RecordingFileReader reader;
    if (!reader.open(path, error))
        return false;
    RecordingSummary s;
    if (!summarizeRecording(reader, path, readMarks, s, error))
        return false;

    lines = {
        {QStringLiteral("comment"), s.header.comment},
        {QStringLiteral("header"), s.header.headerInfo},
        {QStringLiteral("created"), s.header.createdTime},
        {QStringLiteral("records"), QString::number(s.records)},
        {QStringLiteral("data_records"), QString::number(s.dataRecords)},
        {QStringLiteral("readings"), QString::number(s.readings)},
    };
    if (s.marksRead)
        lines.emplace_back(QStringLiteral("marked"), s.marked.join(u','));
    lines.emplace_back(QStringLiteral("first_time"), s.firstTime);
    lines.emplace_back(QStringLiteral("last_time"), s.lastTime);
    // Only looked at: the pair's next reader or conversion puts a mix right.
    lines.emplace_back(QStringLiteral("wav_pair"), wavPairStateName(wavPairState(wavPairFor(path))));
    return true;
}

} // namespace

namespace {

struct InfoOptions
{
    QString file;
    bool marks = false;
};

// False with the reason in `error`.
bool parseOptions(const QStringList &args, InfoOptions &options, QString *error)
{
    QCommandLineParser parser;
    const QCommandLineOption marksOption(QStringLiteral("marks"));
    parser.addOption(marksOption);
    if (!parser.parse(QStringList{QStringLiteral("info")} + args)) {
        *error = QStringLiteral("info: %1").arg(parser.errorText());
        return false;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        *error = QStringLiteral("info takes exactly one FILE, %1 given").arg(files.size());
        return false;
    }
    options.file = files.first();
    options.marks = parser.isSet(marksOption);
    return true;
}

} // namespace

int runInfo(const QStringList &args)
{
    InfoOptions options;
    QString error;
    if (!parseOptions(args, options, &error)) {
        printError(error);
        return kExitUsage;
    }

    Lines lines;
    if (!describe(options.file, options.marks, lines, &error)) {
        printError(error);
        return kExitFailure;
    }
    for (const auto &[key, value] : lines)
        printLine(key + QStringLiteral(": ") + oneLine(value));
    return 0;
}

} // namespace zelvane::cli
