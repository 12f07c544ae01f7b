// Loading a sale through the ODBC bridge's readers, as a table of cases over one SQLite sales
// database: what the model, the shown lists and the messages hold after each load.
#include "BridgeFixture.h"
#include "BridgeRoad.h"

#include <filesystem>
#include <functional>

namespace {

// Each expected message below is one of these heads, a newline, then the cause the loader found,
// as in the cases' message lists.
constexpr const char* kAdditionalMessage = "Error en consulta - Verifique que la información sea correcta.";
constexpr const char* kDetailMessage =
    "Error en consulta - Verifique que exista la  direccion del cliente y que la información sea correcta";
constexpr const char* kCustomerMessage =
    "Error en consulta - Verifique que exista el cliente y que la información sea correcta.";
constexpr const char* kTypeMessage =
    "Error en consulta - El tipo de comprobante no coincide con el tipo de la serie seleccionada.";

using Loader = BridgeODBC::TSaleLoader;

// One row of the table: prepare edits the sales database and the query set before the set is
// saved, saleKey goes to LoadSale, check looks at the loader afterwards, messages is the exact
// list of texts shown, in order, and result is the expected LoadResult, Loaded unless a case sets
// another.
struct LoadCase {
    const char* name;
    std::function<void(SaleSource&, WizardQueries&)> prepare;
    std::string saleKey;
    std::function<void(const Loader&)> check;
    std::vector<std::string> messages;
    Loader::LoadResult result = Loader::LoadResult::Loaded;
};

class LoadingTest : public BridgeFixture {};

// Flattens each item to "id:title:value" so a whole list is compared in one expectation; an empty
// title leaves two colons, as in "I1::/tmp/logo.bmp".
std::vector<std::string> Values(const std::vector<TInformacionAdicional>& items) {
    std::vector<std::string> out;
    for (const auto& i : items)
        out.push_back(i.GetId() + ":" + i.GetTitulo() + ":" + i.GetValor());
    return out;
}

} // namespace

