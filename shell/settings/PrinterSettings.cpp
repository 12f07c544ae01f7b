/*
 * Reads and writes printers.ini for the mini-printer window and the other readers. Read starts
 * from the struct's defaults and overlays whatever keys exist. The two writers differ only in how
 * many keys they touch: the full save also rewrites interlineado and the QR size, and the partial
 * one leaves them as they are.
 */
#include "PrinterSettings.h"

#include "IniFiles.h"
#include "RegularFile.h"

#include <filesystem>

std::string PrinterSettings::FilePath(const std::string& programFolder) {
    return (std::filesystem::path(programFolder) / kFileName).string();
}

bool PrinterSettings::FileExists(const std::string& programFolder) {
    return IsRegularFile(FilePath(programFolder));
}

PrinterSettings PrinterSettings::Read(const std::string& programFolder) {
    PrinterSettings s;
    if (!FileExists(programFolder))
        return s;
    const TIniFile ini(FilePath(programFolder));
    // Each read passes the field's current default as its fallback, so a missing key keeps 12,
    // 116, LPT1 and so on.
    s.always = ini.ReadBool(kPrinter, "always", s.always);
    s.driver = ini.ReadInteger(kMiniprinter, "driver", s.driver);
    s.port = ini.ReadString(kMiniprinter, "port", s.port);
    s.interlineado = ini.ReadInteger(kMiniprinter, "interlineado", s.interlineado);
    s.alto = ini.ReadInteger(kMiniprinter, "alto", s.alto);
    s.ancho = ini.ReadInteger(kMiniprinter, "ancho", s.ancho);
    return s;
}

void PrinterSettings::WriteFull(const std::string& programFolder, int driver, const std::string& port,
                                int interlineado, bool always) {
    TIniFile ini(FilePath(programFolder));
    ini.WriteInteger(kMiniprinter, "driver", driver);
    ini.WriteString(kMiniprinter, "port", port);
    ini.WriteInteger(kMiniprinter, "interlineado", interlineado);
    // Both dimensions get the fixed 210 whatever the file held, replacing the 116 a reader would
    // otherwise use.
    ini.WriteInteger(kMiniprinter, "alto", kSavedQrSize);
    ini.WriteInteger(kMiniprinter, "ancho", kSavedQrSize);
    ini.WriteBool(kPrinter, "always", always);
}

void PrinterSettings::WritePartial(const std::string& programFolder, int driver, const std::string& port,
                                   bool always) {
    TIniFile ini(FilePath(programFolder));
    ini.WriteInteger(kMiniprinter, "driver", driver);
    ini.WriteString(kMiniprinter, "port", port);
    ini.WriteBool(kPrinter, "always", always);
}
