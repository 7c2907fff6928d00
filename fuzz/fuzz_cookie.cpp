// The update page's cookie: decoding, the versions it names and how each
// reads as a number.

#include "ScratchFile.h"

#include "engine/update/CookieText.h"

#include <cmath>

using namespace zelvane;
using namespace zelvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    // The check reads no more than the cookie store hands out; the decoder
    // itself must cope with any length.
    for (const QByteArray &cookie : {text.left(kCookieTextLimit), text}) {
        const QString decoded = decodeCookieText(cookie);
        require(decoded.size() <= cookie.size());
        for (const QString &version : versionsInCookie(decoded)) {
            const double number = versionNumber(version);
            require(std::isfinite(number) && number >= 0);
        }
    }
    // Version texts straight from the bytes, as any text could arrive.
    const double direct = versionNumber(QString::fromUtf8(text));
    require(std::isfinite(direct) && direct >= 0);
    return 0;
}
