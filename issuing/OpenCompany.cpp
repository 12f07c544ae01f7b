// The open company of the data module as every document kind's road takes it, and the stamping
// of a window's sealed document under its chosen series.

#include "Exceptions.h"
#include "FileContents.h"
#include "IssueFiling.h"
#include "IssueRun.h"
#include "IssueStamping.h"
#include "Postings.h"
#include "ProgramFolder.h"
#include "QrBitmap.h"
#include "Unit9.h"

#include <filesystem>

TIssueCompany OpenIssueCompany() {
    TIssueCompany c;
    c.session = Data->QNTDB;
    c.programFolder = ProgramFolder();
    c.companyKey = Data->claveEmpresa;
    c.companyFolder = Data->carpetaEmpresa;
    c.issuerRfc = Data->emisorRFC;
    c.issuerName = Data->emisorNombre;
    c.regime = Data->regimenFiscal;
    c.address = Data->emisorDomicilio;
    c.openingMonth = Data->mesActual.Month;
    c.openingYear = Data->mesActual.Year;
    return c;
}

Postings::TBooks OpenCompanyBooks() {
    return Postings::TBooks(*Data->QNTDB, Data->claveEmpresa, Data->mesActual.Month, Data->mesActual.Year);
}

std::string StampForWindow(const std::string& seriesItem, const std::string& sealedPath,
                           const std::string& addenda) {
    const IssueStamping::TStampOutcome out = IssueStamping::StampDocument(
        OpenIssueCompany(), IssueFiling::SerieOfItem(seriesItem), sealedPath, addenda);
    if (!out.error.empty())
        return out.error;
    if (!ReplaceFileContents(sealedPath, out.stamped))
        throw Exception("No se pudo escribir el documento timbrado " + sealedPath);
    std::string uuid;
    BuildQrBitmap(
        sealedPath,
        (std::filesystem::path(ProgramFolder()) / "certikey" / ("CFD" + Data->emisorRFC + ".bmp")).string(),
        uuid);
    return {};
}
