#pragma once
// The slot values the invoice, the receipt and the waybill give their fragment builders alike: the
// head with its installment record, the Emisor with ExpedidoEn and the Receptor; and for the two
// kinds with local taxes and special data (invoice, waybill) the Impuestos, Complemento and addenda
// slots, read from either snapshot by the fields they share.

#include "CfdiFragments.h"
#include "ClienteDestino.h"
#include "DateTime.h"
#include "FigureCheck.h"
#include "Format.h"
#include "IssueRun.h"
#include "SnapshotParts.h"

#include <initializer_list>
#include <string>
#include <vector>

// How the document is paid, as its head and its installment record tell it.
enum class InstallmentForm { Single, Parent, Installment };

// What the head takes from a kind's snapshot.
struct THeadValues {
    bool sixDecimals = false; // the amounts' pattern
    InstallmentForm form = InstallmentForm::Single;
    std::string paymentFormText; // a single payment's text, lowered in the head
    TInstallmentBoxes installments;
    bool credit = false;
    TDateTime dueDate = 0;
    double subtotal = 0;
    double discount = 0;
    std::string discountReason; // carried from 5 characters on
    double total = 0;
    std::string kind;          // tipoDeComprobante
    std::string paymentMethod; // as the document carries it
    std::string accountNumber; // carried from 4 characters on
    std::string interest;      // the monthly interest as typed
};

// The head values of a snapshot that chooses its payment form by item (invoice, waybill); the
// caller adds the kind and the payment method.
template <typename Snapshot> THeadValues HeadValuesOf(const Snapshot& snap) {
    THeadValues head;
    head.sixDecimals = snap.precision;
    head.form = snap.paymentForm == 1   ? InstallmentForm::Parent
                : snap.paymentForm == 2 ? InstallmentForm::Installment
                                        : InstallmentForm::Single;
    head.paymentFormText = snap.paymentFormText;
    head.installments = snap.installments;
    head.credit = snap.credit;
    head.dueDate = snap.dueDate;
    head.subtotal = snap.totals.subtotal;
    head.discount = snap.totals.discount;
    head.discountReason = snap.discountReason;
    head.total = snap.totals.total;
    head.accountNumber = snap.accountNumber;
    head.interest = snap.interest;
    return head;
}

// Slots 0 to 23 of the head; an installment document also gets its parent or installment record
// in `run`.
void FillHeadSlots(const THeadValues& head, const TIssueCompany& company, TIssueRun& run, THeadSlots& s);
// Slots 0 to 22, escaped: the issuer and its fiscal address, then the branch as ExpedidoEn.
void FillEmisorSlots(const TIssueCompany& company, const TBranchData& branch, THeadSlots& s);
// Slots 0 to 11, escaped; the generic RFC carries only its country.
void FillReceptorSlots(const std::string& rfc, const std::string& name, const TReceptorCliente& receptor,
                       THeadSlots& s);

namespace slots_detail {
std::string Two(double v);
std::string Six(double v);
// The total of tax rows as the document writes it: the exact sum of the rows' written amounts, at
// `decimals`. Rounded apart from its rows, a total can turn a half cent the other way.
std::string WrittenSum(std::initializer_list<std::string> rows, int decimals);
} // namespace slots_detail

// Slots 1 to 5 of the Impuestos builder: transferred total, IVA, IVA rate, retained IVA twice.
template <typename Snapshot> void FillImpuestosSlots(const Snapshot& snap, THeadSlots& s) {
    using slots_detail::Two;
    const TIssueTotals& t = snap.totals;
    const auto amount = [&](double v) { return snap.precision ? slots_detail::Six(v) : Two(v); };
    // The ISSH is a local tax: the complement's transferred local taxes count it, the federal total
    // does not.
    const bool localChosen = snap.localTax >= 0;
    // The IEPS total is the sum of the IEPS rows as written (the totals routine makes it so), and the
    // transferred total the written sum of the rows, at their decimals: rounded apart to two, a
    // six-decimal half cent would leave it a cent from them.
    if (snap.ivaExempt) {
        s[1].clear();
        s[2].clear();
        s[3].clear();
        // Exempt IVA has no row, but the IEPS has: its rows and their total are written whenever the
        // document charges it, since its total counts them.
        if (localChosen || t.ieps != 0)
            s[1] = amount(t.ieps); // the IEPS rows alone
    } else {
        s[2] = amount(t.iva);
        s[1] = slots_detail::WrittenSum({s[2], amount(t.ieps)}, snap.precision ? 6 : 2);
        s[3] = snap.ivaRate;
    }
    s[4] = s[5] = snap.retainIva ? Two(t.retainedIva) : std::string();
}

