#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>

namespace zelvane {

// The classic 16-colour palette by number, as 0x00BBGGRR; numbers the
// program does not use give black.
std::uint32_t paletteValue(int number);
inline QColor paletteColour(int number)
{
    const std::uint32_t v = paletteValue(number);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// The spectrum's frequency bands, named after brain-wave bands: rows of the
// magnitude table (1-based), the palette colour, the legend text.
struct SpectrumBand
{
    int firstRow;
    int lastRow;
    int colourNumber;
    const char *legend;
};

inline constexpr std::array<SpectrumBand, 8> bandColourTable{{
    {1, 13, 15, QT_TRANSLATE_NOOP("zelvane::SpectrumLegendWindow", "delta 1-4Hz")},
    {14, 26, 12, QT_TRANSLATE_NOOP("zelvane::SpectrumLegendWindow", "theta 4-8Hz")},
    {27, 42, 10, QT_TRANSLATE_NOOP("zelvane::SpectrumLegendWindow", "alfa 8-12Hz")},
    {43, 80, 13, QT_TRANSLATE_NOOP("zelvane::SpectrumLegendWindow", "beta1 12-25Hz")},
    {81, 115, 2, QT_TRANSLATE_NOOP("zelvane::SpectrumLegendWindow", "beta2 25-36Hz")},
    {116, 147, 14, QT_TRANSLATE_NOOP("zelvane::SpectrumLegendWindow", "gamma1 36-46Hz")},
    {148, 192, 5, QT_TRANSLATE_NOOP("zelvane::SpectrumLegendWindow", "gamma2 46-60")},
    {193, 256, 9, QT_TRANSLATE_NOOP("zelvane::SpectrumLegendWindow", "gamma3 60-80Hz")},
}};

// The colour number of the band holding `row`; `previous` when none does.
int bandColourNumber(double row, int previous);

} // namespace zelvane
