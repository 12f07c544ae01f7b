// The exports: every failure stays inside; the caller sees the bitmap there or not.

#include "QBX.h"

#include "DialogService.h"
#include "ProgramFolder.h"
#include "QRCodeLib.h"
#include "QbxText.h"
#include "XMLDocument.h"
#include "bstr.h"

#include <filesystem>
#include <string>

namespace {

// Black on white, level M, a quiet zone of four modules, modules of at most 16 x 16 pixels fitted
// into the caller's size.
void DrawQr(const std::string& text, int32_t alto, int32_t ancho, const std::string& path) {
    FullQRCode(1, 0, 0xFFFFFF, 0, text.c_str(), 1, 4, 16, 16, alto, ancho, path.c_str());
}

std::string BitmapPath(const char* name) {
    return (std::filesystem::path(ProgramFolder()) / name).string();
}

void EmptyResult(char16_t** result) {
    if (result)
        *result = SysAllocString(u"");
}

} // namespace

extern "C" void GeneraQBX(char16_t** result, const char16_t* xmlFile, int32_t alto, int32_t ancho) {
    try {
        TXMLDocument document;
        document.LoadFromFile(bstr::Text(xmlFile));
        if (const auto text = QbxText(document))
            DrawQr(*text, alto, ancho, BitmapPath("QBX.bmp"));
    } catch (...) {
    }
    EmptyResult(result);
}

extern "C" void GeneraQBXPrueba(char16_t** result, int32_t alto, int32_t ancho) {
    try {
        Dialogs().MessageBox(ApplicationTitle(), std::to_string(alto) + " - " + std::to_string(ancho),
                             MsgIcon::None, MsgButtons::Ok);
        DrawQr(QbxTestText(), alto, ancho, BitmapPath("QBXPrueba.bmp"));
    } catch (...) {
    }
    EmptyResult(result);
}
