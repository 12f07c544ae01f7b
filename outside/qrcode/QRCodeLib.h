#pragma once
// The QR-code library: draws the QR code of a text into a 24-bit BMP file.
//
// Both texts are 8-bit strings ending in a zero byte. The QR text is encoded as those very bytes
// (Windows-1252 for the program's callers: "Ñ" travels as the single byte D1). The path is
// Windows-1252 too; it is turned into the file system's UTF-8 before use, unless it already is
// UTF-8 holding non-ASCII characters (a caller that kept the program's own text).
//
// FullQRCode(autoFit, version, backColor, foreColor, text, ecLevel, quietZone, moduleWidth,
//            moduleHeight, height, width, path)
//   autoFit       1: each module gets the largest whole number of pixels, at most moduleWidth by
//                 moduleHeight, for which the code and its quiet zone fit height x width;
//                 0: each module is exactly moduleWidth by moduleHeight pixels.
//   version       QR version 1..40; 0 takes the smallest version that holds the text.
//   backColor     background (light modules and quiet zone), a Windows COLORREF 0x00BBGGRR.
//   foreColor     dark modules, a COLORREF.
//   ecLevel       error correction 0 = L, 1 = M, 2 = Q, 3 = H.
//   quietZone     light margin around the code, in modules (the standard asks for 4).
//   height, width the bitmap's size in pixels. The code is centred in it. A code that does not fit
//                 at the module size chosen (autoFit 0) or at one pixel per module (autoFit 1)
//                 gets a bitmap just large enough for it: a readable code matters more than the
//                 size.
//   path          the bitmap file; an existing file is replaced.
// The program calls it with 1, 0, 0xFFFFFF, 0, text, 1, 4, 16, 16, height, width, path: black on
// white, level M, a quiet zone of four modules, the code as large as the bitmap allows.
//
// Result: 0 when the bitmap was written, otherwise one of the negative codes below; nothing is
// written on failure.

#ifdef __cplusplus
extern "C" {
#endif

enum {
    QRCODELIB_OK = 0,
    QRCODELIB_BAD_ARGUMENT = -1,  // a null or empty text or path, a value out of its range
    QRCODELIB_CANNOT_ENCODE = -2, // the text does not fit the version and level asked for
    QRCODELIB_CANNOT_WRITE = -3,  // the bitmap file could not be written; errno holds the cause
};

__attribute__((visibility("default"))) int FullQRCode(int autoFit, int version, int backColor, int foreColor,
                                                      const char* text, int ecLevel, int quietZone,
                                                      int moduleWidth, int moduleHeight, int height,
                                                      int width, const char* path);

#ifdef __cplusplus
}
#endif
