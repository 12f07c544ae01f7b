// Lines, rectangles and pictures of the PDF writer.

#include "ExtCtrls.h"
#include "Graphics.h"
#include "PdfPicture.h"
#include "ZlibDeflate.h"
#include "tnpdf.h"

#include <functional>

// Callers measure y downward from the top, but the page's origin is at the bottom, so each y
// becomes PageHeight − y.
void TPrintPDF::DrawLine(int x1, int y1, int x2, int y2) {
    WriteLine(m_page, std::to_string(x1) + " " + std::to_string(PageHeight - y1) + " m");
    WriteLine(m_page, std::to_string(x2) + " " + std::to_string(PageHeight - y2) + " l");
    WriteLine(m_page, std::to_string(LineWidth) + " w");
    WriteLine(m_page, "S");
}

void TPrintPDF::FillRect(int x, int y, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    // For example, x 10, y 20, width 100 and height 30 on a page 842 high give "10 822 100 -30
    // re", which covers 792 to 822 from the bottom.
    const std::string colour = Colour(r, g, b);
    // A negative height runs the rectangle down from y.
    WriteLine(m_page, std::to_string(x) + " " + std::to_string(PageHeight - y) + " " + std::to_string(width) +
                          " " + std::to_string(-height) + " re");
    WriteLine(m_page, std::to_string(LineWidth) + " w");
    // Both the stroke (RG) and fill (rg) take the colour, so B paints the border and the inside
    // alike.
    WriteLine(m_page, colour + " RG");
    WriteLine(m_page, colour + " rg");
    WriteLine(m_page, "B ");
    // Resetting to black keeps later lines and text that set no colour of their own from taking
    // this tint.
    WriteLine(m_page, "0.000 0.000 0.000 RG");
    WriteLine(m_page, "0.000 0.000 0.000 rg");
}

void TPrintPDF::DrawImage(int x, int y, TImage& image) {
    DrawPicture(x, y, image.Picture());
}

// These pixels come without deflated bytes, so StoreImage deflates them. The size on the page is
// the picture's width and height.
void TPrintPDF::DrawPicture(int x, int y, const TPicture& picture) {
    auto pixels = std::make_shared<TPdfPicture>();
    const TBitmap& bitmap = picture.Bitmap();
    pixels->width = bitmap.Width();
    pixels->height = bitmap.Height();
    pixels->rows = bitmap.RgbRows();
    pixels->hash = std::hash<std::string>{}(pixels->rows);
    const int n = StoreImage(pixels);
    PlaceImage(x, y, picture.Width(), picture.Height(), n);
}

void TPrintPDF::DrawPicture(int x, int y, const std::shared_ptr<const TPdfPicture>& picture) {
    const int n = StoreImage(picture);
    PlaceImage(x, y, picture->width, picture->height, n);
}

// The page width spans 8 inches of pixels and its height 10.625 inches. At 96 pixels per inch on a
// 612-wide page, sx = 612 / 768 ≈ 0.797, so 200 pixels become 159 points.
void TPrintPDF::PlaceImage(int x, int y, int width, int height, int n) {
    const double sx = PageWidth / (PixelsPerInchX * 8.0);
    const double sy = PageHeight / (PixelsPerInchY * 10.625);
    const int w = int(width * sx);
    const int h = int(height * sy);
    // q and Q confine the cm matrix to this image. cm stretches the unit square the image fills to
    // w by h, with its top edge at y.
    WriteLine(m_page, "q");
    WriteLine(m_page, std::to_string(w) + " 0 0 " + std::to_string(h) + " " + std::to_string(x) + " " +
                          std::to_string(PageHeight - y - h) + " cm");
    WriteLine(m_page, "/Im" + std::to_string(n) + " Do");
    WriteLine(m_page, "Q");
}

int TPrintPDF::StoreImage(const std::shared_ptr<const TPdfPicture>& picture) {
    // A picture drawn again (a page band, a logo on every page) is one image object that every
    // page refers to: deflated and written once.
    for (size_t i = 0; i < m_images.size(); ++i) {
        const TPdfPicture& kept = *m_images[i];
        // The same shared picture is matched by pointer, and another with equal pixels by hash,
        // size and then its bytes, so a hash collision alone never merges two pictures.
        if (m_images[i] == picture)
            return int(i) + 1;
        if (kept.hash == picture->hash && kept.width == picture->width && kept.height == picture->height &&
            kept.rows == picture->rows)
            return int(i) + 1;
    }
    // Numbers start at 1 and follow storage order, which is the order WriteResources lists /Im1,
    // /Im2 and EndDoc writes the objects.
    const int n = ++m_imageCount;
    m_images.push_back(picture);
    // A picture made ready beforehand brings its deflated bytes.
    const std::string made =
        Compress && picture->deflated.empty() ? ZlibDeflate(picture->rows) : std::string();
    const std::string& data = !Compress                   ? picture->rows
                              : picture->deflated.empty() ? made
                                                          : picture->deflated;
    // This text lacks the object's number line, which WriteImageObject adds together with the
    // stream's close.
    std::string object;
    WriteLine(object, "<< /Type /XObject");
    WriteLine(object, "/Subtype /Image");
    WriteLine(object, "/Width " + std::to_string(picture->width));
    WriteLine(object, "/Height " + std::to_string(picture->height));
    WriteLine(object, "/ColorSpace /DeviceRGB");
    WriteLine(object, "/BitsPerComponent 8");
    WriteLine(object, "/Length " + std::to_string(data.size()));
    WriteLine(object, "/Name /Im" + std::to_string(n));
    if (Compress)
        WriteLine(object, "/Filter [/FlateDecode]");
    WriteLine(object, ">>");
    WriteLine(object, "stream");
    object += data;
    m_imageObjects.push_back(std::move(object));
    return n;
}
