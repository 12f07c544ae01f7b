// The SAE bridge issues a sale with the figures its document carries only when they add up: header
// totals, taxes or discount that are not its lines', a line lost on the way (its article missing
// from the article table), a negative price, a line value that is no number, a rate the document
// cannot write as computed, or a sale not found are refused before any folio, naming the sale; a
// quantity of six decimals is written whole, so the line's amount is its product.
#include "SaeRoadFixture.h"

#include "IssuedChecks.h"
#include "SaeSample.h"

#include <gtest/gtest.h>

#include <functional>

using namespace issuedcheck;
using saetest::Sale;

namespace {

// Each case pairs a change to the sample sale with the whole text the refusal must show; the loop
// compares Textos() to a one-element vector, so a case drawing several lines keeps them in one
// string joined by "\n", in the order the checks give them.
struct RefusedCase {
    const char* name;
    std::function<void(TSaeSnapshot&)> change;
    std::string message;
};

// Changes a column only in the sale's first line, and only when that column is already there: an
// absent column is not added, and other lines are left as they were.
void SetLine(TSaeSnapshot& s, const char* column, const std::string& value) {
    for (auto& [name, v] : s.lines[0])
        if (name == column)
            v = value;
}

// The road fixture under a name of this file's own (the fixture class is each file's).
class SaeFiguresTest : public SaeRoadTest {};

} // namespace

