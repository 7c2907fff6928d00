#include "render/SpectrumBands.h"

namespace zelvane {

std::uint32_t paletteValue(int number)
{
    switch (number) {
    case 2: return 0x00008000;  // green
    case 5: return 0x00800080;  // magenta
    case 7: return 0x00C0C0C0;  // light grey
    case 9: return 0x00FF0000;  // blue
    case 10: return 0x0000FF00; // light green
    case 12: return 0x000000FF; // red
    case 13: return 0x00FF00FF; // light magenta
    case 14: return 0x0000FFFF; // yellow
    case 15: return 0x00FFFFFF; // white
    default: return 0x00000000; // black
    }
}

int bandColourNumber(double row, int previous)
{
    for (const SpectrumBand &band : bandColourTable) {
        if (row >= band.firstRow && row <= band.lastRow)
            return band.colourNumber;
    }
    return previous;
}

} // namespace zelvane
