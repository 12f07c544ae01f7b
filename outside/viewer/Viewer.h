#pragma once
// The PDF generation library, Lib/libViewer.so: the printed form of a stamped CFDI, laid out by
// the program folder's templates.xml and invoiceFormat.xml through the program's renderer.
//
//   generaPDF(programFolder, xmlPath, pdfPath, option, companyKey)
//
// Five UTF-16 system strings (platform/bstr; a null pointer is empty). Nothing is thrown across
// and nothing is returned: afterwards the PDF exists at pdfPath, written whole, or the call failed
// and nothing was written there (an earlier file at that path stays as it was). The PDF's folder
// is created when missing.
//
// The rendering gets the stamp complement's original string of the document, the company logo
// db/<companyKey>dimage.bmp of the program folder when it exists, and the QR code of the document
// drawn into a private temporary bitmap. A document of type "traslado" is printed as a waybill
// ("CARTA PORTE").
//
// The option: when it names a personalisation, Personalizaciones/<option>/<option>.xml of the
// program folder, that file's `allPages` elements are drawn on every page and its `lastPage`
// elements on the last one. Any other option (the waybill's currency, an empty text) changes
// nothing. Each element takes its value from the document's addenda, by the element's `id`, and
// falls back to its `default` attribute:
//
//   campoAdicional  the `valor` of the addenda's CampoAdicional with that id
//   etiqueta        the `valor` of its Etiqueta
//   leyenda         the `valor` of its Leyenda
//   firma           the attribute named by `campo` (nombre when empty: nombre, titulo, cargo, area)
//                   of its Firma
//   image           the `path` of its Imagen: a BMP file
//
// Attributes (all in points of the 612 x 792 page, origin at the top-left corner, y downwards):
//   x, y         the element's top-left corner; a text's first baseline is y + size
//   size         the font size (9 when 0 or missing)
//   width        the box a text is aligned in and wrapped to (0: no box, one line from x)
//   alineacion   "L" (or empty) left, "C" centred, "R" right, within x .. x + width
//   fuente       "Helvetica" (or empty), "Courier" or "Times"
//   tipoFuente   "N" (or empty) normal, "B" bold, "I" italic, "BI" bold italic
//   color        "r,g,b", three integers 0..255 (black otherwise)
//   firma        a line of `width` at y + height, with the value centred below it
//   image        drawn at x, y with `width` x `height` (the picture's own size where 0); a
//                non-zero `proportional` keeps the picture's proportions within that box
// An element without a value, or an image whose file does not load, draws nothing.

extern "C" {
__attribute__((visibility("default"))) void generaPDF(const char16_t* programFolder, const char16_t* xmlPath,
                                                      const char16_t* pdfPath, const char16_t* option,
                                                      const char16_t* companyKey);
}

#include <string>

namespace viewer {

// The work of generaPDF in UTF-8; throws on failure with nothing written at pdfPath.
void GeneraPdf(const std::string& programFolder, const std::string& xmlPath, const std::string& pdfPath,
               const std::string& option, const std::string& companyKey);

} // namespace viewer
