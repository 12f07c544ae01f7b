/*
 * Creates a uniquely named folder with mkdtemp under the temporary folder and deletes it, with its
 * contents, on destruction.
 */
#include "PrivateTempFolder.h"

#include "Exceptions.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdlib.h>

namespace fs = std::filesystem;

PrivateTempFolder::PrivateTempFolder() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    // When the temporary folder cannot be found, /tmp is used; mkdtemp replaces the six X's of the
    // pattern in place.
    std::string pattern = ((ec ? fs::path("/tmp") : base) / "quenthora-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw Exception("No se pudo crear una carpeta temporal: " + std::string(std::strerror(errno)));
    m_path = pattern;
}

PrivateTempFolder::~PrivateTempFolder() {
    // Removal errors are ignored so that the destructor never throws.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::string PrivateTempFolder::File(const std::string& name) const {
    return (fs::path(m_path) / name).string();
}
