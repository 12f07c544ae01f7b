#pragma once
// Filing and recording of a stamped document: the file under its UUID name, the folio consumed, the
// installment record of the store library, the company's tables and the postings, and the TXT
// export of the sale.
//
// Once a document is stamped nothing may be lost and no folio used twice: the stamped text is
// written and synced under its UUID name (never over another file) before anything else, then the
// folio, the records and the postings are written together in one transaction that also closes
// the document's entry of the stamp journal (IssueJournal.h).
//
// Another document kind files its stamped text with FileStampedDocument: it fills TFilingSteps
// with its sealed path, serie and folio, its folio control (ConsumeFolio of its own serie), its
// installment record (SaveInstallmentRecords), its rows and postings as one callback (run inside
// one transaction here) and its outputs (QR, TXT, PDF, preview), then reports the outcome's
// problems with FilingReport. The helpers below (ValidUuid, AssignFolio, DrawIdFact...) serve
// every kind.

#include "CfdiFragments.h"
#include "Currency.h"
#include "IssueJournal.h"
#include "IssueRun.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace IssueFiling {

// One output of a filed document; a failure is reported and undoes nothing.
struct TFilingOutput {
    std::string failure;        // "no se pudo ..." as the report lists it
    std::function<void()> make; // throws on failure
    bool needsFile = true;      // skipped when the stamped text could not be written
    bool needsRecords = false;  // skipped when the records did not commit (the recovery writes them)
    bool byPerson = false;      // a question or window for the user: the recovery has nothing to redo
    bool needsPrevious = false; // skipped when the output before it was not made (the PDF it offers)
    // It puts something to the user (the question whether to print, the mail window, a ticket he is
    // asked to print again): what failed before it is told first.
    bool asks = false;
    // What the stamp journal keeps of it once made (IssueJournal::kDonePdf...), so that a recovery
    // neither makes it again nor leaves it to the user; null: nothing kept.
    const char* done = nullptr;
    // Whether `make`, having returned, made the output: false for one it refused with a message of its
    // own (the company's PDF layout that gives none), which is neither a failure nor kept as made, so
    // the output after it that needs it does not run and a recovery makes it. Empty: made.
    std::function<bool()> made = nullptr;
};

struct TFilingOutcome {
    bool written = false; // the stamped text is on disk
    bool pending = false; // ... in the pending folder
    std::string uuid;
    std::string xmlPath; // where the stamped document lies now
    std::vector<std::string> problems;
    // What the steps' `tell` threw (a log that cannot be written): the road throws it once it has
    // the outcome.
    std::exception_ptr tellFailure;
};

// The filing order after the stamp, as data.
struct TFilingSteps {
    TIssueCompany company;
    // The attempt that reserved the folio and opened the journal's entry; the filing closes the
    // entry with the records. Without one (a road that keeps no journal) the sealed file at
    // `sealedPath` goes once the stamped text is written.
    IssueJournal::TAttempt* attempt = nullptr;
    std::string serie;
    int folio = 0;
    std::string sealedPath;
    // Called once the file has its final name (UUID empty when none was received).
    std::function<void(const std::string& uuid, const std::string& xmlPath)> named;
    std::string namedFailure = "no se pudo confirmar el timbre"; // `named` threw
    std::function<void()> consumeFolio;     // with the records, in one transaction (ConsumeFolio)
    std::function<void()> saveInstallments; // may be empty; once the records are in
    std::function<void()> records;          // every row, posting and receivable; one transaction
    std::vector<TFilingOutput> outputs;     // in this order
    // The road's report of what failed (FilingReport), given the problems not told yet: before an
    // output that puts something to the user, and at the end; once it throws, nothing more is told
    // (the outcome's tellFailure). Empty: the road reports the outcome.
    std::function<void(const TFilingOutcome& untold)> tell;
};

// Files `stamped` (the stamped document with its addenda) step by step: the text synced under its
// UUID name, then the folio, the records, the postings and the journal's entry marked recorded in
// one transaction, then the installment record and the outputs; the entry is closed once all of
// them are made, else it keeps which of them were made and the recovery makes the others at the next
// opening. A step that fails is listed in the outcome's problems and the next one runs; the steps'
// `tell` says them before the user is asked anything, and at the end.
TFilingOutcome FileStampedDocument(const std::string& stamped, const TFilingSteps& steps);

// Tests: called once the records are in and before any output; what it throws ends the filing
// there, as a program stopped at that moment.
std::function<void()>& AfterRecordsHook();

// `lead` ("La factura A1 fue timbrada") followed by the UUID, the stored path and every problem.
// The path goes in parentheses after "archivo", or after `storedIn` ("y guardada en") when given.
std::string FilingReport(const std::string& lead, const TFilingOutcome& outcome,
                         const std::string& storedIn = {});

// 8-4-4-4-12 hexadecimal digits.
bool ValidUuid(const std::string& uuid);
// Letters A to Z, Ñ and digits (empty: no serie): a serie names files.
bool ValidSerie(const std::string& serie);
// What a road says of a serie that is not valid.
std::string InvalidSerieText(const std::string& serie);
// The serie of a series list item ("A->12" gives "A"; an item without the arrow is the serie).
std::string SerieOfItem(const std::string& item);
// The value of the first attribute `name` in a document's text, read without parsing it; empty when
// there is none.
std::string AttributeText(const std::string& text, const std::string& name);
// The value of the first UUID attribute of a stamped document; empty when there is none.
std::string UuidOf(const std::string& stampedText);

