// The waybill without its window: its totals worked out by hand, the concept entry with scripted
// questions on a real catalogue, and its CFDI pieces and addenda.

#include "ConceptCatalogue.h"
#include "Format.h"
#include "TQuery.h"
#include "TSession.h"
#include "TableCreation.h"
#include "TempFolder.h"
#include "Unit39Fragmentos.h"
#include "Unit39State.h"
#include "WaybillData.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One concept row as these tests write it; brace lists fill the fields in order, so {"5000.00",
// "ieps;", "A", "1", "8.00", "600.00"} is amount, marks, description, quantity, IEPS rate and IEPS
// amount.
struct Fila {
    std::string importe;
    // Tax marks joined with semicolons, such as "ieps;", "ivae;", "issh;" or "isf;"; an empty
    // string marks a plain row.
    std::string marcas;
    std::string descripcion = "FLETE";
    std::string cantidad = "1";
    std::string tasaIeps;
    std::string importeIeps;
};

// Fixture for the totals: Unit39 keeps its concept table, counts and totals in globals that
// outlive a test, so each test starts by resetting them.
class Carta : public ::testing::Test {
protected:
    void SetUp() override {
        // Points QUENTHORA_HOME at this test's own temporary folder, overwriting any value already
        // set, so each test starts from an empty home.
        setenv("QUENTHORA_HOME", home.Path().c_str(), 1);
        Unit39::ConceptTable.Clear();
        Unit39::ConceptCount = 0;
        // The IVA rate starts at 16 for every test; AllExemptAndBack changes it and TearDown does
        // not put it back.
        Unit39::IvaRateText = "16";
        Unit39::BatchConceptAdd = false;
        // Zeroes the totals left by the previous test before any expectation reads them.
        Unit39::ZeroTotals();
    }
    void TearDown() override {
        Unit39::ConceptTable.Clear();
        Unit39::ConceptCount = 0;
        Unit39::BatchConceptAdd = false;
    }

    // Rows are numbered from 1. The amount goes into both the price and amount columns, and
    // ConceptCount becomes the number of rows written.
    void Llena(const std::vector<Fila>& filas) {
        Unit39::ConceptTable.Clear();
        int r = 0;
        for (const Fila& f : filas) {
            ++r;
            TConceptTable& t = Unit39::ConceptTable;
            t.At(colUnidad, r) = "PZA";
            t.At(colCantidad, r) = f.cantidad;
            t.At(colDescripcion, r) = f.descripcion;
            t.At(colPrecio, r) = f.importe;
            t.At(colImporte, r) = f.importe;
            t.At(colMarcas, r) = f.marcas;
            t.At(colTasaIEPS, r) = f.tasaIeps;
            t.At(colImporteIEPS, r) = f.importeIeps;
        }
        Unit39::ConceptCount = r;
    }

    // The results land in three places: the returned struct, the Unit39 globals (Iva, Total and so
    // on) and datos (IepsByRate, TaxRates.Value).
    TResultadoTotales Totales(const std::vector<Fila>& filas, const TOpcionesTotales& cajas = {}) {
        Llena(filas);
        return Unit39::Totals(datos, cajas, Unit39::ConceptCount);
    }

    TempFolder home;
    // Shared by every Totales call within a test, so a value that Totals writes into it, such as
    // the retention rate, carries over to the next call.
    TDatosCartaPorte datos;
};

} // namespace

// The base is 5000 + 100 + 5000 = 10100. The two 8.00 rows sum to 600 + 500 = 1100, written with a
// thousands separator; the 26.50 row follows in the order first seen. IEPS is 1100 + 26.5 =
// 1126.5.
TEST_F(Carta, IepsSumsPerRateAboveAThousandInFirstSeenOrder) {
    const TResultadoTotales r = Totales({{"5000.00", "ieps;", "A", "1", "8.00", "600.00"},
                                         {"100.00", "ieps;", "B", "1", "26.50", "26.50"},
                                         {"5000.00", "ieps;", "C", "1", "8.00", "500.00"}});
    ASSERT_EQ(datos.IepsByRate.Count(), 2);
    EXPECT_EQ(datos.IepsByRate[0], "8.00=1,100.00");
    EXPECT_EQ(datos.IepsByRate[1], "26.50=26.50");
    EXPECT_DOUBLE_EQ(Unit39::Ieps, 1126.5);
    // VAT on the base and the IEPS.
    EXPECT_NEAR(Unit39::Iva, (10100 + 1126.5) * 0.16, 1e-9);
    EXPECT_NEAR(Unit39::LocalTransferredTotal, 1126.5, 1e-9);
    EXPECT_EQ(r.tipoIva, TipoIva::Normal);
}

