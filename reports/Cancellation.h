#pragma once
// Cancelling an issued document is local bookkeeping: the document is marked cancelled in its
// month's table and in the report table, a movement row records it in the movements of the month
// the company was opened, the issue posting is reversed, and an invoice sold on credit has its
// open receivable closed (the user completes the cancellation on the tax authority's portal).
// Everything is written in one transaction: a failure leaves nothing of it behind.

#include "MonthDocuments.h"
#include "Postings.h"

#include <optional>
#include <string>

class TSession;

// The four kinds: movement type and reverse posting.
enum class CancellationKind { Invoice, CreditInvoice, CreditNote, CreditCreditNote };

struct TCancellationRule {
    const char* movementType; // "V", "VC", "NC", "NCC"
    Postings::TPosting posting;
    bool opensPortal; // only an invoice sold on credit
};

const TCancellationRule& RuleOf(CancellationKind kind);

struct TCancelled {
    CancellationKind kind;
    std::string serie;
    int folio = 0;
    std::string rfc_fac;
    std::string description; // of the movement row and the journal lines
};

class TCancellation {
public:
    // `opening` is the month the company was opened: its movements and ledger receive the rows.
    TCancellation(TSession& session, const std::string& companyKey, TMonth opening);

    // Cancels the document of `month` whose idfact is the text given (surrounding blanks
    // removed), the rows dated `today`. Nothing, and no change, when the month has no table, the
    // document is not there or is already cancelled. Throws when the database refuses a write;
    // everything written until then is undone.
    std::optional<TCancelled> Cancel(const std::string& idfact, TMonth month, TDateTime today = Date());

private:
    TMonthDocuments m_documents;
    TMonth m_opening;
};
