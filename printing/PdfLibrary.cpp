/*
 * Wraps the five texts as owned system strings and passes them, in order, to the library's
 * generaPDF; the strings live until that call returns.
 */
#include "PdfLibrary.h"

#include "Viewer.h"
#include "bstr.h"

void GeneraPdfExterno(const std::string& programFolder, const std::string& xmlPath,
                      const std::string& pdfPath, const std::string& option, const std::string& companyKey) {
    bstr::Owned folder(programFolder), xml(xmlPath), pdf(pdfPath), opcion(option), clave(companyKey);
    generaPDF(folder.Get(), xml.Get(), pdf.Get(), opcion.Get(), clave.Get());
}
