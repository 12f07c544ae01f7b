// The ODBC bridge issues a sale only with figures that add up and values its tables can hold: a
// header that is not its lines, a negative amount or an amount that is no number is refused before
// any folio, naming the sale or the column; blanks around a value are dropped before it is checked
// and written.
#include "BridgeRoad.h"
#include "BridgeRoadFixture.h"
#include "IssuedChecks.h"
#include "TaxBoundSales.h"
#include "WrittenAmount.h"

#include <cstdio>
#include <functional>
#include <random>

using BridgeODBC::BridgeOutcome;
using namespace issuedcheck;

namespace {

// One refused sale: `change` edits the defaults SaleSource gives (a header of 100.00 + 16.00 =
// 116.00, one line of 2 x 50.00, one IVA row of 16.00 at 16.00), `caption` is the title its box
// must show and `message` is the whole text expected, compared exactly.
struct RefusedCase {
    const char* name;
    std::function<void(SaleHeader&, SaleLine&, SaleTax&)> change;
    std::string caption;
    std::string message;
};

// Every message about a value that cannot be read starts with this text, then a newline, then one
// line that names the sale and the column.
const std::string kIncomplete = BridgeODBC::kIncompleteSale;
// Faults in figures that do add up to something are shown under kFigures; values that cannot be
// read are shown under kExtraction. The cases check which of the two each fault gets.
const std::string kFigures = "Quenthora Facturación";
const std::string kExtraction = "Quenthora Error de extracción de datos ODBC";

// The road fixture under a name of this file's own (the fixture class is each file's).
class BridgeFiguresTest : public BridgeRoadTest {
protected:
    // Runs the sale, which must be refused before any folio is kept and with nothing sealed or
    // stamped; its last message, which the figures' box shows.
    std::string RefusedBeforeAnyFolio(const std::string& id) {
        // Stamps and kept folios are counted first, because earlier cases in the same test may
        // already have issued sales; the check compares against those counts, not against zero.
        const int stamps = int(roadtest::StampsGiven(home.File("Lib")));
        const int folios = Count(Table("ctr_folios"));
        dialogs.ClearCalls();
        // Through Issue a refusal comes back as Failed, while the tests that call TBridgeRoad::Run
        // directly get NotStarted for the same kind of fault.
        EXPECT_EQ(Issue(id, "A->1", "ingreso", false), BridgeOutcome::Failed);
        EXPECT_EQ(Count(Table("ctr_folios")), folios);
        EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), stamps);
        EXPECT_TRUE(SealedFiles().empty());
        // Calling back() on an empty vector is undefined behaviour. Returning an empty string here
        // makes the caller's comparison fail on top of the recorded failure.
        if (Textos().empty()) {
            ADD_FAILURE() << "the sale was refused with no message";
            return {};
        }
        // The caption is read from the last dialog because the text returned is the last one
        // shown.
        EXPECT_EQ(dialogs.Messages().back().caption, kFigures);
        return Textos().back();
    }
};

} // namespace

