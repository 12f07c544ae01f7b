// The check that a document's figures add up and that its records fit their columns, made by every
// road before the folio: tables of documents that add up and of documents that do not, with the
// line each fault gives.

#include "ColumnCheck.h"
#include "FigureCheck.h"
#include "IssueRun.h"
#include "TaxBoundSales.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using IssueValidation::CheckColumns;
using IssueValidation::CheckFigures;
using IssueValidation::TDocumentCheck;

namespace {

// A document of the roads with the head's figures, the concepts, the taxes and the local taxes as
// given.
std::string Document(const std::string& head, const std::string& concepts, const std::string& taxes,
                     const std::string& local = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
           "xmlns:implocal=\"http://www.sat.gob.mx/implocal\" version=\"3.2\" serie=\"A\" folio=\"1\" " +
           head +
           " tipoDeComprobante=\"ingreso\"><cfdi:Emisor rfc=\"AAA010101AAA\"/>"
           "<cfdi:Receptor rfc=\"BBB010101BB1\"/><cfdi:Conceptos>" +
           concepts + "</cfdi:Conceptos>" + taxes +
           (local.empty() ? "" : "<cfdi:Complemento>" + local + "</cfdi:Complemento>") +
           "</cfdi:Comprobante>";
}

std::string Concept(const std::string& cantidad, const std::string& precio, const std::string& importe,
                    const std::string& descripcion = "TORNILLO") {
    return "<cfdi:Concepto cantidad=\"" + cantidad + "\" unidad=\"PZA\" descripcion=\"" + descripcion +
           "\" valorUnitario=\"" + precio + "\" importe=\"" + importe + "\"/>";
}

std::string Iva(const std::string& total, const std::string& importe) {
    return "<cfdi:Impuestos totalImpuestosTrasladados=\"" + total +
           "\"><cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" tasa=\"16\" importe=\"" + importe +
           "\"/></cfdi:Traslados></cfdi:Impuestos>";
}

// Transferred taxes of that total, each {impuesto, tasa, importe}.
std::string Transfers(const std::string& total, const std::vector<std::array<std::string, 3>>& taxes) {
    std::string text = "<cfdi:Impuestos totalImpuestosTrasladados=\"" + total + "\"><cfdi:Traslados>";
    for (const auto& [impuesto, tasa, importe] : taxes)
        text += "<cfdi:Traslado impuesto=\"" + impuesto + "\" tasa=\"" + tasa + "\" importe=\"" + importe +
                "\"/>";
    return text + "</cfdi:Traslados></cfdi:Impuestos>";
}

// Ten concepts of one unit at that price and importe.
std::string TenLines(const std::string& precio, const std::string& importe) {
    std::string concepts;
    for (int i = 0; i < 10; ++i)
        concepts += Concept("1", precio, importe);
    return concepts;
}

// Six concepts of 7 x 187.259.
std::string SixLines() {
    std::string concepts;
    for (int i = 0; i < 6; ++i)
        concepts += Concept("7", "187.259", "1310.81");
    return concepts;
}

struct FigureCase {
    const char* name;
    std::string document;
    std::vector<std::string> lines; // empty: the document adds up
};

std::vector<FigureCase> Cases() {
    const std::string taxes16 = Iva("16.00", "16.00");
    return {
        {"two units at 50 with IVA",
         Document("subTotal=\"100.00\" total=\"116.00\"", Concept("2", "50.00", "100.00"), taxes16),
         {}},
        {"several concepts, rounded each",
         Document("subTotal=\"0.67\" total=\"0.67\"",
                  Concept("1", "0.333", "0.33") + Concept("1", "0.333", "0.33") +
                      Concept("0.5", "0.02", "0.01"),
                  "<cfdi:Impuestos/>"),
         {}},
        {"discount with IVA on the rest",
         Document("subTotal=\"100.00\" descuento=\"10.00\" motivoDescuento=\"PRONTO PAGO\" total=\"104.40\"",
                  Concept("2", "50.00", "100.00"), Iva("14.40", "14.40")),
         {}},
        {"discount in the totals but not written",
         Document("subTotal=\"100.00\" total=\"104.40\"", Concept("2", "50.00", "100.00"),
                  Iva("14.40", "14.40")),
         {"El total (104.40) no es el subtotal menos el descuento más los impuestos trasladados menos los "
          "retenidos (114.40)."}},
        {"retained IVA and ISR",
         Document("subTotal=\"1000.00\" total=\"953.33\"", Concept("1", "1000.00", "1000.00"),
                  "<cfdi:Impuestos totalImpuestosRetenidos=\"206.67\" totalImpuestosTrasladados=\"160.00\">"
                  "<cfdi:Retenciones><cfdi:Retencion impuesto=\"IVA\" importe=\"106.67\"/>"
                  "<cfdi:Retencion impuesto=\"ISR\" importe=\"100.00\"/></cfdi:Retenciones><cfdi:Traslados>"
                  "<cfdi:Traslado impuesto=\"IVA\" tasa=\"16\" "
                  "importe=\"160.00\"/></cfdi:Traslados></cfdi:Impuestos>"),
         {}},
        {"local transferred and withheld taxes",
         Document(
             "subTotal=\"100.00\" total=\"118.00\"", Concept("1", "100.00", "100.00"), taxes16,
             "<implocal:ImpuestosLocales version=\"1.0\" TotaldeRetenciones=\"1.00\" "
             "TotaldeTraslados=\"3.00\">"
             "<implocal:RetencionesLocales ImpLocRetenido=\"RSF\" TasadeRetencion=\"1.00\" Importe=\"1.00\"/>"
             "<implocal:TrasladosLocales ImpLocTrasladado=\"ISSH\" TasadeTraslado=\"3.00\" Importe=\"3.00\"/>"
             "</implocal:ImpuestosLocales>"),
         {}},
        {"ISSH counted in the transferred total too",
         Document(
             "subTotal=\"100.00\" total=\"119.00\"", Concept("1", "100.00", "100.00"), Iva("19.00", "16.00"),
             "<implocal:ImpuestosLocales version=\"1.0\" TotaldeRetenciones=\"0.00\" "
             "TotaldeTraslados=\"3.00\">"
             "<implocal:TrasladosLocales ImpLocTrasladado=\"ISSH\" TasadeTraslado=\"3.00\" Importe=\"3.00\"/>"
             "</implocal:ImpuestosLocales>"),
         {"El total de impuestos trasladados (19.00) no es la suma de los traslados (16.00)."}},
        {"negative local rate",
         Document("subTotal=\"100.00\" total=\"117.00\"", Concept("1", "100.00", "100.00"), taxes16,
                  "<implocal:ImpuestosLocales version=\"1.0\" TotaldeRetenciones=\"-1.00\" "
                  "TotaldeTraslados=\"0.00\">"
                  "<implocal:RetencionesLocales ImpLocRetenido=\"RSF\" TasadeRetencion=\"-1.00\" "
                  "Importe=\"-1.00\"/>"
                  "</implocal:ImpuestosLocales>"),
         {"La tasa de la retención local no puede ser negativa: \"-1.00\".",
          "El importe de la retención local no puede ser negativo: \"-1.00\".",
          "El total de retenciones de los impuestos locales no puede ser negativo: \"-1.00\"."}},
        {"subtotal not the concepts'",
         Document("subTotal=\"200.00\" total=\"216.00\"", Concept("1", "100.00", "100.00"), taxes16),
         {"El subtotal (200.00) no es la suma de los importes de los conceptos (100.00)."}},
        {"total beyond a cent per amount",
         Document("subTotal=\"100.00\" total=\"116.03\"", Concept("1", "100.00", "100.00"), taxes16),
         {"El total (116.03) no es el subtotal menos el descuento más los impuestos trasladados menos los "
          "retenidos (116.00)."}},
        {"one cent beyond the parts of two taxes",
         Document("subTotal=\"100.00\" total=\"116.02\"", Concept("1", "100.00", "100.00"),
                  "<cfdi:Impuestos totalImpuestosTrasladados=\"16.01\"><cfdi:Traslados><cfdi:Traslado "
                  "impuesto=\"IVA\" tasa=\"16\" importe=\"16.00\"/><cfdi:Traslado impuesto=\"IEPS\" "
                  "tasa=\"0\" importe=\"0.01\"/></cfdi:Traslados></cfdi:Impuestos>"),
         {"El importe del traslado 2 (0.01) es más que su tasa (0 %) de los conceptos en que cae (100.00) "
          "(0.00).",
          "El total (116.02) no es el subtotal menos el descuento más los impuestos trasladados menos los "
          "retenidos (116.01)."}},
        {"negative price, discount and total",
         Document("subTotal=\"-100.00\" descuento=\"-10.00\" total=\"-106.40\"",
                  Concept("2", "-50.00", "-100.00"), Iva("-16.40", "-16.40")),
         {"El precio unitario del concepto 1 no puede ser negativo: \"-50.00\".",
          "El importe del concepto 1 no puede ser negativo: \"-100.00\".",
          "El subtotal no puede ser negativo: \"-100.00\".",
          "El descuento no puede ser negativo: \"-10.00\".",
          "El importe del traslado no puede ser negativo: \"-16.40\".",
          "El total de impuestos trasladados no puede ser negativo: \"-16.40\".",
          "El total no puede ser negativo: \"-106.40\"."}},
        // The word agrees with its field: "la cantidad ... negativa", "el importe ... negativo".
        {"negative quantity",
         Document("subTotal=\"-100.00\" total=\"-116.00\"", Concept("-1", "100.00", "-100.00"),
                  Iva("-16.00", "-16.00")),
         {"La cantidad del concepto 1 no puede ser negativa: \"-1\".",
          "El importe del concepto 1 no puede ser negativo: \"-100.00\".",
          "El subtotal no puede ser negativo: \"-100.00\".",
          "El importe del traslado no puede ser negativo: \"-16.00\".",
          "El total de impuestos trasladados no puede ser negativo: \"-16.00\".",
          "El total no puede ser negativo: \"-116.00\"."}},
        {"over-100 % discount",
         Document("subTotal=\"100.00\" descuento=\"150.00\" motivoDescuento=\"PROMOCION\" total=\"-58.00\"",
                  Concept("2", "50.00", "100.00"), Iva("-8.00", "-8.00")),
         {"El importe del traslado no puede ser negativo: \"-8.00\".",
          "El total de impuestos trasladados no puede ser negativo: \"-8.00\".",
          "El total no puede ser negativo: \"-58.00\"."}},
        {"quantity of six decimals at two",
         Document("subTotal=\"151.00\" total=\"151.00\"", Concept("0.123457", "1223.09", "151.00"),
                  "<cfdi:Impuestos/>"),
         {}},
        {"quantity of six decimals at six",
         Document("subTotal=\"1386.982602\" total=\"1386.982602\"",
                  Concept("1.123456", "1234.567800", "1386.982602"), "<cfdi:Impuestos/>"),
         {}},
        {"quantity rounded before the product",
         Document("subTotal=\"151.05\" total=\"151.05\"", Concept("0.1234567", "1223.09", "151.05"),
                  "<cfdi:Impuestos/>"),
         {"El importe del concepto 1 (151.05) no es la cantidad por el precio unitario (151.00)."}},
        {"six-decimal quantity written with four",
         Document("subTotal=\"1386.98\" total=\"1386.98\"", Concept("1.1235", "1234.5678", "1386.98"),
                  "<cfdi:Impuestos/>"),
         {"El importe del concepto 1 (1386.98) no es la cantidad por el precio unitario (1387.04)."}},
        {"total of 9,999,999,999.99",
         Document("subTotal=\"8620689655.16\" total=\"9999999999.99\"",
                  Concept("1", "8620689655.16", "8620689655.16"), Iva("1379310344.83", "1379310344.83")),
         {}},
        {"amounts of four decimals rounding to the subtotal and total",
         Document("subTotal=\"100.00\" total=\"116.00\"",
                  Concept("1", "33.3333", "33.3333") + Concept("1", "33.3333", "33.3333") +
                      Concept("1", "33.3334", "33.3334"),
                  taxes16),
         {}},
        {"subtotal a cent off the sum of its importes",
         Document("subTotal=\"100.01\" total=\"116.01\"",
                  Concept("1", "50.00", "50.00") + Concept("1", "50.00", "50.00"), taxes16),
         {"El subtotal (100.01) no es la suma de los importes de los conceptos (100.00)."}},
        {"transferred total a cent off its element",
         Document("subTotal=\"100.00\" total=\"116.01\"", Concept("1", "100.00", "100.00"),
                  Iva("16.01", "16.00")),
         {"El total de impuestos trasladados (16.01) no es la suma de los traslados (16.00).",
          "El total (116.01) no es el subtotal menos el descuento más los impuestos trasladados menos los "
          "retenidos (116.00)."}},
        {"discount of six decimals counted with them",
         Document("subTotal=\"19284.88\" descuento=\"169.753073\" motivoDescuento=\"PRONTO PAGO\" "
                  "total=\"22173.55\"",
                  Concept("1", "19284.88", "19284.88"), Iva("3058.42", "3058.42")),
         {}},
        {"total a cent off a discount of six decimals",
         Document("subTotal=\"19284.88\" descuento=\"169.753073\" motivoDescuento=\"PRONTO PAGO\" "
                  "total=\"22173.56\"",
                  Concept("1", "19284.88", "19284.88"), Iva("3058.42", "3058.42")),
         {"El total (22173.56) no es el subtotal menos el descuento más los impuestos trasladados menos los "
          "retenidos (22173.55)."}},
        {"six-decimal company: figures of six decimals",
         Document("subTotal=\"1386.982602\" total=\"1608.899818\"",
                  Concept("1.123456", "1234.567800", "1386.982602"), Iva("221.917216", "221.917216")),
         {}},
        {"IVA of the header, twice its rate",
         Document("subTotal=\"123.46\" total=\"162.97\"", Concept("1", "123.46", "123.46"),
                  Iva("39.51", "39.51")),
         {"El importe del traslado (39.51) es más que su tasa (16 %) de los conceptos en que cae (123.46) "
          "(19.75)."}},
        {"huge IVA on small concepts",
         Document("subTotal=\"12420.68\" total=\"100012419.68\"", Concept("1", "12420.68", "12420.68"),
                  Iva("99999999.00", "99999999.00")),
         {"El importe del traslado (99999999.00) es más que su tasa (16 %) de los conceptos en que cae "
          "(12420.68) (1987.31)."}},
        {"IVA on the price with its IEPS",
         Document("subTotal=\"100.00\" total=\"125.28\"", Concept("1", "100.00", "100.00"),
                  "<cfdi:Impuestos totalImpuestosTrasladados=\"25.28\"><cfdi:Traslados><cfdi:Traslado "
                  "impuesto=\"IVA\" tasa=\"16\" importe=\"17.28\"/><cfdi:Traslado impuesto=\"IEPS\" "
                  "tasa=\"8\" importe=\"8.00\"/></cfdi:Traslados></cfdi:Impuestos>"),
         {}},
        {"IVA beyond the price with its IEPS",
         Document("subTotal=\"100.00\" total=\"125.30\"", Concept("1", "100.00", "100.00"),
                  "<cfdi:Impuestos totalImpuestosTrasladados=\"25.30\"><cfdi:Traslados><cfdi:Traslado "
                  "impuesto=\"IVA\" tasa=\"16\" importe=\"17.30\"/><cfdi:Traslado impuesto=\"IEPS\" "
                  "tasa=\"8\" importe=\"8.00\"/></cfdi:Traslados></cfdi:Impuestos>"),
         {"El importe del traslado (17.30) es más que su tasa (16 %) de los conceptos en que cae (108.00) "
          "(17.28)."}},
        {"half a cent per concept for their rounding",
         Document("subTotal=\"20.00\" total=\"23.21\"",
                  Concept("1", "10.00", "10.00") + Concept("1", "10.00", "10.00"), Iva("3.21", "3.21")),
         {}},
        // 16 % of 20.005, the most 20.00 stands for, is 3.2008: 3.21 rounded up.
        {"the rate of the highest value the base stands for, rounded up",
         Document("subTotal=\"20.00\" total=\"23.21\"", Concept("1", "20.00", "20.00"), Iva("3.21", "3.21")),
         {}},
        {"a cent beyond the rate of one concept",
         Document("subTotal=\"20.00\" total=\"23.22\"", Concept("1", "20.00", "20.00"), Iva("3.22", "3.22")),
         {"El importe del traslado (3.22) es más que su tasa (16 %) de los conceptos en que cae (20.00) "
          "(3.20)."}},
        // 16 % of 10.005 is 1.6008: each concept may carry 1.61.
        {"each concept's rate rounded up on its own",
         Document("subTotal=\"20.00\" total=\"23.22\"",
                  Concept("1", "10.00", "10.00") + Concept("1", "10.00", "10.00"), Iva("3.22", "3.22")),
         {}},
        {"a cent beyond the rounding of two concepts",
         Document("subTotal=\"20.00\" total=\"23.23\"",
                  Concept("1", "10.00", "10.00") + Concept("1", "10.00", "10.00"), Iva("3.23", "3.23")),
         {"El importe del traslado (3.23) es más que su tasa (16 %) de los conceptos en que cae (20.00) "
          "(3.20)."}},
        // 2 x 12.345 at 50 %: the IVA charged on the net 12.345 before it was written 12.34.
        {"IVA on the net before its discount was rounded",
         Document("subTotal=\"24.69\" descuento=\"12.35\" motivoDescuento=\"PROMOCION\" total=\"14.32\"",
                  Concept("2", "12.345", "24.69"), Iva("1.98", "1.98")),
         {}},
        {"a cent beyond the IVA of the net before it was rounded",
         Document("subTotal=\"24.69\" descuento=\"12.35\" motivoDescuento=\"PROMOCION\" total=\"14.33\"",
                  Concept("2", "12.345", "24.69"), Iva("1.99", "1.99")),
         {"El importe del traslado (1.99) es más que su tasa (16 %) de los conceptos en que cae (12.34) "
          "(1.97)."}},
        // A tax of six decimals is rounded up at its sixth: 16 % of 12.345 is 1.975200.
        {"IVA of six decimals up to its rate of the highest net",
         Document("subTotal=\"24.69\" descuento=\"12.35\" motivoDescuento=\"PROMOCION\" "
                  "total=\"14.315200\"",
                  Concept("2", "12.345", "24.69"), Iva("1.975200", "1.975200")),
         {}},
        {"IVA of six decimals a millionth beyond it",
         Document("subTotal=\"24.69\" descuento=\"12.35\" motivoDescuento=\"PROMOCION\" "
                  "total=\"14.315201\"",
                  Concept("2", "12.345", "24.69"), Iva("1.975201", "1.975201")),
         {"El importe del traslado (1.975201) es más que su tasa (16 %) de los conceptos en que cae (12.34) "
          "(1.974400)."}},
        {"IVA of six decimals within half a cent of its rate, beyond its bound",
         Document("subTotal=\"24.69\" descuento=\"12.35\" motivoDescuento=\"PROMOCION\" "
                  "total=\"14.319400\"",
                  Concept("2", "12.345", "24.69"), Iva("1.979400", "1.979400")),
         {"El importe del traslado (1.979400) es más que su tasa (16 %) de los conceptos en que cae (12.34) "
          "(1.974400)."}},
        // A tax written without cents is held to the cent: 16 % of 100.005 is 16.0008, so 16.01.
        {"IVA written without cents, a unit over its rate",
         Document("subTotal=\"100.00\" total=\"117.00\"", Concept("1", "100.00", "100.00"), Iva("17", "17")),
         {"El importe del traslado (17) es más que su tasa (16 %) de los conceptos en que cae (100.00) "
          "(16.00)."}},
        {"IVA written without cents, at its rate",
         Document("subTotal=\"100.00\" total=\"116\"", Concept("1", "100.00", "100.00"), Iva("16", "16")),
         {}},
        {"IEPS written without cents, a unit over its rate",
         Document("subTotal=\"100.00\" total=\"109\"", Concept("1", "100.00", "100.00"),
                  Transfers("9", {{"IEPS", "8", "9"}})),
         {"El importe del traslado (9) es más que su tasa (8 %) de los conceptos en que cae (100.00) "
          "(8.00)."}},
        {"IVA of six decimals at the bound of 100.00",
         Document("subTotal=\"100.00\" total=\"116.000800\"", Concept("1", "100.00", "100.00"),
                  Iva("16.000800", "16.000800")),
         {}},
        {"IVA of six decimals a millionth beyond the bound of 100.00",
         Document("subTotal=\"100.00\" total=\"116.000801\"", Concept("1", "100.00", "100.00"),
                  Iva("16.000801", "16.000801")),
         {"El importe del traslado (16.000801) es más que su tasa (16 %) de los conceptos en que cae "
          "(100.00) "
          "(16.000000)."}},
        // Ten lines of 99.8443 written 99.84, each charged 15.98 (16 % of 99.8443 is 15.975088): the
        // bound is each line's (16 % of 99.845 rounded up, 15.98), summed.
        {"ten lines whose IVA leans the same way",
         Document("subTotal=\"998.40\" total=\"1158.20\"", TenLines("99.8443", "99.84"),
                  Iva("159.80", "159.80")),
         {}},
        {"a cent beyond the ten lines' bounds",
         Document("subTotal=\"998.40\" total=\"1158.21\"", TenLines("99.8443", "99.84"),
                  Iva("159.81", "159.81")),
         {"El importe del traslado (159.81) es más que su tasa (16 %) de los conceptos en que cae (998.40) "
          "(159.74)."}},
        // Six lines of 7 x 187.259 half off, each line's discount rounded to the cent (655.41) and its
        // IVA charged on the net before (16 % of 655.4065, 104.87): the document writes no line's
        // share of the discount 3932.46, so the bound is the most any sharing gives, 629.19 on the
        // whole and a cent for each further line.
        {"six discounted lines whose IVA leans the same way",
         Document("subTotal=\"7864.86\" descuento=\"3932.46\" motivoDescuento=\"PROMOCION\" "
                  "total=\"4561.62\"",
                  SixLines(), Iva("629.22", "629.22")),
         {}},
        {"a cent beyond any sharing of the discount",
         Document("subTotal=\"7864.86\" descuento=\"3932.46\" motivoDescuento=\"PROMOCION\" "
                  "total=\"4561.65\"",
                  SixLines(), Iva("629.25", "629.25")),
         {"El importe del traslado (629.25) es más que su tasa (16 %) de los conceptos en que cae (3932.40) "
          "(629.18)."}},
        {"IVA at 0 % over three concepts",
         Document("subTotal=\"30.00\" total=\"30.01\"",
                  Concept("1", "10.00", "10.00") + Concept("1", "10.00", "10.00") +
                      Concept("1", "10.00", "10.00"),
                  Transfers("0.01", {{"IVA", "0", "0.01"}})),
         {"El importe del traslado (0.01) es más que su tasa (0 %) de los conceptos en que cae (30.00) "
          "(0.00)."}},
        {"IVA on what the discount leaves",
         Document("subTotal=\"100.00\" descuento=\"10.00\" motivoDescuento=\"PRONTO PAGO\" total=\"106.00\"",
                  Concept("2", "50.00", "100.00"), Iva("16.00", "16.00")),
         {"El importe del traslado (16.00) es más que su tasa (16 %) de los conceptos en que cae (90.00) "
          "(14.40)."}},
        {"IVA at 16 and at 0 on two concepts",
         Document("subTotal=\"200.00\" total=\"216.00\"",
                  Concept("1", "100.00", "100.00") + Concept("1", "100.00", "100.00"),
                  "<cfdi:Impuestos totalImpuestosTrasladados=\"16.00\"><cfdi:Traslados><cfdi:Traslado "
                  "impuesto=\"IVA\" tasa=\"16\" importe=\"16.00\"/><cfdi:Traslado impuesto=\"IVA\" "
                  "tasa=\"0\" importe=\"0.00\"/></cfdi:Traslados></cfdi:Impuestos>"),
         {}},
        {"IVA at 16 and at 11 on the whole of the same concepts",
         Document("subTotal=\"100.00\" total=\"127.00\"", Concept("1", "100.00", "100.00"),
                  "<cfdi:Impuestos totalImpuestosTrasladados=\"27.00\"><cfdi:Traslados><cfdi:Traslado "
                  "impuesto=\"IVA\" tasa=\"16\" importe=\"16.00\"/><cfdi:Traslado impuesto=\"IVA\" "
                  "tasa=\"11\" importe=\"11.00\"/></cfdi:Traslados></cfdi:Impuestos>"),
         {"Los traslados de IVA caen sobre más (200.00) que los conceptos en que pueden caer (100.00)."}},
        {"IEPS above its rate of the concepts",
         Document("subTotal=\"5.00\" total=\"7.50\"", Concept("1", "5.00", "5.00"),
                  Transfers("2.50", {{"IEPS", "8", "2.50"}})),
         {"El importe del traslado (2.50) es más que su tasa (8 %) de los conceptos en que cae (5.00) "
          "(0.40)."}},
        {"IEPS at an odd rate, half a cent per concept",
         Document("subTotal=\"30.00\" total=\"31.00\"",
                  Concept("1", "15.00", "15.00") + Concept("1", "15.00", "15.00"),
                  Transfers("1.00", {{"IEPS", "3.3333", "1.00"}})),
         {}},
        // 3.3333 % of 30.005 is 1.000157: 1.01 rounded up.
        {"IEPS at an odd rate of the highest value one concept stands for",
         Document("subTotal=\"30.00\" total=\"31.01\"", Concept("1", "30.00", "30.00"),
                  Transfers("1.01", {{"IEPS", "3.3333", "1.01"}})),
         {}},
        {"IEPS a cent beyond its odd rate of one concept",
         Document("subTotal=\"30.00\" total=\"31.02\"", Concept("1", "30.00", "30.00"),
                  Transfers("1.02", {{"IEPS", "3.3333", "1.02"}})),
         {"El importe del traslado (1.02) es más que su tasa (3.3333 %) de los conceptos en que cae (30.00) "
          "(1.00)."}},
        {"IEPS on the whole importe beside a discount, as the waybill charges it",
         Document("subTotal=\"100.00\" descuento=\"10.00\" motivoDescuento=\"PRONTO PAGO\" "
                  "total=\"113.68\"",
                  Concept("1", "100.00", "100.00"),
                  Transfers("23.68", {{"IEPS", "8", "8.00"}, {"IVA", "16", "15.68"}})),
         {}},
        {"IEPS at 8 and at 3 on the whole of the same concepts",
         Document("subTotal=\"100.00\" total=\"111.00\"", Concept("1", "100.00", "100.00"),
                  Transfers("11.00", {{"IEPS", "8", "8.00"}, {"IEPS", "3", "3.00"}})),
         {"Los traslados de IEPS caen sobre más (200.00) que los conceptos en que pueden caer (100.00)."}},
        {"IEPS above its rate and the IVA on it",
         Document("subTotal=\"100.00\" total=\"150.00\"", Concept("1", "100.00", "100.00"),
                  Transfers("50.00", {{"IEPS", "8", "30.00"}, {"IVA", "16", "20.00"}})),
         {"El importe del traslado (30.00) es más que su tasa (8 %) de los conceptos en que cae (100.00) "
          "(8.00)."}},
        {"amount that is no number",
         Document("subTotal=\"100.00\" total=\"116.00\"", Concept("2", "50.00", "1,00.00"), taxes16),
         {"El importe del concepto 1 no es un número: \"1,00.00\".",
          "El subtotal (100.00) no es la suma de los importes de los conceptos (0.00)."}},
    };
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += (text.empty() ? "" : "\n") + l;
    return text;
}

} // namespace

