// The open company of the data module as every document kind's road takes it, and its books.

#include "IssueRun.h"
#include "Postings.h"
#include "ProgramFolder.h"
#include "Unit9.h"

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
