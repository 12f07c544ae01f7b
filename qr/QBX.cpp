// The exports: every failure stays inside; the caller sees the bitmap there or not.

#include "QBX.h"

#include "DialogService.h"
#include "ProgramFolder.h"
#include "QbxText.h"
#include "XMLDocument.h"
#include "bstr.h"

#include <filesystem>
#include <string>

namespace {

// Builds the path of the bitmap file `name` inside the program folder. Each export writes to its
// own fixed name there, so the two never overwrite each other's file.
std::string BitmapPath(const char* name) {
    return (std::filesystem::path(ProgramFolder()) / name).string();
}

// Every path of both exports ends here, so the caller gets the empty system string whether drawing
// worked or not. A null `result` is skipped rather than written through.
void EmptyResult(char16_t** result) {
    if (result)
        *result = SysAllocString(u"");
}

} // namespace

extern "C" void GeneraQBX(char16_t** result, const char16_t* xmlFile, int32_t alto, int32_t ancho) {
    // An exception from loading, reading or drawing stops here. DrawQbx's false return is ignored
    // as well, so whether QBX.bmp was written is the only outcome.
    try {
        TXMLDocument document;
        document.LoadFromFile(bstr::Text(xmlFile));
        // A document lacking the issuer, the receiver or the UUID gives nullopt, and nothing is
        // drawn.
        if (const auto text = QbxText(document))
            DrawQbx(*text, alto, ancho, BitmapPath("QBX.bmp"));
    } catch (...) {
    }
    EmptyResult(result);
}

extern "C" void GeneraQBXPrueba(char16_t** result, int32_t alto, int32_t ancho) {
    try {
        Dialogs().MessageBox(ApplicationTitle(), std::to_string(alto) + " - " + std::to_string(ancho),
                             MsgIcon::None, MsgButtons::Ok);
        DrawQbx(QbxTestText(), alto, ancho, BitmapPath("QBXPrueba.bmp"));
    } catch (...) {
    }
    EmptyResult(result);
}