TEST(FigureCheck, EachDocumentAddsUpOrGivesOneLinePerFault) {
    for (const FigureCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const TDocumentCheck check = CheckFigures(c.document);
        EXPECT_EQ(check.valid, c.lines.empty());
        EXPECT_EQ(check.message, Lines(c.lines));
        EXPECT_EQ(check.fields.size(), c.lines.size());
    }
}

namespace {

// The document of a generated sale with that IVA.
std::string SaleDocument(const taxbound::Sale& sale, const taxbound::Written& iva) {
    using taxbound::Text;
    std::string concepts;
    for (const taxbound::Line& l : sale.lines)
        concepts += Concept(Text(l.cantidad), Text(l.precio), Text(l.importe));
    std::string head = "subTotal=\"" + Text(taxbound::Subtotal(sale)) + "\"";
    if (sale.descuento.digits != 0)
        head += " descuento=\"" + Text(sale.descuento) + "\" motivoDescuento=\"PROMOCION\"";
    head += " total=\"" + Text(taxbound::Total(sale, iva)) + "\"";
    std::vector<std::array<std::string, 3>> taxes = {{"IVA", Text(sale.ivaRate), Text(iva)}};
    if (sale.ieps)
        taxes.push_back({"IEPS", Text(sale.iepsRate), Text(sale.iepsImporte)});
    return Document(head, concepts, Transfers(Text(taxbound::Transferred(sale, iva)), taxes));
}

} // namespace

