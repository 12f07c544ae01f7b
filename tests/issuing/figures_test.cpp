// The check that a document's figures add up and that its records fit their columns, made by every
// road before the folio: tables of documents that add up and of documents that do not, with the
// line each fault gives.

#include "ColumnCheck.h"
#include "FigureCheck.h"
#include "IssueRun.h"
#include "TaxBoundSales.h"
#include "WrittenAmount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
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
    // Builds the whole document around the given parts. The head's attributes go into the root
    // element after its fixed serie and folio, so `head` needs no blank at either end. Concepts go
    // inside Conceptos, and `taxes` is placed after it exactly as written, so a caller passes a
    // whole Impuestos element, or "<cfdi:Impuestos/>" for none. A Complemento is added only when
    // `local` is non-empty. No figure is computed here: every total is whatever the caller writes.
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
    // The three figures are written as given and never derived from each other, so a case can make
    // the importe disagree with cantidad times precio, as 1.1235 x 1234.5678 written 1386.98 does.
    // The unit is always PZA, and only the fuel test passes its own description.
    return "<cfdi:Concepto cantidad=\"" + cantidad + "\" unidad=\"PZA\" descripcion=\"" + descripcion +
           "\" valorUnitario=\"" + precio + "\" importe=\"" + importe + "\"/>";
}

std::string Iva(const std::string& total, const std::string& importe) {
    // The transferred total and the single row's amount are separate arguments, so a case can make
    // them disagree, as Iva("19.00", "16.00") does. The rate is always 16.
    return "<cfdi:Impuestos totalImpuestosTrasladados=\"" + total +
           "\"><cfdi:Traslados><cfdi:Traslado impuesto=\"IVA\" tasa=\"16\" importe=\"" + importe +
           "\"/></cfdi:Traslados></cfdi:Impuestos>";
}

// Transferred taxes of that total, each {impuesto, tasa, importe}.
std::string Transfers(const std::string& total, const std::vector<std::array<std::string, 3>>& taxes) {
    // The total is written as passed and not summed from the rows, so a case can make it wrong on
    // purpose.
    std::string text = "<cfdi:Impuestos totalImpuestosTrasladados=\"" + total + "\"><cfdi:Traslados>";
    // Rows are written in the order given; an empty list leaves an empty Traslados element.
    for (const auto& [impuesto, tasa, importe] : taxes)
        text += "<cfdi:Traslado impuesto=\"" + impuesto + "\" tasa=\"" + tasa + "\" importe=\"" + importe +
                "\"/>";
    return text + "</cfdi:Traslados></cfdi:Impuestos>";
}

// Ten concepts of one unit at that price and importe.
std::string TenLines(const std::string& precio, const std::string& importe) {
    // Every line is identical. Price and importe are separate so the price can carry more decimals
    // than its rounded importe: 99.8443 is written 99.84.
    std::string concepts;
    for (int i = 0; i < 10; ++i)
        concepts += Concept("1", precio, importe);
    return concepts;
}

// Six concepts of 7 x 187.259.
std::string SixLines() {
    std::string concepts;
    // 7 x 187.259 is 1310.813, written 1310.81. The six lines sum to 7864.86, the subtotal of the
    // two discounted cases built on them.
    for (int i = 0; i < 6; ++i)
        concepts += Concept("7", "187.259", "1310.81");
    return concepts;
}

// One row of a case table. The name labels failures through SCOPED_TRACE, and the document is the
// full text handed to CheckFigures. The lines are the exact message lines expected, in the order
// the check must give them, since the joined message is compared as one string.
struct FigureCase {
    const char* name;
    std::string document;
    std::vector<std::string> lines; // empty: the document adds up
};