// All rows are exempt, so there is no IVA and the total is the bare 100 + 50 = 150.
TEST_F(Carta, AllExemptAndBack) {
    TOpcionesTotales cajas;
    TResultadoTotales r = Totales({{"100.00", "ivae;"}, {"50.00", "ivae;"}}, cajas);
    EXPECT_EQ(r.tipoIva, TipoIva::Exento);
    EXPECT_EQ(r.textoIva, "0");
    EXPECT_FALSE(r.ivaHabilitado);
    EXPECT_DOUBLE_EQ(Unit39::Iva, 0);
    EXPECT_DOUBLE_EQ(Unit39::Total, 150);

    // The box still holds the "0" from the exempt result; a taxed row reads its rate from
    // IvaRateText instead, giving "11" and 11 of IVA on 100.
    cajas.iva = r.textoIva;
    Unit39::IvaRateText = "11";
    r = Totales({{"100.00", ""}}, cajas);
    EXPECT_EQ(r.tipoIva, TipoIva::Normal);
    EXPECT_EQ(r.textoIva, "11");
    EXPECT_TRUE(r.ivaHabilitado);
    EXPECT_DOUBLE_EQ(Unit39::Iva, 11);
}

// Each case lists the expected discount, IVA, retained IVA, ISN, ISSH, RSF, local transferred,
// local retained and total, checked one by one against the globals.
TEST_F(Carta, DiscountRetentionsAndLocalTaxesByHand) {
    struct Caso {
        const char* nombre;
        std::vector<Fila> filas;
        TOpcionesTotales cajas;
        double descuento, iva, retenido, isn, issh, rsf, localT, localR, total;
    };
    // The IVA is 16% of 100 less the 10 discount, which is 14.4; the total is 90 + 14.4 = 104.4.
    TOpcionesTotales descuento10;
    descuento10.descuento = "10";
    TOpcionesTotales dosTercios;
    dosTercios.retieneIva = true;
    // On 333.33, ISN at 2.5% is 8.33325, giving 8.33. The local transferred tax at 1.5% is
    // 4.99995, giving 5.00, and the local retained at 0.75% is 2.499975, giving 2.50. The total is
    // 333.33 + 53.33 + 5.00 − 2.50 − 8.33 = 380.83.
    TOpcionesTotales isn;
    isn.isn = true;
    isn.tasaIsn = "2.5";
    isn.tasaLocalTrasladado = "1.5";
    isn.tasaLocalRetenido = "0.75";
    // The RSF is 3% of 200, which is 6, and it is taken off the total: 200 + 32 − 6 = 226.
    TOpcionesTotales hospedaje;
    hospedaje.tasaIsshRsf = "3";
    TOpcionesTotales cien;
    cien.tasaIsshRsf = "100";
    const std::vector<Caso> casos = {
        {"10% on 100.00", {{"100.00", ""}}, descuento10, 10, 14.4, 0, 0, 0, 0, 0, 0, 104.4},
        // Two thirds of 16% to six decimals (0.106667) on 100, to two decimals.
        {"2/3 retention", {{"100.00", ""}}, dosTercios, 0, 16, 10.67, 0, 0, 0, 0, 0, 105.33},
        // ISN and the local taxes on subtotal less discount, each to two decimals; the total adds
        // the IVA as the document writes it, 53.33.
        {"ISN and locals", {{"333.33", ""}}, isn, 0, 53.3328, 0, 8.33, 0, 0, 5.0, 2.5, 380.83},
        // The ISSH base is summed unrounded: 10.125 + 10.125 at 100% is 20.25 (rounding each row
        // first would give 20.26).
        {"ISSH", {{"10.125", "issh;"}, {"10.125", "issh;"}}, cien, 0, 3.24, 0, 0, 20.25, 0, 0, 0, 43.74},
        {"RSF", {{"200.00", "isf;"}}, hospedaje, 0, 32, 0, 0, 0, 6, 0, 0, 226},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Totals writes the two-thirds rate into TaxRates.Value (see RetainedVatTwoThirdsOrAll),
        // so it is reset to 0 to keep one case's rate out of the next.
        datos.TaxRates.Value = 0;
        Totales(c.filas, c.cajas);
        EXPECT_NEAR(Unit39::Discount, c.descuento, 1e-9);
        EXPECT_NEAR(Unit39::Iva, c.iva, 1e-9);
        EXPECT_NEAR(Unit39::RetainedIva, c.retenido, 1e-9);
        EXPECT_NEAR(Unit39::Isn, c.isn, 1e-9);
        EXPECT_NEAR(Unit39::Issh, c.issh, 1e-9);
        EXPECT_NEAR(Unit39::Rsf, c.rsf, 1e-9);
        EXPECT_NEAR(Unit39::LocalTransferred, c.localT, 1e-9);
        EXPECT_NEAR(Unit39::LocalRetained, c.localR, 1e-9);
        // Local retained total = local retained + RSF + ISN; in the ISN case that is 2.50 + 0 +
        // 8.33 = 10.83.
        EXPECT_NEAR(Unit39::LocalRetainedTotal, c.localR + c.rsf + c.isn, 1e-9);
        // Local transferred total = local transferred + ISSH + IEPS. No row here carries IEPS, so
        // IEPS adds 0.
        EXPECT_NEAR(Unit39::LocalTransferredTotal, c.localT + c.issh + Unit39::Ieps, 1e-9);
        // The tolerance is wider here because the total is built from several rounded pieces.
        EXPECT_NEAR(Unit39::Total, c.total, 1e-6);
    }
}