// Over generated sales, the IVA at the authority's bound as computed on its own passes, and one unit
// of its last decimal more is refused, on the IVA alone.
TEST(FigureCheck, AnIvaUpToTheAuthoritysBoundPassesAndAUnitAboveItIsRefused) {
    std::mt19937 rng(69);
    for (int i = 0; i < 600; ++i) {
        const taxbound::Sale sale = taxbound::MakeSale(rng);
        SCOPED_TRACE(std::to_string(i) + ": " + sale.kind);
        const std::string within = SaleDocument(sale, taxbound::IvaWithin(sale));
        const TDocumentCheck passed = CheckFigures(within);
        EXPECT_TRUE(passed.valid) << passed.message << "\n" << within;
        const TDocumentCheck refused = CheckFigures(SaleDocument(sale, taxbound::IvaAbove(sale)));
        EXPECT_FALSE(refused.valid);
        EXPECT_EQ(refused.message.rfind("El importe del traslado (" +
                                            taxbound::Text(taxbound::IvaAbove(sale)) +
                                            ") es más que su tasa (" + taxbound::Text(sale.ivaRate) + " %)",
                                        0),
                  0u)
            << refused.message;
        EXPECT_EQ(refused.fields, std::vector<std::string>{"Traslado@importe"});
    }
}

