// The background's tint and blur, whatever depth the template's bitmap had: the tint maps each channel in
// place, the blur works on 24-bit rows.

#include "Graphics.h"
#include "Rendering.h"

#include <cmath>

namespace render {

uint8_t TintChannel(uint8_t p, uint8_t c) {
    // A bitwise OR, not a sum: the result never passes 255 and c = 0 changes nothing.
    return uint8_t(p | (((255 - p) * c) / 256));
}

namespace {

// The tint of each channel value, for one colour component.
TBitmap::ChannelTable TintTable(uint8_t c) {
    TBitmap::ChannelTable table;
    for (int p = 0; p < 256; ++p)
        table[p] = TintChannel(uint8_t(p), c);
    return table;
}

} // namespace

uint8_t BlurChannel(uint8_t n, uint8_t c, int k) {
    // The product is an integer, the quotient floating; nearest, a half to the even one.
    return uint8_t(std::nearbyint(double((int(n) - int(c)) * 50) / (k + 50) + c));
}

void BlurRows(std::string& rows, int width, int height, int k) {
    auto at = [&](int x, int y) {
        return reinterpret_cast<uint8_t*>(rows.data()) + (size_t(y) * width + x) * 3;
    };
    auto pull = [&](uint8_t* n, const uint8_t* c) {
        if (n[0] == c[0] && n[1] == c[1] && n[2] == c[2])
            return;
        for (int i = 0; i < 3; ++i)
            n[i] = BlurChannel(n[i], c[i], k);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 1; x < width; ++x) {
            const uint8_t* p = at(x, y);
            const uint8_t centre[3] = {p[0], p[1], p[2]};
            pull(at(x - 1, y), centre);
            pull(at(x == width - 1 ? 0 : x + 1, y), centre);
            pull(at(x, y == 0 ? height - 1 : y - 1), centre);
            pull(at(x, y == height - 1 ? 0 : y + 1), centre);
        }
}

void TintPicture(TBitmap& picture, TRgb colour) {
    picture.MapChannels(TintTable(colour.r), TintTable(colour.g), TintTable(colour.b));
}

void BlurImage(TBitmap& picture, int k) {
    std::string rows = picture.RgbRows();
    BlurRows(rows, picture.Width(), picture.Height(), k);
    picture.SetRgbRows(picture.Width(), picture.Height(), rows);
}

} // namespace render
