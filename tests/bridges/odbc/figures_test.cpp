// The ODBC bridge issues a sale only with figures that add up and values its tables can hold: a
// header that is not its lines, a negative amount or an amount that is no number is refused before
// any folio, naming the sale or the column; blanks around a value are dropped before it is checked
// and written.
#include "BridgeRoad.h"
#include "BridgeRoadFixture.h"
#include "IssuedChecks.h"

#include <functional>

using BridgeODBC::BridgeOutcome;
using namespace issuedcheck;

namespace {

struct RefusedCase {
    const char* name;
    std::function<void(SaleHeader&, SaleLine&, SaleTax&)> change;
    std::string caption;
    std::string message;
};

const std::string kIncomplete = BridgeODBC::kIncompleteSale;
const std::string kFigures = "Quenthora Facturación";
const std::string kExtraction = "QuenthoraError de extracción de datos ODBC";

// The road fixture under a name of this file's own (the fixture class is each file's).
class BridgeFiguresTest : public BridgeRoadTest {};

} // namespace

TEST_F(BridgeFiguresTest, SalesWhoseFiguresDoNotAddUpOrReadAreRefusedBeforeAnyFolio) {
    const std::vector<RefusedCase> cases = {
        {"subtotal not the lines",
         [](SaleHeader& h, SaleLine&, SaleTax&) {
             h.subtotal = "210.00";
             h.total = "226.00";
         },
         kFigures, "Venta V-1: el subtotal 210.00 no es la suma de sus partidas 100.00 (diferencia 110.00)."},
        {"total not the subtotal and taxes", [](SaleHeader& h, SaleLine&, SaleTax&) { h.total = "126.00"; },
         kFigures,
         "Venta V-2: el total 126.00 no es el subtotal menos el descuento más los impuestos trasladados "
         "menos "
         "los retenidos 116.00 (diferencia 10.00)."},
        {"negative total",
         [](SaleHeader& h, SaleLine& l, SaleTax& t) {
             h.subtotal = "-100.00";
             h.trasladados = "-16.00";
             h.total = "-116.00";
             l.precio = "-50.00";
             l.importe = "-100.00";
             t.importe = "-16.00";
         },
         kFigures,
         "Venta V-3: la partida 1 tiene un precio negativo (-50).\n"
         "Venta V-3: la partida 1 tiene un importe negativo (-100.00).\n"
         "Venta V-3: el subtotal es negativo (-100.00).\n"
         "Venta V-3: el total de impuestos trasladados es negativo (-16.00).\n"
         "Venta V-3: el total es negativo (-116.00)."},
        {"thousands separator", [](SaleHeader& h, SaleLine&, SaleTax&) { h.total = "1,116.00"; }, kExtraction,
         kIncomplete + "\nColumna total: \"1,116.00\""},
        {"decimal comma", [](SaleHeader& h, SaleLine&, SaleTax&) { h.subtotal = "100,00"; }, kExtraction,
         kIncomplete + "\nColumna subTotal: \"100,00\""},
        {"no number in a line", [](SaleHeader&, SaleLine& l, SaleTax&) { l.cantidad = "dos"; }, kExtraction,
         kIncomplete + "\nColumna cantidad de la partida 1: \"dos\""},
        {"no number in a tax", [](SaleHeader&, SaleLine&, SaleTax& t) { t.importe = "16 pesos"; },
         kExtraction, kIncomplete + "\nColumna importe del traslado 1: \"16 pesos\""},
        {"negative exchange rate",
         [](SaleHeader& h, SaleLine&, SaleTax&) {
             h.moneda = "USD";
             h.cambio = "-1";
         },
         kFigures, "Venta V-8: el tipo de cambio -1 no es mayor que cero."},
        {"no number in the rate", [](SaleHeader& h, SaleLine&, SaleTax&) { h.cambio = "N/A"; }, kExtraction,
         kIncomplete + "\nColumna tipoCambio: \"N/A\""},
    };
    int n = 0;
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "V-" + std::to_string(++n);
        SaleHeader header{id};
        SaleLine line;
        SaleTax tax;
        c.change(header, line, tax);
        sales->AddSale(header);
        sales->AddLine(id, line);
        sales->AddTax(id, tax);
        BridgeODBC::TSaleLoader sale;
        sale.ReadSettings(home.Path(), kClave);
        sale.LoadSale(id, Company(), "MATRIZ");
        input.serieItem = "A->1";
        input.branchText = "MATRIZ";
        input.branchesListed = true;
        BridgeODBC::TBridgeRoad r(Company(), host);
        dialogs.ClearCalls();
        EXPECT_EQ(r.Run(sale, input), BridgeOutcome::NotStarted);
        ASSERT_EQ(Textos(), std::vector<std::string>{c.message});
        EXPECT_EQ(dialogs.Messages()[0].caption, c.caption);
        EXPECT_EQ(Count(Table("ctr_folios")), 0);
        EXPECT_TRUE(SealedFiles().empty());
    }
}