// Slots 1 to 26 of the Complemento builder: name, rate and amount of ISSH or RSF in 6 to 8, ISN in
// 2 to 5, the other transferred and retained local taxes in 16 to 19 and 20 to 23, the order
// number in 11 and the IVA retention legend's switch in 26.
template <typename Snapshot>
void FillComplementoSlots(const Snapshot& snap, const TIssueRun& run, THeadSlots& s) {
    using slots_detail::Two;
    const TIssueTotals& t = snap.totals;
    for (int i = 1; i <= 23; ++i)
        s[size_t(i)].clear();
    if (snap.localTax == 0 || snap.localTax == 1) {
        const double v = snap.localTax == 0 ? t.issh : t.rsf;
        s[1] = s[8] = Two(v);
        s[6] = snap.localTax == 0 ? "ISSH" : "RSF";
        s[7] = snap.localTaxRate;
    }
    if (snap.isn) {
        s[2] = s[5] = Two(t.isn);
        s[3] = "ISN";
        s[4] = snap.isnRate;
    }
    if (snap.localTransferredName != "N/A") {
        s[16] = s[19] = Two(t.localTransferred);
        s[17] = snap.localTransferredName;
        s[18] = snap.localTransferredRate;
    }
    if (snap.localRetainedName != "N/A") {
        s[20] = s[23] = Two(t.localRetained);
        s[21] = snap.localRetainedName;
        s[22] = snap.localRetainedRate;
    }
    s[11] = snap.orderNumber;
    s[24] = run.issueDateText.substr(0, 10);
    s[25] = slots_detail::Six(t.total);
    s[26] = snap.retainIva ? "1" : "0";
}

// The rates of the local taxes the document names, for the figure check: a negative rate gives a
// local tax that the complement leaves out while the total counts it.
template <typename Snapshot> std::vector<IssueValidation::TLocalRate> LocalRatesOf(const Snapshot& snap) {
    std::vector<IssueValidation::TLocalRate> rates;
    if (snap.localTax == 0 || snap.localTax == 1)
        rates.push_back({snap.localTax == 0 ? "ISSH" : "RSF", snap.localTaxRate});
    if (snap.isn)
        rates.push_back({"ISN", snap.isnRate});
    if (snap.localTransferredName != "N/A")
        rates.push_back({snap.localTransferredName, snap.localTransferredRate});
    if (snap.localRetainedName != "N/A")
        rates.push_back({snap.localRetainedName, snap.localRetainedRate});
    return rates;
}

// Whether the Complemento slots name a local tax, so the local taxes' schema pair is needed.
inline bool LocalTaxSlotsUsed(const THeadSlots& s) {
    return !s[6].empty() || !s[3].empty() || !s[17].empty() || !s[21].empty();
}

// Slots 2 to 12 of the addenda: total, colour, mail, telephone, exchange rate, special data.
template <typename Snapshot>
void FillAddendaSlots(const Snapshot& snap, const TIssueRun& run, THeadSlots& s) {
    const TBranchData& b = run.branch;
    s[2] = FormatFloat("########0.00####", snap.totals.total);
    s[3] = std::to_string(run.options.red);
    s[4] = std::to_string(run.options.green);
    s[5] = std::to_string(run.options.blue);
    s[6] = b.mail;
    s[7] = b.tel;
    s[8] = slots_detail::Six(run.currencyKind == CurrencyKind::USD   ? run.options.usdSale
                             : run.currencyKind == CurrencyKind::EUR ? run.options.eurSale
                                                                     : 1.0 / run.options.usdPurchase);
    s[9] = snap.specialData[0];
    s[10] = snap.specialData[1];
    s[11] = snap.specialData[2];
    s[12].clear();
}
