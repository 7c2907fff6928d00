#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace zelvane {

inline const QString kColoursFileName = QStringLiteral("Zelvane_conf.txt");
inline constexpr std::uint32_t kDefaultColourIncrespature = 65535;
inline constexpr std::uint32_t kDefaultColourMarea = 16777215;

struct TraceColours
{
    std::uint32_t increspature = kDefaultColourIncrespature;
    std::uint32_t marea = kDefaultColourMarea;
};

// The colours file: line 1 "<increspature colour> colore increspatura",
// line 2 "<marea colour> colore marea". A missing, unreadable or damaged file
// gives nullopt; the caller then keeps the default colours.
std::optional<TraceColours> readColoursFile(const QString &path);
// The same from the file's bytes. A colours file is two short lines; only
// the first kColoursFileLimit bytes of anything larger are looked at.
inline constexpr int kColoursFileLimit = 4096;
std::optional<TraceColours> parseColoursText(const QByteArray &text);
// Writes the file anew, atomically; false with a message on failure.
bool writeColoursFile(const QString &path, const TraceColours &colours, QString *error = nullptr);

} // namespace zelvane