// Each case writes a fresh sale, loads it with its own TSaleLoader and runs TBridgeRoad itself, so
// the refusal is seen before the road starts. No case may keep a folio.
TEST_F(BridgeFiguresTest, SalesWhoseFiguresDoNotAddUpOrReadAreRefusedBeforeAnyFolio) {
    const std::vector<RefusedCase> cases = {
        {"subtotal not the lines",
         [](SaleHeader& h, SaleLine&, SaleTax&) {
             // The header claims 210.00 against its one line of 100.00, a difference of 110.00.
             // The total is raised to 226.00 = 210.00 + 16.00 so that only the subtotal check
             // fails.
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
             // Every figure is negated together, so all the sums still agree and only the sign
             // checks fire. The message has one line per negative field: price, line amount,
             // subtotal, transferred total, total.
             h.subtotal = "-100.00";
             h.trasladados = "-16.00";
             h.total = "-116.00";
             l.precio = "-50.00";
             l.importe = "-100.00";
             t.importe = "-16.00";
         },
         kFigures,
         "Venta V-3: la partida 1 tiene un precio negativo (-50.00).\n"
         "Venta V-3: la partida 1 tiene un importe negativo (-100.00).\n"
         "Venta V-3: el subtotal es negativo (-100.00).\n"
         "Venta V-3: el total de impuestos trasladados es negativo (-16.00).\n"
         "Venta V-3: el total es negativo (-116.00)."},
        {"thousands separator", [](SaleHeader& h, SaleLine&, SaleTax&) { h.total = "1,116.00"; }, kExtraction,
         kIncomplete + "\nVenta V-4, columna total: \"1,116.00\" no es un número."},
        {"decimal comma", [](SaleHeader& h, SaleLine&, SaleTax&) { h.subtotal = "100,00"; }, kExtraction,
         kIncomplete + "\nVenta V-5, columna subTotal: \"100,00\" no es un número."},
        {"no number in a line", [](SaleHeader&, SaleLine& l, SaleTax&) { l.cantidad = "dos"; }, kExtraction,
         kIncomplete + "\nVenta V-6, columna cantidad de la partida 1: \"dos\" no es un número."},
        {"no number in a tax", [](SaleHeader&, SaleLine&, SaleTax& t) { t.importe = "16 pesos"; },
         kExtraction,
         kIncomplete + "\nVenta V-7, columna importe del traslado 1: \"16 pesos\" no es un número."},
        {"negative exchange rate",
         [](SaleHeader& h, SaleLine&, SaleTax&) {
             // The rate -1 is read as a number, so it is refused under kFigures. "N/A" in the next
             // case is refused under kExtraction.
             h.moneda = "USD";
             h.cambio = "-1";
         },
         kFigures, "Venta V-8: el tipo de cambio -1 no es mayor que cero."},
        {"no number in the rate", [](SaleHeader& h, SaleLine&, SaleTax&) { h.cambio = "N/A"; }, kExtraction,
         kIncomplete + "\nVenta V-9, columna tipoCambio: \"N/A\" no es un número."},
        {"tax row not the header's total", [](SaleHeader&, SaleLine&, SaleTax& t) { t.importe = "19.00"; },
         kFigures,
         "Venta V-10: el total de impuestos trasladados del encabezado 16.00 no es la suma de sus renglones "
         "de "
         "impuestos 19.00 (diferencia -3.00)."},
        {"header's IVA twice its row's",
         [](SaleHeader& h, SaleLine&, SaleTax&) {
             // The header says 32.00 but its one row says 16.00, a difference of 16.00. The total
             // 132.00 = 100.00 + 32.00 keeps the total check from firing as well.
             h.trasladados = "32.00";
             h.total = "132.00";
         },
         kFigures,
         "Venta V-11: el total de impuestos trasladados del encabezado 32.00 no es la suma de sus renglones "
         "de "
         "impuestos 16.00 (diferencia 16.00)."},
        {"rate the program does not offer", [](SaleHeader&, SaleLine&, SaleTax& t) { t.tasa = "16.5"; },
         kFigures,
         "Venta V-12: la tasa de IVA 16.5 % del traslado 1 no la ofrece el programa (0, 11 o 16 %)."},
        {"retention without the header's total",
         [](SaleHeader&, SaleLine&, SaleTax& t) {
             // With tipo "0" the row is counted as retained. The transferred rows then sum to 0.00
             // against the header's 16.00, and the retained rows sum to 10.67 against the header's
             // 0.00. Each difference is the header's figure minus the rows, so the message has two
             // lines.
             t.tipo = "0";
             t.importe = "10.67";
         },
         kFigures,
         "Venta V-13: el total de impuestos trasladados del encabezado 16.00 no es la suma de sus renglones "
         "de "
         "impuestos 0.00 (diferencia 16.00).\n"
         "Venta V-13: el total de impuestos retenidos del encabezado 0.00 no es la suma de sus renglones de "
         "impuestos 10.67 (diferencia -10.67)."},
        {"negative discount",
         [](SaleHeader& h, SaleLine&, SaleTax&) {
             // 116.01 = 100.00 - (-0.01) + 16.00 keeps the total consistent, so only the
             // discount's sign is refused.
             h.descuento = "-0.01";
             h.total = "116.01";
         },
         kFigures, "Venta V-14: el descuento es negativo (-0.01)."},
        {"customer not found", [](SaleHeader& h, SaleLine&, SaleTax&) { h.cliente = "C-9"; }, kExtraction,
         kIncomplete + "\nVenta V-15, columna Id_Rfc del cliente \"C-9\": vacía; el cliente no se encontró o "
                       "no tiene RFC."},
        {"customer left empty", [](SaleHeader& h, SaleLine&, SaleTax&) { h.cliente = ""; }, kExtraction,
         kIncomplete + "\nVenta V-16, columna id_Rfc: vacía; la venta no nombra a su cliente."},
        {"total left empty", [](SaleHeader& h, SaleLine&, SaleTax&) { h.total = ""; }, kExtraction,
         kIncomplete + "\nVenta V-17, columna total: vacía."},
        {"negative quantity of six decimals, shown as written",
         [](SaleHeader&, SaleLine& l, SaleTax&) { l.cantidad = "-0.000001"; }, kFigures,
         "Venta V-18: la partida 1 tiene una cantidad negativa (-0.000001)."},
        {"negative price of six decimals, shown as written",
         [](SaleHeader&, SaleLine& l, SaleTax&) { l.precio = "-0.000001"; }, kFigures,
         "Venta V-19: la partida 1 tiene un precio negativo (-0.000001)."},
        // No document carries a concept without a description, and blanks alone are none.
        {"line without a description", [](SaleHeader&, SaleLine& l, SaleTax&) { l.descripcion = ""; },
         kExtraction,
         kIncomplete + "\nVenta V-20, columna descripcion de la partida 1: vacía o con solo espacios en "
                       "blanco."},
        {"line description of spaces", [](SaleHeader&, SaleLine& l, SaleTax&) { l.descripcion = "   "; },
         kExtraction,
         kIncomplete + "\nVenta V-21, columna descripcion de la partida 1: vacía o con solo espacios en "
                       "blanco."},
        {"line description of tabs and spaces",
         [](SaleHeader&, SaleLine& l, SaleTax&) { l.descripcion = " \t \t"; }, kExtraction,
         kIncomplete + "\nVenta V-22, columna descripcion de la partida 1: vacía o con solo espacios en "
                       "blanco."},
        {"line description of no-break spaces",
         [](SaleHeader&, SaleLine& l, SaleTax&) { l.descripcion = "\u00A0\u00A0"; }, kExtraction,
         kIncomplete + "\nVenta V-23, columna descripcion de la partida 1: vacía o con solo espacios en "
                       "blanco."},
        {"line description of Unicode spaces",
         [](SaleHeader&, SaleLine& l, SaleTax&) { l.descripcion = "\u3000\u2003 \u00A0\u200B"; }, kExtraction,
         kIncomplete + "\nVenta V-24, columna descripcion de la partida 1: vacía o con solo espacios en "
                       "blanco."},
    };
    // Ids follow the order of the cases (V-1, V-2, ...) and each expected message names its id.
    // Moving, adding or removing a case shifts the ids of every case after it.
    int n = 0;
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "V-" + std::to_string(++n);
        SaleHeader header{id};
        SaleLine line;
        SaleTax tax;
        // The change is applied before any row is written, so the database holds only the edited
        // values.
        c.change(header, line, tax);
        sales->AddSale(header);
        sales->AddLine(id, line);
        sales->AddTax(id, tax);
        // A new loader is made for every case. It reads the company's bridge settings from the
        // home folder and loads the sale for branch "MATRIZ".
        BridgeODBC::TSaleLoader sale;
        sale.ReadSettings(home.Path(), kClave);
        sale.LoadSale(id, Company(), "MATRIZ");
        // The road reads the series and the branch from the window's input, as a press of the
        // button would give them.
        input.serieItem = "A->1";
        input.branchText = "MATRIZ";
        input.branchesListed = true;
        BridgeODBC::TBridgeRoad r(Company(), host);
        dialogs.ClearCalls();
        EXPECT_EQ(r.Run(sale, input), BridgeOutcome::NotStarted);
        // ASSERT stops the whole test at the first case whose messages differ, not only that case;
        // SCOPED_TRACE names the case that stopped it.
        ASSERT_EQ(Textos(), std::vector<std::string>{c.message});
        EXPECT_EQ(dialogs.Messages()[0].caption, c.caption);
        // Each case checks that ctr_folios is still empty, because no sale in this loop may reach
        // the reservation of a folio.
        EXPECT_EQ(Count(Table("ctr_folios")), 0);
        EXPECT_TRUE(SealedFiles().empty());
    }
}