TEST(FigureCheck, AFuelConceptIsItsLitresTimesThePriceFileAmount) {
    // The calculator's Premium: the public price 9.57 written, the Pemex price and IEPS 9.6238 a litre.
    const std::string document =
        Document("subTotal=\"96.24\" total=\"96.24\"",
                 Concept("10", "9.57", "96.24", "COMBUSTIBLE 32012 PEMEX PREMIUM"), "<cfdi:Impuestos/>");
    EXPECT_FALSE(CheckFigures(document).valid);
    IssueValidation::TFigureRules rules;
    rules.fuels = {{"COMBUSTIBLE 32011 PEMEX MAGNA", 7.72}, {"COMBUSTIBLE 32012 PEMEX PREMIUM", 9.6238}};
    const TDocumentCheck check = CheckFigures(document, rules);
    EXPECT_TRUE(check.valid) << check.message;
}

TEST(FigureCheck, TheServicesAmountOfTheInvoiceIsInItsTotal) {
    const std::string document = Document("subTotal=\"100.00\" total=\"141.00\"",
                                          Concept("2", "50.00", "100.00"), Iva("16.00", "16.00"));
    EXPECT_FALSE(CheckFigures(document).valid);
    IssueValidation::TFigureRules rules;
    rules.services = 25;
    const TDocumentCheck check = CheckFigures(document, rules);
    EXPECT_TRUE(check.valid) << check.message;
}

