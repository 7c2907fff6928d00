// The colours file, from memory and as a file.

#include "ScratchFile.h"

#include "core/ColoursFile.h"

using namespace zelvane;
using namespace zelvane::fuzz;

// Parses the input from memory and again as a file, aborting unless both agree on success and on
// both colours, each of which must fit in 24 bits.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<TraceColours> parsed = parseColoursText(bytes);
    if (parsed)
        require(parsed->increspature <= 0xFFFFFFu && parsed->marea <= 0xFFFFFFu);

    const std::optional<TraceColours> read = readColoursFile(writeScratch("Zelvane_conf.txt", data, size));
    // The file reader must accept exactly what the memory parser accepts.
    require(read.has_value() == parsed.has_value());
    if (read)
        require(read->increspature == parsed->increspature && read->marea == parsed->marea);
    return 0;
}
