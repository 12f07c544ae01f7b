#pragma once
// The changes to the sample document that the invoice's and the waybill's golden cases both make,
// over either snapshot; each case sets the totals its own document comes to.

namespace roadtest {

// The parent of six installments.
template <class Snapshot> void InstallmentParent(Snapshot& s) {
    s.paymentForm = 1;
    s.paymentFormText = "PARCIALIDADES";
    s.installments.count = "6";
}

// The second installment of five of an earlier parent.
template <class Snapshot> void SecondOfFiveInstallments(Snapshot& s) {
    s.paymentForm = 2;
    s.paymentFormText = "PARCIALIDAD X DE Y";
    s.installments = {"0",         "2", "5", "6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D", "2026-11-02T10:15:00",
                      "$ 1,160.00"};
}

// Two thirds of the 16.00 of VAT retained.
template <class Snapshot> void TwoThirdsOfVatRetained(Snapshot& s) {
    s.retainIva = true;
    s.totals.retainedIva = 10.67;
    s.totals.total = 105.33;
}

// The lodging tax (ISSH) of 3%.
template <class Snapshot> void LodgingTax(Snapshot& s) {
    s.localTax = 0;
    s.localTaxRate = "3";
    s.totals.issh = 3;
}

// The payroll tax (ISN) of 2%.
template <class Snapshot> void PayrollTax(Snapshot& s) {
    s.isn = true;
    s.isnRate = "2";
    s.totals.isn = 2;
}

// The RSF of 4% with a transferred local tax of 1% and a retained one of 0.5%.
template <class Snapshot> void RsfAndLocalTaxes(Snapshot& s) {
    s.localTax = 1;
    s.localTaxRate = "4";
    s.totals.rsf = 4;
    s.localTransferredName = "TURISMO";
    s.localTransferredRate = "1";
    s.totals.localTransferred = 1;
    s.localRetainedName = "ESPECIAL";
    s.localRetainedRate = "0.5";
    s.totals.localRetained = 0.5;
    s.totals.localTransferredTotal = 1;
}

} // namespace roadtest
