#pragma once
// The waybill every road case and the benchmark start from: two freight concepts, 1 x 60.00 and
// 2 x 20.00 with 16% VAT, cash, MXN, serie CP of the main office; and the five transport details.

#include "QuoteIdent.h"
#include "RoadSupport.h"
#include "TQuery.h"
#include "TableCatalogue.h"
#include "WaybillSnapshot.h"

#include <fstream>
#include <string>

namespace waybilltest {

// The cash waybill.
inline TWaybillSnapshot Cash() {
    TWaybillSnapshot s;
    roadtest::SampleReceptorAndSeries(s, "CP->1");
    roadtest::SampleCashTerms(s);
    s.currencyItemText = "MXN Moneda Nacional (Peso Mexicano)";
    s.paymentMethod = "EFECTIVO";
    s.tipoIva = "16";
    const auto row = [&s](const char* unit, const char* quantity, const char* text, const char* price,
                          const char* amount) {
        const int r = ++s.conceptCount;
        s.concepts.At(colUnidad, r) = unit;
        s.concepts.At(colCantidad, r) = quantity;
        s.concepts.At(colDescripcion, r) = text;
        s.concepts.At(colPrecio, r) = price;
        s.concepts.At(colImporte, r) = amount;
    };
    row("VIAJE", "1", "FLETE PUEBLA - VERACRUZ", "60.00", "60.00");
    row("PZA", "2", "TARIMA", "20.00", "40.00");
    s.totals.subtotal = 100;
    s.totals.iva = 16;
    s.totals.total = 116;
    return s;
}

inline void FiveTransportDetails(TWaybillSnapshot& s) {
    TDetallesTransporte& d = s.transport;
    d.origen = "PUEBLA";
    d.destino = "VERACRUZ";
    d.origenDestino = "PUEBLA, VERACRUZ";
    d.chofer = "JUAN PEREZ";
    d.matriculas = "ABC-123-X";
    d.mercancia = "TARIMAS";
    d.peso = "500 KG";
    d.mercanciaPeso = "TARIMAS, 500 KG";
    d.fecha = "13/12/2026";
}

// The main office's transfer series CP (type 3) from folio 1, and stamps for it in the stamping
// client's copy of the program folder.
inline void PrepareWaybillSeries(TSession& session, const std::string& key,
                                 const std::string& programFolder) {
    TQuery q(session);
    q.SQL.Add("insert into " +
              QuoteIdent(Catalogue::TableName(*Catalogue::FindTable("dbseries"), key, 1, 2000)) +
              " (sucname, serie, fini, fdin, folio, cant, exped, tipo) values ('MATRIZ', 'CP', 1, 1, 1, 100, "
              "0, 3)");
    q.ExecSQL();
    std::ofstream(programFolder + "/Lib/TimbradoZLQ.ini")
        << "[Series]\nA=100000000\nCP=100000000\n[Prueba]\nReloj=2026-12-13T12:00:30\n";
}

} // namespace waybilltest
