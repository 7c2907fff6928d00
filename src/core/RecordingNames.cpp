/*
 * Composes every file name a recording and its WAV pair use, starting from one chosen name.
 * recordingStem drops a trailing ".txt", and each of the other builders begins from that stem or
 * from a base that cycleBaseName made from it. Only strings are composed; no file is looked at.
 */
#include "core/RecordingNames.h"

#include "core/Channels.h"

namespace zelvane {

QString recordingStem(const QString &path)
{
    // The match ignores case, so "prova.TXT" also gives "prova"; chopped(4) removes exactly the
    // four matched characters.
    if (path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        return path.chopped(4);
    return path;
}

QString datedName(const QString &chosen, const QDate &day, int number)
{
    return cycleBaseName(chosen, day) + QStringLiteral("@%1.txt").arg(number);
}

QString cycleBaseName(const QString &chosen, const QDate &day)
{
    // Day and month are not zero-padded: 5 March 2026 gives "_5-3-2026".
    return recordingStem(chosen) + QStringLiteral("_%1-%2-%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QString cycleName(const QString &base, int cycle)
{
    return base + QStringLiteral("@%1.txt").arg(cycle);
}

QString recorderNamePart(const QString &recorderName)
{
    const QString name = recorderName.simplified();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
            return {};
    }
    // simplified() has already folded each run of whitespace into one space, so "Pianta  A" gives
    // "Pianta-A".
    return QString(name).replace(QLatin1Char(' '), QLatin1Char('-'));
}

QString recorderChosenName(const QString &chosen, const QString &recorderName)
{
    // An unusable recorder name gives an empty part, leaving stem + "_" + ".txt".
    return recordingStem(chosen) + QLatin1Char('_') + recorderNamePart(recorderName) + QStringLiteral(".txt");
}

WavPairPaths wavPairFor(const QString &recordingPath)
{
    const QString stem = recordingStem(recordingPath);
    const auto file = [&stem](const ChannelInfo &c) { return stem + u'_' + QLatin1String(c.wavName) + QStringLiteral(".wav"); };
    return {file(kChannels[0]), file(kChannels[1])};
}

WavPairPaths cycleWavPair(const QString &base, int cycle)
{
    const QString tail = QStringLiteral("@%1.wav").arg(cycle);
    const auto file = [&](const ChannelInfo &c) { return base + u'_' + QLatin1String(c.wavName) + tail; };
    return {file(kChannels[0]), file(kChannels[1])};
}

} // namespace zelvane