// The standard takes no list of retentions or transfers without a row, and asks for none: an exempt
// sale, a retention alone, a local tax alone and a total of 0.00 with no row of its kind are issued,
// each list written only with its rows and the header's totals as the sale gives them. The fixture
// checks every document against the schema.
TEST_F(BridgeFiguresTest, SalesWithoutATransferOrWithATotalAndNoRowOfItsKindAreIssued) {
    // `impuestos` is the expected text of the Impuestos element, searched right after the closing
    // Conceptos tag; `taxes` may be empty so that a sale has no tax rows at all.
    struct Case {
        const char* name;
        std::function<void(SaleHeader&)> change;
        std::vector<SaleTax> taxes;
        std::string impuestos; // the element as filed (the stamped file closes an empty element itself)
    };
    const std::vector<Case> cases = {
        {"exempt, transferred total 0.00",
         [](SaleHeader& h) {
             // No tax rows at all, with the total 100.00 equal to the line alone.
             h.trasladados = "0.00";
             h.total = "100.00";
         },
         {},
         "<cfdi:Impuestos totalImpuestosTrasladados=\"0.00\"/>"},
        {"exempt, transferred total 0",
         [](SaleHeader& h) {
             // The header's "0" is carried into the attribute as written, not turned into "0.00".
             h.trasladados = "0";
             h.total = "100.00";
         },
         {},
         "<cfdi:Impuestos totalImpuestosTrasladados=\"0\"/>"},
        {"an ISR retention alone: exempt rent paid by a company",
         [](SaleHeader& h) {
             // An empty transferred total leaves its attribute out. The total is 90.00 = 100.00 -
             // 10.00 retained, with a single retention row.
             h.trasladados = "";
             h.retenidos = "10.00";
             h.total = "90.00";
         },
         {{"0", "ISR", "", "10.00"}},
         "<cfdi:Impuestos totalImpuestosRetenidos=\"10.00\"><cfdi:Retenciones><cfdi:Retencion "
         "impuesto=\"ISR\" importe=\"10.00\"/></cfdi:Retenciones></cfdi:Impuestos>"},
        {"retentions with transferred 0.00: fees paid by a company",
         [](SaleHeader& h) {
             // With both totals given, both attributes are written, but only the Retenciones list,
             // since there is no transferred row.
             h.trasladados = "0.00";
             h.retenidos = "10.00";
             h.total = "90.00";
         },
         {{"0", "ISR", "", "10.00"}},
         "<cfdi:Impuestos totalImpuestosRetenidos=\"10.00\" totalImpuestosTrasladados=\"0.00\">"
         "<cfdi:Retenciones><cfdi:Retencion impuesto=\"ISR\" importe=\"10.00\"/></cfdi:Retenciones>"
         "</cfdi:Impuestos>"},
        {"a local tax with transferred 0.00",
         [](SaleHeader& h) {
             // The local row (ISH, 3.00) counts in the total 103.00 = 100.00 + 0.00 + 3.00 but
             // does not appear in this element, which keeps only the 0.00 transferred.
             h.trasladados = "0.00";
             h.traloc = "3.00";
             h.total = "103.00";
         },
         {{"1", "ISH", "3.00", "3.00"}},
         "<cfdi:Impuestos totalImpuestosTrasladados=\"0.00\"/>"},
        {"IVA at 16 % with retained 0.00 and no retention",
         [](SaleHeader& h) { h.retenidos = "0.00"; },
         {SaleTax{}},
         "<cfdi:Impuestos totalImpuestosRetenidos=\"0.00\" totalImpuestosTrasladados=\"16.00\">"
         "<cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" importe=\"16.00\"/></cfdi:Traslados>"
         "</cfdi:Impuestos>"},
    };
    // Every case here is issued, so n is also the folio each one must receive.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "S-" + std::to_string(++n);
        SaleHeader header{id};
        c.change(header);
        sales->AddSale(header);
        sales->AddLine(id, {});
        for (const SaleTax& tax : c.taxes)
            sales->AddTax(id, tax);
        dialogs.ClearCalls();
        // Issue with its defaults, unlike the refusals, which pass the series and the preview
        // answer explicitly.
        ASSERT_EQ(Issue(id), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
        // Folios 1 to 6 in order: a case refused or given a folio twice would shift every folio
        // after it.
        EXPECT_EQ(road->Issued().folio, n);
        const std::string filed = ReadText(road->XmlPath());
        // The search is anchored to the end of Conceptos so the Impuestos element must follow it
        // immediately, with nothing between.
        EXPECT_NE(filed.find("</cfdi:Conceptos>" + c.impuestos), std::string::npos) << filed;
        // Without the reference data the schema check is skipped and only the written text is
        // checked.
        if (!HaveReferenceData())
            continue;
        bool valid = false;
        const std::string report = SchemaReport(road->XmlPath(), &valid);
        EXPECT_TRUE(valid) << report;
    }
    // One reports row per issued case, six in all.
    EXPECT_EQ(Count(Table("CFD_Reports")), int(cases.size()));
}

// The columns are set to NULL by SQL rather than to empty text. The messages are the same words
// the empty-text cases V-16 and V-17 get.
TEST_F(BridgeFiguresTest, NullCustomerAndTotalAreNamedWithTheSale) {
    struct Case {
        const char* id;
        const char* column;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"N-1", "cliente", "Venta N-1, columna id_Rfc: vacía; la venta no nombra a su cliente."},
        {"N-2", "total", "Venta N-2, columna total: vacía."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        sales->AddPlainSale(c.id);
        // The column names and ids come only from the case table, so building the statement by
        // joining strings stays within those fixed values.
        sales->Exec(std::string("UPDATE venta SET ") + c.column + " = NULL WHERE id = '" + c.id + "'");
        BridgeODBC::TSaleLoader sale;
        sale.ReadSettings(home.Path(), kClave);
        sale.LoadSale(c.id, Company(), "MATRIZ");
        input.serieItem = "A->1";
        input.branchText = "MATRIZ";
        input.branchesListed = true;
        BridgeODBC::TBridgeRoad r(Company(), host);
        dialogs.ClearCalls();
        EXPECT_EQ(r.Run(sale, input), BridgeOutcome::NotStarted);
        // The expected text is kIncomplete and the detail line, joined with a newline as in the
        // refused cases.
        EXPECT_EQ(Textos().back(), kIncomplete + "\n" + c.message);
        EXPECT_EQ(dialogs.Messages().back().caption, kExtraction);
        EXPECT_EQ(Count(Table("ctr_folios")), 0);
    }
}

