/*
 * Prepares the filing of a stamped document for FileStampedDocument: the stamped text and a new
 * document key go into the run, then the steps' callbacks capture the company and the run by
 * reference, so both must outlive the filing. The only output is the QR bitmap under certikey.
 */
#include "IssueFilingSteps.h"

#include "CFDRender.h"
#include "QrBitmap.h"

#include <filesystem>

namespace IssueFiling {

void WriteQrBitmap(const TIssueCompany& company, const std::string& xmlPath) {
    std::string uuid;
    // The UUID that BuildQrBitmap fills is not used here; the run already holds it from `named`.
    BuildQrBitmap(
        xmlPath,
        (std::filesystem::path(company.programFolder) / "certikey" / ("CFD" + company.issuerRfc + ".bmp"))
            .string(),
        uuid);
}

TFilingSteps StampedSteps(const TIssueCompany& company, TIssueRun& run, const std::string& stamped,
                          const std::string& branchText, PdfPath pdfPath) {
    run.stamped = stamped;
    run.idfact = DrawIdFact(run.issueTime);

    TFilingSteps steps;
    steps.company = company;
    steps.serie = run.serie;
    steps.folio = run.folio;
    steps.sealedPath = run.sealedPath;
    steps.named = [&run, pdfPath](const std::string& uuid, const std::string& xmlPath) {
        run.uuid = uuid;
        run.xmlPath = xmlPath;
        // Without a stored file there is no PDF to name: the recovery makes it.
        if (pdfPath == PdfPath::WithName && !xmlPath.empty())
            run.pdfPath = render::PdfPathForXml(xmlPath);
    };
    // branchText is copied into the lambda, so the caller's string may go before the folio is
    // consumed.
    steps.consumeFolio = [&company, &run, branchText] {
        ConsumeFolio(*company.session, company.companyKey, branchText, run.serie, run.folio);
    };
    steps.saveInstallments = [&company, &run] { SaveInstallmentRecords(run, company); };
    steps.outputs = {
        {.failure = kQrFailure,
         .make = [&company, &run] { WriteQrBitmap(company, run.xmlPath); },
         .done = IssueJournal::kDoneQr},
    };
    return steps;
}

} // namespace IssueFiling