TEST_F(SaeFiguresTest, SalesWhoseFiguresDoNotAddUpAreRefusedBeforeAnyFolio) {
    const std::vector<RefusedCase> cases = {
        {"header totals not the lines",
         [](TSaeSnapshot& s) {
             // Subtotal and total rise together, so 200 + 16 IVA still needs 216 and only the
             // lines check fails: 200.00 - 100.00 = 100.00.
             s.subtotal = 200;
             s.total = 216;
         },
         "Venta F1: el subtotal 200.00 no es la suma de sus partidas 100.00 (diferencia 100.00)."},
        {"total not the subtotal and taxes", [](TSaeSnapshot& s) { s.total = 106; },
         "Venta F1: el total 106.00 no es el subtotal menos el descuento más los impuestos trasladados menos "
         "los retenidos 116.00 (diferencia -10.00)."},
        {"negative price",
         [](TSaeSnapshot& s) {
             // The header figures are negated in step (2 x -50 = -100, -100 - 16 = -116), so the
             // sign checks fire; the tax buffer still holds +16, giving the IVA difference -16 -
             // 16 = -32.00.
             SetLine(s, "PRECIO", "-50");
             SetLine(s, "IMPORTE", "-100");
             s.subtotal = -100;
             s.iva = -16;
             s.total = -116;
         },
         "Venta F1: la partida 1 tiene un precio negativo (-50.00).\n"
         "Venta F1: la partida 1 tiene un importe negativo (-100.00).\n"
         "Venta F1: el subtotal es negativo (-100.00).\n"
         "Venta F1: el total de impuestos trasladados es negativo (-16.00).\n"
         "Venta F1: el total es negativo (-116.00).\n"
         "Venta F1: el IVA del encabezado -16.00 no es el de sus partidas 16.00 (diferencia -32.00)."},
        {"article missing from INVE",
         [](TSaeSnapshot& s) {
             // Two rows counted but one line delivered stands for a line whose article is not in
             // INVE; the header is set for a second line of 50, so the subtotal (150 - 100 = 50)
             // and IVA (24 - 16 = 8) mismatches follow the missing-line message.
             s.lineRows = 2;
             s.subtotal = 150;
             s.iva = 24;
             s.total = 174;
         },
         "Venta F1: 1 de sus 2 partidas no tiene su artículo en el catálogo de artículos (INVE).\n"
         "Venta F1: el subtotal 150.00 no es la suma de sus partidas 100.00 (diferencia 50.00).\n"
         "Venta F1: el IVA del encabezado 24.00 no es el de sus partidas 16.00 (diferencia 8.00)."},
        {"quantity no number", [](TSaeSnapshot& s) { SetLine(s, "CANTIDAD", "DOS"); },
         "Venta F1: la partida 1 tiene en CANTIDAD un valor que no es un número: \"DOS\"."},
        {"header IVA twice the lines'",
         [](TSaeSnapshot& s) {
             // The total follows the doubled IVA (100 + 32 = 132), so only the IVA check fires: 32
             // - 16 = 16.00.
             s.iva = 32;
             s.total = 132;
         },
         "Venta F1: el IVA del encabezado 32.00 no es el de sus partidas 16.00 (diferencia 16.00)."},
        {"huge header IVA",
         [](TSaeSnapshot& s) {
             // A nine-digit IVA must still be written in plain two-decimal form: 99999999 - 16 =
             // 99999983.00.
             s.iva = 99999999;
             s.total = 100000099;
         },
         "Venta F1: el IVA del encabezado 99999999.00 no es el de sus partidas 16.00 (diferencia "
         "99999983.00)."},
        {"header IEPS the lines do not have",
         [](TSaeSnapshot& s) {
             // The total takes the IEPS in (100 + 16 + 8 = 124), so only the IEPS check fires
             // against the lines' 0.00.
             s.ieps = 8;
             s.total = 124;
         },
         "Venta F1: el IEPS del encabezado 8.00 no es el de sus partidas 0.00 (diferencia 8.00)."},
        {"rate the program does not offer",
         [](TSaeSnapshot& s) {
             // Each tax entry is name, rate and amount; the lines' IVA rate 16.5 is outside the
             // rates 0, 11 and 16 the message lists.
             s.taxes = {{"IEPS", "0", "0"}, {"IVA", "16.5", "16"}};
         },
         "Venta F1: la tasa de IVA 16.5 % de sus partidas no la ofrece el programa (0, 11 o 16 %)."},
        {"negative header discount",
         [](TSaeSnapshot& s) {
             // The total 116.01 = 100 - (-0.01) + 16 keeps the sum whole, so only the sign of the
             // discount is refused.
             s.saleValues = {{"cve_doc", "F1"}, {"subtotal", "100"}, {"descuento", "-0.01"}};
             s.total = 116.01;
         },
         "Venta F1: el descuento es negativo (-0.01)."},
        {"line discount of 150 %",
         [](TSaeSnapshot& s) {
             // The tax-query row gives the line's discount as a percentage; 150 lies outside 0 to
             // under 100.
             s.taxRows = {{{"PRECIO", "100"}, {"DESCUENTO", "150"}, {"IEPS", "0"}, {"IVA", "16"}}};
         },
         "Venta F1: la partida 1 tiene un descuento de 150 %: el descuento debe ser de 0 a menos de 100 %."},
        {"negative line discount",
         [](TSaeSnapshot& s) {
             // A negative percentage is refused by the same range rule as 150.
             s.taxRows = {{{"PRECIO", "100"}, {"DESCUENTO", "-5"}, {"IEPS", "0"}, {"IVA", "16"}}};
         },
         "Venta F1: la partida 1 tiene un descuento de -5 %: el descuento debe ser de 0 a menos de 100 %."},
        {"header discount not its lines'",
         [](TSaeSnapshot& s) {
             // The line's 4.21 % of 100 is 4.21; the header's 9.33596 shows as 9.34, a difference
             // of 5.13. IVA 16 % of 95.79 = 15.3264 gives 15.33, and 100 - 9.34 + 15.33 = 105.99,
             // so only the discount fails.
             s.saleValues = {{"cve_doc", "F1"}, {"subtotal", "100"}, {"descuento", "9.33596"}};
             s.taxRows = {{{"PRECIO", "100"}, {"DESCUENTO", "4.21"}, {"IEPS", "0"}, {"IVA", "16"}}};
             s.taxes = SaeSaleRules::TaxesByRate(s.taxRows);
             s.iva = 15.33;
             s.total = 105.99;
         },
         "Venta F1: el descuento del encabezado 9.34 no es el de sus partidas 4.21 (diferencia 5.13)."},
        {"header discount its lines' do not have",
         [](TSaeSnapshot& s) {
             // A blank DESCUENTO counts as no discount, so the header's 10 finds 0.00 in the
             // lines; the total 100 - 10 + 16 = 106 adds up.
             s.saleValues = {{"cve_doc", "F1"}, {"subtotal", "100"}, {"descuento", "10"}};
             s.taxRows = {{{"PRECIO", "100"}, {"DESCUENTO", ""}, {"IEPS", "0"}, {"IVA", "16"}}};
             s.total = 106;
         },
         "Venta F1: el descuento del encabezado 10.00 no es el de sus partidas 0.00 (diferencia 10.00)."},
        {"negative discount of six decimals, shown as written",
         [](TSaeSnapshot& s) {
             // Six-decimal negatives are shown as written, not rounded to -0.00, so the fault
             // stays visible.
             s.saleValues = {{"cve_doc", "F1"}, {"subtotal", "100"}, {"descuento", "-0.000001"}};
         },
         "Venta F1: el descuento es negativo (-0.000001)."},
        {"negative quantity of six decimals, shown as written",
         [](TSaeSnapshot& s) { SetLine(s, "CANTIDAD", "-0.000001"); },
         "Venta F1: la partida 1 tiene una cantidad negativa (-0.000001)."},
        {"negative price of six decimals, shown as written",
         [](TSaeSnapshot& s) { SetLine(s, "PRECIO", "-0.000001"); },
         "Venta F1: la partida 1 tiene un precio negativo (-0.000001)."},
        {"line amount of the tax query no number",
         [](TSaeSnapshot& s) {
             // A value that is no number in the tax query is named with the query it came from,
             // apart from the same fault in the sale's lines.
             s.taxRows = {{{"PRECIO", "N/A"}, {"DESCUENTO", "0"}, {"IEPS", "0"}, {"IVA", "16"}}};
         },
         "Venta F1: la partida 1 tiene en PRECIO de su consulta de impuestos un valor que no es un número: "
         "\"N/A\"."},
        {"IEPS rate of more decimals than a rate is written with",
         [](TSaeSnapshot& s) {
             // Header figures are consistent (3.33 + 16.53 + 100 = 119.86), so the refusal rests
             // on the seven-decimal IEPS rate alone.
             s.taxes = {{"IEPS", "3.3333333", "3.333333"}, {"IVA", "16", "16.533333"}};
             s.ieps = 3.33;
             s.iva = 16.53;
             s.total = 119.86;
         },
         "Venta F1: la tasa de IEPS 3.3333333 % de sus partidas tiene más de seis decimales: el comprobante "
         "no puede escribir la tasa con que se calculó."},
        {"sale not found",
         [](TSaeSnapshot& s) {
             // No sale row and no lines: the key matched no sale of type F.
             s.lines.clear();
             s.lineRows = 0;
             s.saleRows = 0;
         },
         "Venta F1: no se encontró ninguna venta de tipo F con esa clave."},
        {"sale without lines",
         [](TSaeSnapshot& s) {
             // The sale row exists (saleRows 1) but it has no lines, which gets its own message.
             s.lines.clear();
             s.lineRows = 0;
             s.saleRows = 1;
         },
         "Venta F1: la venta no tiene partidas."},
        {"no sale searched",
         [](TSaeSnapshot& s) {
             // With no key the message names no sale.
             s.lines.clear();
             s.docKey.clear();
         },
         "No hay venta que facturar: escriba su clave y búsquela."},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSaeSnapshot sale = Sale();
        c.change(sale);
        // Clearing the dialogs keeps Textos() to this case's messages alone.
        dialogs.ClearCalls();
        EXPECT_EQ(Issue(sale, Settings()), SaeOutcome::NotStarted);
        ASSERT_EQ(Textos(), std::vector<std::string>{c.message});
        EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora Facturación");
        // No reserved folio and the series still at 1 prove the refusal came before any folio was
        // taken.
        EXPECT_EQ(Row("count(*)", Table("ctr_folios")), "0");
        EXPECT_EQ(Row("folio", Table("dbseries")), "1");
    }
}

