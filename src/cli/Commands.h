#pragma once

#include <QStringList>

namespace zelvane::cli {

// Each subcommand takes the arguments after its name and returns the exit
// code; reasons for failing go to stderr as one line.

// "info FILE": header, record counts, marks and times of a recording file.
int runInfo(const QStringList &args);

// "peaks FILE --squares N": the data records holding an increspature sample
// beyond N squares (0..4): record, first such position, value, time.
int runPeaks(const QStringList &args);

// "record --seconds S --out FILE [--wav] [--replace] [--comment TEXT]
// [--recorder R]": a live session on the simulated recorder or the one
// --recorder names. Makes its own QCoreApplication from argc and argv once
// the arguments are known to be good; argc must outlive it.
int runRecord(const QStringList &args, int &argc, char **argv);

// "export-notes FILE OUT [--db PATH]": the note and marks of a recording as
// the menu "Esporta note e mark" writes them.
int runExportNotes(const QStringList &args);

// "marks FILE [--db PATH]": the recording's marks, one tab-separated line each.
int runMarks(const QStringList &args);

// "schedule --at HH:MM --duration H:MM --every H:MM --out FILE [--cycles N]":
// scheduled sessions as the window's scheduler runs them, one line per cycle
// start and end; SIGINT or SIGTERM stops it as the scheduler's Stop does.
int runSchedule(const QStringList &args, int &argc, char **argv);

// WAV conversion and analysis (WavCommands.cpp).
// "convert FILE": the recording's WAV pair, beside it; prints both paths.
int runConvert(const QStringList &args);
// "wavinfo FILE.wav": the analyzer's labels for a WAV file.
int runWavInfo(const QStringList &args);
// "spectrum FILE.wav --start FRAME --frames N [--right]": the largest bin.
int runSpectrum(const QStringList &args);
// "readout X": frequency, note and octave at x on the spectrum plot.
int runReadout(const QStringList &args);
// "wavstats FILE.wav [--start FRAME --frames N] [--right]": duration,
// minimum, maximum, peak to peak, mean and RMS of one channel.
int runWavStats(const QStringList &args);
// "export FILE --format csv|edf --out OUT [--db PATH] [--events --squares N
// | --volts V ...]": the recording as CSV or EDF+ (with the database's marks
// and note, and the events asked for, as annotations).
int runExport(const QStringList &args);
// "find-time FILE \"dd/mm/yyyy hh:mm:ss\"": the first data record stamped at
// or after that moment, and its stamp.
int runFindTime(const QStringList &args);
// "events FILE --squares N | --volts V [--channel increspatura|marea]
// [--min-duration S] [--join S] [--csv OUT]": one tab-separated line per
// event, and with --csv the window's CSV file of them.
int runEvents(const QStringList &args);
// "overview FILE --png OUT [--width W --height H] [--from WHEN --to WHEN]
// [--db PATH]": the overview strip as a PNG. Makes its own offscreen
// QGuiApplication once the arguments are known to be good; argc must outlive it.
int runOverview(const QStringList &args, int &argc, char **argv);
// "check-update [--url BASE]": the update check without windows. Prints each
// message as "message: TEXT" and, when a newer version exists, the download
// page as "download: URL". Exit 0 up to date, 3 newer version, 1 no cookie
// came, 4 the cookie names no version. Needs a QCoreApplication.
int runCheckUpdate(const QStringList &args);
// "recorders [PORT ...] [--listen S] [--set-id ID]": one tab-separated line
// per serial port (the given ones, or every one the system lists): port,
// identity, whether it speaks the protocol (yes/no), lines a second heard
// in S seconds. With --set-id, gives the one device a new id. Needs a
// QCoreApplication.
int runRecorders(const QStringList &args);
// "check FILE": the recording and its ledger: key: value totals, then one
// tab-separated line per loss or gap (time, event, record, detail). Exit 0
// when nothing was lost, 5 when readings were, 1 on a bad file.
int runCheck(const QStringList &args);
// "check-mqtt URL [--mqtt-ca FILE] [--topic T]": connects to the broker,
// publishes a test message and says what failed (address, TLS, password).
// Exit 0 when the broker took it, 1 when not, 2 on a bad address. Needs a
// QCoreApplication.
int runCheckMqtt(const QStringList &args);

// "serve [--listen ADDR:PORT] [--recorder R] [--out BASE] [--wav] [--rate N]
// [--data DIR] [--require-token]": the browser view until SIGINT/SIGTERM, with a live session
// (recording into BASE as record does) when a recorder or BASE is given,
// else the data folder's recordings alone. Makes its own QCoreApplication.
int runServe(const QStringList &args, int &argc, char **argv);

} // namespace zelvane::cli