// Only one loader and one road are built; the type cases below reuse both for further sales.
TEST_F(BridgeFiguresTest, ASaleWithoutLinesIsRefusedNamingIt) {
    SaleHeader header{"L-1"};
    sales->AddSale(header);
    // A tax row without any line, so the refusal comes from the missing lines, not from the
    // figures.
    sales->AddTax("L-1", {});
    BridgeODBC::TSaleLoader sale;
    sale.ReadSettings(home.Path(), kClave);
    sale.LoadSale("L-1", Company(), "MATRIZ");
    input.serieItem = "A->1";
    input.branchText = "MATRIZ";
    input.branchesListed = true;
    BridgeODBC::TBridgeRoad r(Company(), host);
    dialogs.ClearCalls();
    EXPECT_EQ(r.Run(sale, input), BridgeOutcome::NotStarted);
    // The message names the detail query by its key in the settings, Query_GlobalDetalle.
    ASSERT_EQ(Textos(),
              std::vector<std::string>{"Venta L-1: la venta no tiene partidas; su consulta de detalle "
                                       "(Query_GlobalDetalle) no dio ningún concepto."});
    EXPECT_EQ(dialogs.Messages()[0].caption, kFigures);
    EXPECT_EQ(Count(Table("ctr_folios")), 0);

    // A sale of another voucher type (an empty one too) stops its load before its lines: the load
    // and "Facturar" name the type read, and nothing says the lines were not read.
    struct TypeCase {
        const char* name;
        const char* tipo;
        const char* typeAtIssue; // the series' type when "Facturar" is pressed
        std::string atIssue;
    };
    // Builds the text the load shows: kTypeMismatch, a newline, then the sale, the type read and
    // the type the series asks for.
    const auto mismatch = [](const std::string& sale, const std::string& read, const std::string& asked) {
        return std::string(BridgeODBC::kTypeMismatch) + "\nVenta " + sale +
               ", columna tipoDeComprobante: \"" + read + "\"; la serie pide \"" + asked + "\".";
    };
    const std::vector<TypeCase> types = {
        {"another type", "egreso", "ingreso", mismatch("L-2", "egreso", "ingreso")},
        {"empty type", "", "ingreso", mismatch("L-3", "", "ingreso")},
        {"series changed to the sale's type after the search", "egreso", "egreso",
         "Venta L-4: se buscó con una serie de otro tipo de comprobante y solo se leyó su encabezado; "
         "búsquela de nuevo."},
    };
    // n starts at 1 so the ids continue as L-2, L-3, L-4 after L-1.
    int n = 1;
    for (const TypeCase& c : types) {
        SCOPED_TRACE(c.name);
        const std::string id = "L-" + std::to_string(++n);
        SaleHeader header{id};
        header.tipo = c.tipo;
        sales->AddSale(header);
        sales->AddLine(id, {});
        sales->AddTax(id, {});
        // ExpectedVoucherType is global state read by the load. It is set before each load so that
        // every sale's type is compared with "ingreso".
        BridgeODBC::ExpectedVoucherType = "ingreso";
        dialogs.ClearCalls();
        // Loading into the same loader replaces the sale it held.
        sale.LoadSale(id, Company(), "MATRIZ");
        EXPECT_EQ(Textos(), std::vector<std::string>{mismatch(id, c.tipo, "ingreso")});
        // In the third case the series now asks for the sale's own type. The road still refuses,
        // because the load stopped after the header and the sale must be searched again.
        BridgeODBC::ExpectedVoucherType = c.typeAtIssue;
        dialogs.ClearCalls();
        EXPECT_EQ(r.Run(sale, input), BridgeOutcome::NotStarted);
        EXPECT_EQ(Textos(), std::vector<std::string>{c.atIssue});
        EXPECT_EQ(Count(Table("ctr_folios")), 0);
    }
    // The global is restored so that tests running later are not left with the last case's
    // "egreso".
    BridgeODBC::ExpectedVoucherType = "ingreso";
}

// Each case gives header figures a cent off or finer than the cent. The document writes totals it
// computes from its own lines, discount and rows, not the header's.
TEST_F(BridgeFiguresTest, TheDocumentWritesTheSumsOfItsOwnParts) {
    struct Case {
        const char* name;
        std::function<void(SaleHeader&, std::vector<SaleLine>&, SaleTax&)> change;
        std::vector<std::string> written;
    };
    const std::vector<Case> cases = {
        {"discount of six decimals, the header's total a cent off",
         [](SaleHeader& h, std::vector<SaleLine>&, SaleTax& t) {
             // 100.00 - 7.312340 = 92.68766; adding 14.83 gives 107.51766, written as 107.52,
             // while the header says 107.53. The discount is written with its six decimals.
             h.descuento = "7.312340";
             h.motivo = "PRONTO PAGO";
             h.trasladados = t.importe = "14.83";
             h.total = "107.53";
         },
         {" descuento=\"7.312340\"", " total=\"107.52\"", "totalImpuestosTrasladados=\"14.83\""}},
        {"lines of four decimals, the header's subtotal a cent off",
         [](SaleHeader& h, std::vector<SaleLine>& lines, SaleTax&) {
             // Three lines of 33.3333 sum to 99.9999, written as a subtotal of 100.00 against the
             // header's 99.99; the total becomes 100.00 + 16.00 = 116.00.
             lines = {{"ART-1", "1", "PZA", "T-1", "TE", "33.3333", "33.3333"},
                      {"ART-2", "1", "PZA", "T-2", "TE", "33.3333", "33.3333"},
                      {"ART-3", "1", "PZA", "T-3", "TE", "33.3333", "33.3333"}};
             h.subtotal = "99.99";
             h.total = "115.99";
         },
         {" subTotal=\"100.00\"", " total=\"116.00\"", "totalImpuestosTrasladados=\"16.00\""}},
        {"tax row of six decimals",
         [](SaleHeader& h, std::vector<SaleLine>&, SaleTax& t) {
             // The row keeps its 15.999999 as given, while the total of transfers and the total,
             // 100.00 + 15.999999 = 115.999999, are written rounded to 16.00 and 116.00.
             t.importe = "15.999999";
             h.trasladados = "16.00";
         },
         {" total=\"116.00\"", "totalImpuestosTrasladados=\"16.00\"", "importe=\"15.999999\""}},
    };
    // Ids P-1 to P-3. Each case only has to be issued; the folios are not checked.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "P-" + std::to_string(++n);
        SaleHeader header{id};
        std::vector<SaleLine> lines(1);
        SaleTax tax;
        c.change(header, lines, tax);
        sales->AddSale(header);
        for (const SaleLine& l : lines)
            sales->AddLine(id, l);
        sales->AddTax(id, tax);
        ASSERT_EQ(Issue(id), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
        const std::string filed = ReadText(road->XmlPath());
        for (const std::string& part : c.written)
            EXPECT_NE(filed.find(part), std::string::npos) << part << "\n" << filed;
    }
}