// ExpectChecked checks each case: valid exactly when no line is expected, message equal to the
// lines joined, one field per line. With a written discount the total is 100.00 - 10.00 + 14.40 =
// 104.40. Leave the discount out of the head and the expected total becomes 100.00 + 14.40 =
// 114.40. A refusal's expected total is built from the rows, not the written transferred total: a
// 16.01 total over a 16.00 row expects 116.00.
std::vector<FigureCase> Cases() {
    // The IVA of a 100.00 base, shared by the cases whose concepts' importes come to 100.00. The
    // "subtotal not the concepts'" case keeps it and expects only the subtotal line.
    const std::string taxes16 = Iva("16.00", "16.00");
    // Retained taxes come off the total: 1000.00 + 160.00 - 206.67 = 953.33. Local taxes count
    // too: 100.00 + 16.00 + 3.00 - 1.00 = 118.00. Six-decimal figures stay at six: 1.123456 x
    // 1234.5678 = 1386.9826023, written 1386.982602, with 221.917216 of IVA. A bound is the rate
    // of the highest value the base stands for, rounded up: 16 % of 123.465 is 19.7544, so 19.76.
    // With IEPS, the IVA's base includes it: 16 % of 108.005 is 17.2808, so 17.29.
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
         {"El importe del traslado de IEPS al 0 % (0.01) es más que su tasa de los conceptos en que cae "
          "(100.00): puede ser a lo más 0.00.",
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
         {"El importe del traslado de IVA al 16 % (39.51) es más que su tasa de los conceptos en que cae "
          "(123.46): puede ser a lo más 19.76."}},
        {"huge IVA on small concepts",
         Document("subTotal=\"12420.68\" total=\"100012419.68\"", Concept("1", "12420.68", "12420.68"),
                  Iva("99999999.00", "99999999.00")),
         {"El importe del traslado de IVA al 16 % (99999999.00) es más que su tasa de los conceptos en que "
          "cae (12420.68): puede ser a lo más 1987.31."}},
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
         {"El importe del traslado de IVA al 16 % (17.30) es más que su tasa de los conceptos en que cae "
          "(108.00): puede ser a lo más 17.29."}},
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
         {"El importe del traslado de IVA al 16 % (3.22) es más que su tasa de los conceptos en que cae "
          "(20.00): puede ser a lo más 3.21."}},
        // 16 % of 10.005 is 1.6008: each concept may carry 1.61.
        {"each concept's rate rounded up on its own",
         Document("subTotal=\"20.00\" total=\"23.22\"",
                  Concept("1", "10.00", "10.00") + Concept("1", "10.00", "10.00"), Iva("3.22", "3.22")),
         {}},
        {"a cent beyond the rounding of two concepts",
         Document("subTotal=\"20.00\" total=\"23.23\"",
                  Concept("1", "10.00", "10.00") + Concept("1", "10.00", "10.00"), Iva("3.23", "3.23")),
         {"El importe del traslado de IVA al 16 % (3.23) es más que su tasa de los conceptos en que cae "
          "(20.00): puede ser a lo más 3.22."}},
        // 2 x 12.345 at 50 %: the IVA charged on the net 12.345 before it was written 12.34.
        {"IVA on the net before its discount was rounded",
         Document("subTotal=\"24.69\" descuento=\"12.35\" motivoDescuento=\"PROMOCION\" total=\"14.32\"",
                  Concept("2", "12.345", "24.69"), Iva("1.98", "1.98")),
         {}},
        {"a cent beyond the IVA of the net before it was rounded",
         Document("subTotal=\"24.69\" descuento=\"12.35\" motivoDescuento=\"PROMOCION\" total=\"14.33\"",
                  Concept("2", "12.345", "24.69"), Iva("1.99", "1.99")),
         {"El importe del traslado de IVA al 16 % (1.99) es más que su tasa de los conceptos en que cae "
          "(12.34): puede ser a lo más 1.98."}},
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
         {"El importe del traslado de IVA al 16 % (1.975201) es más que su tasa de los conceptos en que cae "
          "(12.34): puede ser a lo más 1.975200."}},
        {"IVA of six decimals within half a cent of its rate, beyond its bound",
         Document("subTotal=\"24.69\" descuento=\"12.35\" motivoDescuento=\"PROMOCION\" "
                  "total=\"14.319400\"",
                  Concept("2", "12.345", "24.69"), Iva("1.979400", "1.979400")),
         {"El importe del traslado de IVA al 16 % (1.979400) es más que su tasa de los conceptos en que cae "
          "(12.34): puede ser a lo más 1.975200."}},
        // A tax written without cents is held to the cent: 16 % of 100.005 is 16.0008, so 16.01.
        {"IVA written without cents, a unit over its rate",
         Document("subTotal=\"100.00\" total=\"117.00\"", Concept("1", "100.00", "100.00"), Iva("17", "17")),
         {"El importe del traslado de IVA al 16 % (17) es más que su tasa de los conceptos en que cae "
          "(100.00): puede ser a lo más 16.01."}},
        {"IVA written without cents, at its rate",
         Document("subTotal=\"100.00\" total=\"116\"", Concept("1", "100.00", "100.00"), Iva("16", "16")),
         {}},
        {"IEPS written without cents, a unit over its rate",
         Document("subTotal=\"100.00\" total=\"109\"", Concept("1", "100.00", "100.00"),
                  Transfers("9", {{"IEPS", "8", "9"}})),
         {"El importe del traslado de IEPS al 8 % (9) es más que su tasa de los conceptos en que cae "
          "(100.00): puede ser a lo más 8.01."}},
        {"IVA of six decimals at the bound of 100.00",
         Document("subTotal=\"100.00\" total=\"116.000800\"", Concept("1", "100.00", "100.00"),
                  Iva("16.000800", "16.000800")),
         {}},
        {"IVA of six decimals a millionth beyond the bound of 100.00",
         Document("subTotal=\"100.00\" total=\"116.000801\"", Concept("1", "100.00", "100.00"),
                  Iva("16.000801", "16.000801")),
         {"El importe del traslado de IVA al 16 % (16.000801) es más que su tasa de los conceptos en que cae "
          "(100.00): puede ser a lo más 16.000800."}},
        // Ten lines of 99.8443 written 99.84, each charged 15.98 (16 % of 99.8443 is 15.975088): the
        // bound is each line's (16 % of 99.845 rounded up, 15.98), summed.
        {"ten lines whose IVA leans the same way",
         Document("subTotal=\"998.40\" total=\"1158.20\"", TenLines("99.8443", "99.84"),
                  Iva("159.80", "159.80")),
         {}},
        {"a cent beyond the ten lines' bounds",
         Document("subTotal=\"998.40\" total=\"1158.21\"", TenLines("99.8443", "99.84"),
                  Iva("159.81", "159.81")),
         {"El importe del traslado de IVA al 16 % (159.81) es más que su tasa de los conceptos en que cae "
          "(998.40): puede ser a lo más 159.80."}},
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
         {"El importe del traslado de IVA al 16 % (629.25) es más que su tasa de los conceptos en que cae "
          "(3932.40): puede ser a lo más 629.24."}},
        {"IVA at 0 % over three concepts",
         Document("subTotal=\"30.00\" total=\"30.01\"",
                  Concept("1", "10.00", "10.00") + Concept("1", "10.00", "10.00") +
                      Concept("1", "10.00", "10.00"),
                  Transfers("0.01", {{"IVA", "0", "0.01"}})),
         {"El importe del traslado de IVA al 0 % (0.01) es más que su tasa de los conceptos en que cae "
          "(30.00): puede ser a lo más 0.00."}},
        {"IVA on what the discount leaves",
         Document("subTotal=\"100.00\" descuento=\"10.00\" motivoDescuento=\"PRONTO PAGO\" total=\"106.00\"",
                  Concept("2", "50.00", "100.00"), Iva("16.00", "16.00")),
         {"El importe del traslado de IVA al 16 % (16.00) es más que su tasa de los conceptos en que cae "
          "(90.00): puede ser a lo más 14.41."}},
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
         {"Los traslados de IVA al 16 % (16.00) y al 11 % (11.00) caen sobre más (200.00) que los conceptos "
          "en que pueden caer (100.00): con las demás tasas como están, los del 16 % pueden sumar a lo más "
          "0.01; los del 11 %, a lo más 0.01."}},
        {"IEPS above its rate of the concepts",
         Document("subTotal=\"5.00\" total=\"7.50\"", Concept("1", "5.00", "5.00"),
                  Transfers("2.50", {{"IEPS", "8", "2.50"}})),
         {"El importe del traslado de IEPS al 8 % (2.50) es más que su tasa de los conceptos en que cae "
          "(5.00): puede ser a lo más 0.41."}},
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
         {"El importe del traslado de IEPS al 3.3333 % (1.02) es más que su tasa de los conceptos en que cae "
          "(30.00): puede ser a lo más 1.01."}},
        {"IEPS on the whole importe beside a discount, as the waybill charges it",
         Document("subTotal=\"100.00\" descuento=\"10.00\" motivoDescuento=\"PRONTO PAGO\" "
                  "total=\"113.68\"",
                  Concept("1", "100.00", "100.00"),
                  Transfers("23.68", {{"IEPS", "8", "8.00"}, {"IVA", "16", "15.68"}})),
         {}},
        {"IEPS at 8 and at 3 on the whole of the same concepts",
         Document("subTotal=\"100.00\" total=\"111.00\"", Concept("1", "100.00", "100.00"),
                  Transfers("11.00", {{"IEPS", "8", "8.00"}, {"IEPS", "3", "3.00"}})),
         {"Los traslados de IEPS al 8 % (8.00) y al 3 % (3.00) caen sobre más (200.00) que los conceptos en "
          "que pueden caer (100.00): con las demás tasas como están, los del 8 % pueden sumar a lo más 0.02; "
          "los del 3 %, a lo más 0.01."}},
        {"IEPS above its rate and the IVA on it",
         Document("subTotal=\"100.00\" total=\"150.00\"", Concept("1", "100.00", "100.00"),
                  Transfers("50.00", {{"IEPS", "8", "30.00"}, {"IVA", "16", "20.00"}})),
         {"El importe del traslado de IEPS al 8 % (30.00) es más que su tasa de los conceptos en que cae "
          "(100.00): puede ser a lo más 8.01."}},
        {"amount that is no number",
         Document("subTotal=\"100.00\" total=\"116.00\"", Concept("2", "50.00", "1,00.00"), taxes16),
         {"El importe del concepto 1 no es un número: \"1,00.00\".",
          "El subtotal (100.00) no es la suma de los importes de los conceptos (0.00)."}},
    };
}

// Joins the expected lines with newlines and no trailing one, the form the check's message is
// compared in. No lines give the empty message that valid cases expect.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += (text.empty() ? "" : "\n") + l;
    return text;
}

// Runs every case through CheckFigures with no rules. Validity must match whether any line is
// expected, and the message must equal the lines joined exactly. The number of fields must equal
// the number of lines, so each fault is expected to name one field.
void ExpectChecked(const std::vector<FigureCase>& cases) {
    for (const FigureCase& c : cases) {
        // Labels any failure below with the case's name, since every case shares the same three
        // expectations.
        SCOPED_TRACE(c.name);
        const TDocumentCheck check = CheckFigures(c.document);
        EXPECT_EQ(check.valid, c.lines.empty());
        EXPECT_EQ(check.message, Lines(c.lines));
        EXPECT_EQ(check.fields.size(), c.lines.size());
    }
}

