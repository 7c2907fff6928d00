/*
 * Entry point of the command-line tool. It reads the arguments before Qt can see them, answers
 * general help, per-command help and the version itself, and hands every other command to
 * runCommand. One table of names, synopses and description lines feeds both help printers. It also
 * feeds the help-option check, which learns from each synopsis which options take the next word as
 * their value. runCommand makes a QCoreApplication for each table command, while overview, record,
 * schedule and serve are given the argument count and vector to make their own. Help, version and
 * command exit codes pass through finishOutput, but the no-command error returns kExitUsage
 * directly.
 */
#include "Version.h"
#include "cli/Commands.h"
#include "cli/Console.h"
#include "platform/FileIO.h"

#include <QCoreApplication>

#include <vector>

using namespace zelvane::cli;

namespace {

struct CommandHelp
{
    QString name;
    QString synopsis;
    // printHelp reads description.first(), so each entry needs at least one line; when the
    // synopsis is short, that first line is printed beside it.
    QStringList description;
};

// One entry per command: the list of --help and each COMMAND --help.
std::vector<CommandHelp> commandHelp()
{
    // The table is rebuilt on every call, and its order is the order help lists the commands. The
    // synopsis spelling matters to asksForHelp: an option followed by a word that starts with none
    // of '-', '[' or '|' is taken to consume a value, so a new option's value name must follow it
    // directly.
    return {
        {"info", "info FILE [--marks]",
         {"comment, header, record counts and first/last times of a recording file",
          "reads only the header and the first and last data records (counts come from the length); --marks also "
          "reads the mark flag of every record and lists the marked ones"}},
        {"record",
         "record --seconds S --out FILE [--wav] [--replace] [--comment TEXT] [--recorder R [--name NAME]]... "
         "[--sensor NAME=serial:PORT [--sensor-for NAME[,NAME]...]]... [--rate N]",
         {"record S seconds and print the file's path; an existing FILE is replaced only with --replace, and "
          "never while another run records it; SIGINT/SIGTERM end the recording as Stop does",
          "N readings a second (100 unless given, 0.1 to 1000): the rate the recording states and the simulated "
          "recorder keeps",
          "R: simulated (the default) or serial:PORT[@BAUD], a device streaming \"512,730\" lines (115200 baud "
          "unless given)",
          "several --recorder, each named (--name NAME after it, or NAME=R): one recording each, named "
          "FILE's stem_NAME_date@N.txt, one path each; exit 1 when any failed or lost readings",
          "--sensor: a serial device that sends the surroundings only (\"E T=21.5 H=55\"); its values go into the "
          "ledgers of the recorders its --sensor-for names (the n-th binds the n-th --sensor), or of all",
          "a warning line when a recording gets no readings for 10 s, and one when they come again",
          "--mqtt mqtt[s]://[user@]host[:port] [--mqtt-ca FILE] [--mqtt-prefix P]: also publish to an MQTT broker"}},
        {"export-notes", "export-notes FILE OUT [--db PATH]",
         {"write the note and marks of a recording to OUT (code page 1252, CR LF)"}},
        {"marks", "marks FILE [--db PATH]", {"the marks of a recording: record, tab, time, tab, comment"}},
        {"schedule",
         "schedule --at HH:MM --duration H:MM --every H:MM --out FILE [--cycles N] [--recorder R [--name NAME]]... "
         "[--sensor NAME=serial:PORT [--sensor-for NAME[,NAME]...]]...",
         {"record a session of the given duration from HH:MM, then every interval, each into its own dated, "
          "numbered file and WAV pair; prints start/end, cycle and path per cycle; runs until N cycles or "
          "SIGINT/SIGTERM, or until the recorder R (as for record) fails or a file cannot be written",
          "several named recorders as for record: each runs the cycles into files of its own name; --sensor as "
          "for record",
          "--mqtt URL [--mqtt-ca FILE] [--mqtt-prefix P]: also publish to an MQTT broker, as record"}},
        {"peaks", "peaks FILE --squares N",
         {"data records with an increspature peak beyond N squares (0..4): record, position, value, time, "
          "tab-separated"}},
        {"convert", "convert FILE", {"convert a recording into its two WAV files and print their paths"}},
        {"wavinfo", "wavinfo FILE.wav",
         {"frequency, channels, bits, samples, length_s, data_offset and data_size of a WAV file"}},
        {"spectrum", "spectrum FILE.wav --start FRAME --frames N [--right]",
         {"FFT of N frames (rounded down to a power of two, 32..32768); the largest bin"}},
        {"wavstats", "wavstats FILE.wav [--start FRAME --frames N] [--right]",
         {"frames, duration_s, min, max, peak_to_peak, mean and rms of a channel (signed: 8-bit bytes less 128)"}},
        {"export", "export FILE --format csv|edf --out OUT [--db PATH] [--events --squares N | --volts V ...]",
         {"the recording as CSV (one line per reading) or EDF+ (marks, note and pauses as annotations)",
          "with --events and the options of events, EDF+ also carries the events as annotations"}},
        {"events",
         "events FILE --squares N | --volts V [--channel increspatura|marea] [--min-duration S] [--join S] "
         "[--csv OUT]",
         {"excursions of the channel beyond the threshold (squares as for peaks, or volts from the centre line): "
          "start, end, duration_s, extreme, extreme_volts, sign, record, position, tab-separated; then "
          "\"events: N\"",
          "excursions of one sign at most --join seconds apart are one event; events shorter than --min-duration "
          "are left out; none spans a pause; --csv also writes them to OUT as the window's \"Salva CSV...\" does"}},
        {"overview",
         "overview FILE --png OUT [--width W --height H] [--from \"dd/mm/yyyy hh:mm:ss\" --to ...] [--db PATH]",
         {"the overview strip of the recording (or of the part between --from and --to) as a PNG, 1600 x 200 "
          "unless given: lowest and highest reading per pixel column of both channels, marks, pauses and times"}},
        {"find-time", "find-time FILE \"dd/mm/yyyy hh:mm:ss\"",
         {"the first data record stamped at or after that moment: record and stamp"}},
        {"readout", "readout X", {"frequency, note and octave at x on the spectrum plot"}},
        {"check", "check FILE",
         {"what was lost while the recording was made, from its ledger (the .ledger file beside it): ledger, "
          "readings, records, lost_readings, unknown_jumps, skipped_lines, pauses, stalls, port_losses, reconnects, "
          "drift_ppm, first, last; then one line per loss or gap: time, event, record, detail",
          "without a ledger the record stamps alone are checked; exit 0 nothing lost, 5 readings lost, 1 bad file"}},
        {"recorders", "recorders [PORT ...] [--listen S] [--set-id ID]",
         {"the serial recorders attached (or the PORTs given): port, identity, protocol (yes/no), lines_per_s "
          "heard in S seconds (2 unless given), tab-separated",
          "--set-id gives the one device on PORT a new id (1 to 32 printable characters, no blanks) that it keeps"}},
        {"check-update", "check-update [--url BASE]",
         {"ask the update host for the latest version; exit 0 up to date, 3 newer, 1 no answer, 4 no version"}},
        {"serve",
         "serve [--listen ADDR:PORT] [--recorder R [--name NAME]]... [--sensor NAME=serial:PORT [--sensor-for "
         "NAME[,NAME]...]]... [--out BASE] [--wav] [--rate N] [--data DIR] [--require-token]",
         {"the browser view on ADDR:PORT (127.0.0.1:8180 unless given; another address, or --require-token, asks "
          "every viewer for the token kept in Zelvane_web.ini or the file ZELVANE_WEB_SETTINGS names) until "
          "SIGINT/SIGTERM; prints url: and data:",
          "with --recorder or --out, also a live session as record runs it (recording into BASE when given); "
          "without, the recordings of the data folder (--data, else BASE's folder, else the program's) alone",
          "several --recorder, each named as for record: one live session each, shown under its name, recording "
          "into BASE's stem_NAME_date@N.txt"}},
        {"check-mqtt", "check-mqtt mqtt[s]://[user@]host[:port] [--mqtt-ca FILE] [--topic T]",
         {"connect to an MQTT broker and publish a test message; exit 1 with what failed (address, TLS, password)"}},
    };
}

// Short synopses share their line with the first description line, aligned at column 32; long ones
// stand alone, with all description lines indented below. For example, "  readout X" is 11
// characters, so it is padded with 21 spaces and followed by its description, while the record
// synopsis gets a line to itself.
void printHelp()
{
    const QString indent(32, u' ');
    printLine(QStringLiteral("Usage: zelvane-cli COMMAND [ARGUMENTS]"));
    printLine(QString());
    printLine(QStringLiteral("Commands:"));
    for (const CommandHelp &c : commandHelp()) {
        const QString head = QStringLiteral("  ") + c.synopsis;
        // Strictly shorter than the indent, so at least one space always separates the synopsis
        // from the description.
        const bool fits = head.size() < indent.size();
        printLine(fits ? head.leftJustified(indent.size()) + c.description.first() : head);
        // Starts at 1 only when the first line was already printed beside the synopsis.
        for (qsizetype i = fits ? 1 : 0; i < c.description.size(); ++i)
            printLine(indent + c.description[i]);
    }
    printLine(QString());
    printLine(QStringLiteral("Options:"));
    printLine(QStringLiteral("  --help                        this list; COMMAND --help: that command's usage"));
    printLine(QStringLiteral("  --version                     the version"));
}

// "zelvane-cli COMMAND --help": that command's usage; false for a command
// that does not exist.
bool printCommandHelp(const QString &command)
{
    // Linear search by exact name; the first match wins, and the synopsis follows the fixed usage
    // prefix.
    for (const CommandHelp &c : commandHelp()) {
        if (c.name != command)
            continue;
        printLine(QStringLiteral("Usage: zelvane-cli ") + c.synopsis);
        printLine(QString());
        for (const QString &line : c.description)
            printLine(QStringLiteral("  ") + line);
        return true;
    }
    return false;
}

// Whether the options of `command` hold --help or -h as an option of their
// own, not as the value of one: "record --comment -h" records with the
// comment "-h". Which options take a value is read off the synopsis, where
// each is followed by its value's name ("--out FILE").
bool asksForHelp(const QString &command, const QStringList &args)
{
    // For "record --seconds S --out FILE [--comment TEXT]", this collects --seconds, --out and
    // --comment. "[--wav]" becomes "--wav]", whose trailing bracket marks an option without a
    // value.
    QStringList takesValue;
    for (const CommandHelp &c : commandHelp()) {
        if (c.name != command)
            continue;
        const QStringList words = c.synopsis.split(u' ', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i + 1 < words.size(); ++i) {
            QString word = words[i];
            // Strips every leading bracket, so nested groups such as "[--recorder R [--name
            // NAME]]..." still yield "--name".
            while (word.startsWith(u'['))
                word.remove(0, 1);
            const QString &next = words[i + 1];
            // "[--events --squares N" does not make --events take a value, because the next word
            // starts with '-'. "--format csv|edf" does, since "csv|edf" starts with neither '-',
            // '[' nor '|'.
            if (word.startsWith(QLatin1String("--")) && !word.endsWith(u']') && !next.startsWith(u'-')
                && !next.startsWith(u'[') && !next.startsWith(u'|'))
                takesValue << word;
        }
    }
    // Walks the arguments in order; an option that takes a value skips the following word. Thus
    // "--comment -h" is not a help request, but "-h" anywhere else is.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h"))
            return true;
        if (takesValue.contains(args[i]))
            ++i;
    }
    return false;
}

