#pragma once

#include <QStringList>

namespace zelvane::cli {

// Each subcommand takes the arguments after its name and returns the exit
// code; reasons for failing go to stderr as one line.

// "info FILE": header, record counts, marks and times of a recording file.
int runInfo(const QStringList &args);

// "record --seconds S --out FILE [--wav] [--comment TEXT]": a live session
// on the simulated recorder. Makes its own offscreen QGuiApplication from
// argc and argv once the arguments are known to be good; argc must outlive it.
int runRecord(const QStringList &args, int &argc, char **argv);

// WAV conversion and analysis (WavCommands.cpp).
// "convert FILE": the recording's WAV pair, beside it; prints both paths.
int runConvert(const QStringList &args);
// "wavinfo FILE.wav": the analyzer's labels for a WAV file.
int runWavInfo(const QStringList &args);
// "spectrum FILE.wav --start FRAME --frames N [--right]": the largest bin.
int runSpectrum(const QStringList &args);
// "readout X": frequency, note and octave at x on the spectrum plot.
int runReadout(const QStringList &args);

} // namespace zelvane::cli
