/*
 * Cancels one issued document inside a single database transaction. Cancel reads the document from
 * its month's table and accepts it only while its state is 1. It classifies the document as
 * invoice or credit note, and as cash or credit, then picks the matching TCancellationRule. It
 * then marks the document cancelled in that table and in CFD_Reports, and writes a movement and a
 * reverse posting to the opening month's books. For a credit invoice it also closes the open
 * receivable. Nothing is kept unless Commit is reached.
 */
#include "Cancellation.h"

#include "Format.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TSession.h"
#include "TableCatalogue.h"
#include "TransactionGuard.h"

namespace {

// Indexed by the value of CancellationKind, so the rows must stay in the enum's order: Invoice,
// CreditInvoice, CreditNote, CreditCreditNote.
constexpr TCancellationRule kRules[] = {
    {"V", Postings::kCancelCashInvoice, false},
    {"VC", Postings::kCancelCreditInvoice, true},
    {"NC", Postings::kCancelCashCreditNote, false},
    {"NCC", Postings::kCancelCreditCreditNote, false},
};

// The first row of `table` whose idfact matches, letter case ignored, gets state 0.
void MarkCancelled(TSession& session, const std::string& table, const std::string& idfact) {
    // Changes one row only, even when several rows share the idfact: the lowest rowid among the
    // matches, compared without letter case.
    TQuery q(session);
    q.SQL.Add("update " + QuoteIdent(table) + " set state = 0 where rowid = (select rowid from " +
              QuoteIdent(table) + " where idfact = :id collate ES_CI order by rowid limit 1)");
    q.ParamByName("id").SetAsString(idfact);
    q.ExecSQL();
}

} // namespace

const TCancellationRule& RuleOf(CancellationKind kind) {
    // Uses the enum's value directly as the index into the four rules.
    return kRules[int(kind)];
}

TCancellation::TCancellation(TSession& session, const std::string& companyKey, TMonth opening)
    : m_documents(session, companyKey), m_opening(opening) {}

std::optional<TCancelled> TCancellation::Cancel(const std::string& idfactText, TMonth month,
                                                TDateTime today) {
    TSession& session = m_documents.Session();
    const std::string idfact = Trim(idfactText);
    if (!m_documents.Exists(month))
        return std::nullopt;
    const std::string table = m_documents.TableName(month);

    // Opened before the first read. An early return below, before Commit, leaves nothing written.
    TransactionGuard transaction(session);
    TCancelled done;
    Currency total;
    std::string sucname;
    bool credit = false;
    {
        TQuery doc(session);
        doc.SQL.Add("select rfc_fac, serie, folio, total, sucname, credito, idfact, state from " +
                    QuoteIdent(table) + " where idfact = :id order by serie, folio");
        doc.ParamByName("id").SetAsString(idfact);
        OpenGuard open(doc);
        // Only state 1 is cancellable, so a second call for the same document returns nothing.
        // When several rows share the idfact, the first by serie and folio decides.
        if (doc.Eof() || doc.Fields[7].AsInteger() != 1)
            return std::nullopt;
        done.rfc_fac = doc.Fields[0].AsString();
        done.serie = doc.Fields[1].AsString();
        done.folio = doc.Fields[2].AsInteger();
        // The total is read as text and converted with StrToCurr.
        total = StrToCurr(doc.Fields[3].AsString());
        sucname = doc.Fields[4].AsString();
        // A credito of 1 means sold on credit; any other value is treated as cash.
        credit = doc.Fields[5].AsInteger() == 1;
    }
    bool creditNote = false;
    {
        TQuery note(session);
        note.SQL.Add("select 1 from " + QuoteIdent(m_documents.CompanyTable("dbnotac")) +
                     " where serie = :serie and folio = :folio limit 1");
        note.ParamByName("serie").SetAsString(done.serie);
        note.ParamByName("folio").SetAsInteger(done.folio);
        OpenGuard open(note);
        // A row in dbnotac with the same serie and folio makes the document a credit note.
        creditNote = !note.Eof();
    }
    // For example, credito 1 with a note row gives CreditCreditNote, and credito 0 without one
    // gives Invoice.
    done.kind = creditNote ? (credit ? CancellationKind::CreditCreditNote : CancellationKind::CreditNote)
                           : (credit ? CancellationKind::CreditInvoice : CancellationKind::Invoice);
    const TCancellationRule& rule = RuleOf(done.kind);
    done.description =
        "Cancelación del Documento " + done.serie + IntToStr(done.folio) + " Expedido a " + done.rfc_fac;

    MarkCancelled(session, table, idfact);
    MarkCancelled(session, m_documents.CompanyTable("CFD_Reports"), idfact);

    // The movement and the posting go to the books of the opening month, not of the document's
    // month, and are dated `today`.
    Postings::TBooks books(session, m_documents.CompanyKey(), m_opening.month, m_opening.year);
    books.AppendMovement(sucname, today, rule.movementType, done.description, total, 1);
    books.Post(rule.posting, done.description, total, today);

    // A receivable still open for a sale that no longer exists would be settled as cash later.
    if (done.kind == CancellationKind::CreditInvoice) {
        TQuery receivable(session);
        receivable.SQL.Add(
            "update " + QuoteIdent(m_documents.CompanyTable("cxc")) +
            " set cancelada = 1 where idfact = :id collate ES_CI and pagada = 0 and cancelada = 0");
        receivable.ParamByName("id").SetAsString(idfact);
        receivable.ExecSQL();
    }
    transaction.Commit();
    return done;
}