TEST_F(BridgeFiguresTest, BlanksAroundValuesAreDroppedBeforeTheyAreCheckedAndWritten) {
    sales->AddCustomer({"C-2", " BBB010101BB1 "});
    SaleHeader header{"B-1"};
    header.subtotal = " 100.00 ";
    header.total = " 116 ";
    header.trasladados = "16.00 ";
    header.moneda = " MXN ";
    header.cliente = "C-2";
    sales->AddSale(header);
    sales->AddLine("B-1", {"ART-1", " 2 ", "PZA", "T-100", "TORNILLO", " 50.00", "100.00 "});
    sales->AddTax("B-1", {});
    ASSERT_EQ(Issue("B-1"), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
    const std::string filed = ReadText(road->XmlPath());
    for (const char* written :
         {" total=\"116\"", " subTotal=\"100.00\"", " Moneda=\"MXN\"", "rfc=\"BBB010101BB1\"",
          " cantidad=\"2\"", " valorUnitario=\"50.00\"", " importe=\"100.00\""})
        EXPECT_NE(filed.find(written), std::string::npos) << written << "\n" << filed;
    EXPECT_EQ(Row("rfc_fac || ' ' || printf('%.2f', total) || ' ' || moneda", Table("CFD_Reports")),
              "BBB010101BB1 116.00 MXN");
}

TEST_F(BridgeFiguresTest, DocumentsThatDoNotAddUpOrFitTheirColumnsAreNeitherSealedNorStamped) {
    sales->AddCustomer({"C-3", "BBB010101BB1XYZ"});
    struct Case {
        const char* name;
        std::function<void(SaleHeader&, SaleLine&, SaleTax&)> change;
        std::string shown; // a line of the message
    };
    const std::vector<Case> cases = {
        {"currency longer than its column", [](SaleHeader& h, SaleLine&, SaleTax&) { h.moneda = "Pesos"; },
         "La moneda \"Pesos\" no cabe en la tabla de reportes: admite 3 caracteres."},
        {"RFC longer than its column", [](SaleHeader& h, SaleLine&, SaleTax&) { h.cliente = "C-3"; },
         "El RFC del receptor \"BBB010101BB1XYZ\" no cabe en la tabla de comprobantes del mes: admite 13 "
         "caracteres."},
        {"total of 10,000,000,000.00",
         [](SaleHeader& h, SaleLine& l, SaleTax&) {
             l.cantidad = "1";
             l.precio = l.importe = h.subtotal = "10000000000.00";
             h.trasladados = "0.00";
             h.total = "10000000000.00";
         },
         "El total \"10000000000.00\" no cabe en la tabla de comprobantes del mes: admite 13 caracteres."},
        {"tax total not its elements", [](SaleHeader&, SaleLine&, SaleTax& t) { t.importe = "19.00"; },
         "El total de impuestos trasladados (16.00) no es la suma de los traslados (19.00)."},
        {"amount not its product", [](SaleHeader&, SaleLine& l, SaleTax&) { l.cantidad = "3"; },
         "El importe del concepto 1 (100.00) no es la cantidad por el precio unitario (150.00)."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "X-" + std::to_string(++n);
        SaleHeader header{id};
        SaleLine line;
        SaleTax tax;
        c.change(header, line, tax);
        if (header.total == "10000000000.00")
            tax.importe = "0.00";
        sales->AddSale(header);
        sales->AddLine(id, line);
        sales->AddTax(id, tax);
        dialogs.ClearCalls();
        EXPECT_EQ(Issue(id, "A->1", "ingreso", false), BridgeOutcome::Failed);
        ASSERT_FALSE(Textos().empty());
        const std::string shown = Textos().back();
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        EXPECT_EQ(dialogs.Messages().back().caption, kFigures);
        EXPECT_EQ(Count(Table("ctr_folios")), 0);
        EXPECT_TRUE(SealedFiles().empty());
    }
    // The largest total the month table holds is stamped and recorded under the folio handed back.
    SaleHeader header{"X-9"};
    header.subtotal = header.total = "9999999999.99";
    header.trasladados = "0.00";
    sales->AddSale(header);
    sales->AddLine("X-9", {"ART-1", "1", "PZA", "T-1", "GRUA", "9999999999.99", "9999999999.99"});
    sales->AddTax("X-9", {"1", "IVA", "0.00", "0.00"});
    ASSERT_EQ(Issue("X-9"), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
    EXPECT_EQ(road->Issued().folio, 1);
    EXPECT_EQ(Row("total", Table("cfd", 12, 2026)), "9999999999.99");
}