// A document of those concepts (their importes summing to `subTotal`) and transferred taxes, each
// {impuesto, tasa, importe}, its totals their sums.
std::string Taxed(const std::string& subTotal, const std::string& concepts,
                  const std::vector<std::array<std::string, 3>>& taxes) {
    // The transferred total is summed from the rows' amounts, so the written transferred total
    // always agrees with its rows.
    TWrittenAmount transferred;
    for (const auto& tax : taxes)
        transferred += *TWrittenAmount::Parse(tax[2]);
    // The total is the subtotal plus the transferred sum; these documents carry no discount or
    // retained tax. Parse's result is dereferenced, so every amount passed must be text Parse
    // accepts.
    const TWrittenAmount total = *TWrittenAmount::Parse(subTotal) + transferred;
    return Document("subTotal=\"" + subTotal + "\" total=\"" + total.Text() + "\"", concepts,
                    Transfers(transferred.Text(), taxes));
}

// `count` concepts of one unit at that price.
std::string Repeated(int count, const std::string& precio) {
    // With one unit each, a concept's price and importe are the same text, so the subtotal is
    // count times precio: 100 x 100.00 = 10000.00.
    std::string concepts;
    for (int i = 0; i < count; ++i)
        concepts += Concept("1", precio, precio);
    return concepts;
}

// `count` rows of that tax, rate and amount.
std::vector<std::array<std::string, 3>> RowsOf(int count, const std::string& impuesto,
                                               const std::string& tasa, const std::string& importe) {
    // The same three texts repeated count times, one row each.
    return std::vector<std::array<std::string, 3>>(size_t(count), {impuesto, tasa, importe});
}

std::vector<std::array<std::string, 3>> Joined(std::vector<std::array<std::string, 3>> first,
                                               const std::vector<std::array<std::string, 3>>& second) {
    // `first` is taken by value, so the caller's vector is left as it was, and the result keeps
    // first's rows ahead of second's.
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A ticket of a hundred lines of 3.00 to 12.00 (751.94), one IVA row at 16 % for each line, the
// row's amount in cents given by its line's price in cents; and the same amounts in one row.
std::string Ticket(const std::function<int(int)>& rowCents, bool oneRow = false) {
    // Builds a hundred one-unit lines and one IVA row per line, each row's cents computed by
    // rowCents from its line's price in cents. These go to Taxed with the fixed subtotal 751.94,
    // so the transferred total and total follow whatever the rows come to.
    std::string concepts;
    std::vector<std::array<std::string, 3>> rows;
    // Running sum of the rows' cents, used only when oneRow folds them into a single row.
    int cents = 0;
    // Formats a count of cents as units and two-digit cents: 1205 gives "12.05", 300 gives "3.00".
    const auto text = [](int c) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%d.%02d", c / 100, c % 100);
        return std::string(buffer);
    };
    for (int i = 0; i < 100; ++i) {
        // i * 7919 % 901 reads as (i * 7919) % 901, a spread of 0 to 900 added to 300, so prices
        // run from 3.00 to 12.00. Because 7919 shares no factor with 901, only i = 0 gives a price
        // of 3.00 among these hundred.
        const int price = 300 + i * 7919 % 901;
        concepts += Concept("1", text(price), text(price));
        // rowCents is called once for the row and again for the running sum, so it must give the
        // same cents for the same price.
        rows.push_back({"IVA", "16", text(rowCents(price))});
        cents += rowCents(price);
    }
    // One row of the hundred rows' sum replaces them, so the same amount is held as a single row.
    // The expected line then changes only from the plural wording to the singular.
    if (oneRow)
        rows = {{"IVA", "16", text(cents)}};
    return Taxed("751.94", concepts, rows);
}