TEST_F(Carta, RetainedVatTwoThirdsOrAll) {
    TOpcionesTotales cajas;
    cajas.retieneIva = true;
    // A rate of 100 retains the whole IVA and is left as it was.
    datos.TaxRates.Value = 100;
    Totales({{"100.00", ""}}, cajas);
    EXPECT_DOUBLE_EQ(Unit39::RetainedIva, Unit39::Iva);
    EXPECT_DOUBLE_EQ(datos.TaxRates.Value, 100);
    // A rate of 0 makes Totals work out two thirds of 16% and store it to six decimals, 0.106667.
    datos.TaxRates.Value = 0;
    Totales({{"123.45", ""}}, cajas);
    EXPECT_DOUBLE_EQ(datos.TaxRates.Value, 0.106667);
    // 123.45 x 0.106667 = 13.16804..., to two decimals (the invoice keeps six).
    EXPECT_DOUBLE_EQ(Unit39::RetainedIva, 13.17);
}

// The subtotal keeps the amount typed, 999. The IVA comes from 10 litres at 7.36 with the VAT
// taken out: 73.6 / 1.16 × 0.16 ≈ 10.1517.
TEST_F(Carta, FuelRowTakesThePemexPriceWithoutVat) {
    // The default IEPSG.ini is written on first use: MAGNA's second line is 7.36.
    Totales({{"999.00", "", "COMBUSTIBLE 32011 PEMEX MAGNA", "10"}});
    EXPECT_NEAR(Unit39::Iva, 10 * 7.36 / 1.16 * 0.16, 1e-9);
    EXPECT_DOUBLE_EQ(Unit39::Subtotal, 999);
}

// The local transferred tax is 1% of 100, which is 1.000000, and the total is 100 + 16 + 1 = 117.
// The third argument of Etiquetas selects the six-decimal labels.
TEST_F(Carta, SixDecimalsShowInTheLocalTaxLabels) {
    datos.SixDecimals = true;
    TOpcionesTotales cajas;
    cajas.tasaLocalTrasladado = "1";
    const TResultadoTotales r = Totales({{"100.00", ""}}, cajas);
    const TEtiquetasTotales e = TTotalesFactura::Etiquetas(r, true, true);
    EXPECT_EQ(e.localTrasladado, "$  1.000000");
    EXPECT_EQ(e.localRetenido, "$  0.000000");
    EXPECT_EQ(e.total, "$  117.000000");
    // The invoice's labels stay at two decimals.
    EXPECT_EQ(TTotalesFactura::Etiquetas(r, true).localTrasladado, "$  1.00");
}

