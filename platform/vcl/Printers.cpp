/*
 * Makes the QPrinter each document goes to, either the default system printer at high resolution
 * or, when QUENTHORA_PRINTER_PDF names a file, a PDF writer with one long page and no margins. One
 * QPainter then runs through BeginDoc, EndDoc and Abort. Printing() is true exactly while
 * m_painter exists, and each step checks it first. The page sizes come from the printer made last,
 * or from one made on demand.
 */
#include "Printers.h"

#include "Exceptions.h"
#include "VclPrivate.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstdlib>

namespace {

// The PDF that stands in for the printer: a long page at one pixel per point.
constexpr int kPdfDpi = 72;
// 612 points by 9288 points, which is 8.5 by 129 inches at 72 points per inch.
const QSizeF kPdfPagePoints(612, 129 * 72);

std::string PdfSetting() {
    // An unset variable and an empty one both mean the real default printer.
    const char* file = std::getenv("QUENTHORA_PRINTER_PDF");
    return file ? file : "";
}

} // namespace

TPrinter::TPrinter() = default;

TPrinter::~TPrinter() {
    if (Printing())
        Abort();
}

std::unique_ptr<QPrinter> TPrinter::MakePrinter() const {
    vcl::EnsureQtApplication();
    const std::string pdf = PdfSetting();
    if (pdf.empty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw Exception("No hay una impresora predeterminada.");
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(vcl::Q(pdf));
    printer->setResolution(kPdfDpi);
    printer->setPageSize(QPageSize(kPdfPagePoints, QPageSize::Point, "Rollo", QPageSize::ExactMatch));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    return printer;
}

QPrinter& TPrinter::Current() {
    if (!m_printer)
        m_printer = MakePrinter();
    return *m_printer;
}

void TPrinter::BeginDoc() {
    if (Printing())
        throw Exception("La impresión ya está en curso.");
    // Each document goes where the setting points at the moment it begins.
    m_printer = MakePrinter();
    // The file name is kept so that Abort can remove a PDF that was begun.
    m_pdfFile = PdfSetting();
    auto painter = std::make_unique<QPainter>();
    // When begin fails, m_painter stays null, so Printing() stays false and a later BeginDoc may
    // try again.
    if (!painter->begin(m_printer.get()))
        throw Exception("No se pudo abrir la impresora " +
                        (m_pdfFile.empty() ? vcl::S(m_printer->printerName()) : m_pdfFile) + ".");
    // A picture on paper keeps every pixel: a QR code must not be stored as a lossy JPEG.
    painter->setRenderHint(QPainter::LosslessImageRendering);
    m_painter = std::move(painter);
    m_canvas.BeginPaint(m_painter.get());
}

void TPrinter::EndDoc() {
    if (!Printing())
        return;
    m_canvas.EndPaint();
    const bool ended = m_painter->end();
    // The painter is dropped before the throw, so a failed end still leaves the printer idle.
    m_painter.reset();
    if (!ended)
        throw Exception("No se pudo terminar la impresión.");
}

void TPrinter::Abort() {
    if (!Printing())
        return;
    // The canvas lets go of the painter before the painter ends.
    m_canvas.EndPaint();
    m_printer->abort();
    m_painter->end();
    m_painter.reset();
    if (!m_pdfFile.empty())
        QFile::remove(vcl::Q(m_pdfFile));
}

int TPrinter::PageWidth() {
    return Current().width();
}

int TPrinter::PageHeight() {
    return Current().height();
}

TPrinter* Printer() {
    // A function-local static, made on first call. Its destructor aborts a document still being
    // printed at exit.
    static TPrinter printer;
    return &printer;
}