// Rows of one tax at one rate are summed and the sum held to the rate's bound once; rates of one
// tax together count no concept's base twice and are no more than the highest rate's bound. Each
// case at its bound passes and a unit above it is refused.
std::vector<FigureCase> RowCases() {
    // The shared middle of the plural refusal line, used when several rows at one rate are held as
    // their sum.
    const std::string over = " son más que su tasa de los conceptos en que caen ";
    // One concept of 100.00 carries at most 16 % of 100.005, 16.0008 rounded up to 16.01, however
    // many rows share it. So 8.01 + 8.01 = 16.02 is refused while 8.00 + 8.01 passes. Rates
    // compare by value: "16" and "16.00" are one rate. In the tickets, (c * 20 + 50) / 100 is 20 %
    // rounded half up. (c * 16 + 8 + 99) / 100 is 16 % of c plus half a cent, rounded up: 300
    // cents give 4907 / 100 = 49. Only the 300-cent line gains a cent, giving 120.87.
    return {
        {"two rows of 8.01 on one concept of 100.00",
         Taxed("100.00", Repeated(1, "100.00"), RowsOf(2, "IVA", "16", "8.01")),
         {"Los importes de los traslados de IVA al 16 % (16.02)" + over +
          "(100.00): pueden sumar a lo más 16.01."}},
        {"two rows up to the bound of one concept of 100.00",
         Taxed("100.00", Repeated(1, "100.00"),
               Joined(RowsOf(1, "IVA", "16", "8.00"), RowsOf(1, "IVA", "16.00", "8.01"))),
         {}},
        {"ten rows of 1.61 on one concept of 100.00",
         Taxed("100.00", Repeated(1, "100.00"), RowsOf(10, "IVA", "16", "1.61")),
         {"Los importes de los traslados de IVA al 16 % (16.10)" + over +
          "(100.00): pueden sumar a lo más 16.01."}},
        {"ten rows up to the bound of one concept of 100.00",
         Taxed("100.00", Repeated(1, "100.00"),
               Joined(RowsOf(9, "IVA", "16", "1.60"), RowsOf(1, "IVA", "16", "1.61"))),
         {}},
        {"a ticket whose rows are 20 % of their lines, at 16 %",
         Ticket([](int c) { return (c * 20 + 50) / 100; }),
         {"Los importes de los traslados de IVA al 16 % (150.38)" + over +
          "(751.94): pueden sumar a lo más 120.86."}},
        {"the same ticket's 20 % in one row",
         Ticket([](int c) { return (c * 20 + 50) / 100; }, true),
         {"El importe del traslado de IVA al 16 % (150.38) es más que su tasa de los conceptos en que cae "
          "(751.94): puede ser a lo más 120.86."}},
        {"a ticket whose rows are each its line's 16 %",
         Ticket([](int c) { return (c * 16 + 50) / 100; }),
         {}},
        // 16 % of each price and half a cent, rounded up: 120.86 in all.
        {"a ticket whose rows are each its line's bound",
         Ticket([](int c) { return (c * 16 + 8 + 99) / 100; }),
         {}},
        {"a cent beyond the ticket's bounds, in one line's row",
         Ticket([](int c) { return (c * 16 + 8 + 99) / 100 + (c == 300 ? 1 : 0); }),
         {"Los importes de los traslados de IVA al 16 % (120.87)" + over +
          "(751.94): pueden sumar a lo más 120.86."}},
        {"a hundred rows of 17.00 on a hundred concepts of 100.00",
         Taxed("10000.00", Repeated(100, "100.00"), RowsOf(100, "IVA", "16", "17.00")),
         {"Los importes de los traslados de IVA al 16 % (1700.00)" + over +
          "(10000.00): pueden sumar a lo más 1601.00."}},
        {"a hundred rows up to the bounds of a hundred concepts of 100.00",
         Taxed("10000.00", Repeated(100, "100.00"), RowsOf(100, "IVA", "16", "16.01")),
         {}},
        {"two IEPS rows of 4.01 on one concept of 100.00",
         Taxed("100.00", Repeated(1, "100.00"), RowsOf(2, "IEPS", "8", "4.01")),
         {"Los importes de los traslados de IEPS al 8 % (8.02)" + over +
          "(100.00): pueden sumar a lo más 8.01."}},
        {"two IEPS rows up to the bound of one concept of 100.00",
         Taxed("100.00", Repeated(1, "100.00"),
               Joined(RowsOf(1, "IEPS", "8", "4.00"), RowsOf(1, "IEPS", "8", "4.01"))),
         {}},
        // Each of two concepts of 50.00 at one rate, charged its bound (8.01 and 4.01) in two rows.
        {"rows at 16 % and at 8 % up to the bounds of two concepts",
         Taxed("100.00", Repeated(2, "50.00"),
               {{"IVA", "16", "4.00"}, {"IVA", "8", "2.00"}, {"IVA", "16", "4.01"}, {"IVA", "8", "2.01"}}),
         {}},
        // 8.01 stands on 50.0625 at 16 %, 4.02 on 50.25 at 8 %: beyond 100.01 and, for each concept,
        // the 0.12 its bound at 8 % (4.01, on 50.125) adds to its highest value.
        {"rows at 16 % and at 8 % a cent beyond the bounds of two concepts",
         Taxed("100.00", Repeated(2, "50.00"),
               {{"IVA", "16", "4.00"}, {"IVA", "8", "2.01"}, {"IVA", "16", "4.01"}, {"IVA", "8", "2.01"}}),
         {"Los traslados de IVA al 16 % (8.01) y al 8 % (4.02) caen sobre más (100.31) que los conceptos en "
          "que pueden caer (100.00): con las demás tasas como están, los del 16 % pueden sumar a lo más "
          "8.00; los del 8 %, a lo más 4.01."}},
        {"half a concept's IVA at 16 % and all of it at 8 %",
         Taxed("100.00", Repeated(1, "100.00"), {{"IVA", "16", "8.00"}, {"IVA", "8", "8.00"}}),
         {"Los traslados de IVA al 16 % (8.00) y al 8 % (8.00) caen sobre más (150.00) que los conceptos en "
          "que pueden caer (100.00): con las demás tasas como están, los del 16 % pueden sumar a lo más "
          "0.02; los del 8 %, a lo más 4.01."}},
        // A hundred concepts of 1.00 carry at most 0.17 each at 16 %: 17.00 in all, whatever the rates.
        {"rates at 16 % and at 8 % up to the bound of the highest",
         Taxed("100.00", Repeated(100, "1.00"), {{"IVA", "16", "16.99"}, {"IVA", "8", "0.01"}}),
         {}},
        {"rates at 16 % and at 8 % a cent beyond the bound of the highest",
         Taxed("100.00", Repeated(100, "1.00"),
               {{"IVA", "16", "8.50"}, {"IVA", "8", "0.01"}, {"IVA", "16", "8.50"}}),
         {"Los importes de los traslados de IVA al 16 % y al 8 % (17.01) son más que su tasa más alta (16 %) "
          "de los conceptos en que caen (100.00): pueden sumar a lo más 17.00."}},
        // A hundred concepts of 198.95 each carry at most 15.92 of IEPS at 8 % (1592.00 in all): the
        // IVA of each is at most 16 % of 214.875, 34.38, however the IEPS was shared.
        {"IVA up to each concept's with its own IEPS",
         Taxed("19895.00", Repeated(100, "198.95"), {{"IVA", "16", "3438.00"}, {"IEPS", "8", "1592.00"}}),
         {}},
        {"IVA a cent beyond each concept's with its own IEPS",
         Taxed("19895.00", Repeated(100, "198.95"), {{"IVA", "16", "3438.01"}, {"IEPS", "8", "1592.00"}}),
         {"El importe del traslado de IVA al 16 % (3438.01) es más que su tasa de los conceptos en que cae "
          "(21487.00): puede ser a lo más 3438.00."}},
        // Each concept its own half unit: 16 % of 10.005 and of 10.1234565, rounded up at the sixth.
        {"concepts of 2 and 6 decimals, each its own half unit",
         Taxed("20.123456", Concept("1", "10.00", "10.00") + Concept("1", "10.123456", "10.123456"),
               {{"IVA", "16", "3.220554"}}),
         {}},
        {"a millionth beyond the concepts' own half units",
         Taxed("20.123456", Concept("1", "10.00", "10.00") + Concept("1", "10.123456", "10.123456"),
               {{"IVA", "16", "3.220555"}}),
         {"El importe del traslado de IVA al 16 % (3.220555) es más que su tasa de los conceptos en que cae "
          "(20.123456): puede ser a lo más 3.220554."}},
    };
}

} // namespace

// Every row of Cases must give exactly its expected lines, or none.
TEST(FigureCheck, EachDocumentAddsUpOrGivesOneLinePerFault) {
    ExpectChecked(Cases());
}

// Rows at one rate, however split or spread over rates, must pass up to their bound and give the
// expected line beyond it.
TEST(FigureCheck, RowsOfATaxAreHeldToTheBoundOnceHoweverManyAndAtHoweverManyRates) {
    ExpectChecked(RowCases());
}

namespace {

// A document of concepts of one unit at those importes, that discount (none when empty) and those
// transferred rows, each {impuesto, tasa, importe}, its totals their sums.
std::string Charged(const std::vector<std::string>& importes, const std::string& descuento,
                    const std::vector<std::array<std::string, 3>>& rows) {
    // Writes one single-unit concept per importe while summing them into the subtotal, so the
    // subtotal always matches the concepts.
    TWrittenAmount subTotal;
    std::string concepts;
    for (const std::string& importe : importes) {
        concepts += Concept("1", importe, importe);
        subTotal += *TWrittenAmount::Parse(importe);
    }
    TWrittenAmount transferred;
    for (const auto& row : rows)
        transferred += *TWrittenAmount::Parse(row[2]);
    // The total is the subtotal plus every transferred row, less the discount when one is written;
    // no retained taxes appear.
    TWrittenAmount total = subTotal + transferred;
    std::string head = "subTotal=\"" + subTotal.Text() + "\"";
    // An empty descuento leaves out both the attribute and its motive, and the total then stays
    // undiscounted.
    if (!descuento.empty()) {
        head += " descuento=\"" + descuento + "\" motivoDescuento=\"PROMOCION\"";
        total -= *TWrittenAmount::Parse(descuento);
    }
    return Document(head + " total=\"" + total.Text() + "\"", concepts, Transfers(transferred.Text(), rows));
}

// `rows` with those of `impuesto` at `tasa` (every one of `impuesto` when `tasa` is empty) adding up
// to `sum`: each kept while the sum leaves room for it, the last taking what is left; written with the
// decimals of `sum` or their own, the more.
std::vector<std::array<std::string, 3>> Summing(std::vector<std::array<std::string, 3>> rows,
                                                const std::string& impuesto, const std::string& tasa,
                                                const TWrittenAmount& sum) {
    // Indices of the rows to rewrite: those of the tax and, unless tasa is empty, of a rate equal
    // in value, so "16" also picks rows written "16.00".
    std::vector<size_t> chosen;
    for (size_t at = 0; at < rows.size(); ++at)
        if (rows[at][0] == impuesto &&
            (tasa.empty() || *TWrittenAmount::Parse(rows[at][1]) == *TWrittenAmount::Parse(tasa)))
            chosen.push_back(at);
    // What the rows still to be rewritten have to reach.
    TWrittenAmount left = sum;
    for (size_t k = 0; k < chosen.size(); ++k) {
        std::string& importe = rows[chosen[k]][2];
        const TWrittenAmount own = *TWrittenAmount::Parse(importe);
        // Each row but the last keeps its own amount while the remainder allows, otherwise it
        // takes the remainder. The last takes whatever is left, so the chosen rows add up to sum
        // exactly. Take IVA rows 8.50, 0.01 and 8.50, every rate, and a sum of 17.00: they become
        // 8.50, 0.01 and 8.49.
        const TWrittenAmount value = k + 1 == chosen.size() ? left : std::min(own, left);
        // Written with the larger of the row's own decimals and the sum's, so a row written "17"
        // with a sum of 16.01 becomes "16.01".
        importe = value.Text(std::max(own.Decimals(), sum.Decimals()));
        left -= value;
    }
    // When no row matches, the rows come back unchanged.
    return rows;
}

// A refused document and what its line must say. The concepts are one unit at each importe, and
// the rows are as written before Summing rewrites them. `impuesto` is the tax whose rows are
// rewritten, and the line above each most must name it.
struct MostCase {
    const char* name;
    std::vector<std::string> importes;
    std::string descuento; // empty: none
    std::vector<std::array<std::string, 3>> rows;
    std::string impuesto;
    std::string line;
    // Each rate the line gives a most for ("" for the rows of every rate together), and that most.
    std::vector<std::pair<std::string, std::string>> mosts;
};

} // namespace

