/*
 * Gathers the viewer's document, logo, QR file and options into a render::RenderContext and passes
 * it to the renderer, which writes the PDF, with or without a template. The global DescAdiF dialog
 * adds its description lines while it is active.
 */
#include "CFDViewer.h"

#include "AmountInWords.h"
#include "ProgramFolder.h"
#include "QrBitmap.h"
#include "Unit9.h"

// It starts null; Context reads it on every call.
TDescripcionAdicional* DescAdiF = nullptr;

TCFDViewer::TCFDViewer(const std::string& xmlPath, TXMLDocument& xmlDocument, TForm* ownerForm)
    : XmlDocument(xmlDocument), XmlFile(xmlPath), OwnerForm(ownerForm) {}

TCFDViewer::~TCFDViewer() = default;

void TCFDViewer::UseDocumentQr() {
    // A new bitmap replaces and destroys any earlier one, and QrFile then names the new bitmap's
    // path.
    m_documentQr = std::make_unique<DocumentQrBitmap>(XmlFile);
    QrFile = m_documentQr->Path();
}

render::RenderContext TCFDViewer::Context() const {
    render::RenderContext context;
    context.xmlPath = XmlFile;
    context.document = &XmlDocument;
    context.logoFile = LogoFile;
    context.qrFile = QrFile;
    context.globalSale = GlobalSale;
    context.defaultColor = DefaultColor;
    // The trailing "/" lets file names be appended directly.
    context.programFolder = ProgramFolder() + "/";
    if (Data)
        context.stampChain = Data->CadenaOriginalTimbre;
    if (TDescripcionAdicional* dialog = DescAdiF; dialog && dialog->DescriptionActive()) {
        context.descriptionActive = true;
        context.descriptionLines = dialog->DescriptionLines();
        // The callback captures the dialog pointer by value.
        context.descriptionConsumed = [dialog] { dialog->ConsumeDescription(); };
    }
    return context;
}

void TCFDViewer::GeneratePdf() {
    render::GeneratePdf(Context());
}

void TCFDViewer::GeneratePdf(const std::string& pdfPath) {
    render::GeneratePdf(Context(), pdfPath);
}

void TCFDViewer::GeneratePdfFromTemplate(const std::string& pdfPath, const std::string& templateFile,
                                         const std::string& formatFile) {
    render::GeneratePdfFromTemplate(Context(), pdfPath, templateFile, formatFile);
}

std::string TCFDViewer::AmountInWords(int16_t language, int16_t gender, Currency amount,
                                      const std::string& currencyWord) {
    std::string words;
    AmountInWords::ForRenderer(language, gender, amount, currencyWord, words);
    return words;
}
