/*
 * Reads a whole file, turning a failed read into an ECryptoError that names the path and errno's
 * cause.
 */
#include "FileBytes.h"

#include "CryptoError.h"
#include "FileAccess.h"
#include "FileContents.h"

#include <cerrno>

std::string ReadFileBytes(const std::string& path) {
    std::optional<std::string> bytes = ReadFileContents(path);
    if (!bytes)
        throw ECryptoError("no se pudo leer el archivo " + path + ": " + SystemErrorCause(errno));
    return std::move(*bytes);
}
