// The totals and taxes of the invoice editor, worked out by hand from small concept tables.

#include "InvoiceTotals.h"

#include "Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// One concept row, given as the text the concept table holds. By default the description is
// "CONCEPTO", the quantity is "1" and the three IEPS columns are empty.
struct Fila {
    Fila(std::string importe_, std::string marcas_, std::string descripcion_ = "CONCEPTO",
         std::string cantidad_ = "1", std::string tasaIeps_ = "", std::string importeIeps_ = "",
         std::string porcentajeIeps_ = "")
        : importe(std::move(importe_)), marcas(std::move(marcas_)), descripcion(std::move(descripcion_)),
          cantidad(std::move(cantidad_)), tasaIeps(std::move(tasaIeps_)),
          importeIeps(std::move(importeIeps_)), porcentajeIeps(std::move(porcentajeIeps_)) {}
    std::string importe;
    // Marks ending in ";" that the totals read per row. In the tests below, "ivae;" gives the
    // exempt type, "ivat;" gives rate 0, and "ieps;", "isf;" and "issh;" bring in those taxes.
    std::string marcas;
    std::string descripcion;
    std::string cantidad;
    std::string tasaIeps;
    std::string importeIeps;
    std::string porcentajeIeps;
};

// Clears the table and writes one row per Fila from row 1 up, with unit "PZA". It returns the
// number of rows written, 0 for an empty list. Price and amount get the same text, so the quantity
// never multiplies the amount given.
int Llena(TConceptTable& t, const std::vector<Fila>& filas) {
    // The table Calcula passes in is static and reused, so without this a shorter call would leave
    // an earlier call's rows behind.
    t.Clear();
    int r = 0;
    for (const Fila& f : filas) {
        ++r;
        t.At(colUnidad, r) = "PZA";
        t.At(colCantidad, r) = f.cantidad;
        t.At(colDescripcion, r) = f.descripcion;
        t.At(colPrecio, r) = f.importe;
        t.At(colImporte, r) = f.importe;
        t.At(colMarcas, r) = f.marcas;
        t.At(colTasaIEPS, r) = f.tasaIeps;
        t.At(colImporteIEPS, r) = f.importeIeps;
        t.At(colPorcentajeIEPS, r) = f.porcentajeIeps;
    }
    return r;
}

// Fills the one static table shared by every call and totals its first n rows. The options default
// to a value-initialised TOpcionesTotales.
TResultadoTotales Calcula(const std::vector<Fila>& filas, const TOpcionesTotales& op = {}) {
    static TConceptTable tabla;
    const int n = Llena(tabla, filas);
    return TTotalesFactura::Calcula(tabla, n, op);
}

} // namespace

TEST(Totales, IvaTypeFollowsTheMarksOfEveryRow) {
    TOpcionesTotales op;
    op.ivaNormal = "16";
    auto r = Calcula({{"100.00", "ivae;"}, {"100.00", "ivae;"}}, op);
    EXPECT_EQ(r.tipoIva, TipoIva::Exento);
    EXPECT_EQ(r.textoIva, "0");
    EXPECT_FALSE(r.ivaHabilitado);
    EXPECT_DOUBLE_EQ(r.iva, 0);
    EXPECT_DOUBLE_EQ(r.total, 200);

    // The second run starts from the "0" the first run left in the box. Its "16" therefore comes
    // from ivaNormal, not from the box.
    op.iva = r.textoIva; // the box as the run left it
    r = Calcula({{"100.00", "ivae;"}, {"100.00", "ivae;"}, {"50.00", ""}}, op);
    EXPECT_EQ(r.tipoIva, TipoIva::Normal);
    EXPECT_EQ(r.textoIva, "16");
    EXPECT_TRUE(r.ivaHabilitado);
    // Only the unmarked 50 is taxed: 50 × 0.16 = 8, and 200 + 50 + 8 = 258.
    EXPECT_DOUBLE_EQ(r.iva, 8);
    EXPECT_DOUBLE_EQ(r.total, 258);

    // A row marked both "ivae;" and "ivat;" counts with the rate-0 rows, so this table is all rate
    // 0.
    r = Calcula({{"10.00", "ivat;"}, {"10.00", "ivae;ivat;"}}, op);
    EXPECT_EQ(r.tipoIva, TipoIva::Tasa0);
    EXPECT_EQ(r.textoIva, "0");
    // A mix of exempt and rate-0 rows is neither: the normal rate comes back.
    r = Calcula({{"10.00", "ivat;"}, {"10.00", "ivae;"}}, op);
    EXPECT_EQ(r.tipoIva, TipoIva::Normal);
    // No rows leave the type and the box as they are.
    op.iva = "11";
    // An empty table gives Ninguno and keeps the "11" already in the box.
    r = Calcula({}, op);
    EXPECT_EQ(r.tipoIva, TipoIva::Ninguno);
    EXPECT_EQ(r.textoIva, "11");
}