// Declared here because main calls it before its definition, which stays in this unnamed
// namespace.
int runCommand(const QString &command, QStringList args, int &qtArgc, char **argv);

} // namespace

int main(int argc, char **argv)
{
    // A file-size limit must fail the write, not kill the tool mid-record.
    zelvane::ignoreFileSizeSignal();

    // Taken before Qt sees them, and Qt is shown only the program's name: an
    // application object removes options of its own, such as -reverse, which
    // could well be a comment's text.
    QStringList args;
    // Decoded with the local 8-bit encoding, so comments and paths in the user's locale survive.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Qt is shown only argv[0]. QCoreApplication takes the count by reference and needs it for its
    // whole life, so the count lives in main for as long as any application made from it.
    int qtArgc = 1;

    // A missing command is a usage error; it returns without finishOutput.
    if (args.isEmpty()) {
        printError(QStringLiteral("no command given; see zelvane-cli --help"));
        return kExitUsage;
    }
    // The command word is removed, so args now holds only that command's options.
    const QString command = args.takeFirst();

    // General help is recognised only as the first word; "record --help" is handled below as
    // command help.
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        printHelp();
        return finishOutput(0);
    }
    // Help for an unknown command prints nothing here and falls through, reaching runCommand's
    // unknown-command error.
    if (asksForHelp(command, args) && printCommandHelp(command))
        return finishOutput(0);
    // Checked after help, so "--version" counts only as the first word.
    if (command == QLatin1String("--version")) {
        printLine(QStringLiteral("zelvane-cli %1").arg(QLatin1String(zelvane::kVersionText)));
        return finishOutput(0);
    }
    // The command's own exit code is passed through finishOutput unchanged.
    return finishOutput(runCommand(command, args, qtArgc, argv));
}

