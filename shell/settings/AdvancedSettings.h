#pragma once
// The company's advanced options, <program folder>/db/<company key>CONFIGADVANCE.ini, which the
// document editors read each time they are created or issue a document, and the company's tax
// regime in RegimenFiscal.ini of the program folder.
//
//   [DONAT]      donataria (bool), nautorizacion (text), fautorizacion (date)
//   [VIEWCONFIG] uses (bool), template, invoiceFormat (paths), precision (bool: six decimals),
//                sufijo (currency suffix, "MXN")
//   [ADDFIELD]   Aditional1 .. Aditional6 (labels of the optional fields), see, services (bools);
//                written by no window
//   [TXT]        the TXT bridge's own keys
//
// The advanced-settings window writes only the eight keys of DONAT and VIEWCONFIG; the other
// sections stay as they are.

#include "DateTime.h"

#include <array>
#include <string>

struct AdvancedSettings {
    static constexpr const char* kFileSuffix = "CONFIGADVANCE.ini";
    static constexpr const char* kDonat = "DONAT";
    static constexpr const char* kViewConfig = "VIEWCONFIG";
    static constexpr const char* kAddField = "ADDFIELD";
    // The authorisation date the editors read when the key is missing; a company with this date
    // is no donee whatever donataria says.
    static TDateTime NoAuthorizationDate() { return EncodeDate(1800, 1, 1); }

    bool donataria = false;
    std::string nautorizacion;
    TDateTime fautorizacion = 0;
    bool uses = false;
    std::string templateFile;
    std::string invoiceFormat;
    bool precision = false;
    std::string sufijo = "MXN";
    std::array<std::string, 6> aditional; // labels of the six optional fields
    bool see = false;
    bool services = false;

    // <program folder>/db/<company key>CONFIGADVANCE.ini
    static std::string FilePath(const std::string& programFolder, const std::string& claveEmpresa);
    static bool FileExists(const std::string& programFolder, const std::string& claveEmpresa);
    // Every key with its default; `fautorizacionDefault` stands for a missing authorisation date
    // (the editors use NoAuthorizationDate(), the settings window today). A missing file gives the
    // defaults.
    static AdvancedSettings Read(const std::string& programFolder, const std::string& claveEmpresa,
                                 TDateTime fautorizacionDefault);
    // A donee with a real authorisation date.
    bool IsDonee() const { return donataria && fautorizacion != NoAuthorizationDate(); }

    // Writes the eight keys of DONAT and VIEWCONFIG, creating the file (and the folder db) when
    // missing.
    void Write(const std::string& programFolder, const std::string& claveEmpresa) const;
};

// The tax regime of each company: RegimenFiscal.ini in the program folder, section
// "RegimenFiscal", key the company key; an empty value counts as no regime. Read with the bound of
// short settings files: one that cannot be read whole throws EIniFileException and is not written.
namespace RegimenFiscalFile {
std::string FilePath(const std::string& programFolder);
bool FileExists(const std::string& programFolder);
std::string Read(const std::string& programFolder, const std::string& claveEmpresa);
// Creates the file when missing; an empty regime is stored as well.
void Save(const std::string& programFolder, const std::string& claveEmpresa, const std::string& regimen);
} // namespace RegimenFiscalFile