// Blanks in the customer, header and line columns must not reach either the checks or the written
// document.
TEST_F(BridgeFiguresTest, BlanksAroundValuesAreDroppedBeforeTheyAreCheckedAndWritten) {
    // The customer's RFC has a blank on each side; only the first two fields are given, the rest
    // keep their defaults.
    sales->AddCustomer({"C-2", " BBB010101BB1 "});
    SaleHeader header{"B-1"};
    header.subtotal = " 100.00 ";
    // " 116 " is written as "116": the blanks are dropped but the digits are kept as given, with
    // no cents added.
    header.total = " 116 ";
    header.trasladados = "16.00 ";
    header.moneda = " MXN ";
    header.cliente = "C-2";
    sales->AddSale(header);
    // Blanks around quantity, price and amount, on either side.
    sales->AddLine("B-1", {"ART-1", " 2 ", "PZA", "T-100", "TORNILLO", " 50.00", "100.00 "});
    sales->AddTax("B-1", {});
    ASSERT_EQ(Issue("B-1"), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
    const std::string filed = ReadText(road->XmlPath());
    for (const char* written :
         {" total=\"116\"", " subTotal=\"100.00\"", " Moneda=\"MXN\"", "rfc=\"BBB010101BB1\"",
          " cantidad=\"2\"", " valorUnitario=\"50.00\"", " importe=\"100.00\""})
        EXPECT_NE(filed.find(written), std::string::npos) << written << "\n" << filed;
    // The reports row holds the trimmed RFC and currency. The total is formatted by printf in the
    // query, so 116 reads back as 116.00.
    EXPECT_EQ(Row("rfc_fac || ' ' || printf('%.2f', total) || ' ' || moneda", Table("CFD_Reports")),
              "BBB010101BB1 116.00 MXN");
}

// Sales that add up can still be refused for not fitting a column or for a tax beyond its bound.
// Each refusal shows under kFigures and keeps no folio.
TEST_F(BridgeFiguresTest, DocumentsThatDoNotAddUpOrFitTheirColumnsAreNeitherSealedNorStamped) {
    // A 15-character RFC, two more than the 13 its column admits, used by the case of customer
    // C-3.
    sales->AddCustomer({"C-3", "BBB010101BB1XYZ"});
    struct Case {
        const char* name;
        std::function<void(SaleHeader&, SaleLine&, SaleTax&)> change;
        std::string shown; // a line of the message
    };
    // Each line of the message names the sale, as the sale's own faults do.
    const std::vector<Case> cases = {
        {"currency longer than its column", [](SaleHeader& h, SaleLine&, SaleTax&) { h.moneda = "Pesos"; },
         "Venta X-1: la moneda \"Pesos\" no cabe en la tabla de reportes: admite 3 caracteres."},
        {"RFC longer than its column", [](SaleHeader& h, SaleLine&, SaleTax&) { h.cliente = "C-3"; },
         "Venta X-2: el RFC del receptor \"BBB010101BB1XYZ\" no cabe en la tabla de comprobantes del mes: "
         "admite 13 caracteres."},
        {"total of 10,000,000,000.00",
         [](SaleHeader& h, SaleLine& l, SaleTax&) {
             // 10000000000.00 is 14 characters, one more than the 13 the month table admits for
             // the total.
             l.cantidad = "1";
             l.precio = l.importe = h.subtotal = "10000000000.00";
             h.trasladados = "0.00";
             h.total = "10000000000.00";
         },
         "Venta X-3: el total \"10000000000.00\" no cabe en la tabla de comprobantes del mes: admite 13 "
         "caracteres."},
        {"IVA above its rate of the concepts",
         [](SaleHeader& h, SaleLine&, SaleTax& t) {
             // The bound is 16 % of 100.005, the highest net that 100.00 stands for: 16.0008,
             // rounded up to the cent, 16.01. 32.00 is above it.
             h.trasladados = t.importe = "32.00";
             h.total = "132.00";
         },
         "Venta X-4: el importe del traslado de IVA al 16.00 % (32.00) es más que su tasa de los conceptos "
         "en que cae (100.00): puede ser a lo más 16.01."},
        {"huge IVA of header and row alike",
         [](SaleHeader& h, SaleLine&, SaleTax& t) {
             // Header and row agree, so the sum checks pass and only the bound refuses the sale.
             h.trasladados = t.importe = "99999999.00";
             h.total = "100000099.00";
         },
         "Venta X-5: el importe del traslado de IVA al 16.00 % (99999999.00) es más que su tasa de los "
         "conceptos en que cae (100.00): puede ser a lo más 16.01."},
        {"amount not its product", [](SaleHeader&, SaleLine& l, SaleTax&) { l.cantidad = "3"; },
         "Venta X-6: el importe del concepto 1 (100.00) no es la cantidad por el precio unitario (150.00)."},
        {"IEPS above its rate of the concepts",
         [](SaleHeader& h, SaleLine& l, SaleTax& t) {
             // 8 % of 5.005 is 0.4004, rounded up to the cent, 0.41. The row gives 2.50.
             l.cantidad = "1";
             l.precio = l.importe = h.subtotal = "5.00";
             t.impuesto = "IEPS";
             t.tasa = "8";
             h.trasladados = t.importe = "2.50";
             h.total = "7.50";
         },
         "Venta X-7: el importe del traslado de IEPS al 8 % (2.50) es más que su tasa de los conceptos en "
         "que cae (5.00): puede ser a lo más 0.41."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "X-" + std::to_string(++n);
        SaleHeader header{id};
        SaleLine line;
        SaleTax tax;
        c.change(header, line, tax);
        // This case sets the header's transferred total to 0.00, so its tax row is set to 0.00
        // too, to keep the row sum equal to the header.
        if (header.total == "10000000000.00")
            tax.importe = "0.00";
        sales->AddSale(header);
        sales->AddLine(id, line);
        sales->AddTax(id, tax);
        dialogs.ClearCalls();
        // These sales get past the load and fail at Issue, unlike the refusals in the first test,
        // which stop at NotStarted.
        EXPECT_EQ(Issue(id, "A->1", "ingreso", false), BridgeOutcome::Failed);
        ASSERT_FALSE(Textos().empty());
        const std::string shown = Textos().back();
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        EXPECT_EQ(dialogs.Messages().back().caption, kFigures);
        // The table stays empty across all the refused cases, not only relative to the one before.
        EXPECT_EQ(Count(Table("ctr_folios")), 0);
        EXPECT_TRUE(SealedFiles().empty());
    }
    // The largest total the month table holds is stamped and recorded under the folio handed back.
    SaleHeader header{"X-9"};
    // 9999999999.99 is 13 characters, exactly what the month table's total admits.
    header.subtotal = header.total = "9999999999.99";
    header.trasladados = "0.00";
    sales->AddSale(header);
    sales->AddLine("X-9", {"ART-1", "1", "PZA", "T-1", "GRUA", "9999999999.99", "9999999999.99"});
    // A zero-rate IVA row of 0.00, matching the header's transferred 0.00.
    sales->AddTax("X-9", {"1", "IVA", "0.00", "0.00"});
    ASSERT_EQ(Issue("X-9"), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
    // None of the refused sales before it took a folio, so the first sale issued gets folio 1.
    EXPECT_EQ(road->Issued().folio, 1);
    // The month table holds the total exactly as written, with no rounding or loss of digits.
    EXPECT_EQ(Row("total", Table("cfd", 12, 2026)), "9999999999.99");
}

// 2 x 12.345 at 50 %: the sale charges its IVA on the net 12.345, which the document writes 12.34
// once the discount is rounded. The tax may be 16 % of the highest net 12.34 stands for, rounded
// up (1.98); a cent more is refused, naming the sale, and its folio handed back.
TEST_F(BridgeFiguresTest, AnIvaUpToItsRateOfTheHighestNetTheDocumentStandsForIsStamped) {
    // `iva` is both the header's transferred total and the single row's amount; `total` is 12.34
    // plus that IVA.
    struct Case {
        const char* name;
        std::string iva;
        std::string total;
        std::string refused; // empty: stamped
    };
    const std::vector<Case> cases = {
        {"IVA of the net before it was rounded", "1.98", "14.32", ""},
        {"a cent beyond it", "1.99", "14.33",
         "Venta D-2: el importe del traslado de IVA al 16.00 % (1.99) es más que su tasa de los conceptos "
         "en que cae (12.34): puede ser a lo más 1.98."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "D-" + std::to_string(++n);
        SaleHeader header{id};
        // 24.69 - 12.35 = 12.34 net, which stands for up to 12.345. 16 % of that is 1.9752,
        // rounded up to 1.98, so 1.98 passes and 1.99 is refused.
        header.subtotal = "24.69";
        header.descuento = "12.35";
        header.motivo = "PROMOCION";
        header.trasladados = c.iva;
        header.total = c.total;
        sales->AddSale(header);
        sales->AddLine(id, {"ART-1", "2", "PZA", "T-1", "TORNILLO", "12.345", "24.69"});
        sales->AddTax(id, {"1", "IVA", "16.00", c.iva});
        dialogs.ClearCalls();
        // Stamps are counted before each case so that the issued case must add exactly one.
        const int stamps = int(roadtest::StampsGiven(home.File("Lib")));
        if (c.refused.empty()) {
            ASSERT_EQ(Issue(id), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
            const std::string filed = ReadText(road->XmlPath());
            for (const char* written : {" descuento=\"12.35\"", " total=\"14.32\"",
                                        "<cfdi:Traslado impuesto=\"IVA\" tasa=\"16.00\" importe=\"1.98\"/>"})
                EXPECT_NE(filed.find(written), std::string::npos) << written << "\n" << filed;
            // A stamp is the last step of an issue, so one more means the sale was stamped once.
            EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), stamps + 1);
            continue;
        }
        // The refused case goes through the helper, which also checks the folio count and that
        // nothing was sealed.
        EXPECT_EQ(RefusedBeforeAnyFolio(id), c.refused);
    }
    // Only D-1 was issued, so the reports table has one row.
    EXPECT_EQ(Count(Table("CFD_Reports")), 1);
}

namespace {

// A generated sale as the sales database holds it, with that IVA.
void AddGeneratedSale(SaleSource& sales, const std::string& id, const taxbound::Sale& s,
                      const taxbound::Written& iva) {
    using taxbound::Text;
    // The header figures come from taxbound's own computations for the same sale and IVA, so the
    // sum checks agree and only the IVA's bound decides the outcome.
    SaleHeader header{id};
    header.subtotal = Text(taxbound::Subtotal(s));
    header.descuento = Text(s.descuento);
    // A reason is given only when the discount's digits are not zero.
    if (s.descuento.digits != 0)
        header.motivo = "PROMOCION";
    header.trasladados = Text(taxbound::Transferred(s, iva));
    header.total = Text(taxbound::Total(s, iva));
    sales.AddSale(header);
    for (const taxbound::Line& l : s.lines)
        sales.AddLine(id,
                      {"ART-1", Text(l.cantidad), "PZA", "T-1", "TORNILLO", Text(l.precio), Text(l.importe)});
    // The IVA row carries the amount under test; its rate comes from the generated sale.
    sales.AddTax(id, {"1", "IVA", Text(s.ivaRate), Text(iva)});
    // An IEPS row is added only to sales generated with one, using the sale's own rate and amount.
    if (s.ieps)
        sales.AddTax(id, {"1", "IEPS", Text(s.iepsRate), Text(s.iepsImporte)});
}

} // namespace

// A transferred tax is held to the authority's bound: concept by concept its rate of the highest
// value the concept's base stands for, rounded up to the tax's decimals and never coarser than the
// cent, the document's tax to the sum. A tax written without cents is held to the cent, lines whose
// rounding leans one way keep each its own, rate 0 allows none; one above is refused, naming the
// sale, before any folio is kept or anything stamped.
TEST_F(BridgeFiguresTest, ATaxIsHeldToTheAuthoritysBoundBeforeAnyFolioIsKept) {
    // `change` edits the header, the lines (one default line at first) and the rows (one default
    // IVA row at first).
    struct Case {
        const char* name;
        std::function<void(SaleHeader&, std::vector<SaleLine>&, std::vector<SaleTax>&)> change;
        std::string refused; // empty: stamped
    };
    // Returns n copies of the same line.
    const auto lines = [](int n, const SaleLine& line) { return std::vector<SaleLine>(size_t(n), line); };
    const std::vector<Case> cases = {
        {"IVA written without cents, a unit over its rate",
         [](SaleHeader& h, std::vector<SaleLine>&, std::vector<SaleTax>& t) {
             // 17 on 100.00 is a whole unit above 16.00. The bound is still given to the cent,
             // 16.01, because a tax written without cents is held to the cent.
             h.trasladados = t[0].importe = "17";
             h.total = "117";
         },
         "Venta T-1: el importe del traslado de IVA al 16.00 % (17) es más que su tasa de los conceptos en "
         "que cae (100.00): puede ser a lo más 16.01."},
        {"IVA of 1000.00 written without cents, a unit over its rate",
         [](SaleHeader& h, std::vector<SaleLine>& l, std::vector<SaleTax>& t) {
             // Ten units of 100.00 make 1000.00. 16 % of 1000.005 is 160.0008, rounded up to
             // 160.01, so 161 is refused.
             l[0] = {"ART-1", "10", "PZA", "T-1", "TORNILLO", "100.00", "1000.00"};
             h.subtotal = "1000.00";
             h.trasladados = t[0].importe = "161";
             h.total = "1161";
         },
         "Venta T-2: el importe del traslado de IVA al 16.00 % (161) es más que su tasa de los conceptos en "
         "que cae (1000.00): puede ser a lo más 160.01."},
        {"IEPS written without cents, a unit over its rate",
         [](SaleHeader& h, std::vector<SaleLine>&, std::vector<SaleTax>& t) {
             // 8 % of 100.005 is 8.0004, rounded up to 8.01; 9 is refused.
             t[0] = {"1", "IEPS", "8", "9"};
             h.trasladados = "9";
             h.total = "109";
         },
         "Venta T-3: el importe del traslado de IEPS al 8 % (9) es más que su tasa de los conceptos en que "
         "cae (100.00): puede ser a lo más 8.01."},
        {"IVA of six decimals a millionth beyond its bound",
         [](SaleHeader& h, std::vector<SaleLine>&, std::vector<SaleTax>& t) {
             // With six decimals the bound keeps them: 16 % of 100.005 is exactly 16.000800, so
             // 16.000801 is one millionth above it.
             h.trasladados = t[0].importe = "16.000801";
             h.total = "116.000801";
         },
         "Venta T-4: el importe del traslado de IVA al 16.00 % (16.000801) es más que su tasa de los "
         "conceptos en que cae (100.00): puede ser a lo más 16.000800."},
        {"IVA at 0 % over two concepts",
         [&](SaleHeader& h, std::vector<SaleLine>& l, std::vector<SaleTax>& t) {
             // At rate 0 the bound is 0.00 whatever the base, so even one cent over two lines is
             // refused.
             l = lines(2, {"ART-1", "1", "PZA", "T-1", "TORNILLO", "50.00", "50.00"});
             t[0].tasa = "0";
             h.trasladados = t[0].importe = "0.01";
             h.total = "100.01";
         },
         "Venta T-5: el importe del traslado de IVA al 0 % (0.01) es más que su tasa de los conceptos en "
         "que cae (100.00): puede ser a lo más 0.00."},
        {"IVA written without cents at its rate",
         [](SaleHeader& h, std::vector<SaleLine>&, std::vector<SaleTax>& t) {
             // 16 without cents on 100.00 is within 16.01 and is issued.
             h.trasladados = t[0].importe = "16";
             h.total = "116";
         },
         ""},
        {"ten lines whose IVA leans the same way",
         [&](SaleHeader& h, std::vector<SaleLine>& l, std::vector<SaleTax>& t) {
             // Each line of 99.84 stands for up to 99.845, whose 16 % is 15.9752, rounded up to
             // 15.98 per line; ten lines allow 159.80. A single bound on 998.405 would be
             // 159.7448, rounded up to 159.75, and would refuse it.
             l = lines(10, {"ART-1", "1", "PZA", "T-1", "TORNILLO", "99.8443", "99.84"});
             h.subtotal = "998.40";
             h.trasladados = t[0].importe = "159.80";
             h.total = "1158.20";
         },
         ""},
        {"six discounted lines whose IVA leans the same way",
         [&](SaleHeader& h, std::vector<SaleLine>& l, std::vector<SaleTax>& t) {
             // 7 x 187.259 = 1310.813, written 1310.81, and six lines make 7864.86. With the
             // discount of 3932.46 split evenly (655.41 each), each line nets 655.40; 16 % of
             // 655.405 is 104.8648, rounded up to 104.87, and six of those are 629.22. A bound on
             // the whole net of 3932.405 would be 629.19.
             l = lines(6, {"ART-1", "7", "PZA", "T-1", "TORNILLO", "187.259", "1310.81"});
             h.subtotal = "7864.86";
             h.descuento = "3932.46";
             h.motivo = "PROMOCION";
             h.trasladados = t[0].importe = "629.22";
             h.total = "4561.62";
         },
         ""},
    };
    // Ids T-1 to T-8; each refused case keeps no folio, so the issued ones are not held back by
    // them.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "T-" + std::to_string(++n);
        SaleHeader header{id};
        std::vector<SaleLine> saleLines(1);
        std::vector<SaleTax> taxes(1);
        c.change(header, saleLines, taxes);
        sales->AddSale(header);
        for (const SaleLine& l : saleLines)
            sales->AddLine(id, l);
        for (const SaleTax& t : taxes)
            sales->AddTax(id, t);
        if (c.refused.empty()) {
            dialogs.ClearCalls();
            EXPECT_EQ(Issue(id), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
            continue;
        }
        EXPECT_EQ(RefusedBeforeAnyFolio(id), c.refused);
    }
    // Only the three cases with no refusal text are stamped: T-6, T-7 and T-8.
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 3);
}

// A refusal names the tax and its rate and gives the most that passes: an IEPS row over its bound on
// a sale that also has IVA is refused naming the IEPS and its rate, the same sale with the most given
// is stamped, and a cent more is refused, each before any folio is kept.
TEST_F(BridgeFiguresTest, ARefusedTaxNamesItsRateAndTheMostGivenIsStamped) {
    // `ieps` is the IEPS row's amount; the IVA row is the same in every case.
    struct Case {
        const char* name;
        std::string ieps;
        std::string refused; // empty: stamped
    };
    // 8 % of the most 150.00 stands for, 150.005, rounded up to the cent.
    const std::string most = ": puede ser a lo más 12.01.";
    const std::vector<Case> cases = {
        {"an IEPS over its bound", "12.03",
         "Venta L-1: el importe del traslado de IEPS al 8 % (12.03) es más que su tasa de los conceptos en "
         "que cae (150.00)" +
             most},
        {"the most given", "12.01", ""},
        {"a cent more", "12.02",
         "Venta L-3: el importe del traslado de IEPS al 8 % (12.02) es más que su tasa de los conceptos en "
         "que cae (150.00)" +
             most},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "L-" + std::to_string(++n);
        // The IVA row stays 25.92 (16 % of 162.00) in every case. The transferred total and the
        // total are added with TWrittenAmount, so the header always matches its rows and only the
        // IEPS bound decides.
        const TWrittenAmount transferred = *TWrittenAmount::Parse("25.92") + *TWrittenAmount::Parse(c.ieps);
        SaleHeader header{id};
        header.subtotal = "150.00";
        header.trasladados = transferred.Text();
        header.total = (*TWrittenAmount::Parse("150.00") + transferred).Text();
        sales->AddSale(header);
        sales->AddLine(id, {"ART-1", "1", "PZA", "T-1", "REFRESCO", "150.00", "150.00"});
        sales->AddTax(id, {"1", "IVA", "16.00", "25.92"});
        sales->AddTax(id, {"1", "IEPS", "8", c.ieps});
        if (!c.refused.empty()) {
            EXPECT_EQ(RefusedBeforeAnyFolio(id), c.refused);
            continue;
        }
        dialogs.ClearCalls();
        ASSERT_EQ(Issue(id), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
        EXPECT_NE(ReadText(road->XmlPath()).find("impuesto=\"IEPS\" tasa=\"8\" importe=\"12.01\""),
                  std::string::npos);
    }
    // Only the case "the most given" is stamped.
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
}

// The sale's tax rows as its query gives them: the rows of one tax at one rate are held together to
// the rate's bound once, and rates of one tax together count no concept twice. A sale whose rows go
// beyond is refused naming it, before any folio is kept and with nothing sealed or stamped; a sale
// whose rows are each its line's tax is stamped.
TEST_F(BridgeFiguresTest, SeveralTaxRowsAreHeldToTheBoundTogetherBeforeAnyFolioIsKept) {
    // The header of each case is computed from its lines and rows, so only the tax bound can
    // refuse it.
    struct Case {
        const char* name;
        std::vector<SaleLine> lines;
        std::vector<SaleTax> taxes;
        std::string refused; // empty: stamped
    };
    // Formats a whole number of cents as money: 1234 gives "12.34", 305 gives "3.05".
    const auto cents = [](int c) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%d.%02d", c / 100, c % 100);
        return std::string(buffer);
    };
    // A ticket of a hundred lines of 3.00 to 12.00 (751.94), one IVA row at 16 % for each line, its
    // amount in cents given by the line's price in cents.
    const auto ticket = [&](const std::function<int(int)>& rowCents) {
        // Empty name and refusal; the caller fills them in.
        Case c{"", {}, {}, ""};
        for (int i = 0; i < 100; ++i) {
            // The product is taken first, then the remainder, so every price falls between 300 and
            // 1200 cents, that is from 3.00 to 12.00.
            const int price = 300 + i * 7919 % 901;
            c.lines.push_back({"ART-1", "1", "PZA", "T-1", "TORNILLO", cents(price), cents(price)});
            // rowCents turns the line's price in cents into the row's amount in cents.
            c.taxes.push_back({"1", "IVA", "16.00", cents(rowCents(price))});
        }
        return c;
    };
    // A default line: 2 x 50.00 = 100.00.
    const SaleLine hundred; // 2 x 50.00
    // Not const, because the two ticket cases are appended below. In R-2 the rates "16.00" and
    // "16" count as one rate, so 8.00 + 8.01 = 16.01 meets the bound; R-4 shows how two rates of
    // one tax share the same 100.00 of concepts.
    std::vector<Case> cases = {
        {"two rows of 8.01 on 100.00",
         {hundred},
         {{"1", "IVA", "16.00", "8.01"}, {"1", "IVA", "16.00", "8.01"}},
         "Venta R-1: los importes de los traslados de IVA al 16.00 % (16.02) son más que su tasa de los "
         "conceptos en que caen (100.00): pueden sumar a lo más 16.01."},
        {"two rows up to the bound of 100.00",
         {hundred},
         {{"1", "IVA", "16.00", "8.00"}, {"1", "IVA", "16", "8.01"}},
         ""},
        {"two IEPS rows of 4.01 on 100.00",
         {hundred},
         {{"1", "IEPS", "8", "4.01"}, {"1", "IEPS", "8", "4.01"}},
         "Venta R-3: los importes de los traslados de IEPS al 8 % (8.02) son más que su tasa de los "
         "conceptos en que caen (100.00): pueden sumar a lo más 8.01."},
        {"rows at 16 % and at 11 % on the same 100.00",
         {hundred},
         {{"1", "IVA", "16.00", "8.00"}, {"1", "IVA", "11.00", "8.00"}},
         "Venta R-4: los traslados de IVA al 16.00 % (8.00) y al 11.00 % (8.00) caen sobre más (122.73) que "
         "los conceptos en que pueden caer (100.00): con las demás tasas como están, los del 16.00 % pueden "
         "sumar a lo más 4.37; los del 11.00 %, a lo más 5.51."},
    };
    // Half-up rounding to the cent of 20 % of each line: a price of 300 gives (6000 + 50) / 100 =
    // 60, that is 0.60. The rows sum to 150.38 against a bound of 120.86.
    Case twenty = ticket([](int c) { return (c * 20 + 50) / 100; });
    twenty.name = "a ticket whose rows are 20 % of their lines, at 16 %";
    twenty.refused =
        "Venta R-5: los importes de los traslados de IVA al 16.00 % (150.38) son más que su tasa de "
        "los conceptos en que caen (751.94): pueden sumar a lo más 120.86.";
    cases.push_back(twenty);
    // The same rounding at 16 %: 300 gives 48, 1199 gives (19184 + 50) / 100 = 192. Each row is
    // within its line's bound, so the ticket is stamped.
    Case sixteen = ticket([](int c) { return (c * 16 + 50) / 100; });
    sixteen.name = "a ticket whose rows are each its line's 16 %";
    cases.push_back(sixteen);
    // stamped counts only the issued cases; their folios come one after the other because refused
    // cases keep none.
    int n = 0;
    int stamped = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "R-" + std::to_string(++n);
        // Both amounts start empty and are summed from the rows as written, so the header carries
        // their exact digits.
        TWrittenAmount subtotal, transferred;
        for (const SaleLine& l : c.lines)
            subtotal += *TWrittenAmount::Parse(l.importe);
        for (const SaleTax& t : c.taxes)
            transferred += *TWrittenAmount::Parse(t.importe);
        SaleHeader header{id};
        header.subtotal = subtotal.Text();
        header.trasladados = transferred.Text();
        header.total = (subtotal + transferred).Text();
        sales->AddSale(header);
        for (const SaleLine& l : c.lines)
            sales->AddLine(id, l);
        for (const SaleTax& t : c.taxes)
            sales->AddTax(id, t);
        if (!c.refused.empty()) {
            EXPECT_EQ(RefusedBeforeAnyFolio(id), c.refused);
            continue;
        }
        dialogs.ClearCalls();
        ASSERT_EQ(Issue(id), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
        // R-2 gets folio 1 and the sixteen-percent ticket gets folio 2.
        EXPECT_EQ(road->Issued().folio, ++stamped);
        EXPECT_NE(ReadText(road->XmlPath()).find(" totalImpuestosTrasladados=\"" + transferred.Text() + "\""),
                  std::string::npos);
    }
    // The stamps equal the issued cases, so no refused case was stamped.
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), stamped);
}