// Removing the last row is followed by ZeroTotals, as the window does. A Totals call with no rows
// then gives TipoIva::Ninguno and offers no ISSH/RSF choice.
TEST_F(Carta, DeletingTheOnlyRowZeroesEverything) {
    Totales({{"100.00", "issh;"}});
    EXPECT_GT(Unit39::Total, 0);
    Unit39::RemoveConceptRow(1);
    Unit39::ZeroTotals();
    EXPECT_EQ(Unit39::ConceptCount, 0);
    EXPECT_DOUBLE_EQ(Unit39::Total, 0);
    EXPECT_DOUBLE_EQ(Unit39::Subtotal, 0);
    EXPECT_DOUBLE_EQ(Unit39::Iva, 0);
    const TResultadoTotales r = Unit39::Totals(datos, {}, 0);
    EXPECT_EQ(r.tipoIva, TipoIva::Ninguno);
    EXPECT_TRUE(r.eleccionIsshRsf.empty());
}

namespace {

// The concept entry on a real company catalogue, with the questions answered from a list.
class Entrada : public Carta {
protected:
    // Each test gets a fresh SQLite company database inside the temporary home, so Catalogo()
    // starts at 0.
    void SetUp() override {
        Carta::SetUp();
        home.MakeFolder("db");
        session.Open(home.File("db/ZLQ.sqlite"));
        CreateCompanyTables(session, "AAA010101AAA", 1, 2026);
        // Records each question as "suffix|text" and answers it with the next scripted answer,
        // consuming it; when the list runs out, every further question is answered yes.
        dialogos.pregunta = [this](const std::string& sufijo, const std::string& texto) {
            preguntas.push_back(sufijo + "|" + texto);
            const bool si = respuestas.empty() || respuestas.front();
            if (!respuestas.empty())
                respuestas.erase(respuestas.begin());
            return si;
        };
        // Counts how often the IEPS dialog is shown. It sets only Value2 to 8, and
        // QuestionMatrixByHandAndImported checks that Value stays at 100.
        dialogos.porcentajeIeps = [this](TReal& tasas) {
            ++dialogosIeps;
            tasas.Value2 = 8;
        };
        // Counts how often the customs dialog is shown and fills in a valid entry whose pedimento
        // and customs office end up in the row.
        dialogos.aduana = [this](TInfoAduanas& a) {
            ++dialogosAduana;
            a.Valid = true;
            a.Aduana = "VERACRUZ";
            a.Pedimento = "1234";
            a.Fecha = "2026-12-01";
            a.FechaDMA = "01/12/2026";
        };
        dialogos.aviso = [this](const std::string& sufijo, const std::string& texto) {
            avisos.push_back(sufijo + "|" + texto);
        };
    }

    // Returns whether the concept was added to the table.
    bool Agrega(TEntradaConcepto& e) { return Unit39::AddConcept(datos, e, &session, dialogos); }

    // The amount starts at "0.00" so that AddConcept works it out: the defaults give 2.00 × 50.00
    // = 100.00.
    TEntradaConcepto Entra(const std::string& descripcion, const std::string& cantidad = "2.00",
                           const std::string& precio = "50.00") {
        TEntradaConcepto e;
        e.unidad = "PZA";
        e.descripcion = descripcion;
        e.cantidad = cantidad;
        e.precio = precio;
        e.importe = "0.00";
        return e;
    }

    // Counts the company's catalogued concepts.
    int Catalogo() {
        TQuery q(session);
        q.SQL.Add("select count(*) from dbconcept");
        q.Open();
        return q.Fields[0].AsInteger();
    }

    TSession session;
    TDialogosConcepto dialogos;
    std::vector<std::string> preguntas;
    std::vector<bool> respuestas;
    std::vector<std::string> avisos;
    int dialogosIeps = 0;
    int dialogosAduana = 0;
};

} // namespace