// A line whose DESCRIP is blanks alone (Unicode's spaces among them) is written as one without any,
// whatever its IVA column: with the text that says the query gives none, stamped, and never refused
// once its folio is taken.
TEST_F(SaeFiguresTest, ALineDescriptionOfBlanksAloneIsWrittenAsAnEmptyOne) {
    // The IVA column is tried in both forms, the letter T and the numeric rate.
    for (const char* iva : {"T", "16"})
        for (const char* descripcion : {"", "   ", " \t \t", "\u00A0\u00A0", "\u3000\u2003 \u200B"}) {
            SCOPED_TRACE(std::string(iva) + " " + ::testing::PrintToString(std::string(descripcion)));
            TSaeSnapshot sale = Sale();
            SetLine(sale, "DESCRIP", descripcion);
            SetLine(sale, "IVA", iva);
            dialogs.ClearCalls();
            ASSERT_EQ(Issue(sale), SaeOutcome::Issued) << ::testing::PrintToString(Textos());
            const std::string filed = ReadText(sae->LastIssue().xmlPath);
            // The empty description is replaced by the fixed text, so the document still carries a
            // description.
            EXPECT_NE(filed.find(" descripcion=\"No hay Concepto Verificar consulta campo obligatorio\" "),
                      std::string::npos)
                << filed;
        }
    // Two IVA forms times five blanks: ten issues, one CFD_Reports row each.
    EXPECT_EQ(Row("count(*)", Table("CFD_Reports")), "10");
}

