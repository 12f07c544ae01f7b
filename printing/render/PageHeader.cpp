// The page header: the template's background, tinted and blurred, then the header items.

#include "Base64.h"
#include "CFDReader.h"
#include "Format.h"
#include "Graphics.h"
#include "PdfPicture.h"
#include "Rendering.h"
#include "XMLDocument.h"
#include "tnpdf.h"

namespace render {

namespace {

const std::string kColour = "cfdi:Addenda|qnt2010:InfoAddons|qnt2010:facturaQnt|qnt2010:colorDocument|";

// The first child of the template's root holds the picture as Base64 of a bitmap file.
void LoadTemplatePicture(TBitmap& picture, const std::string& templateFile) {
    TXMLDocument document;
    try {
        document.LoadFromFile(templateFile);
    } catch (const std::exception& e) {
        throw LayoutError("Plantilla " + templateFile + ": " + e.what());
    }
    const TXMLNode root = document.DocumentElement();
    if (!root || root.ChildNodes().Count() == 0)
        throw LayoutError("Plantilla " + templateFile + ": no contiene imagen");
    picture.LoadFromBytes(Base64Decode(root.ChildNodes()[0].Text()));
}

} // namespace

void TRendering::DrawHeader() {
    // The document colour: the flag ends up telling whether blue was found; a component not found
    // keeps what an earlier document left.
    DocumentColor.present = false;
    uint8_t* components[] = {&DocumentColor.rgb.r, &DocumentColor.rgb.g, &DocumentColor.rgb.b};
    const char* names[] = {"red", "green", "blue"};
    for (int i = 0; i < 3; ++i) {
        const std::string text = reader->AttributeByNsPath(kColour + names[i]);
        DocumentColor.present = !text.empty();
        if (!text.empty())
            *components[i] = uint8_t(StrToInt(text) & 0xFF);
    }

    const bool tint = UpperCase(layout->RequiredRootAttribute("color")) == "TRUE";
    const bool blur = UpperCase(layout->RequiredRootAttribute("blur")) == "TRUE";
    const std::shared_ptr<const TPdfPicture> picture =
        Background(tint, blur, DocumentColor.present ? DocumentColor.rgb : context.defaultColor);
    if (!picture->Empty())
        pdf->DrawPicture(9, 9, picture);
    DrawSection(*this, HeaderRules(), pageCount == 1, "########0.00");
}

std::shared_ptr<const TPdfPicture> TRendering::Background(bool tint, bool blur, TRgb colour) {
    if (m_background && (!tint || colour == m_backgroundColour))
        return m_background;
    const bool tinted = tint && !(colour == TRgb{}); // black leaves every pixel as it is
    const auto make = [&]() -> std::shared_ptr<const TPdfPicture> {
        TBitmap bitmap;
        try {
            LoadTemplatePicture(bitmap, variant.templateFile);
        } catch (const std::exception&) {
            if (!(receipt && variant.swallowReceiptBackground))
                throw;
            bitmap = TBitmap(); // an empty picture: the header goes on without background
        }
        if (!bitmap.Empty()) {
            if (tinted)
                TintPicture(bitmap, colour);
            if (blur)
                BlurImage(bitmap, 6);
        }
        return TPdfPicture::From(bitmap);
    };
    const std::optional<std::string> file = PictureCache::FileIdentity(variant.templateFile);
    const std::string receiptRule = receipt && variant.swallowReceiptBackground ? "receipt" : "";
    m_background =
        file ? PictureCache::Get("background|" + *file + "|tint " +
                                     (tinted ? std::to_string(colour.r) + "," + std::to_string(colour.g) +
                                                   "," + std::to_string(colour.b)
                                             : std::string("none")) +
                                     "|blur " + (blur ? "6" : "none") + "|" + receiptRule,
                                 make)
             : make();
    m_backgroundColour = colour;
    return m_background;
}

} // namespace render