// A refusal of a tax over its bound names the tax and its rates and gives the most that passes: the
// rows at that rate (or at every rate, for their highest rate's bound) written to add up to it pass
// the check, and a unit of its last decimal more is refused.
TEST(FigureCheck, ATaxRefusedNamesItsTaxAndRateAndTheMostThatPasses) {
    // n concepts of the same importe, for the cases of a hundred equal lines.
    const auto many = [](int n, const std::string& importe) {
        return std::vector<std::string>(size_t(n), importe);
    };
    // In "two rows at one rate" the most is 16.01, so Summing writes 8.01 and 8.00 for the pass,
    // then 8.01 and 8.01 for the refusal. In "an IVA written without cents" the most 16.01 is
    // written with two decimals, and one unit more is 0.01. Where two rates carry a most, each is
    // rewritten in turn while the other rate's rows stay as written.
    const std::vector<MostCase> cases = {
        // 8 % of 150.005, rounded up to the cent: 12.01. The IVA is within its bound either way.
        {"an IEPS row on a sale that also has IVA",
         {"150.00"},
         "",
         {{"IEPS", "8", "12.03"}, {"IVA", "16", "25.92"}},
         "IEPS",
         "El importe del traslado de IEPS al 8 % (12.03) es más que su tasa de los conceptos en que cae "
         "(150.00): puede ser a lo más 12.01.",
         {{"8", "12.01"}}},
        // Each of a hundred concepts may carry 16 % of 198.955 and its own IEPS bound, 15.92: 34.38.
        {"an IVA on concepts with their IEPS",
         many(100, "198.95"),
         "",
         {{"IVA", "16", "3438.01"}, {"IEPS", "8", "1592.00"}},
         "IVA",
         "El importe del traslado de IVA al 16 % (3438.01) es más que su tasa de los conceptos en que cae "
         "(21487.00): puede ser a lo más 3438.00.",
         {{"16", "3438.00"}}},
        {"two rows at one rate",
         {"100.00"},
         "",
         {{"IVA", "16", "8.01"}, {"IVA", "16", "8.01"}},
         "IVA",
         "Los importes de los traslados de IVA al 16 % (16.02) son más que su tasa de los conceptos en que "
         "caen (100.00): pueden sumar a lo más 16.01.",
         {{"16", "16.01"}}},
        // Held to the cent, though written without it.
        {"an IVA written without cents",
         {"100.00"},
         "",
         {{"IVA", "16", "17"}},
         "IVA",
         "El importe del traslado de IVA al 16 % (17) es más que su tasa de los conceptos en que cae "
         "(100.00): puede ser a lo más 16.01.",
         {{"16", "16.01"}}},
        // 16 % of the highest net 12.34 stands for, 12.345, at the sixth decimal.
        {"an IVA of six decimals after a discount",
         {"24.69"},
         "12.35",
         {{"IVA", "16", "1.975201"}},
         "IVA",
         "El importe del traslado de IVA al 16 % (1.975201) es más que su tasa de los conceptos en que cae "
         "(12.34): puede ser a lo más 1.975200.",
         {{"16", "1.975200"}}},
        {"an IEPS at rate 0",
         {"100.00"},
         "",
         {{"IVA", "16", "16.00"}, {"IEPS", "0", "0.01"}},
         "IEPS",
         "El importe del traslado de IEPS al 0 % (0.01) es más que su tasa de los conceptos en que cae "
         "(100.00): puede ser a lo más 0.00.",
         {{"0", "0.00"}}},
        // Beside 5.50 at 11 % (50.00 of the base), 16 % may fall on 50.09 at most: 8.01.
        {"a rate over its own bound, the other rate leaving it less",
         {"100.00"},
         "",
         {{"IVA", "16", "17.00"}, {"IVA", "11", "5.50"}},
         "IVA",
         "El importe del traslado de IVA al 16 % (17.00) es más que su tasa de los conceptos en que cae "
         "(100.00): con los traslados de IVA a otras tasas como están, puede ser a lo más 8.01.",
         {{"16", "8.01"}}},
        // 8.00 stands on 50.00 at 16 % and on 72.73 at 11 %; the bases may reach 100.09 (the concept's
        // 100.005 and what its rounding up to 11.01 at 11 % adds).
        {"two rates on the same concept",
         {"100.00"},
         "",
         {{"IVA", "16", "8.00"}, {"IVA", "11", "8.00"}},
         "IVA",
         "Los traslados de IVA al 16 % (8.00) y al 11 % (8.00) caen sobre más (122.73) que los conceptos en "
         "que pueden caer (100.00): con las demás tasas como están, los del 16 % pueden sumar a lo más 4.37; "
         "los del 11 %, a lo más 5.51.",
         {{"16", "4.37"}, {"11", "5.51"}}},
        {"two IEPS rates on the same concept",
         {"100.00"},
         "",
         {{"IEPS", "8", "8.00"}, {"IEPS", "3", "3.00"}},
         "IEPS",
         "Los traslados de IEPS al 8 % (8.00) y al 3 % (3.00) caen sobre más (200.00) que los conceptos en "
         "que pueden caer (100.00): con las demás tasas como están, los del 8 % pueden sumar a lo más 0.02; "
         "los del 3 %, a lo más 0.01.",
         {{"8", "0.02"}, {"3", "0.01"}}},
        // A hundred concepts of 1.00 carry at most 0.17 each at 16 %, whatever their rates.
        {"rates beyond the bound of the highest",
         many(100, "1.00"),
         "",
         {{"IVA", "16", "8.50"}, {"IVA", "8", "0.01"}, {"IVA", "16", "8.50"}},
         "IVA",
         "Los importes de los traslados de IVA al 16 % y al 8 % (17.01) son más que su tasa más alta (16 %) "
         "de "
         "los conceptos en que caen (100.00): pueden sumar a lo más 17.00.",
         {{"", "17.00"}}},
    };
    for (const MostCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows as written must be refused with exactly the expected line.
        const TDocumentCheck refused = CheckFigures(Charged(c.importes, c.descuento, c.rows));
        EXPECT_FALSE(refused.valid);
        EXPECT_EQ(refused.message, c.line);
        // Each most in turn: only the rows at that rate, or every row of the tax for "", are
        // rewritten to add up to it.
        for (const auto& [tasa, text] : c.mosts) {
            SCOPED_TRACE("at " + (tasa.empty() ? std::string("every rate") : tasa + " %"));
            const TWrittenAmount most = *TWrittenAmount::Parse(text);
            // The rewritten document must pass; on failure its text is printed to show the amounts
            // Summing chose.
            const std::string at = Charged(c.importes, c.descuento, Summing(c.rows, c.impuesto, tasa, most));
            const TDocumentCheck passed = CheckFigures(at);
            EXPECT_TRUE(passed.valid) << passed.message << "\n" << at;
            // One unit of the most's last decimal more, 0.000001 over 1.975200 for instance, must
            // be refused.
            const std::string above =
                Charged(c.importes, c.descuento,
                        Summing(c.rows, c.impuesto, tasa, most + TWrittenAmount::Unit(most.Decimals())));
            const TDocumentCheck over = CheckFigures(above);
            EXPECT_FALSE(over.valid) << above;
            // Only the tax's name is required in the line above the most, not its exact wording.
            EXPECT_NE(over.message.find(" de " + c.impuesto + " al "), std::string::npos) << over.message;
        }
    }
}

