#pragma once
// Pictures and drawing: TBitmap (an image in memory, BMP and JPEG files), TPicture (what a TImage
// shows) and TCanvas, which draws text, fills, frames, lines and pictures on a bitmap or, inside a
// paint handler, on a control.

#include "Controls.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QImage;
class QPainter;
class TBitmap;

enum class TBrushStyle : uint8_t { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
};

class TCanvas {
public:
    TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBrush& Brush() { return m_brush; }
    TPen& Pen() { return m_pen; }
    TFont& Font() { return m_font; }

    // Text with its top-left corner at (x, y), on the brush colour unless the brush is clear.
    void TextOut(int x, int y, const std::string& text);
    // Fills the rectangle with the brush and writes the text at (x, y) clipped to it.
    void TextRect(const TRect& rect, int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;
    void FillRect(const TRect& rect);
    // A one-pixel frame in the brush colour (not the pen's).
    void FrameRect(const TRect& rect);
    // Outline in the pen, inside in the brush.
    void Rectangle(const TRect& rect);
    void Rectangle(int left, int top, int right, int bottom) { Rectangle(TRect{left, top, right, bottom}); }
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Draw(int x, int y, const TBitmap& picture);
    void StretchDraw(const TRect& rect, const TBitmap& picture);

    // The layer binds the canvas to a painter while a control paints, or to a bitmap.
    void BeginPaint(QPainter* painter) { m_painter = painter; }
    void EndPaint() { m_painter = nullptr; }
    void BindImage(QImage* image) { m_image = image; }

private:
    template <class F> void Paint(F f) const;

    QPainter* m_painter = nullptr;
    QImage* m_image = nullptr;
    TBrush m_brush;
    TPen m_pen;
    TFont m_font;
    int m_penX = 0;
    int m_penY = 0;
};

class TBitmap {
public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);

    int Width() const;
    int Height() const;
    // A new white picture of the given size.
    void SetSize(int width, int height);
    bool Empty() const;
    // BMP or JPEG, told by content; throws Exception when the file cannot be read as a picture.
    void LoadFromFile(const std::string& path);
    // A BMP or JPEG file held in memory, told by content; throws Exception when the bytes are no
    // picture.
    void LoadFromBytes(const std::string& bytes);
    // The format follows the extension (".bmp" when there is none).
    void SaveToFile(const std::string& path) const;
    // The picture as 24-bit rows from the top row down, each Width × 3 bytes of red, green and blue,
    // rows not padded to any boundary: what an RGB image of a PDF holds.
    std::string RgbRows() const;
    // Replaces the picture with `width` × `height` pixels of 24-bit rows laid out as RgbRows gives
    // them.
    void SetRgbRows(int width, int height, const std::string& rows);
    // Every pixel's red, green and blue through their own tables (red[r], green[g], blue[b]), in
    // place: a per-channel change of a large picture without copying it.
    using ChannelTable = std::array<uint8_t, 256>;
    void MapChannels(const ChannelTable& red, const ChannelTable& green, const ChannelTable& blue);
    TCanvas& Canvas() { return m_canvas; }

    const QImage& Image() const { return *m_image; }
    void SetImage(const QImage& image);

private:
    std::unique_ptr<QImage> m_image;
    TCanvas m_canvas;
};

class TPicture {
public:
    TBitmap& Bitmap() { return m_bitmap; }
    const TBitmap& Bitmap() const { return m_bitmap; }
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const { m_bitmap.SaveToFile(path); }
    void Assign(const TPicture& other);
    void Assign(const TBitmap& bitmap);
    void Clear();
    int Width() const { return m_bitmap.Width(); }
    int Height() const { return m_bitmap.Height(); }
    bool Empty() const { return m_bitmap.Empty(); }
    // Whoever shows the picture redraws it.
    void Changed();
    std::function<void()> OnChange;

private:
    TBitmap m_bitmap;
};