TEST_F(Entrada, QuestionMatrixByHandAndImported) {
    struct Caso {
        const char* nombre;
        bool issh, isf, ieps, aduana;
        std::vector<bool> respuestas;
        bool importado;
        std::vector<std::string> sufijos; // questions asked, by caption suffix
        bool agregado;
        std::string marcas;
        std::string descripcion;
        int dialogosIeps, dialogosAduana;
    };
    const std::string H = " - Impuesto Sobre Servicio de Hospedaje";
    const std::string F = " - Retención Sobre FLETE";
    const std::string E = " - Impuesto Especial de Produccion Y Servicios";
    const std::string A = " - Información Aduanera";
    const std::vector<Caso> casos = {
        {"plain", false, false, false, false, {}, false, {}, true, "", "CAJA", 0, 0},
        {"ISSH yes",
         true,
         false,
         false,
         false,
         {true},
         false,
         {H},
         true,
         "issh;",
         "CAJA concepto susceptible a causar impuesto ISSH",
         0,
         0},
        {"ISSH no", true, false, false, false, {false}, false, {H}, false, "", "", 0, 0},
        {"ISSH and freight: only ISSH asked",
         true,
         true,
         false,
         false,
         {true},
         false,
         {H},
         true,
         "issh;",
         "CAJA concepto susceptible a causar impuesto ISSH",
         0,
         0},
        {"freight yes",
         false,
         true,
         false,
         false,
         {true},
         false,
         {F},
         true,
         "isf;",
         "CAJA concepto susceptible a causar retención sobre fletes",
         0,
         0},
        {"IEPS yes",
         false,
         false,
         true,
         false,
         {true},
         false,
         {E},
         true,
         "ieps;",
         "CAJA concepto susceptible a causar impuesto IEPS",
         1,
         0},
        // The customs answer decides: a No to ISSH then Yes to customs adds without the mark.
        {"ISSH no, customs yes",
         true,
         false,
         false,
         true,
         {false, true},
         false,
         {H, A},
         true,
         "",
         "CAJA",
         0,
         1},
        {"freight yes, customs no",
         false,
         true,
         false,
         true,
         {true, false},
         false,
         {F, A},
         false,
         "",
         "",
         0,
         0},
        {"imported: nothing asked",
         true,
         false,
         true,
         true,
         {},
         true,
         {},
         true,
         "issh;",
         "CAJA concepto susceptible a causar impuesto ISSH",
         0,
         0},
        {"imported IEPS keeps the rates",
         false,
         false,
         true,
         false,
         {},
         true,
         {},
         true,
         "ieps;",
         "CAJA concepto susceptible a causar impuesto IEPS",
         0,
         0},
    };
    // Each case resets the count, rates, customs data, questions and counters, so the row always
    // lands at position 1 and each case's counts are its own.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Unit39::ConceptCount = 0;
        datos.TaxRates = TReal();
        datos.TaxRates.Value = 100;
        datos.CustomsData.reset();
        preguntas.clear();
        respuestas = c.respuestas;
        dialogosIeps = dialogosAduana = 0;
        // A batch add asks no questions and shows no IEPS dialog. The marks still follow the
        // flags, ISSH taking precedence, and IEPS rows keep 0.00.
        Unit39::BatchConceptAdd = c.importado;
        TEntradaConcepto e = Entra("CAJA");
        e.issh = c.issh;
        e.isf = c.isf;
        e.ieps = c.ieps;
        e.aduana = c.aduana;
        EXPECT_EQ(Agrega(e), c.agregado);
        std::vector<std::string> sufijos;
        // Keeps only the caption suffix, the text before "|".
        for (const std::string& p : preguntas)
            sufijos.push_back(p.substr(0, p.find('|')));
        EXPECT_EQ(sufijos, c.sufijos);
        EXPECT_EQ(dialogosIeps, c.dialogosIeps);
        EXPECT_EQ(dialogosAduana, c.dialogosAduana);
        // The retained-VAT percentage is never the IEPS dialog's to change.
        EXPECT_DOUBLE_EQ(datos.TaxRates.Value, 100);
        ASSERT_EQ(Unit39::ConceptCount, c.agregado ? 1 : 0);
        if (!c.agregado)
            continue;
        EXPECT_EQ(Unit39::ConceptTable.At(colMarcas, 1), c.marcas);
        EXPECT_EQ(Unit39::ConceptTable.At(colDescripcion, 1), c.descripcion);
        EXPECT_EQ(Unit39::ConceptTable.At(colImporte, 1), "100.00");
        EXPECT_EQ(Unit39::ConceptTable.At(colPedimento, 1), c.dialogosAduana ? "1234" : "");
        EXPECT_EQ(Unit39::ConceptTable.At(colAduana, 1), c.dialogosAduana ? "VERACRUZ" : "");
        // With the dialog's 8% on 100, both the IEPS rate and amount read "8.00"; without the
        // dialog both stay "0.00".
        if (c.marcas == "ieps;") {
            EXPECT_EQ(Unit39::ConceptTable.At(colTasaIEPS, 1), c.dialogosIeps ? "8.00" : "0.00");
            EXPECT_EQ(Unit39::ConceptTable.At(colImporteIEPS, 1), c.dialogosIeps ? "8.00" : "0.00");
        }
        // The flags come back cleared after an add.
        EXPECT_FALSE(e.issh || e.isf || e.ieps || e.aduana || e.exento || e.tasa0);
    }
    // preguntas is cleared for every case, so this checks only the last, imported case.
    EXPECT_EQ(preguntas.size(), 0u);
}