namespace {

// The document of a generated sale with those transferred rows, in that order.
std::string RowsDocument(const taxbound::Sale& sale, const std::vector<taxbound::Row>& rows) {
    using taxbound::Text;
    // One concept per generated line, with the quantity, price and importe the generator wrote.
    std::string concepts;
    for (const taxbound::Line& l : sale.lines)
        concepts += Concept(Text(l.cantidad), Text(l.precio), Text(l.importe));
    std::string head = "subTotal=\"" + Text(taxbound::Subtotal(sale)) + "\"";
    // A discount of zero digits is left out of the head, so sales without one carry no motive
    // either.
    if (sale.descuento.digits != 0)
        head += " descuento=\"" + Text(sale.descuento) + "\" motivoDescuento=\"PROMOCION\"";
    // The total and, below, the transferred total come from the generator's Total and Transferred
    // over these same rows.
    head += " total=\"" + Text(taxbound::Total(sale, rows)) + "\"";
    std::vector<std::array<std::string, 3>> taxes;
    // Rows are written in the given order, which a caller may have shuffled.
    for (const taxbound::Row& r : rows)
        taxes.push_back({r.impuesto, Text(r.tasa), Text(r.importe)});
    return Document(head, concepts, Transfers(Text(taxbound::Transferred(rows)), taxes));
}

// The document of a generated sale with that IVA.
std::string SaleDocument(const taxbound::Sale& sale, const taxbound::Written& iva) {
    // The rows are those taxbound::Rows builds for the sale and this IVA.
    return RowsDocument(sale, taxbound::Rows(sale, iva));
}

// `total`, in units of the last of `decimals` places, in `count` shares cut at random.
std::vector<taxbound::Written> Shares(std::mt19937& rng, taxbound::Big total, int decimals, int count) {
    // The cut points are 0, total and count - 1 random ones in [0, total]. Once sorted, the gaps
    // are count shares that add up to total, some possibly zero. For total 100 with cuts at 37 and
    // 62, the shares are 37, 25 and 38.
    std::vector<taxbound::Big> cuts = {0, total};
    for (int i = 1; i < count; ++i)
        cuts.push_back(total > 0 ? taxbound::Big(rng() % uint64_t(total + 1)) : 0);
    std::sort(cuts.begin(), cuts.end());
    std::vector<taxbound::Written> shares;
    for (size_t i = 1; i < cuts.size(); ++i)
        shares.push_back({cuts[i] - cuts[i - 1], decimals});
    return shares;
}

} // namespace

// Over generated sales, the IVA at the authority's bound as computed on its own passes, and one unit
// of its last decimal more is refused, on the IVA alone.
TEST(FigureCheck, AnIvaUpToTheAuthoritysBoundPassesAndAUnitAboveItIsRefused) {
    // A fixed seed, so the 600 sales are the same on every run and the index in a failure's trace
    // finds the same sale again.
    std::mt19937 rng(69);
    for (int i = 0; i < 600; ++i) {
        const taxbound::Sale sale = taxbound::MakeSale(rng);
        SCOPED_TRACE(std::to_string(i) + ": " + sale.kind);
        // The IVA the generator computes as within its bound must pass; the document is printed on
        // failure.
        const std::string within = SaleDocument(sale, taxbound::IvaWithin(sale));
        const TDocumentCheck passed = CheckFigures(within);
        EXPECT_TRUE(passed.valid) << passed.message << "\n" << within;
        // The generator's IVA one unit above must be refused.
        const TDocumentCheck refused = CheckFigures(SaleDocument(sale, taxbound::IvaAbove(sale)));
        EXPECT_FALSE(refused.valid);
        // The line names the tax and its rate, and gives the bound as the most that passes.
        const int grid = std::max(sale.ivaDecimals, 2);
        // rfind from position 0 matches only at the start, so the message must begin with the
        // singular line for the IVA's rate and its written amount.
        EXPECT_EQ(refused.message.rfind("El importe del traslado de IVA al " + taxbound::Text(sale.ivaRate) +
                                            " % (" + taxbound::Text(taxbound::IvaAbove(sale)) +
                                            ") es más que su tasa de los conceptos en que cae (",
                                        0),
                  0u)
            << refused.message;
        // The line must end with the generator's IvaBound written at the grid's decimals.
        const std::string most =
            ": puede ser a lo más " + taxbound::Text({taxbound::IvaBound(sale), grid}) + ".";
        EXPECT_TRUE(refused.message.ends_with(most)) << refused.message << "\n" << most;
        // Exactly one field, the transfer's importe: only the IVA is refused, and no other figure.
        EXPECT_EQ(refused.fields, std::vector<std::string>{"Traslado@importe"});
    }
}

