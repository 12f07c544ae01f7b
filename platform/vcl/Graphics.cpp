/*
 * Draws on Qt: TCanvas turns its brush, pen and font settings into QPainter calls. It paints
 * through the painter a control lends it between BeginPaint and EndPaint, or otherwise on the
 * QImage it is bound to. TBitmap owns one QImage and a canvas bound to it, so drawing on a
 * bitmap's canvas changes that image. Every change of picture assigns into that same QImage
 * object, so the binding stays valid. Loading and RGB row exchange convert pictures to 32-bit RGB.
 * TPicture wraps one bitmap and calls OnChange after each change made through it.
 */
#include "Graphics.h"

#include "Exceptions.h"
#include "VclPrivate.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cstring>

namespace {

// An empty name keeps Qt's default family, and a size of zero or less keeps its default point
// size; the four style flags map one to one.
QFont QtFont(const TFont& font) {
    QFont f;
    if (!font.Name().empty())
        f.setFamily(vcl::Q(font.Name()));
    if (font.Size() > 0)
        f.setPointSize(font.Size());
    f.setBold(font.Style().Contains(TFontStyle::fsBold));
    f.setItalic(font.Style().Contains(TFontStyle::fsItalic));
    f.setUnderline(font.Style().Contains(TFontStyle::fsUnderline));
    f.setStrikeOut(font.Style().Contains(TFontStyle::fsStrikeOut));
    return f;
}

// The font's measures on the device the canvas draws on (a printer has its own resolution), or
// on the screen.
QFontMetrics Metrics(const QFont& font, QPainter* painter) {
    return painter && painter->device() ? QFontMetrics(font, painter->device()) : QFontMetrics(font);
}

QRect QtRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// vcl::ToQColor may give an invalid colour, and each caller names its own fallback: white for
// fills, black for pens, frames and text.
QColor Colour(TColor c, TColor fallback) {
    const QColor q = vcl::ToQColor(c);
    return q.isValid() ? q : vcl::ToQColor(fallback);
}

} // namespace

// The control's painter wins over the bound image. save and restore keep the pen, brush, font and
// clip that one call sets from reaching the control's own painting or the next call. On an image,
// a fresh QPainter lives only for the call. With neither target, or with a null image, nothing is
// drawn.
template <class F> void TCanvas::Paint(F f) const {
    if (m_painter) {
        m_painter->save();
        f(*m_painter);
        m_painter->restore();
    } else if (m_image && !m_image->isNull()) {
        QPainter p(m_image);
        f(p);
    }
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    // Fonts need the application object, as for TextWidth, also on a bitmap drawn before any window.
    vcl::EnsureQtApplication();
    Paint([&](QPainter& p) {
        p.setFont(QtFont(m_font));
        const QFontMetrics m = p.fontMetrics();
        const QString t = vcl::Q(text);
        // The background box is exactly the text's advance wide and the font's height tall. The
        // text sits on a baseline ascent pixels below y: with ascent 12, y = 10 draws at baseline
        // 22, so (x, y) is the top-left corner.
        const QRect box(x, y, m.horizontalAdvance(t), m.height());
        if (m_brush.Style == TBrushStyle::bsSolid)
            p.fillRect(box, Colour(m_brush.Color, clWhite));
        p.setPen(Colour(m_font.Color(), clBlack));
        p.drawText(QPoint(x, y + m.ascent()), t);
    });
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
    Paint([&](QPainter& p) {
        // The clip and the fill cover the whole rectangle, whatever the text's extent; the text is
        // placed as in TextOut, top-left at (x, y).
        p.setClipRect(QtRect(rect));
        if (m_brush.Style == TBrushStyle::bsSolid)
            p.fillRect(QtRect(rect), Colour(m_brush.Color, clWhite));
        p.setFont(QtFont(m_font));
        p.setPen(Colour(m_font.Color(), clBlack));
        p.drawText(QPoint(x, y + p.fontMetrics().ascent()), vcl::Q(text));
    });
}

int TCanvas::TextWidth(const std::string& text) const {
    vcl::EnsureQtApplication();
    return Metrics(QtFont(m_font), m_painter).horizontalAdvance(vcl::Q(text));
}

// The result is the font's line height and does not depend on the text.
int TCanvas::TextHeight(const std::string&) const {
    vcl::EnsureQtApplication();
    return Metrics(QtFont(m_font), m_painter).height();
}

void TCanvas::FillRect(const TRect& rect) {
    // A clear brush draws nothing at all.
    if (m_brush.Style == TBrushStyle::bsClear)
        return;
    Paint([&](QPainter& p) { p.fillRect(QtRect(rect), Colour(m_brush.Color, clWhite)); });
}

void TCanvas::FrameRect(const TRect& rect) {
    Paint([&](QPainter& p) {
        p.setPen(QPen(Colour(m_brush.Color, clBlack), 1));
        p.setBrush(Qt::NoBrush);
        // Qt's one-pixel outline of drawRect(x, y, w, h) spans w + 1 pixels, so the size is
        // reduced by one and the frame stays inside the rectangle's Width() by Height() pixels.
        p.drawRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1);
    });
}

void TCanvas::Rectangle(const TRect& rect) {
    Paint([&](QPainter& p) {
        p.setPen(QPen(Colour(m_pen.Color, clBlack), m_pen.Width));
        if (m_brush.Style == TBrushStyle::bsSolid)
            p.setBrush(Colour(m_brush.Color, clWhite));
        else
            p.setBrush(Qt::NoBrush);
        p.drawRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1);
    });
}

// Only moves the pen position. LineTo draws from it and then moves it to the line's end, so a run
// of LineTo calls draws a connected polyline.
void TCanvas::MoveTo(int x, int y) {
    m_penX = x;
    m_penY = y;
}

