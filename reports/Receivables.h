#pragma once
// The receivables of the company's credit sales (company key + "cxc"). A receivable stays open
// until it is settled in full (a "PVC" movement and the posting from receivables to cash) or
// closed because a credit note annuls its document (no movement, no posting). Each command writes
// everything it changes in one transaction: a failure leaves nothing of it behind.

#include "Currency.h"
#include "DateTime.h"
#include "MonthDocuments.h"

#include <string>
#include <vector>

class TSession;

struct TReceivable {
    std::string idfact;
    TDateTime fecha = 0;
    std::string serie;
    int folio = 0;
    std::string rfc;
    Currency deuda;
    Currency pagos;
    Currency saldo;
};

class TReceivables {
public:
    // `opening` is the month the company was opened: its movements and ledger receive the rows.
    TReceivables(TSession& session, const std::string& companyKey, TMonth opening);

    // Not paid, not closed by a credit note and not cancelled; oldest issue date first.
    std::vector<TReceivable> Open() const;

    // The whole debt of the receivable of that idfact (surrounding blanks removed, letter case
    // ignored) is paid on `today`. False, and no change, when there is no such receivable. Throws
    // when the database refuses a write; nothing of the settlement stays then.
    bool Settle(const std::string& idfact, TDateTime today = Date());
    // The receivable of that idfact is closed without payment on `today`. False, and no change,
    // when there is none.
    bool CloseByCreditNote(const std::string& idfact, TDateTime today = Date());

private:
    TSession& m_session;
    std::string m_key;
    std::string m_table;
    TMonth m_opening;
};
