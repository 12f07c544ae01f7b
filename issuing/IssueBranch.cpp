/*
 * Reads a branch's point-of-issue data for a company: its row in the company's dbsucursales table,
 * its certificate and key through the branch seal reader under the program's certikey folder, and
 * its address in dbdirsuc. Each query binds the branch text as a parameter, compares it under a
 * case-insensitive collation and takes the earliest matching row by rowid. CertificateExpired
 * needs no database: it reads the certificate file through the signer.
 */
#include "IssueBranch.h"

#include "CompanyTables.h"
#include "Exceptions.h"
#include "Format.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "SelloSucursal.h"
#include "Signer.h"
#include "TQuery.h"

#include <filesystem>

namespace IssueBranch {

namespace {

std::string Field(TQuery& q, const char* name) {
    return q.FieldByName(name).AsString();
}

} // namespace

bool LoadBranch(const TIssueCompany& company, const std::string& branchText, TBranchData& b) {
    TSession& session = *company.session;
    // Trimmed once, so the row look-up and the seal look-up use the same name.
    const std::string branch = Trim(branchText);
    {
        TQuery q(session);
        q.SQL.Add("select sucname, local, muni, edo, pais, tel, mail from " +
                  QuoteIdent(CompanyTableName("dbsucursales", company.companyKey)) +
                  " where sucname = :sucname collate ES_CI order by rowid limit 1");
        q.ParamByName("sucname").SetAsString(branch);
        OpenGuard open(q);
        // With no branch row, b is left untouched and the seal is not read.
        if (q.Eof())
            return false;
        b.name = Field(q, "sucname");
        b.local = Field(q, "local");
        b.muni = Field(q, "muni");
        b.edo = Field(q, "edo");
        b.pais = Field(q, "pais");
        b.tel = Field(q, "tel");
        b.mail = Field(q, "mail");
    }
    TSelloSucursal seal;
    // A failed seal read returns false with b's row fields already filled.
    if (!SelloSucursal::LeeSelloSucursal(
            session, company.companyKey, branch, seal,
            (std::filesystem::path(company.programFolder) / "certikey").string()))
        return false;
    b.certificateNumber = seal.numeroCertificado;
    b.certificateFile = seal.certificado;
    b.keyFile = seal.llave;
    b.keyPassword = seal.password;
    return true;
}

bool CertificateExpired(const std::string& certificateFile) {
    TSigner signer;
    std::string expiry;
    if (signer.SetCertificateFile(certificateFile) != SignerOk ||
        signer.GetCertificateExpiry(expiry) != SignerOk)
        throw Exception("No se pudo leer la vigencia del certificado " + certificateFile);
    // An unreadable certificate was reported by the sealer; the sealing reports it again.
    TDateTime end = 0;
    // An empty or unparsable expiry counts as not expired. int(end) drops the time of day, so an
    // expiry of day N at 18:00 becomes day N, and the certificate counts as expired from that
    // whole day on.
    return !expiry.empty() && TryStrToDateTime(expiry, end) && Date() >= TDateTime(int(end));
}

void LoadBranchAddress(const TIssueCompany& company, const std::string& branchText, TBranchData& b) {
    TQuery q(*company.session);
    q.SQL.Add("select direccion, noe, noi, colonia, cp from " +
              QuoteIdent(CompanyTableName("dbdirsuc", company.companyKey)) +
              " where sucname = :sucname collate ES_CI order by rowid limit 1");
    q.ParamByName("sucname").SetAsString(branchText);
    OpenGuard open(q);
    // With no address row, b's address fields keep whatever they held.
    if (q.Eof())
        return;
    b.direccion = Field(q, "direccion");
    b.noe = Field(q, "noe");
    b.noi = Field(q, "noi");
    b.colonia = Field(q, "colonia");
    b.cp = Field(q, "cp");
}

} // namespace IssueBranch
