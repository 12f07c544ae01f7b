/*
 * Defines the receipt editor's nine totals and its IVA-rate text as globals that start at zero or
 * empty. It forwards its two text routines to the invoice rules and to the CFDI text helpers.
 */
#include "Unit13State.h"

#include "CfdiText.h"
#include "EditorRules.h"

namespace Unit13 {

double Amount = 0;
double Discount = 0;
double Subtotal = 0;
double Iva = 0;
double LocalTransferred = 0;
double IvaRetained = 0;
double IsrRetained = 0;
double LocalRetained = 0;
double Total = 0;

std::string IvaRateText;

// Copies field by field, so all nine globals change together in one call.
void AssignTotals(const TTotalesRecibo& t) {
    Amount = t.amount;
    Discount = t.discount;
    Subtotal = t.subtotal;
    Iva = t.iva;
    LocalTransferred = t.localTransferred;
    IvaRetained = t.ivaRetained;
    IsrRetained = t.isrRetained;
    LocalRetained = t.localRetained;
    Total = t.total;
}

std::string StripNA(const std::string& text) {
    return ReglasFactura::StripNA(text);
}

std::string EscapeCfdiText(const std::string& text) {
    return CfdiText::EscapeCfdiText(text);
}

} // namespace Unit13
