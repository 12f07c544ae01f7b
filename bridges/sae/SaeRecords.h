#pragma once
// The records the SAE 3.0 bridge keeps beside the SAE data: the customer, read from the program's
// own client table (an SAE sale names its customer by RFC only); the control table sae_ctr, one row
// per SAE document turned into a CFDI, which refuses a second invoice for the same sale; and the
// parent-document record of the store library. Values reach SQL only as bound parameters.

#include "DateTime.h"
#include "SaeCfdiWriter.h"

#include <optional>
#include <string>

class TSession;

namespace SaeRecords {

using Factura_BQNT::TSaeRow;

// Runs the settings file's customer query with "$IDCLIENTE$" bound to `rfc` without the blanks
// around it: the columns of its rows by name, ASCII letters upper-cased (a later row wins); nothing
// when no row came back. A query whose placeholder cannot be bound, or that fails, raises.
std::optional<TSaeRow> QueryCustomer(TSession& session, const std::string& query, const std::string& rfc);

// The customer's address from the client table (rfc compared without letter case and without the
// blanks around it).
struct TSaeCustomerAddress {
    bool found = false;
    std::string razon, rfc, direccion, noe, nint, colonia, cp, localidad, mun, edo, pais, mail;
    // The two lines of the address box.
    std::string AddressText() const;
    // CALLE, NEXT, NINT, COL, CP, LOCALIDAD, MUNI, EDO, PAIS and MAIL, each trimmed.
    TSaeRow Values() const;
    // An address to mail to: neither empty nor "N/A".
    bool CanMail() const { return !mail.empty() && mail != "N/A"; }
};
TSaeCustomerAddress LoadCustomerAddress(TSession& session, const std::string& rfc);

// noParc of the control row.
enum class SaePaymentForm { None, Single, Parent, Installment };

struct TSaeControlRecord {
    std::string idfact, tipDoc, clvDoc, serie, folio;
    int mes = 0, ano = 0;
    std::string total; // the document's total, formatted
    std::string fecha; // yyyy-mm-ddThh:nn:ss
    std::string uuid, uuidOrig;
    SaePaymentForm form = SaePaymentForm::None;
    std::string installments; // the dialog's number of installments
    int installment = 0;      // the installment paid
    TDateTime written = 0;    // the day the row is written
};

// The store library's parent record of the document (for every call), then the control row. Either
// failing raises; the control row goes inside the caller's transaction.
void SaveParentRecord(const std::string& companyKey, const std::string& companyFolder,
                      const TSaeControlRecord& record);
void InsertControlRow(TSession& session, const std::string& companyKey, const TSaeControlRecord& record);

// serie + "->" + folio of the first control row of the SAE document; empty when none.
std::string FindInvoicedSaeDocument(TSession& session, const std::string& companyKey,
                                    const std::string& tipDoc, const std::string& clvDoc);
// uuid of the first control row of the SAE document recorded as a parent of installments.
std::string FindInstallmentParent(TSession& session, const std::string& companyKey, const std::string& tipDoc,
                                  const std::string& clvDoc);
} // namespace SaeRecords