TEST_F(LoadingTest, TableOfLoads) {
    using R = Loader::LoadResult;
    // The cases share one sales database through the loop, so each adds its sale under its own
    // key; an edit a case makes to shared rows stays for the cases after it.
    const std::vector<LoadCase> cases = {
        {"a full sale: every reader fills its part",
         [](SaleSource& s, WizardQueries&) {
             // padre links this sale to the installment origin added below, which is where the
             // original fiscal folio and the visible installment come from.
             SaleHeader h{"F-1"};
             h.padre = "P-1";
             h.cambio = "1.0000";
             s.AddSale(h);
             s.AddLine("F-1", {});
             s.AddLine("F-1", {"ART-2", "1", "KG", "", "CLAVO", "30.00", "30.00"});
             s.AddTax("F-1", {});
             // Going by the expected tax lines, the first field is a kind: the tipo 0 ISR row
             // shows as retained and the tipo 0 CEDULAR row is the one local retention counted
             // below.
             s.AddTax("F-1", {"0", "ISR", "", "10.00"});
             s.AddTax("F-1", {"1", "ISH", "3.00", "3.00"});
             s.AddTax("F-1", {"0", "CEDULAR", "1.00", "1.00"});
             s.AddCustoms("ART-2", "10 47 3807 8003832", "2013-05-01", "NUEVO LAREDO");
             s.AddPropertyAccount("ART-1", "PRED-99");
             s.AddInstallmentOrigin("P-1", "11111111-2222-3333-4444-555555555555", "A", "2013-01-01",
                                    "500.00");
             s.AddExtra("F-1", {"campo", "pedido", "Pedido", "PED-1"});
             s.AddExtra("F-1", {"leyenda", "L1", "", "Gracias"});
             s.AddExtra("F-1", {"etiqueta", "E1", "", "Sucursal centro"});
             s.AddExtra("F-1", {"firma", "F1", "Autorizo", "JUAN PEREZ", "Gerente", "Ventas"});
             s.AddExtra("F-1", {"imagen", "I1", "", "/tmp/logo.bmp"});
             s.AddWords("F-1", "CIENTO DIECISEIS PESOS 00/100 M.N.", "FACTURA");
         },
         "F-1",
         [](const Loader& l) {
             const TComprobante& c = *l.Comprobante;
             EXPECT_EQ(c.GetTotal(), "116.00");
             EXPECT_EQ(c.GetTipoCambio(), "1.0000");
             EXPECT_EQ(c.GetFolioFiscalOrig(), "11111111-2222-3333-4444-555555555555");
             EXPECT_TRUE(l.InstallmentVisible);
             EXPECT_EQ(c.GetEmisor()->GetRfc(), "AAA010101AAA");
             EXPECT_EQ(c.GetEmisor()->GetExpedidoEn()->GetCalle(), "AV. REFORMA");
             EXPECT_EQ(c.GetEmisor()->GetExpedidoEn()->GetMunicipio(), "CUAUHTEMOC");
             EXPECT_EQ(c.GetEmisor()->GetDomicilioFiscal()->GetColonia(), "JUAREZ");
             EXPECT_EQ(c.GetEmisor()->GetRegimenFiscal()->GetRegimen(),
                       "REGIMEN GENERAL DE LEY PERSONAS MORALES");
             EXPECT_EQ(l.Receptor->GetRfc(), "BBB010101BB1");
             EXPECT_EQ(l.CustomerAddress->GetReferencia(), "FRENTE AL PARQUE");
             ASSERT_EQ(l.Conceptos->Count(), 2);
             EXPECT_EQ(l.Conceptos->Strings(1), "ART-2");
             EXPECT_EQ(l.Conceptos->Objects(0)->GetCuentaPredial(), "PRED-99");
             EXPECT_EQ(l.Conceptos->Objects(1)->GetAduana(), "NUEVO LAREDO");
             EXPECT_EQ(l.Conceptos->Objects(1)->GetAduanaNumero(), "10 47 3807 8003832");
             EXPECT_EQ(l.LineDescriptions, (std::vector<std::string>{"TORNILLO", "CLAVO"}));
             // Federal taxes show their rate in parentheses and retentions show "Retenido"; ISH
             // and CEDULAR show their rate without parentheses, the local form.
             EXPECT_EQ(l.TaxLines, (std::vector<std::string>{"IVA (16.00) = 16.00", "ISR Retenido = 10.00",
                                                             "ISH 3.00 = 3.00", "CEDULAR 1.00 = 1.00"}));
             EXPECT_EQ(l.Impuestos->GetTraslados()->Count(), 1);
             EXPECT_EQ(l.ImpLocal->GetRetencionesLocales()->Count(), 1);
             // The complement holds the very object the loader keeps as its local taxes, not a
             // copy, so the pointers are equal.
             EXPECT_EQ(c.GetComplemento()->GetImpuestosLocales(), l.ImpLocal);
             EXPECT_EQ(Values(l.AdditionalFields), (std::vector<std::string>{"pedido:Pedido:PED-1"}));
             EXPECT_EQ(Values(l.Signatures), (std::vector<std::string>{"F1:Autorizo:JUAN PEREZ"}));
             EXPECT_EQ(l.Signatures[0].GetCargo(), "Gerente");
             EXPECT_EQ(Values(l.Images), (std::vector<std::string>{"I1::/tmp/logo.bmp"}));
             EXPECT_EQ(l.cantidadLetra, "CIENTO DIECISEIS PESOS 00/100 M.N.");
             // Ten rows here; the null noInterior case below expects nine.
             EXPECT_EQ(l.AddressRows.size(), 10u);
             EXPECT_TRUE(l.Done.header && l.Done.customer && l.Done.address && l.Done.lines && l.Done.taxes);
         },
         {}},
        {"several rows: the last row wins for a single-row reader",
         [](SaleSource& s, WizardQueries&) {
             // A second row for the same key: the header reader keeps the values of the last row,
             // total 232.00 and the empty payment form.
             s.AddPlainSale("D-1");
             SaleHeader second{"D-1"};
             second.total = "232.00";
             second.forma = "";
             s.AddSale(second);
         },
         "D-1",
         [](const Loader& l) {
             EXPECT_EQ(l.Comprobante->GetTotal(), "232.00");
             // An empty value of a later row leaves no earlier value behind.
             EXPECT_EQ(l.Comprobante->GetFormaDePago(), "");
         },
         {}},
        {"names in capitals, null and missing columns",
         [](SaleSource& s, WizardQueries& q) {
             s.AddPlainSale("C-2");
             s.Exec("UPDATE venta SET motivo = NULL WHERE id = 'C-2'");
             // The aliases mix capitals, quotes and other spellings, yet the values still land in
             // the model; the payment form is not selected at all and reads as empty, as does the
             // NULL motivo.
             q[size_t(BridgeQuery::VentaGeneral)] =
                 "SELECT tipo AS \"TIPODECOMPROBANTE\", total AS \"TOTAL\", motivo AS motivoDescuento, "
                 "cliente AS"
                 " \"ID_RFC\", trasladados AS TotalImpuestosTrasladados FROM venta WHERE id = '$IDVENTA$'";
         },
         "C-2",
         [](const Loader& l) {
             EXPECT_EQ(l.Comprobante->GetTotal(), "116.00");
             EXPECT_EQ(l.Comprobante->GetMotivoDescuento(), "");
             EXPECT_EQ(l.Comprobante->GetFormaDePago(), ""); // not returned
             EXPECT_EQ(l.Receptor->GetRfc(), "BBB010101BB1");
         },
         {}},
        {"\"iva\" in small letters is a local tax; tipo 2 is skipped but counted",
         [](SaleSource& s, WizardQueries&) {
             s.AddSale({"T-1"});
             s.AddLine("T-1", {});
             // Row positions count from 0: the tipo 2 row at 0 is skipped, "iva" at 1 is taken as
             // local, so IEPS at 2 is the only federal transfer and its key is "2", the skipped
             // row counted.
             s.AddTax("T-1", {"2", "IVA", "16.00", "99.00"});
             s.AddTax("T-1", {"1", "iva", "16.00", "16.00"});
             s.AddTax("T-1", {"1", "IEPS", "8.00", "8.00"});
         },
         "T-1",
         [](const Loader& l) {
             // The federal line comes before the local one even though the local row was added
             // first.
             EXPECT_EQ(l.TaxLines, (std::vector<std::string>{"IEPS (8.00) = 8.00", "iva 16.00 = 16.00"}));
             ASSERT_EQ(l.Impuestos->GetTraslados()->Count(), 1);
             EXPECT_EQ(l.Impuestos->GetTraslados()->Strings(0), "2");
         },
         {}},
        {"an empty Info query shows its message; other empty ones are skipped",
         [](SaleSource& s, WizardQueries& q) {
             s.AddPlainSale("I-1");
             // Emptying the Info query yields exactly one message naming Query_Adicional; the
             // emptied Leyenda query yields none.
             q[size_t(BridgeQuery::AdicionalInfo)] = "";
             q[size_t(BridgeQuery::AdicionalLeyenda)] = "";
         },
         "I-1",
         [](const Loader& l) { EXPECT_TRUE(l.AdditionalFields.empty()); },
         {std::string(kAdditionalMessage) + "\nLa consulta Query_Adicional está vacía."}},
        {"a breakdown replaces the tax lines",
         [](SaleSource& s, WizardQueries&) {
             s.AddPlainSale("B-1");
             // Breakdown rows show as "title = value" in place of the tax lines.
             s.AddExtra("B-1", {"desglose", "", "Mercancía", "100.00"});
             s.AddExtra("B-1", {"desglose", "", "Flete", "16.00"});
         },
         "B-1",
         [](const Loader& l) {
             EXPECT_TRUE(l.BreakdownShown);
             EXPECT_EQ(l.TaxLines, (std::vector<std::string>{"Mercancía = 100.00", "Flete = 16.00"}));
         },
         {}},
        {"a null noInterior removes its row from the address grid",
         [](SaleSource& s, WizardQueries&) {
             s.AddPlainSale("N-1");
             // This change stays in the shared database; no later case looks at the address grid.
             s.Exec("UPDATE direccion SET noint = NULL WHERE cliente = 'C-1'");
         },
         "N-1",
         [](const Loader& l) {
             ASSERT_EQ(l.AddressRows.size(), 9u);
             for (const auto& row : l.AddressRows)
                 EXPECT_NE(row.first, "No. Int.");
         },
         {}},
        {"a key with an apostrophe is a value, never SQL",
         [](SaleSource& s, WizardQueries&) { s.AddPlainSale("O'NEIL-1"); },
         "O'NEIL-1",
         [](const Loader& l) {
             EXPECT_EQ(l.Comprobante->GetTotal(), "116.00");
             EXPECT_EQ(l.LineDescriptions.size(), 1u);
         },
         {}},
        {"a sale of another type than the series demands loads nothing else",
         [](SaleSource& s, WizardQueries&) {
             // The series demands ingreso; the loader returns TypeMismatch after reading the
             // header's type, leaving the total empty, no customer and no lines.
             SaleHeader h{"E-1"};
             h.tipo = "egreso";
             s.AddSale(h);
             s.AddLine("E-1", {});
         },
         "E-1",
         [](const Loader& l) {
             EXPECT_EQ(l.Comprobante->GetTotal(), "");
             EXPECT_FALSE(l.Receptor);
             EXPECT_TRUE(l.LineDescriptions.empty());
         },
         {std::string(kTypeMessage) +
          "\nVenta E-1, columna tipoDeComprobante: \"egreso\"; la serie pide \"ingreso\"."},
         R::TypeMismatch},
        {"a failing customer query: the sale cannot be issued",
         [](SaleSource& s, WizardQueries& q) {
             s.AddPlainSale("K-1");
             // The customer reader fails on the missing table: no receptor, Done.customer stays
             // false and CheckSale refuses the sale as Incomplete.
             q[size_t(BridgeQuery::ReceptorGeneral)] =
                 "SELECT rfc AS Id_Rfc FROM no_such_table WHERE id = '$IDCLIENTE$'";
         },
         "K-1",
         [](const Loader& l) {
             EXPECT_FALSE(l.Receptor);
             EXPECT_FALSE(l.Done.customer);
             EXPECT_EQ(BridgeODBC::CheckSale(l, "ingreso"), BridgeODBC::SaleRefusal::Incomplete);
         },
         {std::string(kCustomerMessage) +
          "\nLa consulta Query_Cliente no se pudo ejecutar: no existe la tabla \"no_such_table\"."}},
        {"a column the sale's query names and its table lacks: the engine's name for it is shown",
         [](SaleSource& s, WizardQueries& q) {
             s.AddPlainSale("M-1");
             // The misspelled column totl makes the header query fail; the message names the
             // column as the database engine reports it.
             q[size_t(BridgeQuery::VentaGeneral)] =
                 "SELECT tipo AS tipoDeComprobante, totl AS total FROM venta WHERE id = '$IDVENTA$'";
         },
         "M-1",
         [](const Loader& l) { EXPECT_FALSE(l.Done.header); },
         {"Error en consulta - Verifique que exista la venta y que la información sea correcta.\n"
          "La consulta Query_Venta no se pudo ejecutar: no existe la columna \"totl\"."}},
        {"a syntax error in the lines' query: the words it stopped at are shown",
         [](SaleSource& s, WizardQueries& q) {
             s.AddPlainSale("M-2");
             // The misspelled keyword makes the lines query fail; the message quotes the word the
             // engine stopped at.
             q[size_t(BridgeQuery::VentaGlobalDetalle)] =
                 "SELEC articulo FROM detalle WHERE venta = '$IDVENTA$'";
         },
         "M-2",
         [](const Loader& l) { EXPECT_FALSE(l.Done.lines); },
         {std::string(kDetailMessage) + "\nLa consulta Query_GlobalDetalle no se pudo ejecutar: hay un error "
                                        "de sintaxis cerca de \"SELEC\"."}},
        {"customs query failing: its message once per line",
         [](SaleSource& s, WizardQueries& q) {
             s.AddPlainSale("A-1");
             // A second line makes the customs query run twice; each failure adds the same
             // message, while both lines still load.
             s.AddLine("A-1", {"ART-3"});
             q[size_t(BridgeQuery::VentaGlobalAduana)] =
                 "SELECT numero FROM nowhere WHERE a = '$IDARTICULO$'";
         },
         "A-1",
         [](const Loader& l) { EXPECT_EQ(l.Conceptos->Count(), 2); },
         {std::string(kDetailMessage) +
              "\nLa consulta Query_GlobalAduana no se pudo ejecutar: no existe la tabla \"nowhere\".",
          std::string(kDetailMessage) +
              "\nLa consulta Query_GlobalAduana no se pudo ejecutar: no existe la tabla \"nowhere\"."}},
        {"no key: nothing is read",
         [](SaleSource&, WizardQueries&) {},
         "",
         [](const Loader& l) { EXPECT_TRUE(l.Comprobante); },
         {},
         R::NoKey},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy of the default queries each time, so query edits of one case never reach
        // the next; database edits do.
        WizardQueries queries = SaleSource::Queries();
        c.prepare(*sales, queries);
        // ReadSettings below reads the queries saved here, so saving must come first.
        SaveQueries(queries);
        // Clears the shown texts so Textos holds only this case's messages.
        dialogs.ClearCalls();
        // A new loader per case, so no model, list or Done flag is left from the case before.
        Loader loader;
        loader.ReadSettings(home.Path(), kClave);
        EXPECT_EQ(loader.LoadSale(c.saleKey, Company(), "MATRIZ"), c.result);
        c.check(loader);
        EXPECT_EQ(Textos(), c.messages);
    }
}