TEST_F(SaeFiguresTest, ASixDecimalQuantityIsWrittenWholeSoItsAmountIsItsProduct) {
    TSaeSnapshot sale = Sale();
    // 1.123456 x 1234.5678 = 1386.9826023168, the IMPORTE set below; the document writes
    // 1386.9826.
    SetLine(sale, "CANTIDAD", "1.123456");
    SetLine(sale, "PRECIO", "1234.5678");
    SetLine(sale, "IMPORTE", "1386.9826023168");
    sale.subtotal = 1386.98;
    // 16 % of 1386.98 = 221.9168, rounded to 221.92; 1386.98 + 221.92 = 1608.90.
    sale.iva = 221.92;
    sale.total = 1608.90;
    sale.taxes = {{"IVA", "16", "221.92"}};
    sale.lineRows = 1;
    ASSERT_EQ(Issue(sale), SaeOutcome::Issued) << ::testing::PrintToString(Textos());
    const std::string filed = ReadText(sae->LastIssue().xmlPath);
    EXPECT_NE(filed.find(" cantidad=\"1.123456\" valorUnitario=\"1234.5678\" importe=\"1386.9826\""),
              std::string::npos)
        << filed;
    EXPECT_NE(filed.find("subTotal=\"1386.98\""), std::string::npos);
    EXPECT_NE(filed.find("total=\"1608.90\""), std::string::npos);
    Verify(sae->LastIssue());
}

