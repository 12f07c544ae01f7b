#include "ExceptionLog.h"

#include "Exceptions.h"
#include "ProgramFolder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace Unit8 {

namespace {

std::filesystem::path LogFolder() {
    return std::filesystem::path(ProgramFolder()) / "excepciones";
}

} // namespace

std::string ExceptionLogPath(const std::string& fileName) {
    return (LogFolder() / ("excepcion-" + fileName)).string();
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

} // namespace Unit8
