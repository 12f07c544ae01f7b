/*
 * Fills the shared head, Emisor and Receptor slot arrays from snapshot values, the company and the
 * run. The head fill also leaves an installment document's parent or installment record in the
 * run, built from the slot texts just written.
 */
#include "DocumentSlots.h"

#include "CfdiText.h"
#include "ReceptorCheck.h"
#include "WrittenAmount.h"
#include "XMLFile.h"
#include "bstr.h"

namespace slots_detail {

std::string Two(double v) {
    // No thousands separators: 1234.5 gives "1234.50"; Six gives "1234.500000".
    return FormatFloat("########0.00", v);
}
std::string Six(double v) {
    return FormatFloat("########0.000000", v);
}

// Each row is trimmed and parsed, and a row that does not parse adds zero. The sum is rounded
// once, after all rows are added.
std::string WrittenSum(std::initializer_list<std::string> rows, int decimals) {
    TWrittenAmount sum;
    for (const std::string& row : rows)
        sum += TWrittenAmount::Parse(Trim(row)).value_or(TWrittenAmount());
    return sum.Rounded(decimals).Text(decimals);
}

} // namespace slots_detail

void FillHeadSlots(const THeadValues& v, const TIssueCompany& company, TIssueRun& run, THeadSlots& s) {
    // Most head amounts follow the document's precision. The discount is always written with two
    // decimals.
    const auto amount = [&v](double x) {
        return v.sixDecimals ? slots_detail::Six(x) : slots_detail::Two(x);
    };
    const TBranchData& b = run.branch;
    const TInstallmentBoxes& p = v.installments;
    s[0] = run.serie;
    s[1] = std::to_string(run.folio);
    s[2] = run.issueDateText;
    // Slot 3 for a parent with count "3" reads "Parcialidades 3". For installment 2 of 3 it reads
    // "Parcialidad 2 de 3".
    if (v.form == InstallmentForm::Parent)
        s[3] = "Parcialidades " + p.count;
    else if (v.form == InstallmentForm::Installment)
        s[3] = "Parcialidad " + p.number + " de " + p.of;
    else
        s[3] = AnsiLowerCase(v.paymentFormText);
    s[4] = b.certificateNumber;
    s[5] = v.credit ? DateToStr(v.dueDate) : std::string();
    s[6] = amount(v.subtotal);
    // Counted in UTF-8 characters. A reason under 5 characters blanks both the discount amount and
    // the reason, even when the discount is not zero.
    const bool discount = Utf8Length(v.discountReason) >= 5;
    s[7] = discount ? slots_detail::Two(v.discount) : std::string();
    s[8] = discount ? v.discountReason : std::string();
    // Slot 9 is empty for "MXN" or "MN". Slot 10 falls back to "MXN" when the run has no currency
    // code.
    s[9] = run.currencyCode == "MXN" || run.currencyCode == "MN" ? std::string() : run.rateText;
    s[10] = run.currencyCode.empty() ? "MXN" : run.currencyCode;
    s[11] = amount(v.total);
    s[12] = v.kind;
    s[13] = v.paymentMethod;
    s[14] = b.muni + ", " + b.edo;
    // Only an account number of 4 or more characters is carried.
    s[15] = Utf8Length(v.accountNumber) > 3 ? v.accountNumber : std::string();
    // Slots 16 to 19 are written only here; other forms leave them as they were. The amount loses
    // "$", spaces and commas, so "$1,234.50" becomes "1234.50".
    if (v.form == InstallmentForm::Installment) {
        s[16] = p.originalUuid;
        s[17].clear();
        s[18] = p.originalDate;
        std::string original = p.originalAmount;
        for (const char* gone : {"$", " ", ","})
            original = StringReplaceAll(original, gone, "");
        s[19] = original;
    }
    double interest = 0;
    // Interest typed as no number is written as 0 in the document's precision. Slot 23 repeats it.
    s[20] = amount(TryStrToFloat(Trim(v.interest), interest) ? interest : 0);
    s[21] = company.issuerName;
    s[22] = b.muni;
    s[23] = s[20];
    // The records take slots 0, 1, 2 and 11, so their texts match the head exactly. make_unique
    // replaces any record already in the run.
    if (v.form == InstallmentForm::Parent) {
        run.parent = std::make_unique<TComprobantePadre>();
        run.parent->nParcialidad = bstr::Alloc(p.count);
        run.parent->total = bstr::Alloc(s[11]);
        run.parent->fecha = bstr::Alloc(s[2]);
        run.parent->serie = bstr::Alloc(s[0]);
        run.parent->folio = bstr::Alloc(s[1]);
    } else if (v.form == InstallmentForm::Installment) {
        run.installment = std::make_unique<TComprobanteParcialidad>();
        run.installment->uuidComprobantePadre = bstr::Alloc(s[16]);
        run.installment->serieParcialidad = bstr::Alloc(s[0]);
        run.installment->folioParcialidad = bstr::Alloc(s[1]);
        run.installment->xParcialidad = bstr::Alloc(p.number);
        run.installment->totalParcialidad = bstr::Alloc(s[11]);
    }
}

// Slots 0 to 2 (RFC, name, regime) are kept as given. Slots 8 and 18 are always empty.
void FillEmisorSlots(const TIssueCompany& company, const TBranchData& b, THeadSlots& s) {
    const TDomicilioEmisor& a = company.address;
    const std::string emisor[] = {company.issuerRfc,
                                  company.issuerName,
                                  company.regime,
                                  Trim(a.calle),
                                  a.noExterior,
                                  a.noInterior,
                                  a.colonia,
                                  a.localidad,
                                  "",
                                  a.municipio,
                                  a.estado,
                                  a.pais,
                                  a.cp,
                                  b.direccion,
                                  b.noe,
                                  b.noi,
                                  b.colonia,
                                  b.local,
                                  "",
                                  b.muni,
                                  b.edo,
                                  b.pais,
                                  b.cp};
    // Addresses (from slot 3 on) drop the boxes' "N/A" placeholder.
    for (size_t i = 0; i < std::size(emisor); ++i)
        s[i] = i < 3 ? emisor[i] : AddressValue(emisor[i]);
}

// With the generic RFC, every address slot is empty except the country, which is "MEXICO". Slot 7
// is always empty.
void FillReceptorSlots(const std::string& rfc, const std::string& name, const TReceptorCliente& r,
                       THeadSlots& s) {
    const bool generic = rfc == kGenericRfc;
    const std::string receptor[] = {rfc,
                                    name,
                                    generic ? "" : r.direccion,
                                    generic ? "" : r.noe,
                                    generic ? "" : r.noi,
                                    generic ? "" : r.colonia,
                                    generic ? "" : r.loc,
                                    "",
                                    generic ? "" : r.mun,
                                    generic ? "" : r.edo,
                                    generic ? "MEXICO" : r.pais,
                                    generic ? "" : r.cp};
    // The address (from slot 2 on) drops the client window's "N/A" placeholder.
    for (size_t i = 0; i < std::size(receptor); ++i)
        s[i] = i < 2 ? receptor[i] : AddressValue(receptor[i]);
}