TEST_F(SaeFiguresTest, TheDocumentWritesWhatTheLinesGiveAndAddsUpFromItsOwnFigures) {
    struct Case {
        const char* name;
        std::function<void(TSaeSnapshot&)> change;
        std::vector<std::string> written; // parts of the document
        std::string recordedTotal;
    };
    // Builds a line of quantity 1, so its amount equals its price.
    const auto line = [](const std::string& id, const std::string& importe) {
        return Factura_BQNT::TSaeRow{{"ID", id},        {"CANTIDAD", "1"},    {"PRECIO", importe},
                                     {"DESCRIP", "TE"}, {"IMPORTE", importe}, {"IVA", "T"},
                                     {"UNIDAD", "PZA"}};
    };
    const std::vector<Case> cases = {
        {"three lines of four decimals, the header's figures a cent off",
         [&](TSaeSnapshot& s) {
             // Three lines of 33.3333 sum to 99.9999, written 100.00; the header's 99.99 and 16.01
             // are not what the document writes, which uses the lines' 100.00 and the buffer's
             // 15.999984 rounded to 16.00.
             s.lines = {line("P1", "33.3333"), line("P2", "33.3333"), line("P3", "33.3333")};
             s.lineRows = 3;
             s.subtotal = 99.99;
             s.iva = 16.01;
             s.total = 116;
             s.taxes = {{"IEPS", "0", "0"}, {"IVA", "16", "15.999984"}};
         },
         {"subTotal=\"100.00\"", "total=\"116.00\"", "totalImpuestosTrasladados=\"16.00\"",
          "<cfdi:Traslado importe=\"16.00\" tasa=\"16\" impuesto=\"IVA\"/>"},
         "116.00"},
        {"IEPS with the IVA on the price and its IEPS",
         [](TSaeSnapshot& s) {
             // IVA falls on price plus IEPS: 16 % of 108 = 17.28, so 100 + 8 + 17.28 = 125.28.
             s.ieps = 8;
             s.iva = 17.28;
             s.total = 125.28;
             s.taxes = {{"IEPS", "8", "8"}, {"IVA", "16", "17.28"}};
         },
         {"total=\"125.28\"", "totalImpuestosTrasladados=\"25.28\"",
          "<cfdi:Traslado importe=\"8.00\" tasa=\"8\" impuesto=\"IEPS\"/>",
          "<cfdi:Traslado importe=\"17.28\" tasa=\"16\" impuesto=\"IVA\"/>"},
         "125.28"},
        {"the lines' discount to the cent, the header's of six decimals",
         [](TSaeSnapshot& s) {
             // 10.123456 % of 100 leaves a net of 89.876544; its 16 % is 14.38025, so 100 - 10.12
             // + 14.38 = 104.26.
             s.saleValues = {{"cve_doc", "F1"}, {"subtotal", "100"}, {"descuento", "10.123456"}};
             s.taxRows = {{{"PRECIO", "100"}, {"DESCUENTO", "10.123456"}, {"IEPS", "0"}, {"IVA", "16"}}};
             s.iva = 14.38;
             s.total = 104.26;
             s.taxes = {{"IEPS", "0", "0"}, {"IVA", "16", "14.38025"}};
         },
         {"descuento=\"10.12\"", "subTotal=\"100.00\"", "total=\"104.26\"",
          "totalImpuestosTrasladados=\"14.38\""},
         "104.26"},
        {"the lines' discount, the header's a cent off over two lines",
         [&](TSaeSnapshot& s) {
             // Only the first line has a discount, 10 % of 60 = 6.00; the header's 6.01 is a cent
             // off and the document writes 6.00. IVA 16 % of 94 = 15.04, so the total written and
             // recorded is 109.04, not the header's 109.03.
             s.lines = {line("P1", "60"), line("P2", "40")};
             s.lineRows = 2;
             s.saleValues = {{"cve_doc", "F1"}, {"subtotal", "100"}, {"descuento", "6.01"}};
             s.taxRows = {{{"PRECIO", "60"}, {"DESCUENTO", "10"}, {"IEPS", "0"}, {"IVA", "16"}},
                          {{"PRECIO", "40"}, {"DESCUENTO", ""}, {"IEPS", ""}, {"IVA", "16"}}};
             s.taxes = SaeSaleRules::TaxesByRate(s.taxRows);
             s.iva = 15.04;
             s.total = 109.03;
         },
         {"descuento=\"6.00\"", "subTotal=\"100.00\"", "total=\"109.04\"",
          "<cfdi:Traslado importe=\"15.04\" tasa=\"16\" impuesto=\"IVA\"/>"},
         "109.04"},
        {"IEPS at an odd rate, written at the rate it was computed with",
         [](TSaeSnapshot& s) {
             // 3.3333 % of 100 is 3.33; IVA on 103.3333 is 16.533328, 16.53; the rate is written
             // as computed, with four decimals.
             s.taxes = {{"IEPS", "3.3333", "3.3333"}, {"IVA", "16", "16.533328"}};
             s.ieps = 3.33;
             s.iva = 16.53;
             s.total = 119.86;
         },
         {"total=\"119.86\"", "<cfdi:Traslado importe=\"3.33\" tasa=\"3.3333\" impuesto=\"IEPS\"/>",
          "<cfdi:Traslado importe=\"16.53\" tasa=\"16\" impuesto=\"IVA\"/>"},
         "119.86"},
    };
    // Each case issues under a key of its own, W1 to W5.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSaeSnapshot sale = Sale();
        sale.docKey = "W" + std::to_string(++n);
        c.change(sale);
        ASSERT_EQ(Issue(sale), SaeOutcome::Issued) << ::testing::PrintToString(Textos());
        const std::string filed = ReadText(sae->LastIssue().xmlPath);
        for (const std::string& part : c.written)
            EXPECT_NE(filed.find(part), std::string::npos) << part << "\n" << filed;
        // The recorded total is read back to two decimals from the row of this issue's UUID.
        EXPECT_EQ(
            Row("printf('%.2f', total)", Table("CFD_Reports"), "uuid = '" + sae->LastIssue().uuid + "'"),
            c.recordedTotal);
        Verify(sae->LastIssue());
    }
}

