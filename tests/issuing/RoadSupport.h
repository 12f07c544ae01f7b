#pragma once
// What the issuing road's tests and benchmark share: a program folder with the stamping client's
// copy, the issuer's certificate and key, a company with its main office and series, and a plain
// cash invoice.

#include "InvoiceSnapshot.h"
#include "IssueRun.h"
#include "IssueStamping.h"
#include "IssuerIdentity.h"
#include "bstr.h"

#include "ClienteDestino.h"
#include "DateTime.h"

#include <string>

class TSession;

namespace roadtest {

inline constexpr const char* kReceptorRfc = "BBB010101BB1";
// The issuer's certificate number.
inline constexpr const char* kCertificateNumber = "20001000000300022815";

// The receptor of every road's sample document, with the address its customer row has, and the
// main office's series `serieItem` chosen.
template <class Snapshot> void SampleReceptorAndSeries(Snapshot& s, const char* serieItem) {
    s.receptorRfc = kReceptorRfc;
    s.receptorName = "CLIENTE DE PRUEBA SA DE CV";
    // Street, outside and inside numbers, colony, postal code, locality, municipality, state,
    // country; no mail.
    s.receptor = {"AV. JUAREZ", "10", "N/A", "CENTRO", "72000", "PUEBLA", "PUEBLA", "PUEBLA", "MEXICO", ""};
    s.serieChosen = true;
    s.serieItem = serieItem;
    s.branchListEmpty = false;
    s.branchText = "MATRIZ";
}

// The terms of the cash invoice and the cash waybill: one payment, due on 12 January 2027, 16% VAT
// and no local taxes.
template <class Snapshot> void SampleCashTerms(Snapshot& s) {
    s.paymentFormText = "PAGO EN UNA SOLA EXHIBICION";
    s.dueDate = EncodeDate(2027, 1, 12);
    s.interest = "0.0";
    s.discountReason = "N/A";
    s.ivaRate = "16";
    s.isnRate = s.localTaxRate = "0";
    s.localTransferredName = s.localRetainedName = "N/A";
    s.localTransferredRate = s.localRetainedRate = "0";
}

// A cash invoice of one concept, 2 x 50.00 with 16% VAT, as the editor would hand it over.
TIssueSnapshot CashSnapshot();

// The stamping client copy of a program folder, called as the road calls the client.
class StampingClient {
public:
    explicit StampingClient(const std::string& libFolder);
    ~StampingClient();
    StampingClient(const StampingClient&) = delete;
    StampingClient& operator=(const StampingClient&) = delete;
    // The road's stamping call, answered by this copy.
    IssueStamping::StampCall AsCall() const;
    std::u16string Call(bool test, const std::string& id, const std::string& word, const std::string& rfc,
                        const std::string& serie, const std::u16string& request) const;

private:
    using StampFn = void (*)(BSTR*, const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                             const char16_t*);
    void* m_library = nullptr;
    StampFn m_consume = nullptr;
    StampFn m_test = nullptr;
};

// The issuer identity of the company (made once per process): valid through 2026 and 2027.
const IssuerIdentity& Issuer();

// Another certificate of the issuer's number (1024 bits, made in `folder`): valid for the year that
// ends on y-m-d at `hour` local time, for the cases of a certificate that has ended or ends today.
IssuerIdentity IssuerCertificateUntil(const std::string& folder, int y, int m, int d, int hour = 0);

// Prepares a program folder for the road: the folders, the cadena stylesheet and the layout files,
// the stamping client's copy with plenty of stamps (its clock at `serviceClock` when given), the
// issuer's certificate and key.
void PrepareProgramFolder(const std::string& folder, const std::string& serviceClock = "2026-12-13T12:00:30");
// The company's main office with its seal material and address, and its series A from folio 1.
void PrepareCompany(TSession& session, const std::string& companyKey);
// The stamps the stamping client's copy in `libFolder` has given (0 before its first).
long StampsGiven(const std::string& libFolder);
// The company of the folder as the road takes it: opened in January 2026.
TIssueCompany CompanyOf(TSession& session, const std::string& folder, const std::string& companyKey);

} // namespace roadtest
