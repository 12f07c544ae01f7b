// The page header: the template's background, tinted and blurred, then the header items.

#include "Base64.h"
#include "CFDReader.h"
#include "Format.h"
#include "Graphics.h"
#include "Rendering.h"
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

    TBitmap picture;
    try {
        LoadTemplatePicture(picture, variant.templateFile);
    } catch (const std::exception&) {
        if (!(receipt && variant.swallowReceiptBackground))
            throw;
        picture = TBitmap(); // an empty picture: the header goes on without background
    }
    const TLayoutFile format(variant.formatFile);
    const bool tint = UpperCase(format.RequiredRootAttribute("color")) == "TRUE";
    const bool blur = UpperCase(format.RequiredRootAttribute("blur")) == "TRUE";
    if (!picture.Empty()) {
        if (tint)
            TintPicture(picture, DocumentColor.present ? DocumentColor.rgb : context.defaultColor);
        if (blur)
            BlurImage(picture, 6);
        TPicture drawn;
        drawn.Assign(picture);
        pdf->DrawPicture(9, 9, drawn);
    }
    const LayoutConfig config = format.Config();
    DrawSection(*this, format, HeaderRules(), CountPages(config) == 1, "########0.00");
}

} // namespace render
