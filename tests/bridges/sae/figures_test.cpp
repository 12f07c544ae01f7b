// The SAE bridge issues a sale with the figures its document carries only when they add up: header
// totals that are not its lines, a line lost on the way (its article missing from the article
// table), a negative price or a line value that is no number are refused before any folio, naming
// the sale; a quantity of six decimals is written whole, so the line's amount is its product.
#include "SaeRoadFixture.h"

#include "IssuedChecks.h"
#include "SaeSample.h"

#include <gtest/gtest.h>

#include <functional>

using namespace issuedcheck;
using saetest::Sale;

namespace {

struct RefusedCase {
    const char* name;
    std::function<void(TSaeSnapshot&)> change;
    std::string message;
};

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
             s.subtotal = 200;
             s.total = 216;
         },
         "Venta F1: el subtotal 200.00 no es la suma de sus partidas 100.00 (diferencia 100.00)."},
        {"total not the subtotal and taxes", [](TSaeSnapshot& s) { s.total = 106; },
         "Venta F1: el total 106.00 no es el subtotal menos el descuento más los impuestos trasladados menos "
         "los retenidos 116.00 (diferencia -10.00)."},
        {"negative price",
         [](TSaeSnapshot& s) {
             SetLine(s, "PRECIO", "-50");
             SetLine(s, "IMPORTE", "-100");
             s.subtotal = -100;
             s.iva = -16;
             s.total = -116;
         },
         "Venta F1: la partida 1 tiene un precio negativo (-50).\n"
         "Venta F1: la partida 1 tiene un importe negativo (-100.00).\n"
         "Venta F1: el subtotal es negativo (-100.00).\n"
         "Venta F1: el total de impuestos trasladados es negativo (-16.00).\n"
         "Venta F1: el total es negativo (-116.00)."},
        {"article missing from INVE",
         [](TSaeSnapshot& s) {
             s.lineRows = 2;
             s.subtotal = 150;
             s.iva = 24;
             s.total = 174;
         },
         "Venta F1: 1 de sus 2 partidas no tiene su artículo en el catálogo de artículos (INVE).\n"
         "Venta F1: el subtotal 150.00 no es la suma de sus partidas 100.00 (diferencia 50.00)."},
        {"quantity no number", [](TSaeSnapshot& s) { SetLine(s, "CANTIDAD", "DOS"); },
         "Venta F1: la partida 1 tiene en CANTIDAD un valor que no es un número: \"DOS\"."},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSaeSnapshot sale = Sale();
        c.change(sale);
        dialogs.ClearCalls();
        EXPECT_EQ(Issue(sale, Settings()), SaeOutcome::NotStarted);
        ASSERT_EQ(Textos(), std::vector<std::string>{c.message});
        EXPECT_EQ(dialogs.Messages()[0].caption, "Quenthora Facturación");
        EXPECT_EQ(Row("count(*)", Table("ctr_folios")), "0");
        EXPECT_EQ(Row("folio", Table("dbseries")), "1");
    }
}

TEST_F(SaeFiguresTest, ASixDecimalQuantityIsWrittenWholeSoItsAmountIsItsProduct) {
    TSaeSnapshot sale = Sale();
    SetLine(sale, "CANTIDAD", "1.123456");
    SetLine(sale, "PRECIO", "1234.5678");
    SetLine(sale, "IMPORTE", "1386.9826023168");
    sale.subtotal = 1386.98;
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

TEST_F(SaeFiguresTest, DocumentsWhoseRecordsDoNotFitTheirColumnsAreNeitherSealedNorStamped) {
    struct Case {
        const char* name;
        std::function<void(TSaeSnapshot&)> change;
        std::string shown; // a line of the message
    };
    const std::vector<Case> cases = {
        {"total of 10,000,000,000.00",
         [](TSaeSnapshot& s) {
             SetLine(s, "CANTIDAD", "1");
             SetLine(s, "PRECIO", "10000000000");
             SetLine(s, "IMPORTE", "10000000000");
             s.subtotal = s.total = 10000000000.0;
             s.iva = 0;
             s.taxes = {{"IVA", "0", "0"}};
         },
         "El total \"10000000000.00\" no cabe en la tabla de comprobantes del mes: admite 13 caracteres."},
        {"sale key longer than the control table's", [](TSaeSnapshot& s) { s.docKey = "F1234567890123456"; },
         "El dato clv_doc \"F1234567890123456\" no cabe en la tabla sae_ctr: admite 15 caracteres."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSaeSnapshot sale = Sale();
        c.change(sale);
        dialogs.ClearCalls();
        EXPECT_EQ(Issue(sale), SaeOutcome::Failed);
        ASSERT_FALSE(Textos().empty());
        EXPECT_NE(Textos().back().find(c.shown), std::string::npos) << Textos().back();
        EXPECT_EQ(Row("count(*)", Table("ctr_folios")), "0");
    }
    // The customer's RFC is written and recorded without the blanks around it.
    TSaeSnapshot sale = Sale();
    for (auto& [column, value] : sale.customer)
        if (column == "RFC")
            value = " BBB010101BB1 ";
    ASSERT_EQ(Issue(sale), SaeOutcome::Issued) << ::testing::PrintToString(Textos());
    EXPECT_NE(ReadText(sae->LastIssue().xmlPath).find("<cfdi:Receptor rfc=\"BBB010101BB1\""),
              std::string::npos);
    EXPECT_EQ(Row("rfc_fac || ' ' || folio", Table("CFD_Reports")), "BBB010101BB1 1");
}