TEST(Totales, RowDiscountsAreRoundedForTheBaseAndTheTotalDiscountOnce) {
    TOpcionesTotales op;
    // With precision on, the labels carry six decimals.
    op.precision = true;
    op.descuento = "10";
    const auto r = Calcula({{"100.005", ""}, {"100.005", ""}}, op);
    // Each row: discount 10.0005 rounds to 10.00, net 90.005; the sum 20.001 rounds to 20.00.
    EXPECT_NEAR(r.subtotal, 200.01, 1e-9);
    EXPECT_DOUBLE_EQ(r.descuento, 20.00);
    // Base 200.01 − 20.00 = 180.01, and 16 % of it is 28.8016, which is kept unrounded under six
    // decimals.
    EXPECT_NEAR(r.iva, 180.01 * 0.16, 1e-9);
    EXPECT_NEAR(r.total, 200.01 - 20.00 + 28.8016, 1e-9);
    const auto e = TTotalesFactura::Etiquetas(r, true);
    EXPECT_EQ(e.total, "$  208.811600");
    EXPECT_EQ(e.descuento, "$  20.000000");
    ASSERT_EQ(r.filas.size(), 2u);
    // The row's description gains the discount note, while its fifth column keeps the amount text
    // "100.005" as given.
    EXPECT_EQ(r.filas[0][1], "CONCEPTO Dscto. 10%");
    EXPECT_EQ(r.filas[0][4], "100.005");
}

TEST(Totales, RetainedVatIsTwoThirdsOfTheRateOrTheWholeVat) {
    TOpcionesTotales op;
    op.retieneIva = true;
    auto r = Calcula({{"1000.00", ""}}, op);
    // Two thirds of 16 % is 10.6667 %, kept as the fraction 0.106667; 1000 × 0.106667 = 106.667.
    EXPECT_DOUBLE_EQ(r.tasaRetenida, 0.106667);
    EXPECT_DOUBLE_EQ(r.ivaRetenido, 106.667);
    // The total takes the retention as the document writes it.
    EXPECT_NEAR(r.total, 1000 + 160 - 106.67, 1e-9);
    // A rate of 100 retains the whole IVA, so the total is 1000 + 160 − 160.
    op.tasaRetenida = 100;
    r = Calcula({{"1000.00", ""}}, op);
    EXPECT_DOUBLE_EQ(r.ivaRetenido, r.iva);
    EXPECT_DOUBLE_EQ(r.tasaRetenida, 100);
    EXPECT_DOUBLE_EQ(r.total, 1000);
    // With retention off nothing is retained, even though the rate of 100 is still set.
    op.retieneIva = false;
    EXPECT_DOUBLE_EQ(Calcula({{"1000.00", ""}}, op).ivaRetenido, 0);
}

