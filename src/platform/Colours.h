#pragma once

#include <QColor>

#include <cstdint>

namespace zelvane {

// Colours are stored and exchanged as blue * 65536 + green * 256 + red.
inline QColor colourFromValue(std::uint32_t value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

inline std::uint32_t colourValue(const QColor &c)
{
    return static_cast<std::uint32_t>(c.blue()) * 65536u + static_cast<std::uint32_t>(c.green()) * 256u
           + static_cast<std::uint32_t>(c.red());
}

} // namespace zelvane