// <program folder>/xmlexped/<issuer RFC>/CFD<issuer RFC><serie><folio>.xml
std::string SealedPath(const TIssueCompany& company, const std::string& serie, int folio);
// <program folder>/xmlexped/<issuer RFC>/<serie><folio>-<UUID>.xml
std::string UuidPath(const TIssueCompany& company, const std::string& serie, int folio,
                     const std::string& uuid);

// The next folio of a serie: the highest of the folio control table plus one, or the series row's
// folio when the control table holds none of that serie.
int AssignFolio(TSession& session, const std::string& companyKey, const std::string& branch,
                const std::string& serie);
// The Folio Final of the serie's row (the row AssignFolio reads); 0 when there is none.
int FinalFolio(TSession& session, const std::string& companyKey, const std::string& branch,
               const std::string& serie);
// The folio control row and the series row advanced, in one transaction of their own.
void ConsumeFolio(TSession& session, const std::string& companyKey, const std::string& branch,
                  const std::string& serie, int folio);

// The parent or installment record of an installment document, under its UUID, in the company's
// installment file, made first when it is missing (CompanyInstallmentFile.h); throws naming the file.
void SaveInstallmentRecords(TIssueRun& run, const TIssueCompany& company);
// The same, unless the store holds the record of the run's UUID already (a road stopped after it);
// true when it saved one now.
bool SaveInstallmentRecordsOnce(TIssueRun& run, const TIssueCompany& company);

// The document key of the records: the issue time and eight random digits.
std::string DrawIdFact(TDateTime issueTime);
// "Documento " serie folio " Expedido a " receptor RFC.
std::string ConceptText(const TIssueRun& run, const std::string& receptorRfc);

// What names an issued document in each of its table rows.
struct TDocumentNames {
    std::string branch; // trimmed
    std::string idfact;
    std::string serie;
    int folio = 0;
    TDateTime issueTime = 0;
    std::string dateText; // fecha as shown
    std::string receptorRfc;
};
// The names that a road's run gives.
TDocumentNames DocumentNamesOf(const TIssueRun& run, const std::string& branch,
                               const std::string& receptorRfc);

// An issued document's rows of IVAComprobante and CFD_Reports, the latter read by the month view
// and the reports. Amounts in pesos; the flags are the columns' own values.
struct TReportRow {
    TDocumentNames names;
    std::string uuid;
    std::string ivaType; // IVAComprobante's tipoIVA
    Currency total;
    Currency iva;
    std::optional<bool> creditNote; // nc; empty: null
    Currency rate = Currency::FromDouble(1);
    std::string currency = "MXN";
    int tipo = 1; // 1 invoice, 2 credit note, 3 transfer
    bool cxc = false;
    bool pagada = true;
    int ivaex = 1;
};
// The rows' values that a road's run gives: the document's names, UUID and currency.
TReportRow ReportRowOf(const TIssueRun& run, const std::string& branch, const std::string& receptorRfc);
// Inserts both rows; inside the caller's transaction.
void RecordReportRows(TSession& session, const std::string& companyKey, const TReportRow& row);

// The row of an issued document in the issue month's document table.
struct TMonthRow {
    TDocumentNames names;
    std::string total;                                         // "########0.00"
    std::string iva;                                           // "########0.00"
    int tipo = 1;                                              // 1 invoice, 2 credit note, 3 transfer
    double ivaret = -1, isrret = -1, locret = -1, loctra = -1; // -1: none
    std::string ltrana, lretna;
    bool ivaExempt = false;
    bool credit = false;
};
// Inserts the row, the month's table made when missing; inside the caller's transaction.
void RecordMonthRow(TSession& session, const std::string& companyKey, const TMonthRow& row);

// A document's dbdivisas row: its rate, and the codes of its currency (1 pesos, 2 dollars, 3 euros)
// and of whether it is foreign (1) or national (2).
struct TCurrencyRow {
    std::string branch;
    std::string serie;
    int folio = 0;
    Currency rate;
    int monedab = 1;
    int monedao = 2;
};
// The row of an editor's run: a national document stores the inverse of the dollar's purchase rate.
TCurrencyRow CurrencyRowOf(const TIssueRun& run, const std::string& branch, double saleRate);
// Inserts the row; inside the caller's transaction.
void RecordCurrencyRow(TSession& session, const std::string& companyKey, const TCurrencyRow& row);

// What the postings of a sale need of any document kind.
struct TSaleToPost {
    std::string branch; // trimmed
    std::string receptorRfc;
    bool credit = false;
    bool creditNote = false;
    TDateTime dueDate = 0;
};
// The posting of the sale (cash or credit, invoice or credit note), the receivable of a credit
// sale and the credit note row; inside the caller's transaction. Every document kind posts here.
void PostSale(const TSaleToPost& sale, const TIssueRun& run, const TIssueCompany& company,
              double nationalTotal);
// The TXT export's switches.
struct TTxtExport {
    bool summary = false;
    bool detail = false;
    std::string separator; // empty: "|"
};
// Writes one file of the TXT export, in Windows-1252, making its folder when missing; throws with
// the file or folder and the system's cause (a full disk, a file in the folder's place).
void WriteTxtExportFile(const std::string& path, const std::string& utf8Text);
} // namespace IssueFiling
