#pragma once

#include "core/RecordingFile.h"

#include <array>
#include <cstdint>

namespace zelvane {

// The signals a recorder gives, as data. The recording format holds two,
// increspature (channel 1) and marea (channel 2); code that handles a
// reading goes through this table rather than naming them.
inline constexpr int kChannelCount = 2;

struct ChannelInfo
{
    int recorderSlot;            // where the recorder's ReadData puts it
    RecordField field;           // the record field that holds its readings
    const char *wavName;         // its file of the WAV pair: stem + "_" + name + ".wav"
    std::uint32_t defaultColour; // its trace, blue * 65536 + green * 256 + red
};

inline constexpr std::array<ChannelInfo, kChannelCount> kChannels{{
    {2, fieldIncrespature, "Increspatura", 65535}, // yellow
    {3, fieldMarea, "Marea", 16777215},            // white
}};

// One reading of every channel, 0..255 each, in the table's order.
using Reading = std::array<std::int32_t, kChannelCount>;

} // namespace zelvane
