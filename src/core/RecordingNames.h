#pragma once

#include <QDate>
#include <QString>

namespace zelvane {

// How recordings and their WAV pairs are named, in one place. A chosen name
// loses its ".txt" (in any case); a name without it is kept whole.
QString recordingStem(const QString &path);

// A recording started from the window: stem + "_" + d-m-yyyy + "@" + number
// + ".txt", e.g. "prova_11-12-2026@0.txt".
QString datedName(const QString &chosen, const QDate &day, int number = 0);
// The files of a scheduler's cycles share stem + "_" + d-m-yyyy; a cycle's
// recording adds "@" + number + ".txt".
QString cycleBaseName(const QString &chosen, const QDate &day);
QString cycleName(const QString &base, int cycle);

// With several recorders each records under the chosen name with its own
// name after the stem: "prova.txt" and "Pianta A" give "prova_Pianta-A.txt",
// which then takes the day and number as any chosen name does.
QString recorderChosenName(const QString &chosen, const QString &recorderName);
// A recorder's name as it goes into file names: blanks become "-". Empty
// when the name cannot be part of a file name (empty, a path separator or a
// character some file systems refuse).
QString recorderNamePart(const QString &recorderName);

struct WavPairPaths
{
    QString increspature;
    QString marea;
};
// The pair beside a recording: "prova.txt" gives "prova_Increspatura.wav"
// and "prova_Marea.wav". Written with the recording and by the conversion.
WavPairPaths wavPairFor(const QString &recordingPath);
// A cycle's pair: base + "_Increspatura@" + number + ".wav", and "_Marea@".
WavPairPaths cycleWavPair(const QString &base, int cycle);

} // namespace zelvane
