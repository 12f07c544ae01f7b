#include "IssueFilingSteps.h"

#include "CFDRender.h"
#include "QrBitmap.h"

#include <filesystem>

namespace IssueFiling {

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
        if (pdfPath == PdfPath::WithName)
            run.pdfPath = render::PdfPathForXml(xmlPath);
    };
    steps.consumeFolio = [&company, &run, branchText] {
        ConsumeFolio(*company.session, company.companyKey, branchText, run.serie, run.folio);
    };
    steps.saveInstallments = [&company, &run] { SaveInstallmentRecords(run, company); };
    steps.outputs = {
        {"no se pudo escribir el código QR",
         [&company, &run] {
             std::string uuid;
             BuildQrBitmap(run.xmlPath,
                           (std::filesystem::path(company.programFolder) / "certikey" /
                            ("CFD" + company.issuerRfc + ".bmp"))
                               .string(),
                           uuid);
         }},
    };
    return steps;
}

} // namespace IssueFiling