// Each line of the document's checks names the sale, as the sale's own faults do.
TEST_F(SaeFiguresTest, DocumentsWhoseRecordsDoNotFitTheirColumnsAreNeitherSealedNorStamped) {
    struct Case {
        const char* name;
        std::function<void(TSaeSnapshot&)> change;
        std::string shown; // a line of the message
    };
    const std::vector<Case> cases = {
        {"total of 10,000,000,000.00",
         [](TSaeSnapshot& s) {
             // 10000000000.00 has 14 characters, one more than the 13 the monthly table admits.
             SetLine(s, "CANTIDAD", "1");
             SetLine(s, "PRECIO", "10000000000");
             SetLine(s, "IMPORTE", "10000000000");
             s.subtotal = s.total = 10000000000.0;
             s.iva = 0;
             s.taxes = {{"IVA", "0", "0"}};
         },
         "Venta F1: el total \"10000000000.00\" no cabe en la tabla de comprobantes del mes: admite 13 "
         "caracteres."},
        {"sale key longer than the control table's", [](TSaeSnapshot& s) { s.docKey = "F1234567890123456"; },
         "Venta F1234567890123456: el dato clv_doc \"F1234567890123456\" no cabe en la tabla sae_ctr: "
         "admite 15 caracteres."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSaeSnapshot sale = Sale();
        c.change(sale);
        dialogs.ClearCalls();
        // These faults are caught when the document is checked, so the outcome is Failed rather
        // than NotStarted, yet no folio row was left.
        EXPECT_EQ(Issue(sale), SaeOutcome::Failed);
        ASSERT_FALSE(Textos().empty());
        EXPECT_NE(Textos().back().find(c.shown), std::string::npos) << Textos().back();
        EXPECT_EQ(Row("count(*)", Table("ctr_folios")), "0");
    }
    // The customer's RFC is written and recorded without the blanks around it.
    TSaeSnapshot sale = Sale();
    // Blanks around the RFC are trimmed before writing and recording.
    for (auto& [column, value] : sale.customer)
        if (column == "RFC")
            value = " BBB010101BB1 ";
    ASSERT_EQ(Issue(sale), SaeOutcome::Issued) << ::testing::PrintToString(Textos());
    EXPECT_NE(ReadText(sae->LastIssue().xmlPath).find("<cfdi:Receptor rfc=\"BBB010101BB1\""),
              std::string::npos);
    // Folio 1 shows the failed cases above handed back every folio they touched.
    EXPECT_EQ(Row("rfc_fac || ' ' || folio", Table("CFD_Reports")), "BBB010101BB1 1");
}

// 2 x 12.345 at 50 %: the lines charge their IVA on the net 12.345, which the document writes 12.34
// once the discount is rounded. The tax may be 16 % of the highest net 12.34 stands for, rounded up
// (1.98); a cent more is refused, naming the sale, and its folio handed back.
TEST_F(SaeFiguresTest, AnIvaUpToItsRateOfTheHighestNetTheDocumentStandsForIsStamped) {
    struct Case {
        const char* name;
        std::string linesIva; // the tax buffer's sum
        double iva;
        double total;
        std::string refused; // empty: stamped
    };
    // 2 x 12.345 = 24.69, half off leaves a net of 12.345; 16 % of that is 1.9752, rounded up
    // 1.98. The document writes a discount of 12.35 and a net of 12.34, so 24.69 - 12.35 + 1.98 =
    // 14.32.
    const std::vector<Case> cases = {
        {"IVA of the net before it was rounded", "", 1.98, 14.32, ""},
        {"a cent beyond it", "1.99", 1.99, 14.33,
         "Venta D2: el importe del traslado de IVA al 16 % (1.99) es más que su tasa de los conceptos en "
         "que cae (12.34): puede ser a lo más 1.98."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSaeSnapshot sale = Sale();
        sale.docKey = "D" + std::to_string(++n);
        SetLine(sale, "PRECIO", "12.345");
        SetLine(sale, "IMPORTE", "24.69");
        sale.saleValues = {{"cve_doc", sale.docKey}, {"subtotal", "24.69"}, {"descuento", "12.345"}};
        sale.taxRows = {{{"PRECIO", "24.69"}, {"DESCUENTO", "50"}, {"IEPS", "0"}, {"IVA", "16"}}};
        sale.taxes = SaeSaleRules::TaxesByRate(sale.taxRows);
        // The refused case sets the buffer to 1.99 too, so the lines agree with the header and
        // only the bound on the rate's tax fires.
        if (!c.linesIva.empty())
            sale.taxes = {{"IEPS", "0", "0"}, {"IVA", "16", c.linesIva}};
        sale.subtotal = 24.69;
        sale.iva = c.iva;
        sale.total = c.total;
        dialogs.ClearCalls();
        // The folio count before the issue lets a refusal be checked as handing its folio back.
        const std::string folios = Row("count(*)", Table("ctr_folios"));
        if (c.refused.empty()) {
            ASSERT_EQ(Issue(sale), SaeOutcome::Issued) << ::testing::PrintToString(Textos());
            const std::string filed = ReadText(sae->LastIssue().xmlPath);
            for (const char* written : {"descuento=\"12.35\"", "total=\"14.32\"",
                                        "<cfdi:Traslado importe=\"1.98\" tasa=\"16\" impuesto=\"IVA\"/>"})
                EXPECT_NE(filed.find(written), std::string::npos) << written << "\n" << filed;
            Verify(sae->LastIssue());
            continue;
        }
        // This refusal comes after the folio is taken, so the outcome is Failed and the folio
        // count must return to where it was.
        EXPECT_EQ(Issue(sale), SaeOutcome::Failed);
        ASSERT_FALSE(Textos().empty());
        EXPECT_EQ(Textos().back(), c.refused);
        EXPECT_EQ(dialogs.Messages().back().caption, "Quenthora Facturación");
        EXPECT_EQ(Row("count(*)", Table("ctr_folios")), folios);
    }
    // Only the first case stamps, leaving one CFD_Reports row.
    EXPECT_EQ(Row("count(*)", Table("CFD_Reports")), "1");
}
