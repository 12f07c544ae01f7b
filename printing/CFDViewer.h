#pragma once
// TCFDViewer: the program's PDF renderer of one stamped CFDI, as the editors, bridges and printing
// windows call it. It gathers the rendering's inputs (logo, QR, "Venta Global", the stamp chain of
// the data module, the additional description) and hands them to the window-free renderer.
//
//   TCFDViewer viewer(xmlPath, document, this);   // the caller's XML component and window
//   viewer.SetLogoFile(logo);                      // when the company's logo exists
//   viewer.UseDocumentQr();                        // the document's own QR code
//   viewer.GeneratePdf();                          // next to the XML, under pdfexped
//
// A failure inside reaches the caller; no PDF is written then.

#include "CFDRender.h"
#include "Currency.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DocumentQrBitmap;
class TForm;
class TXMLDocument;

// What the additional-description dialog offers the renderer; the invoice editor's dialog
// implements it and registers itself in DescAdiF while it exists.
class TDescripcionAdicional {
public:
    virtual ~TDescripcionAdicional() = default;
    virtual bool DescriptionActive() const = 0;
    // The lines of its memo, as typed.
    virtual std::vector<std::string> DescriptionLines() const = 0;
    // Called once the description is printed: clears the flag and empties the memo.
    virtual void ConsumeDescription() = 0;
};

// The dialog, or nobody while none exists.
extern TDescripcionAdicional* DescAdiF;

class TCFDViewer {
public:
    TCFDViewer(const std::string& xmlPath, TXMLDocument& xmlDocument, TForm* ownerForm);
    virtual ~TCFDViewer();
    TCFDViewer(const TCFDViewer&) = delete;
    TCFDViewer& operator=(const TCFDViewer&) = delete;

    TXMLDocument& XmlDocument;
    std::string LogoFile;
    std::string QrFile;
    std::string XmlFile;
    TForm* OwnerForm;
    render::TRgb DefaultColor; // black: the chain sheet's band when the document gives no colour
    bool GlobalSale = false;

    void SetLogoFile(const std::string& path) { LogoFile = path; }
    // The QR code of XmlFile itself, drawn into a private bitmap that lives as long as the viewer
    // (QrFile names it), never a bitmap of the program folder that another process may be
    // rewriting. Throws as BuildQrBitmap.
    void UseDocumentQr();

    // templates.xml and invoiceFormat.xml of the program folder, into the stored PDF path of the
    // XML (render::PdfPathForXml).
    void GeneratePdf();
    // The same into pdfPath (render::GeneratePdf).
    void GeneratePdf(const std::string& pdfPath);
    void GeneratePdfFromTemplate(const std::string& pdfPath, const std::string& templateFile,
                                 const std::string& formatFile);

    // The renderer's amount in words (AmountInWords::ForRenderer).
    std::string AmountInWords(int16_t language, int16_t gender, Currency amount,
                              const std::string& currencyWord);

private:
    render::RenderContext Context() const;

    std::unique_ptr<DocumentQrBitmap> m_documentQr;
};
