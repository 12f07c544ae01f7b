// The background's tint and blur, whatever depth the template's bitmap had: the tint maps each channel in
// place, the blur works on 24-bit rows.

#include "Exceptions.h"
#include "FileContents.h"
#include "Graphics.h"
#include "PdfPicture.h"
#include "Rendering.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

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

uint32_t Little(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[at + size_t(i)]);
    return value;
}

// The rows of an uncompressed 24-bit bitmap file, read straight from its bytes (the QR library
// writes such files); nothing for any other file, which goes through the image loader.
std::optional<std::pair<std::pair<int, int>, std::string>> Rgb24Rows(const std::string& bytes) {
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    const uint32_t offset = Little(bytes, 10, 4);
    const uint32_t header = Little(bytes, 14, 4);
    const int32_t width = int32_t(Little(bytes, 18, 4));
    const int32_t height = int32_t(Little(bytes, 22, 4));
    if (header < 40 || Little(bytes, 26, 2) != 1 || Little(bytes, 28, 2) != 24 || Little(bytes, 30, 4) != 0 ||
        width <= 0 || height == 0 || width > 30000 || height > 30000 || height < -30000)
        return std::nullopt;
    const int rows = height < 0 ? -height : height;
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    if (offset > bytes.size() || bytes.size() - offset < stride * size_t(rows))
        return std::nullopt;
    std::string out(size_t(width) * 3 * size_t(rows), '\0');
    for (int y = 0; y < rows; ++y) {
        // Bottom-up unless the height is negative; blue, green, red in the file.
        const char* from = bytes.data() + offset + stride * size_t(height > 0 ? rows - 1 - y : y);
        char* to = out.data() + size_t(width) * 3 * size_t(y);
        for (int x = 0; x < width; ++x) {
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    return std::make_pair(std::make_pair(int(width), rows), std::move(out));
}

std::shared_ptr<const TPdfPicture> Decode(const std::string& file, const std::string& bytes) {
    if (auto rows = Rgb24Rows(bytes))
        return TPdfPicture::FromRows(rows->first.first, rows->first.second, std::move(rows->second));
    TBitmap bitmap;
    bitmap.LoadFromFile(file);
    return TPdfPicture::From(bitmap);
}

} // namespace

std::shared_ptr<const TPdfPicture> FilePicture(const std::string& file) {
    if (file.empty())
        return nullptr;
    const std::optional<std::string> identity = PictureCache::FileIdentity(file);
    if (!identity)
        return nullptr;
    return PictureCache::Get("file|" + *identity, [&] {
        const std::optional<std::string> bytes = ReadFileContents(file);
        if (!bytes)
            throw Exception("No se puede cargar la imagen " + file);
        return Decode(file, *bytes);
    });
}

std::shared_ptr<const TPdfPicture> BitsPicture(const std::string& file) {
    if (file.empty() || !PictureCache::FileIdentity(file))
        return nullptr;
    const std::optional<std::string> bytes = ReadFileContents(file);
    if (!bytes)
        throw Exception("No se puede cargar la imagen " + file);
    return PictureCache::Get("bits|" + *bytes, [&] { return Decode(file, *bytes); });
}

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
