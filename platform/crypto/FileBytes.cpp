#include "FileBytes.h"

#include "CryptoError.h"
#include "FileContents.h"

std::string ReadFileBytes(const std::string& path) {
    std::optional<std::string> bytes = ReadFileContents(path);
    if (!bytes)
        throw ECryptoError("Cannot open file " + path);
    return std::move(*bytes);
}
