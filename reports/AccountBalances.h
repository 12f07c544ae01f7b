#pragma once
// The balances of the fixed chart of accounts for one month and accumulated over its year, as the
// postings leave them in the monthly ledgers (company key + "LM" + month + year), the journal lines
// of a month (company key + "LD"), and the accounting report PDF: the balances on the first page,
// then 60 journal lines a page. No window here: the accounts window shows what this reads.

#include "Currency.h"
#include "DateTime.h"

#include <string>
#include <vector>

class TComponent;
class TSession;

namespace AccountBalances {

struct TAccount {
    const char* code;
    const char* name;
};
// The window's chart list; rows 0, 2, 5 and 8 are the parent accounts.
inline constexpr TAccount kChart[11] = {
    {"1000000000", "Flujo de Efectivo"},
    {"1000000001", "Caja/Banco"},
    {"2000000000", "Ventas"},
    {"2000000001", "Ventas Contado"},
    {"2000000002", "Ventas Crédito"},
    {"3000000000", "Compras"},
    {"3000000001", "Compras Contado"},
    {"3000000002", "Compras Crédito"},
    {"4000000000", "Cuentas Pendientes"},
    {"4000000001", "Cuentas por Cobrar"},
    {"4000000002", "Cuentas por Pagar"},
};

struct TBalance {
    std::string cuenta;
    std::string descrip;
    Currency debe;
    Currency haber;
    Currency saldo;
};

struct TJournalLine {
    TDateTime fecha = 0;
    std::string cuenta;
    std::string concepto;
    Currency debe;
    Currency haber;
};

// True for the grid rows (from 1) of the parent accounts: 1, 3, 6 and 9.
bool IsParentRow(int row);

// The ledger rows of the month in account order with the parent rows recomputed from their
// children; the chart list with zeros when the month has no ledger. Throws on a database error.
std::vector<TBalance> MonthBalances(TSession& session, const std::string& companyKey, int month, int year);
// The chart list with each account's sums over the months of the year that have a ledger, the
// parent rows recomputed. Rows of accounts outside the chart add nothing.
std::vector<TBalance> YearBalances(TSession& session, const std::string& companyKey, int year);
// Parent rows (indexes 0, 2, 5, 8) := the sums of their children, saldo = debe - haber; a parent
// whose rows are missing stays as it is.
void RecomputeParents(std::vector<TBalance>& rows);

// The month's journal lines from its first day up to the first day of the next month, in
// movement order; none when the company has no journal.
std::vector<TJournalLine> Journal(TSession& session, const std::string& companyKey, int month, int year);

// 1 + one page per 60 journal lines begun.
int PageTotal(size_t journalLines);
// "ReporteContable" + M + YYYY + RFC + ".pdf", M without leading zero.
std::string FileName(int month, int year, const std::string& rfc);

// Writes the report; throws when it cannot be written, keeping an existing file whole.
void WritePdf(const std::vector<TBalance>& monthRows, const std::vector<TBalance>& yearRows,
              const std::vector<TJournalLine>& journal, const std::string& companyKey, int month, int year,
              const std::string& path, TComponent* owner = nullptr);

} // namespace AccountBalances