// Exempt gives "ivae;" and " exento de IVA". Rate zero adds "ivat;" after the freight mark, and "
// IVA 0%" after the freight text. With TicketAlways the marks are unchanged, but the description
// becomes "TAPA H *".
TEST_F(Entrada, ExemptRateZeroAndTicketMarks) {
    TEntradaConcepto e = Entra("CAJA");
    e.exento = true;
    ASSERT_TRUE(Agrega(e));
    e = Entra("BOLSA");
    e.tasa0 = true;
    e.isf = true;
    ASSERT_TRUE(Agrega(e));
    datos.TicketAlways = true;
    e = Entra("TAPA");
    e.issh = true;
    e.exento = true;
    ASSERT_TRUE(Agrega(e));
    const TConceptTable& t = Unit39::ConceptTable;
    EXPECT_EQ(t.At(colMarcas, 1), "ivae;");
    EXPECT_EQ(t.At(colDescripcion, 1), "CAJA exento de IVA");
    EXPECT_EQ(t.At(colMarcas, 2), "isf;ivat;");
    EXPECT_EQ(t.At(colDescripcion, 2), "BOLSA concepto susceptible a causar retención sobre fletes IVA 0%");
    EXPECT_EQ(t.At(colMarcas, 3), "issh;ivae;");
    EXPECT_EQ(t.At(colDescripcion, 3), "TAPA H *");
}

// A zero quantity or zero price is refused, and neither the table nor the catalogue is touched. A
// donee may add a zero price.
TEST_F(Entrada, AmountRuleAndDonee) {
    TEntradaConcepto e = Entra("CAJA", "0.00", "50.00");
    EXPECT_FALSE(Agrega(e));
    e = Entra("CAJA", "3.00", "0.00");
    EXPECT_FALSE(Agrega(e));
    EXPECT_EQ(Unit39::ConceptCount, 0);
    EXPECT_EQ(Catalogo(), 0);
    datos.Donataria = true;
    e = Entra("DONATIVO", "1.00", "0.00");
    EXPECT_TRUE(Agrega(e));
    EXPECT_EQ(Unit39::ConceptTable.At(colImporte, 1), "0.00");
    datos.Donataria = false;
    datos.SixDecimals = true;
    // With six decimals, 3 × 0.333333 stays 0.999999 instead of rounding to 1.00, and no warning
    // is raised.
    e = Entra("CAJA", "3", "0.333333");
    EXPECT_TRUE(Agrega(e));
    // The amount is the product of the quantity and price written, at the six decimals they keep.
    EXPECT_EQ(e.importe, "0.999999");
    EXPECT_EQ(Unit39::ConceptTable.At(colImporte, 2), "0.999999");
    EXPECT_EQ(Unit39::ConceptTable.At(colPrecio, 2), "0.333333");
    EXPECT_TRUE(avisos.empty());
}

