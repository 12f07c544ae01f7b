/*
 * Copies the company's advanced settings into the receipt's data and resets the receptor's
 * address.
 */
#include "ReceiptData.h"

void TDatosRecibo::TakeSettings(const AdvancedSettings& a) {
    IsDonee = a.IsDonee();
    DonationAuthNumber = a.nautorizacion;
    DonationAuthDate = a.fautorizacion;
    UseOwnLayout = a.uses;
    SixDecimals = a.precision;
    CurrencySuffix = a.sufijo;
    LayoutTemplate = a.templateFile;
    LayoutInvoiceFormat = a.invoiceFormat;
    // A labelled field is enabled. An empty label never turns off a field that was enabled before.
    for (size_t k = 0; k < AdditionalInfo.Labels.size(); ++k) {
        AdditionalInfo.Labels[k] = a.aditional[k];
        if (!a.aditional[k].empty())
            AdditionalInfo.Enabled[k] = true;
    }
    ShowAdditionalFields = a.see;
}

void TDatosRecibo::ResetReceptor() {
    for (std::string* parte : {&Receptor.direccion, &Receptor.noe, &Receptor.colonia, &Receptor.cp,
                               &Receptor.mun, &Receptor.edo, &Receptor.pais})
        parte->clear();
    // The interior number and locality become "N/A", and the other address parts are left empty.
    Receptor.noi = "N/A";
    Receptor.loc = "N/A";
}