// Over generated sales, a tax written in several rows at a rate, beside rows at one or two other
// rates of the same tax, is held as its own computation of the bound says: the rows at the first
// rate adding up to the most they may beside the others (taken at random within their own bounds)
// pass, and one unit of their last decimal more is refused by the hold it breaks, in one line. Each
// concept charged its own bound in a row of its own, at one of the rates or at none, passes (where
// the document leaves no share of a discount or an IEPS unwritten). The IVA is held beside the
// sale's IEPS, the IEPS beside an IVA of 0.
TEST(FigureCheck, TaxRowsAtOneRateOrSeveralPassUpToTheirBoundAndAreRefusedAUnitAbove) {
    using taxbound::Big;
    using taxbound::Row;
    using taxbound::Text;
    using taxbound::Written;
    // Another fixed seed; pick(n) draws an integer in [0, n).
    std::mt19937 rng(72);
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    // Rates offered for each tax. For IEPS the first rate is any of the five; for IVA it is the
    // sale's own.
    const std::vector<std::string> ivaRates = {"16", "11", "8", "0"};
    const std::vector<std::string> iepsRates = {"8", "26.5", "3.3333", "53", "0"};
    // Counts of which hold broke in the documents above the bound, keyed by room.broken and
    // checked at the end.
    std::map<int, int> broken;
    // Sales whose concepts were each charged in a row of their own and passed.
    int assigned = 0;
    for (int i = 0; i < 400; ++i) {
        const taxbound::Sale sale = taxbound::MakeSale(rng);
        // Each sale is used twice, once with IVA as the tax held and once with IEPS.
        for (const bool iva : {true, false}) {
            const std::string impuesto = iva ? "IVA" : "IEPS";
            SCOPED_TRACE(std::to_string(i) + ", " + impuesto + ": " + sale.kind);
            const taxbound::Base base = iva ? taxbound::IvaBase(sale) : taxbound::IepsBase(sale);
            // IVA keeps the sale's decimals. IEPS draws 2, 2, 0 or 6, so two decimals come up half
            // the time and a tax without cents a quarter of the time.
            const int decimals = iva ? sale.ivaDecimals : std::vector<int>{2, 2, 0, 6}[size_t(pick(4))];
            // The grid is never coarser than the cent: an amount of 0 decimals is held at 2.
            const int grid = std::max(decimals, 2);
            const std::vector<std::string>& offered = iva ? ivaRates : iepsRates;
            std::vector<Written> rates = {iva ? sale.ivaRate : taxbound::Parse(offered[size_t(pick(5))])};
            // One to three distinct rates; the first is the one whose room is measured.
            const size_t count = size_t(1 + pick(3));
            // Further rates are drawn until count is reached, skipping any equal in value to one
            // already held. Each list offers at least four distinct values, so the loop ends.
            while (rates.size() < count) {
                const Written rate = taxbound::Parse(offered[size_t(pick(int(offered.size())))]);
                if (std::none_of(rates.begin(), rates.end(), [&](const Written& r) {
                        return taxbound::Scaled(r) == taxbound::Scaled(rate);
                    }))
                    rates.push_back(rate);
            }
            std::vector<Row> beside;
            // For IVA beside an IEPS, the sale's IEPS importe is split into one or two rows at two
            // decimals, so the IVA is held beside it however the IEPS is shared.
            if (iva && sale.ieps)
                for (const Written& share : Shares(rng, sale.iepsImporte.digits, 2, 1 + pick(2)))
                    beside.push_back({"IEPS", sale.iepsRate, share});
            // For IEPS, an IVA row of zero is added at the sale's rate and decimals.
            if (!iva)
                beside.push_back({"IVA", sale.ivaRate, {0, sale.ivaDecimals}});

            // The other rates within their own bounds (now and then within a few units, where the
            // highest rate's bound is the nearer hold), less until the first has room beside them.
            std::vector<std::pair<Written, Big>> others;
            for (size_t r = 1; r < rates.size(); ++r) {
                // MostTax is in units of the grid; dividing by Power(grid - decimals) brings it to
                // units of decimals, from cents to whole units when decimals is 0.
                Big most = taxbound::MostTax(base, rates[r], grid) / taxbound::Power(grid - decimals);
                if (pick(2) == 0)
                    most = std::min<Big>(most, Big(sale.lines.size()));
                // Each other rate's sum is drawn in [0, most], or set to zero when most is zero or
                // less.
                others.push_back({rates[r], most > 0 ? Big(rng() % uint64_t(most + 1)) : 0});
            }
            // RoomAt gives the most the first rate may carry beside the others, in units of
            // decimals, and which hold sets it.
            taxbound::Room room = taxbound::RoomAt(base, rates[0], others, decimals);
            // All the other sums are halved together in whole units, and RoomAt is asked again
            // with them.
            while (room.most < 0) {
                for (auto& [rate, sum] : others)
                    sum /= 2;
                room = taxbound::RoomAt(base, rates[0], others, decimals);
            }
            // The first rate's amount is split into one to four rows; a single row makes the
            // singular line expected.
            const int firstRows = 1 + pick(4);
            // The rows of every rate in shares, and the other taxes' rows, in an order of their own.
            const auto document = [&](Big first) {
                // Each call draws new shares and a new order, so the within and above documents
                // differ in how rows are split, not only in the first rate's sum.
                std::vector<Row> rows = beside;
                for (const Written& share : Shares(rng, first, decimals, firstRows))
                    rows.push_back({impuesto, rates[0], share});
                for (const auto& [rate, sum] : others)
                    for (const Written& share : Shares(rng, sum, decimals, 1 + pick(3)))
                        rows.push_back({impuesto, rate, share});
                // Shuffling mixes the beside rows, the first rate's and the others' in any order,
                // so the check must give the same result whatever the row order.
                std::shuffle(rows.begin(), rows.end(), rng);
                return RowsDocument(sale, rows);
            };
            // At room.most the document must pass.
            const std::string within = document(room.most);
            const TDocumentCheck passed = CheckFigures(within);
            EXPECT_TRUE(passed.valid) << passed.message << "\n" << within;

            // One unit of decimals more on the first rate must be refused.
            const std::string above = document(room.most + 1);
            const TDocumentCheck refused = CheckFigures(above);
            ++broken[room.broken];
            // The line expected from the hold that breaks. Hold 3 gives the line on rates together
            // covering more base than the concepts. Hold 2 gives the sum at every rate over the
            // highest rate's bound. Otherwise it is the first rate's own line: singular for one
            // row, plural for more.
            const std::string line =
                room.broken == 3   ? "Los traslados de " + impuesto + " al "
                : room.broken == 2 ? "Los importes de los traslados de " + impuesto + " al "
                : firstRows == 1
                    ? "El importe del traslado de " + impuesto + " al " + Text(rates[0]) + " % ("
                    : "Los importes de los traslados de " + impuesto + " al " + Text(rates[0]) + " % (";
            EXPECT_FALSE(refused.valid) << above;
            EXPECT_EQ(refused.message.rfind(line, 0), 0u) << refused.message;
            // Exactly one field, even when several rows make up the amount refused.
            EXPECT_EQ(refused.fields, std::vector<std::string>{"Traslado@importe"}) << refused.message;
            // The most the line gives is the most that passes, never coarser than the cent: the rows at
            // the first rate's (at every rate's, for the highest rate's bound).
            std::vector<std::pair<Written, Big>> othersAtGrid = others;
            for (auto& [rate, sum] : othersAtGrid)
                sum *= taxbound::Power(grid - decimals);
            // For the highest-rate hold the line gives the sum at every rate, so the others' sums
            // are added to the first rate's most; those at a zero rate are left out.
            Big spent = 0;
            for (const auto& [rate, sum] : othersAtGrid)
                spent += rate.digits > 0 ? sum : 0;
            const Big most = taxbound::RoomAt(base, rates[0], othersAtGrid, grid).most;
            // The text the expected figure follows in each form of the line. Hold 3 uses the first
            // rate's clause, hold 2 the sum's phrase, and otherwise the single most.
            const std::string given = room.broken == 3   ? "los del " + Text(rates[0]) + " %"
                                      : room.broken == 2 ? ": pueden sumar a lo más "
                                                         : " a lo más ";
            const std::string figure = Text({room.broken == 2 ? most + spent : most, grid});
            const size_t at = refused.message.find(given);
            EXPECT_NE(at, std::string::npos) << refused.message << "\n" << given;
            if (at != std::string::npos) {
                // The first figure after it, up to the "." or ";" that ends it.
                const std::string after = refused.message.substr(at + given.size());
                // Takes the first number after the marker, up to a ";" when another rate's clause
                // follows, or to the end of the message.
                const size_t from = after.find_first_of("0123456789");
                const size_t to = after.find_first_of(";", from);
                std::string shown = after.substr(from, to == std::string::npos ? to : to - from);
                // A figure that ends the message carries its closing period: "8.01." gives 8.01,
                // while "0.02; los del 3 %" already stops at 0.02.
                if (!shown.empty() && shown.back() == '.')
                    shown.pop_back();
                EXPECT_EQ(shown, figure) << refused.message;
            }

            if (iva && (sale.descuento.digits != 0 || sale.ieps))
                continue;
            std::vector<Row> rows = beside;
            for (size_t c = 0; c < sale.lines.size(); ++c) {
                // A draw equal to rates.size() leaves the concept with no row; any lower draw
                // charges it at that rate.
                const size_t at = size_t(pick(int(rates.size()) + 1));
                // The row is its rate of the concept's importe plus base.own for that concept,
                // rounded up at the grid and written with the grid's decimals.
                if (at < rates.size())
                    rows.push_back(
                        {impuesto,
                         rates[at],
                         {taxbound::RoundedUpRate(rates[at], base.importes[c] + base.own[c], grid), grid}});
            }
            const std::string charged = RowsDocument(sale, rows);
            const TDocumentCheck each = CheckFigures(charged);
            // Every concept charged no more than its own bound, each in its own row, must pass.
            EXPECT_TRUE(each.valid) << each.message << "\n" << charged;
            ++assigned;
        }
    }
    // Each hold was the one to break, and many documents had their concepts charged one by one.
    EXPECT_GT(broken[1], 100);
    EXPECT_GT(broken[2], 20);
    EXPECT_GT(broken[3], 100);
    EXPECT_GT(assigned, 400);
}

