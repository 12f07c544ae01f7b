/*
 * Reports the version of an executable. For the running program itself it returns versionExe()
 * directly. For any other file it reads the whole file, walks the section headers of a 64-bit
 * little-endian ELF image to find its symbol table, and finds the symbol with the record's name
 * and the size of FixedFileInfo. It then copies the record out of the section that holds it. Any
 * check that fails, or a read that would fall outside the file, gives an empty string.
 */
#include "ExeVersion.h"

#include "VersionInfo.h"

#include <elf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The version record of an executable is a local static of ExeVersionResource(); its symbol
// names it in the file's symbol table.
constexpr const char* kSimboloRegistro = "_ZZ18ExeVersionResourcevE4info";

// The bound is written as a subtraction, so offset plus size cannot overflow. An offset past the
// end, or too few bytes left, returns false and leaves out untouched.
template <class T> bool Lee(const std::vector<char>& bytes, uint64_t offset, T& out) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return false;
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

std::string Version(const FixedFileInfo& info) {
    return std::to_string(info.FileVersionMS >> 16) + "." + std::to_string(info.FileVersionMS & 0xFFFF) +
           "." + std::to_string(info.FileVersionLS >> 16) + "." + std::to_string(info.FileVersionLS & 0xFFFF);
}

// The record of a 64-bit little-endian ELF file, read through its symbol table.
bool RegistroElf(const std::vector<char>& bytes, FixedFileInfo& info) {
    Elf64_Ehdr cabecera;
    // The file is rejected unless it has the ELF magic, is 64-bit and little-endian, and has
    // section headers of exactly Elf64_Shdr's size, which the index arithmetic below relies on.
    if (!Lee(bytes, 0, cabecera) || std::memcmp(cabecera.e_ident, ELFMAG, SELFMAG) != 0 ||
        cabecera.e_ident[EI_CLASS] != ELFCLASS64 || cabecera.e_ident[EI_DATA] != ELFDATA2LSB ||
        cabecera.e_shentsize != sizeof(Elf64_Shdr))
        return false;
    // Refuses any index at or past e_shnum before reading, and also any header that would run past
    // the file's end.
    auto seccion = [&](uint32_t indice, Elf64_Shdr& s) {
        return indice < cabecera.e_shnum &&
               Lee(bytes, cabecera.e_shoff + uint64_t(indice) * sizeof(Elf64_Shdr), s);
    };
    for (uint32_t i = 0; i < cabecera.e_shnum; ++i) {
        Elf64_Shdr tabla;
        // Only symbol tables with the standard entry size are searched, so a file without one ends
        // in false.
        if (!seccion(i, tabla) || tabla.sh_type != SHT_SYMTAB || tabla.sh_entsize != sizeof(Elf64_Sym))
            continue;
        Elf64_Shdr nombres;
        // sh_link of a symbol table is the index of its string table, and symbol names are offsets
        // into it.
        if (!seccion(tabla.sh_link, nombres))
            return false;
        const uint64_t cuenta = tabla.sh_size / sizeof(Elf64_Sym);
        for (uint64_t k = 0; k < cuenta; ++k) {
            Elf64_Sym simbolo;
            if (!Lee(bytes, tabla.sh_offset + k * sizeof(Elf64_Sym), simbolo))
                return false;
            const uint64_t nombre = nombres.sh_offset + simbolo.st_name;
            const size_t largo = std::strlen(kSimboloRegistro);
            // The comparison covers the terminating NUL too, so a longer name with the same prefix
            // does not match. The symbol's size must also equal the record's size.
            if (simbolo.st_size != sizeof(FixedFileInfo) || nombre + largo + 1 > bytes.size() ||
                std::memcmp(bytes.data() + nombre, kSimboloRegistro, largo + 1) != 0)
                continue;
            Elf64_Shdr datos;
            // An SHT_NOBITS section has no bytes in the file, and an address below the section's
            // start cannot be mapped, so either case fails.
            if (!seccion(simbolo.st_shndx, datos) || datos.sh_type == SHT_NOBITS ||
                simbolo.st_value < datos.sh_addr)
                return false;
            // The file offset is the section offset plus the distance from the section address. A
            // section at address 0x4000 and offset 0x3000 with the symbol at 0x4010 reads from
            // 0x3010.
            return Lee(bytes, datos.sh_offset + (simbolo.st_value - datos.sh_addr), info);
        }
    }
    return false;
}

} // namespace

std::string VersionDeArchivo(const std::string& path) {
    std::error_code ec;
    // With an error code, a path that cannot be compared gives false and falls through to the file
    // read.
    if (std::filesystem::equivalent(path, "/proc/self/exe", ec))
        return versionExe();
    std::ifstream archivo(path, std::ios::binary);
    if (!archivo)
        return "";
    // The whole file is read into memory before parsing.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(archivo)),
                                  std::istreambuf_iterator<char>());
    FixedFileInfo info{};
    if (!RegistroElf(bytes, info))
        return "";
    return Version(info);
}
