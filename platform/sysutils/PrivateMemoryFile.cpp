/*
 * Makes an anonymous memfd file, reachable by its /proc/self/fd path, and closes the descriptor
 * with the object.
 */
#include "PrivateMemoryFile.h"

#include "Exceptions.h"
#include "FileAccess.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

PrivateMemoryFile::PrivateMemoryFile(const std::string& name) {
    // MFD_CLOEXEC keeps the descriptor from passing into programs this process executes.
    m_fd = ::memfd_create(name.c_str(), MFD_CLOEXEC);
    if (m_fd < 0)
        throw Exception("No se pudo crear el archivo en memoria " + name + ": " + SystemErrorCause(errno));
    m_path = "/proc/self/fd/" + std::to_string(m_fd);
}

PrivateMemoryFile::~PrivateMemoryFile() {
    ::close(m_fd);
}