// A batch add skips the questions. Row 1000 is accepted and catalogued; row 1001 raises a single
// warning, and the catalogue count stays at 1, so the limit is checked before anything is
// catalogued.
TEST_F(Entrada, TheThousandAndFirstRowIsRefusedBeforeTheCatalogue) {
    Unit39::BatchConceptAdd = true;
    Unit39::ConceptCount = 999;
    TEntradaConcepto e = Entra("ULTIMA");
    ASSERT_TRUE(Agrega(e));
    EXPECT_EQ(Unit39::ConceptCount, 1000);
    EXPECT_EQ(Catalogo(), 1);
    e = Entra("SOBRANTE");
    EXPECT_FALSE(Agrega(e));
    EXPECT_EQ(Unit39::ConceptCount, 1000);
    EXPECT_EQ(Catalogo(), 1);
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0],
              " - Conceptos CFD|Ha sobrepasado el tamaño de la factura, ya no puede agregar mas conceptos");
}

// A 450-character description is catalogued, while a 451-character one goes only into the table.
TEST_F(Entrada, DescriptionsOverFourHundredFiftyAreNotCatalogued) {
    TEntradaConcepto e = Entra(std::string(450, 'A'));
    ASSERT_TRUE(Agrega(e));
    EXPECT_EQ(Catalogo(), 1);
    e = Entra(std::string(451, 'B'));
    ASSERT_TRUE(Agrega(e));
    EXPECT_EQ(Catalogo(), 1);
    EXPECT_EQ(Unit39::ConceptTable.At(colDescripcion, 2), std::string(451, 'B'));
    // The same description again rewrites its price; "&" stays as typed in the table.
    e = Entra(std::string(450, 'A'), "1.00", "75.00");
    ASSERT_TRUE(Agrega(e));
    e = Entra("A & B'S");
    ASSERT_TRUE(Agrega(e));
    EXPECT_EQ(Catalogo(), 2);
    EXPECT_EQ(Unit39::ConceptTable.At(colDescripcion, 4), "A & B'S");
}

// The catalogue row of a description, found in any letter case, takes the texts of the last save;
// saving the texts it holds already writes nothing.
TEST_F(Entrada, CatalogueRowTakesTheTextsOfTheLastSave) {
    // Guarda matches descriptions without regard to letter case, ñ and Ñ included. The matched row
    // takes the text and price of the latest save and keeps its rowid position.
    TCatalogoConceptos catalogo(session);
    const auto filas = [&] {
        TQuery q(session);
        q.SQL.Add("select conceptos, precio from dbconcept order by rowid");
        q.Open();
        std::vector<std::string> out;
        for (; !q.Eof(); q.Next())
            out.push_back(q.Fields[0].AsString() + "|" + q.Fields[1].AsString());
        return out;
    };
    catalogo.Guarda("Tornillo ñ", "1.50");
    catalogo.Guarda("TORNILLO Ñ", "1.50");
    EXPECT_EQ(filas(), std::vector<std::string>{"TORNILLO Ñ|1.50"});
    // sqlite3_total_changes counts every row inserted, updated or deleted on this connection, so
    // an unchanged count shows the repeated save wrote nothing.
    const int cambios = sqlite3_total_changes(session.Handle());
    catalogo.Guarda("TORNILLO Ñ", "1.50");
    EXPECT_EQ(sqlite3_total_changes(session.Handle()), cambios);
    catalogo.Guarda("tornillo ñ", "2");
    catalogo.Guarda("TUERCA", "3");
    EXPECT_EQ(filas(), (std::vector<std::string>{"tornillo ñ|2", "TUERCA|3"}));
    std::string precio;
    ASSERT_TRUE(catalogo.Precio("TORNILLO Ñ", precio));
    EXPECT_EQ(precio, "2");
}

TEST_F(Carta, ServicesAreAddedWhenTheCompanyUsesThem) {
    TOpcionesTotales cajas;
    cajas.montoServicios = 25.5;
    Totales({{"100.00", ""}}, cajas);
    EXPECT_DOUBLE_EQ(Unit39::Total, 116);
    datos.ServicesEnabled = true;
    Totales({{"100.00", ""}}, cajas);
    EXPECT_DOUBLE_EQ(Unit39::Total, 141.5);
}