TEST_F(LoadingTest, OneConnectionServesTheLoadsUntilItsSettingsChange) {
    sales->AddPlainSale("V-1");
    Loader loader;
    loader.ReadSettings(home.Path(), kClave);
    ASSERT_EQ(loader.LoadSale("V-1", Company(), "MATRIZ"), Loader::LoadResult::Loaded);
    // The connection opened by the first load stays alive for the next one.
    EXPECT_TRUE(loader.Connection().Alive());
    // The sales database changes between loads; the open connection sees it.
    sales->Exec("UPDATE venta SET total = '117.00' WHERE id = 'V-1'");
    // The second load reads through the same connection and sees the total changed since the
    // first.
    loader.LoadSale("V-1", Company(), "MATRIZ");
    EXPECT_EQ(loader.Comprobante->GetTotal(), "117.00");
    // Settings read again with another source: the next load connects there.
    OdbcSettings settings;
    // A data source that does not exist, saved in place of the working settings.
    settings.Connection = "Provider=MSDASQL.1;Persist Security Info=False;Data Source=no_such_source";
    settings.Queries = SaleSource::Queries();
    ASSERT_TRUE(BridgeSettingsFile(home.Path(), kClave).SaveOdbc(settings));
    // Reading the settings again drops the open connection, and the next load tries the new source
    // and throws EADOError.
    loader.ReadSettings(home.Path(), kClave);
    EXPECT_FALSE(loader.Connection().Connected());
    EXPECT_THROW(loader.LoadSale("V-1", Company(), "MATRIZ"), EADOError);
}

TEST_F(LoadingTest, ConnectionThatDoesNotOpenStopsTheLoadForTheErrorReport) {
    OdbcSettings settings;
    settings.Connection = "Provider=MSDASQL.1;Persist Security Info=False;Data Source=no_such_source";
    settings.Queries = SaleSource::Queries();
    ASSERT_TRUE(BridgeSettingsFile(home.Path(), kClave).SaveOdbc(settings));
    Loader loader;
    loader.ReadSettings(home.Path(), kClave);
    // The failed connection leaves LoadSale as an EADOError, and no message is shown to the user.
    EXPECT_THROW(loader.LoadSale("V-1", Company(), "MATRIZ"), EADOError);
    EXPECT_TRUE(Textos().empty());
}

TEST_F(LoadingTest, WithoutSettingsFileNothingConnects) {
    // With the settings file removed, ReadSettings leaves the query set empty and the load throws
    // EADOError.
    std::filesystem::remove(BridgeSettingsFile(home.Path(), kClave).FileName());
    Loader loader;
    loader.ReadSettings(home.Path(), kClave);
    EXPECT_TRUE(loader.Queries.empty());
    EXPECT_THROW(loader.LoadSale("V-1", Company(), "MATRIZ"), EADOError);
}