TEST(FigureCheck, ATextThatIsNoDocumentIsNeverPassed) {
    for (const std::string text : {"", "<cfdi:Comprobante", "<Otro total=\"1\"/>"}) {
        SCOPED_TRACE(text);
        const TDocumentCheck check = CheckFigures(text);
        EXPECT_FALSE(check.valid);
        EXPECT_EQ(check.message.rfind("No se pudieron revisar las cifras", 0), 0u) << check.message;
    }
}

TEST(FigureCheck, TwoChecksJoinedKeepEveryLineOnce) {
    TDocumentCheck schema{false,
                          "Falta el método de pago.\nEl total no es válido: \"x\".",
                          {"Comprobante@metodoDePago", "Comprobante@total"}};
    TDocumentCheck figures{false,
                           "El total no es válido: \"x\".\nEl subtotal (2) no es la suma.",
                           {"Comprobante@total", "Comprobante@subTotal"}};
    const TDocumentCheck joined = IssueValidation::Joined(schema, figures);
    EXPECT_FALSE(joined.valid);
    EXPECT_EQ(joined.message,
              "Falta el método de pago.\nEl total no es válido: \"x\".\nEl subtotal (2) no es la suma.");
    EXPECT_EQ(joined.fields, (std::vector<std::string>{"Comprobante@metodoDePago", "Comprobante@total",
                                                       "Comprobante@subTotal"}));
    EXPECT_TRUE(IssueValidation::Joined(TDocumentCheck{true, "", {}}, TDocumentCheck{true, "", {}}).valid);
}

