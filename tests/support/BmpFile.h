#pragma once
// Pictures for tests that read BMP files: the bytes of an uncompressed 24-bit BMP.
//
//   WriteTextFile(tmp.File("a.bmp"), Bmp24(3, 2, rows));   // rows: top row first, R G B a pixel

#include <string>

// `rgbRows` holds the rows from the top down, width × 3 bytes each of red, green and blue; the file
// stores them bottom-up as blue, green, red, each row padded to 4 bytes, as Windows does.
std::string Bmp24(int width, int height, const std::string& rgbRows);