TEST(FigureCheck, AFuelConceptIsItsLitresTimesThePriceFileAmount) {
    // The calculator's Premium: the public price 9.57 written, the Pemex price and IEPS 9.6238 a litre.
    const std::string document =
        Document("subTotal=\"96.24\" total=\"96.24\"",
                 Concept("10", "9.57", "96.24", "COMBUSTIBLE 32012 PEMEX PREMIUM"), "<cfdi:Impuestos/>");
    // Ten litres at 9.57 make 95.70, not the written 96.24, so with no rules the concept is
    // refused.
    EXPECT_FALSE(CheckFigures(document).valid);
    IssueValidation::TFigureRules rules;
    // With its description mapped to 9.6238 a litre, 10 x 9.6238 = 96.238 rounds to 96.24, the
    // importe written.
    rules.fuels = {{"COMBUSTIBLE 32011 PEMEX MAGNA", 7.72}, {"COMBUSTIBLE 32012 PEMEX PREMIUM", 9.6238}};
    const TDocumentCheck check = CheckFigures(document, rules);
    EXPECT_TRUE(check.valid) << check.message;
}

TEST(FigureCheck, TheServicesAmountOfTheInvoiceIsInItsTotal) {
    const std::string document = Document("subTotal=\"100.00\" total=\"141.00\"",
                                          Concept("2", "50.00", "100.00"), Iva("16.00", "16.00"));
    // 100.00 + 16.00 is 116.00, 25.00 short of the written 141.00, so with no rules the total is
    // refused.
    EXPECT_FALSE(CheckFigures(document).valid);
    IssueValidation::TFigureRules rules;
    // With services set to 25 the total is expected to include it: 100.00 + 16.00 + 25.00 =
    // 141.00.
    rules.services = 25;
    const TDocumentCheck check = CheckFigures(document, rules);
    EXPECT_TRUE(check.valid) << check.message;
}

TEST(FigureCheck, ATextThatIsNoDocumentIsNeverPassed) {
    // An empty text, a root tag cut off, and a root of another name; each loop copy builds a
    // std::string from its literal.
    for (const std::string text : {"", "<cfdi:Comprobante", "<Otro total=\"1\"/>"}) {
        SCOPED_TRACE(text);
        const TDocumentCheck check = CheckFigures(text);
        EXPECT_FALSE(check.valid);
        // Each must be refused with a line that starts with the notice that the figures could not
        // be checked.
        EXPECT_EQ(check.message.rfind("No se pudieron revisar las cifras", 0), 0u) << check.message;
    }
}

TEST(FigureCheck, TwoChecksJoinedKeepEveryLineOnce) {
    // Both checks carry the line "El total no es válido" and the field Comprobante@total.
    TDocumentCheck schema{false,
                          "Falta el método de pago.\nEl total no es válido: \"x\".",
                          {"Comprobante@metodoDePago", "Comprobante@total"}};
    TDocumentCheck figures{false,
                           "El total no es válido: \"x\".\nEl subtotal (2) no es la suma.",
                           {"Comprobante@total", "Comprobante@subTotal"}};
    // The joined message keeps the first check's lines, then those of the second not already
    // present. Fields are joined the same way, so the shared line and field appear once, in the
    // order first seen.
    const TDocumentCheck joined = IssueValidation::Joined(schema, figures);
    EXPECT_FALSE(joined.valid);
    EXPECT_EQ(joined.message,
              "Falta el método de pago.\nEl total no es válido: \"x\".\nEl subtotal (2) no es la suma.");
    EXPECT_EQ(joined.fields, (std::vector<std::string>{"Comprobante@metodoDePago", "Comprobante@total",
                                                       "Comprobante@subTotal"}));
    // Two valid checks join into a valid one.
    EXPECT_TRUE(IssueValidation::Joined(TDocumentCheck{true, "", {}}, TDocumentCheck{true, "", {}}).valid);
}

TEST(ColumnCheck, EveryValueFitsItsColumnOrIsRefusedNamingTheField) {
    // One value that may overflow its column per row; an empty message means it fits.
    struct Case {
        const char* name;
        double total;
        std::string currency; // run kind: MXN, USD
        double usdSale;
        std::string rfc;
        std::string serie;
        std::string message;
    };
    // 9999999999.99 is 13 characters and fits; 10000000000.00 is 14. 600000000.00 dollars at 20
    // pesos make 12000000000.00, also 14, so the limit applies to the peso figure. The receiver's
    // RFC with a blank at each end is 14 characters and is refused as written. A serie of 11
    // characters overflows its 10.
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
        // Any currency but "USD" runs as pesos.
        run.currencyKind = c.currency == "USD" ? CurrencyKind::USD : CurrencyKind::MXN;
        run.options.usdSale = c.usdSale;
        // The IVA column gets the tax contained in a total that carries 16 %: 116 x 0.16 / 1.16 =
        // 16.
        const TDocumentCheck check = CheckColumns(
            IssueValidation::RecordedColumns(run, "Matriz", c.rfc, c.total, c.total * 0.16 / 1.16));
        EXPECT_EQ(check.valid, c.message.empty());
        EXPECT_EQ(check.message, c.message);
    }
}

TEST(ColumnCheck, TheLimitsAreTheCataloguesAndOtherValuesPass) {
    // Each entry is a table, a column and a value. "Pesos" overflows the report table's
    // three-character moneda, while "MXN" fits. The unknown table and the 15-digit ivaex value
    // pass. The RFC starting with Ñ has 13 characters but 14 bytes in UTF-8, and it is expected to
    // pass.
    const TDocumentCheck check = CheckColumns({{"CFD_Reports", "moneda", "Pesos"},
                                               {"CFD_Reports", "moneda", "MXN"},
                                               {"cfd", "ivaex", "123456789012345"},
                                               {"sin_tabla", "total", "123456789012345"},
                                               {"CFD_Reports", "rfc_fac", "ÑAAA010101AA1"}});
    EXPECT_FALSE(check.valid);
    EXPECT_EQ(check.message, "La moneda \"Pesos\" no cabe en la tabla de reportes: admite 3 caracteres.");
    // A column's field is named table.column, unlike the figure check's element@attribute.
    EXPECT_EQ(check.fields, std::vector<std::string>{"CFD_Reports.moneda"});
}
