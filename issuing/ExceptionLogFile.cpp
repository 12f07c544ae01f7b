#include "ExceptionLog.h"

#include "Digest.h"
#include "Exceptions.h"
#include "ProgramFolder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ExceptionLog {

namespace {

std::filesystem::path LogFolder() {
    return std::filesystem::path(ProgramFolder()) / "excepciones";
}

// The first bytes of the text, at most `maximo`, not cutting a UTF-8 character in two.
std::string Inicio(const std::string& texto, size_t maximo) {
    if (texto.size() <= maximo)
        return texto;
    size_t fin = maximo;
    while (fin > 0 && (static_cast<unsigned char>(texto[fin]) & 0xC0) == 0x80)
        --fin;
    return texto.substr(0, fin);
}

} // namespace

std::string ExceptionLogName(const std::string& fileName) {
    const std::string prefijo = "excepcion-";
    if (prefijo.size() + fileName.size() < kMaxLogNameBytes)
        return prefijo + fileName;
    const std::string final = "~" + DigestHex(DigestAlgorithm::Sha256, fileName).substr(0, 16) + ".txt";
    std::string nombre = prefijo + Inicio(fileName, kMaxLogNameBytes - prefijo.size() - final.size());
    nombre.append(kMaxLogNameBytes - final.size() - nombre.size(), '_');
    return nombre + final;
}

std::string ExceptionLogPath(const std::string& fileName) {
    return (LogFolder() / ExceptionLogName(fileName)).string();
}

void AppendExceptionLog(const std::string& text, const std::string& fileName) {
    std::error_code ec;
    std::filesystem::create_directories(LogFolder(), ec);
    if (ec)
        throw ELineNotWritten("No se pudo crear la carpeta " + LogFolder().string(), ec.message(), text);
    const std::string path = ExceptionLogPath(fileName);
    // Made here or appended to: a line that does not fit leaves the log as it was, never a log
    // made empty or a line cut short that reads as if all were said.
    bool made = true;
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
        made = false;
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    if (fd < 0)
        throw ELineNotWritten("No se pudo escribir " + path, std::strerror(errno), text);
    struct stat before {};
    const off_t size = ::fstat(fd, &before) == 0 ? before.st_size : -1;
    const std::string line = text + '\n';
    size_t written = 0;
    int error = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n > 0) {
            written += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
    }
    // Only what this write added goes: a line another writer appended meanwhile stays.
    struct stat after {};
    if (error != 0 && size >= 0 && ::fstat(fd, &after) == 0 && after.st_size == size + off_t(written)) {
        if (made)
            ::unlink(path.c_str());
        else if (written > 0 && ::ftruncate(fd, size) != 0) {
            // The cut line stays; the failure is told all the same.
        }
    }
    ::close(fd);
    if (error != 0)
        throw ELineNotWritten("No se pudo escribir " + path, std::strerror(error), text);
}

} // namespace ExceptionLog