namespace {

// The commands that read or write files on a QCoreApplication of their own
// making here. Those that share the program's data folder (its database)
// take the program's names, so both find the same folder.
struct FileCommand
{
    // Compared exactly with the command word.
    const char *name;
    // Gets the command's arguments only, with the command word already removed, and returns its
    // exit code.
    int (*run)(const QStringList &args);
    // When true, the application names are set to the program's, as described above.
    bool programFolder;
};

// Commands missing from this table fall through to the four that build their own application, then
// to the unknown-command error.
constexpr FileCommand kFileCommands[] = {
    {"info", runInfo, false},
    {"export-notes", runExportNotes, true},
    {"marks", runMarks, true},
    {"export", runExport, true},
    {"events", runEvents, false},
    {"find-time", runFindTime, false},
    {"peaks", runPeaks, false},
    {"convert", runConvert, false},
    {"wavinfo", runWavInfo, false},
    {"spectrum", runSpectrum, false},
    {"readout", runReadout, false},
    {"wavstats", runWavStats, false},
    {"check", runCheck, false},
    {"recorders", runRecorders, false},
    {"check-update", runCheckUpdate, false},
    {"check-mqtt", runCheckMqtt, false},
};

// Sets static names, so it works before an application exists, as overview needs, and after one is
// made, as the file commands use it.
void useProgramNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zelvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Zelvane"));
}

int runCommand(const QString &command, QStringList args, int &qtArgc, char **argv)
{
    for (const FileCommand &c : kFileCommands) {
        if (command != QLatin1String(c.name))
            continue;
        // Built from qtArgc of 1, so Qt parses no options; it is destroyed when the command
        // returns.
        QCoreApplication app(qtArgc, argv);
        if (c.programFolder)
            useProgramNames();
        return c.run(args);
    }
    // These make their application once their arguments are known to be good.
    if (command == QLatin1String("overview")) {
        // The program's own names, so the database and colours are found.
        useProgramNames();
        // Names are set before runOverview makes its application, which happens only after its
        // arguments pass their checks.
        return runOverview(args, qtArgc, argv);
    }
    if (command == QLatin1String("record"))
        return runRecord(args, qtArgc, argv);
    if (command == QLatin1String("schedule"))
        return runSchedule(args, qtArgc, argv);
    if (command == QLatin1String("serve"))
        return runServe(args, qtArgc, argv);

    // The message quotes the command word exactly as typed.
    printError(QStringLiteral("unknown command '%1'; see zelvane-cli --help").arg(command));
    return kExitUsage;
}

} // namespace