// Over generated sales (several lines, discounts, IEPS, quantities and prices of 0 to 6 decimals,
// IVA written with 0 to 6), the IVA at the authority's bound as computed on its own is stamped, and
// one unit of its last decimal more is refused before any folio is kept.
TEST_F(BridgeFiguresTest, GeneratedSalesAreStampedUpToTheBoundAndRefusedAUnitAboveIt) {
    // A fixed seed makes the same 24 sales every run, so a failure can be repeated by its index.
    std::mt19937 rng(69);
    for (int i = 0; i < 24; ++i) {
        const taxbound::Sale sale = taxbound::MakeSale(rng);
        SCOPED_TRACE(std::to_string(i) + ": " + sale.kind);
        // The sale above the bound goes first. Its refusal keeps no folio, so the sale within,
        // under another id, is then issued normally.
        const std::string above = "G-" + std::to_string(i) + "-ARRIBA";
        AddGeneratedSale(*sales, above, sale, taxbound::IvaAbove(sale));
        const std::string refused = RefusedBeforeAnyFolio(above);
        // rfind from position 0 equals 0 only when the message starts with this text, so it checks
        // a prefix: the sale, the rate and the amount refused.
        EXPECT_EQ(refused.rfind("Venta " + above + ": el importe del traslado de IVA al " +
                                    taxbound::Text(sale.ivaRate) + " % (" +
                                    taxbound::Text(taxbound::IvaAbove(sale)) + ") es más que su tasa",
                                0),
                  0u)
            << refused;

        const std::string within = "G-" + std::to_string(i);
        // The same generated sale with the IVA at the bound, under the id without a suffix.
        AddGeneratedSale(*sales, within, sale, taxbound::IvaWithin(sale));
        dialogs.ClearCalls();
        ASSERT_EQ(Issue(within), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
        EXPECT_NE(
            ReadText(road->XmlPath()).find(" importe=\"" + taxbound::Text(taxbound::IvaWithin(sale)) + "\""),
            std::string::npos);
    }
    // Every sale within the bound is stamped once, and none of those above it is.
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 24);
}