// The document writes the IVA with the precision's decimals and the retention and the ISN with
// two; its total is the sum of those written parts, not of the unrounded ones a cent away.
TEST(Totales, TheTotalIsTheSumOfThePartsAsTheDocumentWritesThem) {
    struct Caso {
        const char* importe;
        bool isn;
        bool seis;
        const char* total;
    };
    const Caso casos[] = {
        {"1.08", false, false, "1.13"},        // 1.08 + 0.17 - 0.12 (unrounded 1.1376)
        {"1.07", true, false, "1.10"},         // 1.07 + 0.17 - 0.11 - 0.03 (unrounded 1.094966)
        {"1.070000", true, true, "1.101200"},  // 1.07 + 0.1712 - 0.11 - 0.03
        {"52300.37", true, false, "53520.70"}, // + 8368.06 - 5578.72 - 1569.01 (unrounded 53520.694533)
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.importe);
        TOpcionesTotales op;
        op.retieneIva = true;
        op.isn = c.isn;
        op.tasaIsn = "3";
        op.precision = c.seis;
        const auto r = Calcula({{c.importe, ""}}, op);
        EXPECT_EQ(FormatFloat(c.seis ? "0.000000" : "0.00", r.total), c.total);
    }

    // Over many amounts: the total's cents are those of the written parts.
    const auto centavos = [](double valor) {
        // Writes the value with two decimals and reads it back, so the result is the whole cents
        // the document shows.
        return std::llround(StrToFloat(FormatFloat("0.00", valor)) * 100);
    };
    int distintos = 0;
    // Amounts from 0.37 to 7400.00 in steps of 0.37, each with a 3 % discount, IVA retention and
    // 2.5 % ISN.
    for (int i = 1; i <= 20000; ++i) {
        TOpcionesTotales op;
        op.retieneIva = true;
        op.isn = true;
        op.tasaIsn = "2.5";
        op.descuento = "3";
        const auto r = Calcula({{FormatFloat("0.00", i * 0.37), ""}}, op);
        const long long partes = centavos(r.subtotal) - centavos(r.descuento) + centavos(r.iva) -
                                 centavos(r.ivaRetenido) - centavos(r.isn);
        // A case counts as different if the written cents differ, or if the total itself is more
        // than a millionth of a cent away from the sum of the written parts.
        distintos += centavos(r.total) != partes || std::abs(r.total * 100 - double(partes)) > 1e-6;
    }
    EXPECT_EQ(distintos, 0);
}

TEST(Totales, IepsIsListedPerRateAndEntersTheVatBase) {
    const auto r = Calcula({{"100.00", "ieps;", "A", "1", "8", "8.00"},
                            {"100.00", "ieps;", "B", "1", "25", "25.00"},
                            {"50.00", "ieps;", "C", "1", "8", "4.00"}});
    // The rates 8 and 8 collapse into one entry: 8.00 + 4.00 = 12.00.
    ASSERT_EQ(r.iepsPorTasa.Count(), 2);
    EXPECT_EQ(r.iepsPorTasa.Values("8"), "12.00");
    EXPECT_EQ(r.iepsPorTasa.Values("25"), "25.00");
    EXPECT_DOUBLE_EQ(r.ieps, 37);
    // IEPS enters the IVA base: (250 + 37) × 0.16 = 45.92, and the total is 332.92.
    EXPECT_NEAR(r.iva, (250 + 37) * 0.16, 1e-9);
    EXPECT_NEAR(r.total, 250 + 45.92 + 37, 1e-9);
    EXPECT_EQ(r.localTrasladadoTotal, 37);
}

