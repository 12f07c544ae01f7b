#pragma once
// The printer: VCL's TPrinter over Qt's printer support. A document is begun, drawn on the canvas
// in printer pixels and ended, which sends its page to the default printer.
//
// When the environment variable QUENTHORA_PRINTER_PDF names a file, the printer writes that PDF
// file instead (tests, machines without a printer): one page 8.5 inches wide and as long as a
// paper roll (129 inches), without margins, at 72 dots per inch, so that a printer pixel is a PDF
// point and a picture keeps its pixels.

#include "Graphics.h"

#include <memory>
#include <string>

class QPainter;
class QPrinter;

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // Starts a document on the default printer (or the PDF file) and binds the canvas to it.
    // Throws Exception when no printer is there or it cannot be opened.
    void BeginDoc();
    // Ends the document, which prints it.
    void EndDoc();
    // Drops the document begun: nothing is printed (a PDF file is not left behind).
    void Abort();
    bool Printing() const { return m_painter != nullptr; }

    // Draws on the document between BeginDoc and EndDoc; its font measures in printer pixels.
    TCanvas& Canvas() { return m_canvas; }
    // The printable page in printer pixels.
    int PageWidth();
    int PageHeight();

private:
    // The printer the next document goes to, as the environment says now.
    std::unique_ptr<QPrinter> MakePrinter() const;
    QPrinter& Current();

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    std::string m_pdfFile;
    TCanvas m_canvas;
};

// The program's one printer.
TPrinter* Printer();
