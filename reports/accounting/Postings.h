#pragma once
// The postings to the company's fixed chart of accounts. Every document issued, cancelled or
// settled is posted as one pair: a journal line for each of two accounts on opposite sides, then
// the balance of each account in the ledger of the month; a sale on credit also opens a receivable. The
// journal (company key + "LD") holds every month; the ledger written is that of the month the company was
// opened, whatever the document's date. Nothing here starts a transaction: callers write a posting together
// with the rows it belongs to inside their own.

#include "Currency.h"
#include "DateTime.h"

#include <string>

class TSession;

namespace Postings {

// The accounts of the chart that postings touch.
inline constexpr const char* kCashSales = "2000000001";
inline constexpr const char* kCreditSales = "2000000002";
inline constexpr const char* kCashBank = "1000000001";
inline constexpr const char* kReceivables = "4000000001";

// One posting: the first account with its side, then the second with its side ("D" debit, "H"
// credit).
struct TPosting {
    const char* firstAccount;
    const char* firstSide;
    const char* secondAccount;
    const char* secondSide;
};

inline constexpr TPosting kCashInvoice{kCashSales, "H", kCashBank, "D"};
inline constexpr TPosting kCreditInvoice{kCreditSales, "H", kReceivables, "D"};
inline constexpr TPosting kCashCreditNote{kCashSales, "D", kCashBank, "H"};
inline constexpr TPosting kCreditCreditNote{kCreditSales, "D", kReceivables, "H"};
// A cancellation posts the opposite sides of the issue of the same kind.
inline constexpr TPosting kCancelCashInvoice = kCashCreditNote;
inline constexpr TPosting kCancelCreditInvoice = kCreditCreditNote;
inline constexpr TPosting kCancelCashCreditNote = kCashInvoice;
inline constexpr TPosting kCancelCreditCreditNote = kCreditInvoice;
inline constexpr TPosting kSettlement{kReceivables, "H", kCashBank, "D"};

class TBooks {
public:
    // The journal of the company and the ledger of the month given (the month of opening).
    TBooks(TSession& session, const std::string& companyKey, int ledgerMonth, int ledgerYear);

    const std::string& JournalTable() const { return m_journal; }
    const std::string& LedgerTable() const { return m_ledger; }
    const std::string& MovementTable() const { return m_movements; }

    // Appends a journal line dated `day` with the amount on the side "D" or "H" (letter case
    // ignored) and 0 on the other; any other side writes nothing.
    void PostAccountingEntry(const std::string& account, const std::string& description, Currency amount,
                             const std::string& side, TDateTime day = Date());
    // Adds the amount to the side of the account's ledger row (the first, letter case ignored) and
    // makes saldos = debe - haber. No row, or a side other than "D" or "H": nothing changes.
    void UpdateAccountBalance(const std::string& account, const std::string& side, Currency amount);

    // The four calls of one posting: both journal lines with the same description and amount, then
    // both balances.
    void Post(const TPosting& posting, const std::string& description, Currency amount,
              TDateTime day = Date());

    // One open receivable of a sale on credit: the whole amount owed, nothing paid, dated (fecha
    // and fpago) at the issue time and due at `dueDate`.
    void PostReceivable(const std::string& branch, const std::string& idfact, TDateTime issueTime,
                        TDateTime dueDate, const std::string& serie, int folio,
                        const std::string& receptorRfc, Currency amount);

    // One row of the movements of the month of opening: what happened to a document ("V", "PVC",
    // ...), its amount, and whether the row records a cancellation (`cancel` 1).
    void AppendMovement(const std::string& branch, TDateTime day, const std::string& type,
                        const std::string& description, Currency amount, int cancel);

private:
    TSession& m_session;
    std::string m_journal;
    std::string m_ledger;
    std::string m_movements;
    std::string m_receivables;
};

} // namespace Postings