// Each rate's IEPS is its rows' amounts, each rounded half away from zero as its text writes it
// (30 % of 21.85 is 6.555: 6.56), and the IEPS total, the IVA on it and the total are made of
// those amounts: the total rounded apart (11.4609 + 6.555 = 18.0159) would hold a cent the rows
// do not.
TEST(Totales, TheIepsTotalIsTheSumOfItsRatesAsWritten) {
    struct Caso {
        const char* nombre;
        std::vector<Fila> filas;
        bool seis;
        std::string descuento;
        // Entries "rate=amount" in the order each rate's first row appears.
        std::vector<std::string> porTasa;
        const char* etiquetaIeps;
        const char* etiquetaTotal;
    };
    // Second case: 264.60 less 10 % is 238.14, and 25 % of it is 59.535, written 59.54. The net
    // 496.83 plus IEPS 67.30 gives 564.13; IVA 90.26 makes 654.39.
    const Caso casos[] = {
        {"a tie alone in its rate",
         {{"382.03", "ieps;", "REFRESCO", "1", "3", "", "3"},
          {"21.85", "ieps;", "LICOR", "1", "30", "", "30"}},
         false,
         "0",
         {"3=11.46", "30=6.56"},
         "$  18.02",
         "$  489.40"},
        {"a tie after a discount",
         {{"264.60", "ieps;", "A", "3", "25", "", "25"}, {"287.43", "ieps;", "B", "3", "3", "", "3"}},
         false,
         "10",
         {"25=59.54", "3=7.76"},
         "$  67.30",
         "$  654.39"},
        {"a tie at six decimals",
         {{"62.896400", "ieps;", "A", "1", "53", "", "53"},
          {"141.642900", "ieps;", "B", "3", "26.5", "", "26.5"}},
         true,
         "0",
         {"53=33.335092", "26.5=37.535369"},
         "$  70.870461",
         "$  319.475323"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TOpcionesTotales op;
        op.precision = c.seis;
        op.descuento = c.descuento;
        const auto r = Calcula(c.filas, op);
        std::vector<std::string> porTasa;
        for (int i = 0; i < r.iepsPorTasa.Count(); ++i)
            porTasa.push_back(r.iepsPorTasa[i]);
        EXPECT_EQ(porTasa, c.porTasa);
        const auto e = TTotalesFactura::Etiquetas(r, c.seis);
        EXPECT_EQ(e.ieps, c.etiquetaIeps);
        EXPECT_EQ(e.total, c.etiquetaTotal);
        EXPECT_DOUBLE_EQ(r.localTrasladadoTotal, r.ieps);
    }
}

TEST(Totales, TobaccoRowsTakeTheirIepsFromThePercentageAfterDiscount) {
    TConceptTable tabla;
    // Row with a 30 % IEPS percentage. Its IEPS amount text "30" gets replaced in the table, so
    // the table is local here to be read afterwards.
    const int n = Llena(tabla, {{"100.00", "ieps;", "PUROS", "1", "30", "30", "30"}});
    TOpcionesTotales op;
    op.descuento = "10";
    const auto r = TTotalesFactura::Calcula(tabla, n, op);
    // 30 % of the discounted 90 is 27, written back over the given "30".
    EXPECT_EQ(tabla.At(colImporteIEPS, 1), "27");
    EXPECT_DOUBLE_EQ(r.ieps, 27);
    // IVA on 90 + 27 = 117 is 18.72, so the total is 135.72.
    EXPECT_NEAR(r.iva, (90 + 27) * 0.16, 1e-9);
    EXPECT_NEAR(r.total, 100 - 10 + 18.72 + 27, 1e-9);
}

TEST(Totales, FreightRowShowsItsRetentionElseTheLodgingTax) {
    TOpcionesTotales op;
    op.tasaIsshRsf = "4";
    // The "isf;" row retains 4 % of 1000 = 40, and that is taken off the total.
    auto r = Calcula({{"1000.00", "isf;"}}, op);
    EXPECT_EQ(r.eleccionIsshRsf, "RSF");
    EXPECT_DOUBLE_EQ(r.rsf, 40);
    EXPECT_DOUBLE_EQ(r.total, 1000 + 160 - 40);
    EXPECT_EQ(TTotalesFactura::Etiquetas(r, false).isshRsf, "$  40.00");
    EXPECT_DOUBLE_EQ(r.localRetenidoTotal, 40);

    // The "issh;" row charges 4 % of 500 = 20, and that is added to the total.
    r = Calcula({{"500.00", "issh;"}}, op);
    EXPECT_EQ(r.eleccionIsshRsf, "ISSH");
    EXPECT_DOUBLE_EQ(r.issh, 20);
    EXPECT_DOUBLE_EQ(r.total, 500 + 80 + 20);
    EXPECT_EQ(TTotalesFactura::Etiquetas(r, false).isshRsf, "$  20.00");
    // A row with neither mark leaves the choice empty.
    EXPECT_EQ(Calcula({{"500.00", ""}}, op).eleccionIsshRsf, "");
}

TEST(Totales, EmptyTableGivesOnlyWhatTheBoxesProduce) {
    TOpcionesTotales op;
    op.servicios = true;
    op.montoServicios = 99.999;
    op.tasaLocalTrasladado = "2";
    const auto r = Calcula({}, op);
    EXPECT_DOUBLE_EQ(r.subtotal, 0);
    EXPECT_DOUBLE_EQ(r.iva, 0);
    EXPECT_DOUBLE_EQ(r.localTrasladado, 0);
    // The services amount 99.999 enters the total as 100. The local rate of 2 on no rows gives 0.
    EXPECT_DOUBLE_EQ(r.total, 100);
    EXPECT_TRUE(r.filas.empty());
    const auto e = TTotalesFactura::Etiquetas(r, false);
    EXPECT_EQ(e.subtotal, "$  0.00");
    EXPECT_EQ(e.localTrasladado, "$  0.00");
    EXPECT_EQ(e.total, "$  100.00");
}

TEST(Totales, MixedDocumentWithDiscountPayrollLocalTaxesAndFuel) {
    TOpcionesTotales op;
    op.descuento = "5";
    op.isn = true;
    op.tasaIsn = "3";
    op.tasaLocalTrasladado = "2";
    op.tasaLocalRetenido = "1";
    // A price file whose Magna Pemex price (line 1) is not the default one.
    op.preciosCombustible = {"MAGNA=7.72",   "MAGNA=7.00",     "MAGNA=0.36",
                             "PREMIUM=9.57", "PREMIUM=9.1308", "PREMIUM=0.493",
                             "DIESEL=7.83",  "DISSEL=7.5312",  "DISSEL=0.2988"};
    // The fuel row is 10 litres written as 77.20; its net is priced from the price file, at 7.00 a
    // litre per the comment below.
    const auto r = Calcula({{"1000.00", "", "SERVICIO"},
                            {"77.20", "ieps;", "COMBUSTIBLE 32011 PEMEX MAGNA", "10", "0.00", "0.00"}},
                           op);
    // Net amounts: 1000 - 50 and, for the fuel, 10 litres at 7.00; the discount 50 + 3.86.
    EXPECT_NEAR(r.subtotal, 1077.20, 1e-9);
    EXPECT_DOUBLE_EQ(r.descuento, 53.86);
    // The IVA base is 950 + 70 = 1020, and 16 % of it is 163.2.
    EXPECT_NEAR(r.iva, 1020 * 0.16, 1e-9);
    // 3 % of the net 1077.20 − 53.86 = 1023.34 is 30.7002.
    EXPECT_DOUBLE_EQ(r.isn, 30.7002);
    // 2 % of 1023.34 is 20.4668, written 20.47; the 1 % retained, 10.2334, is written 10.23.
    EXPECT_DOUBLE_EQ(r.localTrasladado, 20.47);
    EXPECT_DOUBLE_EQ(r.localRetenido, 10.23);
    EXPECT_NEAR(r.total, 1023.34 + 163.2 + 20.47 - 10.23 - 30.70, 1e-9);
    EXPECT_EQ(TTotalesFactura::Etiquetas(r, false).total, "$  1,166.08");
    // The fuel row's rate "0.00" is listed, with 0.00.
    EXPECT_EQ(r.iepsPorTasa.Values("0.00"), "0.00");
}
