/*
 * Writes the company's bookkeeping rows through parameterised SQL on one session. The constructor
 * resolves the four table names once from the catalogue. The journal and receivables names are
 * built with a fixed month 1 of 2000, so they do not follow the ledger month, while the ledger and
 * movements names use the month given. Post chains the pieces of one posting: two journal inserts,
 * then two read-modify-write updates of ledger balances.
 */
#include "Postings.h"

#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TableCatalogue.h"

namespace Postings {

namespace {

// None marks a side string that is neither debit nor credit; every method that reads a side
// returns on it without touching the database.
enum class Side { None, Debit, Credit };

// Only the single letters D and H, in either case, are recognised; "Debe", " D" or an empty string
// all give None.
Side ReadSide(const std::string& side) {
    if (side == "D" || side == "d")
        return Side::Debit;
    if (side == "H" || side == "h")
        return Side::Credit;
    return Side::None;
}

// The catalogue entry is dereferenced directly, so baseName has to be one the catalogue knows.
std::string Name(const char* baseName, const std::string& key, int month, int year) {
    return Catalogue::TableName(*Catalogue::FindTable(baseName), key, month, year);
}

} // namespace

TBooks::TBooks(TSession& session, const std::string& companyKey, int ledgerMonth, int ledgerYear)
    : m_session(session), m_journal(Name("LD", companyKey, 1, 2000)),
      m_ledger(Name(Catalogue::kLedgerTable, companyKey, ledgerMonth, ledgerYear)),
      m_movements(Name("movtos", companyKey, ledgerMonth, ledgerYear)),
      m_receivables(Name("cxc", companyKey, 1, 2000)) {}

void TBooks::PostAccountingEntry(const std::string& account, const std::string& description, Currency amount,
                                 const std::string& side, TDateTime day) {
    const Side s = ReadSide(side);
    if (s == Side::None)
        return;
    TQuery q(m_session);
    // The table name is quoted as an identifier and every value goes in as a bound parameter.
    q.SQL.Add("insert into " + QuoteIdent(m_journal) +
              " (fecha, cuenta, concepto, debe, haber) values (:fecha, :cuenta, :concepto, :debe, :haber)");
    q.ParamByName("fecha").SetAsDate(day);
    q.ParamByName("cuenta").SetAsString(account);
    q.ParamByName("concepto").SetAsString(description);
    // The amount lands on exactly one column, chosen by the parsed side, and the other gets a
    // default-constructed Currency.
    q.ParamByName("debe").SetAsCurrency(s == Side::Debit ? amount : Currency());
    q.ParamByName("haber").SetAsCurrency(s == Side::Credit ? amount : Currency());
    q.ExecSQL();
}

void TBooks::UpdateAccountBalance(const std::string& account, const std::string& side, Currency amount) {
    const Side s = ReadSide(side);
    if (s == Side::None)
        return;
    const std::string table = QuoteIdent(m_ledger);
    TQuery read(m_session);
    // Only the lowest rowid among rows whose cuentas matches the account, ignoring case, is read
    // and later updated; further rows for the same account stay as they are.
    read.SQL.Add("select rowid, debe, haber from " + table +
                 " where cuentas = :cuenta collate ES_CI order by rowid limit 1");
    read.ParamByName("cuenta").SetAsString(account);
    int64_t row = 0;
    Currency debe;
    Currency haber;
    {
        OpenGuard open(read);
        if (read.Eof())
            return;
        row = read.Fields[0].AsLargeInt();
        debe = read.Fields[1].AsCurrency();
        haber = read.Fields[2].AsCurrency();
    }
    (s == Side::Debit ? debe : haber) += amount;
    TQuery write(m_session);
    // The update addresses the very row read above by its rowid, so a second row with the same
    // account is never reached.
    write.SQL.Add("update " + table +
                  " set debe = :debe, haber = :haber, saldos = :saldos where rowid = :row");
    write.ParamByName("debe").SetAsCurrency(debe);
    write.ParamByName("haber").SetAsCurrency(haber);
    write.ParamByName("saldos").SetAsCurrency(debe - haber);
    write.ParamByName("row").SetAsLargeInt(row);
    write.ExecSQL();
}

// All journal lines are written before any balance changes; a side that ReadSide rejects drops
// both that account's journal line and its balance update, while the other account's pair still
// goes through.
void TBooks::Post(const TPosting& posting, const std::string& description, Currency amount, TDateTime day) {
    PostAccountingEntry(posting.firstAccount, description, amount, posting.firstSide, day);
    PostAccountingEntry(posting.secondAccount, description, amount, posting.secondSide, day);
    UpdateAccountBalance(posting.firstAccount, posting.firstSide, amount);
    UpdateAccountBalance(posting.secondAccount, posting.secondSide, amount);
}

// The row goes to the movements table resolved for the ledger month in the constructor, whatever
// `day` says.
void TBooks::AppendMovement(const std::string& branch, TDateTime day, const std::string& type,
                            const std::string& description, Currency amount, int cancel) {
    TQuery q(m_session);
    q.SQL.Add(
        "insert into " + QuoteIdent(m_movements) +
        " (sucname, fecha, tipo, concep, monto, cancel) values (:sucname, :fecha, :tipo, :concep, :monto, "
        ":cancel)");
    q.ParamByName("sucname").SetAsString(branch);
    q.ParamByName("fecha").SetAsDate(day);
    q.ParamByName("tipo").SetAsString(type);
    q.ParamByName("concep").SetAsString(description);
    q.ParamByName("monto").SetAsCurrency(amount);
    q.ParamByName("cancel").SetAsInteger(cancel);
    q.ExecSQL();
}

void TBooks::PostReceivable(const std::string& branch, const std::string& idfact, TDateTime issueTime,
                            TDateTime dueDate, const std::string& serie, int folio,
                            const std::string& receptorRfc, Currency amount) {
    TQuery q(m_session);
    // pagos, pagada, cxnc and cancelada are literal zeros in the statement rather than parameters,
    // and saldo is bound to the same amount as deuda.
    q.SQL.Add(
        "insert into " + QuoteIdent(m_receivables) +
        " (fecha, idfact, serie, folio, rfc, deuda, pagos, saldo, flpago, fpago, pagada, cxnc, cancelada,"
        " sucname) values (:fecha, :idfact, :serie, :folio, :rfc, :deuda, 0, :saldo, :flpago, :fpago, 0,"
        " 0, 0, :sucname)");
    q.ParamByName("fecha").SetAsDate(issueTime);
    q.ParamByName("idfact").SetAsString(idfact);
    q.ParamByName("serie").SetAsString(serie);
    q.ParamByName("folio").SetAsInteger(folio);
    q.ParamByName("rfc").SetAsString(receptorRfc);
    q.ParamByName("deuda").SetAsCurrency(amount);
    q.ParamByName("saldo").SetAsCurrency(amount);
    q.ParamByName("flpago").SetAsDate(dueDate);
    q.ParamByName("fpago").SetAsDate(issueTime);
    q.ParamByName("sucname").SetAsString(branch);
    q.ExecSQL();
}

} // namespace Postings
