/*
 * Turns a CFDI's XML file into a PDF through the template renderer, adding an optional
 * personalisation overlay, a company logo and a QR bitmap. GeneraPdf reads the document, builds
 * the render context, creates the PDF's folder and sets the renderer's waybill mode for the length
 * of the call; generaPDF converts the UTF-16 arguments and swallows every exception.
 */
#include "Viewer.h"

#include "CFDRender.h"
#include "Format.h"
#include "PersonalizationOverlay.h"
#include "QrBitmap.h"
#include "StampChain.h"
#include "XMLDocument.h"
#include "bstr.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace viewer {

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file stops the generation before anything is drawn.
    if (!in)
        throw Exception("No se pudo leer " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The renderer's waybill title while one document prints, as it was afterwards.
class CartaPorteFor {
public:
    // The destructor restores the earlier global mode even when rendering throws; copying is
    // deleted so that it is restored only once.
    explicit CartaPorteFor(bool waybill) : m_before(render::CartaPorteMode) {
        render::CartaPorteMode = waybill;
    }
    ~CartaPorteFor() { render::CartaPorteMode = m_before; }
    CartaPorteFor(const CartaPorteFor&) = delete;
    CartaPorteFor& operator=(const CartaPorteFor&) = delete;

private:
    bool m_before;
};

bool IsWaybill(const std::string& xmlPath) {
    TXMLDocument document;
    document.LoadFromFile(xmlPath);
    const TXMLNode root = document.DocumentElement();
    // The type comparison ignores case, so Traslado also counts.
    return root && LowerCase(root.Attribute("tipoDeComprobante")) == "traslado";
}

} // namespace

void GeneraPdf(const std::string& programFolder, const std::string& xmlPath, const std::string& pdfPath,
               const std::string& option, const std::string& companyKey) {
    // An empty path is refused before any file is read.
    if (pdfPath.empty())
        throw Exception("Sin ruta para el PDF");
    // Appending an empty component gives the folder a trailing separator, so the file names below
    // are joined by plain concatenation.
    const std::string folder = (fs::path(programFolder) / "").string();
    const std::string xmlText = ReadFile(xmlPath);

    std::optional<TPersonalizationOverlay> overlay;
    // A missing or non-regular personalisation file leaves no overlay and no page-end hook.
    if (const auto file = Personalizacion::Archivo(folder, option); file && fs::is_regular_file(*file))
        overlay.emplace(Personalizacion::Lee(*file), TAddendaValues(xmlPath));

    // The QR object lives until the function returns, past the rendering that is given its
    // bitmap's path.
    const DocumentQrBitmap qr(xmlPath);

    TXMLDocument document;
    render::RenderContext context;
    context.xmlPath = xmlPath;
    context.document = &document;
    context.programFolder = folder;
    context.stampChain = StampChainOf(xmlText);
    context.qrFile = qr.Path();
    const std::string logo = (fs::path(folder) / "db" / (companyKey + "dimage.bmp")).string();
    if (!companyKey.empty() && fs::is_regular_file(logo))
        context.logoFile = logo;
    if (overlay)
        context.pageEnd = [&overlay](TPrintPDF& pdf, bool lastPage) { overlay->DrawPage(pdf, lastPage); };

    std::error_code ec;
    // Errors are collected in ec instead of being thrown, so a folder that already exists does not
    // stop the generation.
    fs::create_directories(fs::path(pdfPath).parent_path(), ec);
    CartaPorteFor waybill(IsWaybill(xmlPath));
    render::GeneratePdfFromTemplate(context, pdfPath, folder + "templates.xml", folder + "invoiceFormat.xml");
}

} // namespace viewer

extern "C" void generaPDF(const char16_t* programFolder, const char16_t* xmlPath, const char16_t* pdfPath,
                          const char16_t* option, const char16_t* companyKey) {
    try {
        viewer::GeneraPdf(bstr::Text(programFolder), bstr::Text(xmlPath), bstr::Text(pdfPath),
                          bstr::Text(option), bstr::Text(companyKey));
    } catch (...) {
        // The callers look for the PDF only; a failure leaves it unwritten.
    }
}