TEST(ColumnCheck, EveryValueFitsItsColumnOrIsRefusedNamingTheField) {
    struct Case {
        const char* name;
        double total;
        std::string currency; // run kind: MXN, USD
        double usdSale;
        std::string rfc;
        std::string serie;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"total of 9,999,999,999.99", 9999999999.99, "MXN", 1, "BBB010101BB1", "A", ""},
        {"total of 10,000,000,000.00", 10000000000.00, "MXN", 1, "BBB010101BB1", "A",
         "El total \"10000000000.00\" no cabe en la tabla de comprobantes del mes: admite 13 caracteres."},
        {"dollars that are too many pesos", 600000000.00, "USD", 20, "BBB010101BB1", "A",
         "El total \"12000000000.00\" no cabe en la tabla de comprobantes del mes: admite 13 caracteres."},
        {"RFC of 13 with blanks", 116, "MXN", 1, " BBB010101BB1 ", "A",
         "El RFC del receptor \" BBB010101BB1 \" no cabe en la tabla de comprobantes del mes: admite 13 "
         "caracteres."},
        {"serie of 11", 116, "MXN", 1, "BBB010101BB1", "ABCDEFGHIJK",
         "La serie \"ABCDEFGHIJK\" no cabe en la tabla de comprobantes del mes: admite 10 caracteres."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIssueRun run;
        run.serie = c.serie;
        run.folio = 12;
        run.displayDateText = "13/12/2026 12:00:00";
        run.currencyKind = c.currency == "USD" ? CurrencyKind::USD : CurrencyKind::MXN;
        run.options.usdSale = c.usdSale;
        const TDocumentCheck check = CheckColumns(
            IssueValidation::RecordedColumns(run, "Matriz", c.rfc, c.total, c.total * 0.16 / 1.16));
        EXPECT_EQ(check.valid, c.message.empty());
        EXPECT_EQ(check.message, c.message);
    }
}

TEST(ColumnCheck, TheLimitsAreTheCataloguesAndOtherValuesPass) {
    const TDocumentCheck check = CheckColumns({{"CFD_Reports", "moneda", "Pesos"},
                                               {"CFD_Reports", "moneda", "MXN"},
                                               {"cfd", "ivaex", "123456789012345"},
                                               {"sin_tabla", "total", "123456789012345"},
                                               {"CFD_Reports", "rfc_fac", "ÑAAA010101AA1"}});
    EXPECT_FALSE(check.valid);
    EXPECT_EQ(check.message, "La moneda \"Pesos\" no cabe en la tabla de reportes: admite 3 caracteres.");
    EXPECT_EQ(check.fields, std::vector<std::string>{"CFD_Reports.moneda"});
}
