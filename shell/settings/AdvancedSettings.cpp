/*
 * Maps the company's advanced options and the shared tax-regime file onto INI keys.
 * AdvancedSettings builds its path from the program folder and company key, reads every section
 * into one value, and writes back only DONAT and VIEWCONFIG, so ADDFIELD and any other section
 * keep what the file holds. RegimenFiscalFile keeps one file in the program folder, keyed by
 * company, and opens it through a bounded reader on each call.
 */
#include "AdvancedSettings.h"

#include "IniFiles.h"
#include "RegularFile.h"

#include <filesystem>

namespace {
constexpr const char* kRegimenFile = "RegimenFiscal.ini";
constexpr const char* kRegimenSection = "RegimenFiscal";
} // namespace

// For program folder P and company key E01 the path is P/db/E01CONFIGADVANCE.ini; the suffix is
// appended to the key, not added as a folder.
std::string AdvancedSettings::FilePath(const std::string& programFolder, const std::string& claveEmpresa) {
    return (std::filesystem::path(programFolder) / "db" / (claveEmpresa + kFileSuffix)).string();
}

bool AdvancedSettings::FileExists(const std::string& programFolder, const std::string& claveEmpresa) {
    return IsRegularFile(FilePath(programFolder, claveEmpresa));
}

AdvancedSettings AdvancedSettings::Read(const std::string& programFolder, const std::string& claveEmpresa,
                                        TDateTime fautorizacionDefault) {
    AdvancedSettings s;
    // Set before the existence check so that a missing file still carries the caller's default
    // date rather than zero.
    s.fautorizacion = fautorizacionDefault;
    if (!FileExists(programFolder, claveEmpresa))
        return s;
    const TIniFile ini(FilePath(programFolder, claveEmpresa));
    s.donataria = ini.ReadBool(kDonat, "donataria", false);
    s.nautorizacion = ini.ReadString(kDonat, "nautorizacion", "");
    s.fautorizacion = ini.ReadDate(kDonat, "fautorizacion", fautorizacionDefault);
    s.uses = ini.ReadBool(kViewConfig, "uses", false);
    s.templateFile = ini.ReadString(kViewConfig, "template", "");
    s.invoiceFormat = ini.ReadString(kViewConfig, "invoiceFormat", "");
    s.precision = ini.ReadBool(kViewConfig, "precision", false);
    s.sufijo = ini.ReadString(kViewConfig, "sufijo", "MXN");
    // Index 0 to 5 reads keys Aditional1 to Aditional6, one key per slot of the fixed array.
    for (size_t i = 0; i < s.aditional.size(); ++i)
        s.aditional[i] = ini.ReadString(kAddField, "Aditional" + std::to_string(i + 1), "");
    s.see = ini.ReadBool(kAddField, "see", false);
    s.services = ini.ReadBool(kAddField, "services", false);
    return s;
}

void AdvancedSettings::Write(const std::string& programFolder, const std::string& claveEmpresa) const {
    TIniFile ini(FilePath(programFolder, claveEmpresa));
    ini.WriteBool(kDonat, "donataria", donataria);
    ini.WriteString(kDonat, "nautorizacion", nautorizacion);
    ini.WriteDate(kDonat, "fautorizacion", fautorizacion);
    ini.WriteBool(kViewConfig, "uses", uses);
    ini.WriteString(kViewConfig, "template", templateFile);
    ini.WriteString(kViewConfig, "invoiceFormat", invoiceFormat);
    ini.WriteBool(kViewConfig, "precision", precision);
    ini.WriteString(kViewConfig, "sufijo", sufijo);
}

namespace RegimenFiscalFile {

std::string FilePath(const std::string& programFolder) {
    return (std::filesystem::path(programFolder) / kRegimenFile).string();
}

bool FileExists(const std::string& programFolder) {
    return IsRegularFile(FilePath(programFolder));
}

namespace {
// One line per company.
TIniFile File(const std::string& programFolder) {
    // Built anew on each call with the short-file bound; no open file is shared between Read and
    // Save.
    return TIniFile(FilePath(programFolder), kShortSettingsLimit);
}
} // namespace

std::string Read(const std::string& programFolder, const std::string& claveEmpresa) {
    // Empty when the company's key is missing.
    return File(programFolder).ReadString(kRegimenSection, claveEmpresa, "");
}

void Save(const std::string& programFolder, const std::string& claveEmpresa, const std::string& regimen) {
    File(programFolder).WriteString(kRegimenSection, claveEmpresa, regimen);
}

} // namespace RegimenFiscalFile