void TCanvas::LineTo(int x, int y) {
    Paint([&](QPainter& p) {
        p.setPen(QPen(Colour(m_pen.Color, clBlack), m_pen.Width));
        p.drawLine(m_penX, m_penY, x, y);
    });
    // The position moves even when there is no target to draw on.
    m_penX = x;
    m_penY = y;
}

void TCanvas::Draw(int x, int y, const TBitmap& picture) {
    // An empty picture is skipped; Draw keeps the picture's natural size, while StretchDraw scales
    // it to the rectangle.
    if (picture.Empty())
        return;
    Paint([&](QPainter& p) { p.drawImage(QPoint(x, y), picture.Image()); });
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& picture) {
    if (picture.Empty())
        return;
    Paint([&](QPainter& p) { p.drawImage(QtRect(rect), picture.Image()); });
}

// The canvas keeps this raw pointer for the bitmap's whole life. That holds because every change
// of picture assigns into *m_image rather than replacing it.
TBitmap::TBitmap() : m_image(std::make_unique<QImage>()) {
    m_canvas.BindImage(m_image.get());
}

TBitmap::~TBitmap() = default;

// The copy gets its own image and a canvas bound to it; the source canvas's brush, pen and font
// are not copied.
TBitmap::TBitmap(const TBitmap& other) : m_image(std::make_unique<QImage>(*other.m_image)) {
    m_canvas.BindImage(m_image.get());
}

// Only the picture is copied; this bitmap's canvas keeps its own settings and its binding.
TBitmap& TBitmap::operator=(const TBitmap& other) {
    *m_image = *other.m_image;
    return *this;
}

int TBitmap::Width() const {
    return m_image->width();
}

int TBitmap::Height() const {
    return m_image->height();
}

void TBitmap::SetSize(int width, int height) {
    *m_image = QImage(std::max(0, width), std::max(0, height), QImage::Format_RGB32);
    m_image->fill(Qt::white);
}

bool TBitmap::Empty() const {
    return m_image->isNull();
}

void TBitmap::LoadFromFile(const std::string& path) {
    QImageReader reader(vcl::Q(path));
    // The format comes from the content, so a JPEG saved under a .bmp name still loads. On failure
    // the exception leaves the old picture in place.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        throw Exception("No se puede cargar la imagen " + path);
    *m_image = image.convertToFormat(QImage::Format_RGB32);
}

void TBitmap::LoadFromBytes(const std::string& bytes) {
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size())))
        throw Exception("No se puede cargar la imagen");
    *m_image = image.convertToFormat(QImage::Format_RGB32);
}

void TBitmap::SaveToFile(const std::string& path) const {
    // The upper-cased suffix names the Qt format, so photo.jpg saves as JPG. A null image, or a
    // format Qt cannot write, throws.
    const QString suffix = QFileInfo(vcl::Q(path)).suffix().toUpper();
    const QByteArray format = suffix.isEmpty() ? QByteArray("BMP") : suffix.toLatin1();
    if (!m_image->save(vcl::Q(path), format.constData()))
        throw Exception("No se puede guardar la imagen " + path);
}

std::string TBitmap::RgbRows() const {
    const QImage rgb = m_image->convertToFormat(QImage::Format_RGB888);
    // A 3 × 2 picture gives rows of 9 bytes and 18 bytes in all, while Qt's rows of that width
    // take 12 bytes each.
    const size_t rowBytes = size_t(rgb.width()) * 3;
    std::string rows(rowBytes * size_t(rgb.height()), '\0');
    // Qt pads each row to 32 bits; the copy drops the padding.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(rows.data() + rowBytes * size_t(y), rgb.constScanLine(y), rowBytes);
    return rows;
}

void TBitmap::SetRgbRows(int width, int height, const std::string& rows) {
    const size_t rowBytes = size_t(width) * 3;
    // The length is checked before the picture is touched: 2 × 2 needs exactly 12 bytes, and any
    // other length throws.
    if (width < 0 || height < 0 || rows.size() != rowBytes * size_t(height))
        throw Exception("Filas de imagen de largo incorrecto");
    QImage rgb(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        std::memcpy(rgb.scanLine(y), rows.data() + rowBytes * size_t(y), rowBytes);
    *m_image = rgb.convertToFormat(QImage::Format_RGB32);
}

void TBitmap::MapChannels(const ChannelTable& red, const ChannelTable& green, const ChannelTable& blue) {
    if (m_image->isNull())
        return;
    // Converting to 32-bit RGB first lets each row be read as QRgb values; qRgb writes every pixel
    // back opaque.
    if (m_image->format() != QImage::Format_RGB32)
        *m_image = m_image->convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < m_image->height(); ++y) {
        auto* pixel = reinterpret_cast<QRgb*>(m_image->scanLine(y));
        for (int x = 0; x < m_image->width(); ++x)
            pixel[x] = qRgb(red[qRed(pixel[x])], green[qGreen(pixel[x])], blue[qBlue(pixel[x])]);
    }
}

// Assigns into the existing QImage, which keeps the canvas binding; the image keeps whatever
// format it was given.
void TBitmap::SetImage(const QImage& image) {
    *m_image = image;
}

void TPicture::LoadFromFile(const std::string& path) {
    // A failed load throws before Changed, so OnChange does not run for it.
    m_bitmap.LoadFromFile(path);
    Changed();
}

void TPicture::Assign(const TPicture& other) {
    m_bitmap = other.m_bitmap;
    Changed();
}

void TPicture::Assign(const TBitmap& bitmap) {
    m_bitmap = bitmap;
    Changed();
}

void TPicture::Clear() {
    // The null image makes Empty() true.
    m_bitmap.SetImage(QImage());
    Changed();
}

void TPicture::Changed() {
    if (OnChange)
        OnChange();
}
