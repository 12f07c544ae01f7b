/*
 * Deflates a whole buffer in one compress2 call at the best level, and throws Exception with
 * zlib's message when it fails.
 */
#include "ZlibDeflate.h"

#include "Exceptions.h"

#include <zlib.h>

std::string ZlibDeflate(std::string_view data) {
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    const int status =
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  uLong(data.size()), Z_BEST_COMPRESSION);
    if (status != Z_OK)
        throw Exception("zlib: " + std::string(zError(status)));
    // compress2 left the number of bytes written in size.
    out.resize(size);
    return out;
}
