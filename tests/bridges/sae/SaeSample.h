#pragma once
// The sale the SAE bridge's road tests and the issuing torture start from.

#include "SaeRoad.h"

namespace saetest {

// A sale of one line of coffee and tea, 2 x 50.00 with 16% VAT, to José Ñúñez as the customer
// search leaves him.
inline TSaeSnapshot Sale() {
    TSaeSnapshot s;
    s.customer = {{"RFC", "BBB010101BB1"},
                  {"RAZON", "JOSé ÑúñEZ"},
                  {"CALLE", "5 DE MAYO"},
                  {"NEXT", "10"},
                  {"NINT", ""},
                  {"COL", "CENTRO"},
                  {"CP", "72000"},
                  {"LOCALIDAD", ""},
                  {"MUNI", "PUEBLA"},
                  {"EDO", "PUEBLA"},
                  {"PAIS", "MÉXICO"},
                  {"MAIL", "jose@example.mx"}};
    s.customerMail = "jose@example.mx";
    s.customerName = "JOSé ÑúñEZ";
    s.saleValues = {{"cve_doc", "F1"}, {"subtotal", "100"}, {"descuento", "0"}};
    s.subtotal = 100;
    s.total = 116;
    s.iva = 16;
    s.lines = {{{"ID", "P1"},
                {"CANTIDAD", "2"},
                {"PRECIO", "50"},
                {"DESCRIP", "CAFÉ & TÉ"},
                {"IMPORTE", "100"},
                {"IVA", "T"},
                {"TIVA", "16"},
                {"TIEPS", "0"},
                {"UNIDAD", "PZA"}}};
    s.taxes = {{"IEPS", "0", "0"}, {"IVA", "16", "16"}};
    s.serieChosen = true;
    s.serieItem = "A->1";
    s.branchText = "MATRIZ";
    s.branchListEmpty = false;
    s.category = 1;
    s.paymentMethods = {"Efectivo", "Tarjeta de Débito"};
    s.paymentForm = 1;
    s.installments = "0";
    s.docType = "F";
    s.docKey = "F1";
    s.searchMonth = 12;
    s.searchYear = 2026;
    return s;
}

} // namespace saetest
