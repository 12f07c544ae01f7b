#include "ExceptionLog.h"

#include "Digest.h"
#include "Exceptions.h"
#include "ProgramFolder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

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
        throw Exception("No se pudo crear la carpeta " + LogFolder().string(), ec.message());
    const std::string path = ExceptionLogPath(fileName);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (out)
        out << text << '\n';
    if (!out || !out.flush())
        throw Exception("No se pudo escribir " + path, std::strerror(errno));
}

} // namespace ExceptionLog
