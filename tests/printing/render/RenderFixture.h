#pragma once
// Stamped CFDI 3.2 files made at test time (sealed with the test identity, stamped by the test
// stamping service) and the PDFs the renderer makes of them, read back with poppler's tools.

#include "CFDRender.h"
#include "StampingFixture.h"
#include "XMLDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct TestConcept {
    std::string descripcion;
    std::string importe = "100.00";
    std::string cantidad = "1";
};

struct TestTax {
    std::string impuesto;
    std::string tasa; // empty for a withholding
    std::string importe;
};

struct StampedDocument {
    std::string receptorRfc = "BBB010101BB1";
    std::string moneda = "MXN";
    std::string tipoCambio = "1";
    std::string subTotal = "100.00";
    std::string total = "116.00";
    std::string metodo = "01";
    std::string tipo = "ingreso"; // tipoDeComprobante
    std::vector<TestConcept> concepts = {{"Servicio de prueba"}};
    std::vector<TestTax> traslados = {{"IVA", "16.00", "16.00"}};
    std::vector<TestTax> retenciones;
    std::string addenda;     // inner XML of cfdi:Addenda
    std::string condiciones; // condicionesDePago; empty: none
    std::string complemento; // put into cfdi:Complemento after stamping (the local taxes)
};

// A word of a page as pdftotext -bbox gives it.
struct PdfWord {
    int page;
    double xMin, yMin, xMax, yMax;
    std::string text;
};

class RenderTest : public ::testing::Test, public stamptest::StampingFixture {
protected:
    // The stamped document filed at <folder>/xmlexped/AAA010101AAA/<name>.xml.
    std::string StampedFile(const StampedDocument& doc, const std::string& name = "A1");
    render::RenderContext Context(const std::string& xmlPath);
    // GeneratePdf with the program folder's layout files; the PDF's path.
    std::string RenderDefault(const std::string& xmlPath, bool globalSale = false);

    TXMLDocument document;
};

// A stamped document made with the stamping fixture, filed at
// <its folder>/xmlexped/AAA010101AAA/<name>.xml; for fixtures that are no RenderTest.
std::string StampedCfdi(const stamptest::StampingFixture& stamping, const StampedDocument& doc,
                        const std::string& name = "A1");

// Small layouts that show one rule each, on a stamped invoice.
class FixtureLayoutTest : public RenderTest {
protected:
    // A layout file of the test folder: root attributes, cnfg and sections.
    std::string Layout(const std::string& cnfg, const std::string& sections,
                       const std::string& root = "color=\"FALSE\" blur=\"FALSE\"");
    // GeneratePdfFromTemplate with the layout and the program folder's templates.xml, into out.pdf.
    std::string Render(const std::string& xml, const std::string& layout);
    // A program folder of the test whose invoiceFormat.xml is the layout, beside templates.xml.
    std::string ProgramFolderWith(const std::string& layout);
    // GeneratePdf from that program folder; the PDF's path.
    std::string RenderAsProgramLayout(const std::string& xml, const std::string& layout);
};

// QUENTHORA_KEEP_PDFS names a folder that keeps a copy of each PDF, to look at them: the test's
// name and the suffix.
void KeepCopy(const std::string& pdf, const std::string& suffix = "");
int PageCount(const std::string& pdf);
std::vector<PdfWord> Words(const std::string& pdf);
// The words of one page whose baselines lie within 2 points of each other, joined by blanks in x
// order, as lines from the top.
std::vector<std::string> Lines(const std::string& pdf, int page);
// The first word equal to `text` on a page; page 0 when none.
PdfWord Find(const std::vector<PdfWord>& words, const std::string& text, int page = 0);
// qpdf --check passes.
bool SoundPdf(const std::string& pdf);
// The page operators of each page, uncompressed by qpdf.
std::vector<std::string> PageContents(const std::string& pdf);
