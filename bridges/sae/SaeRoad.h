#pragma once
// "Facturar" of the SAE 3.0 bridge: the sale loaded in the window becomes a stamped CFDI 3.2
// invoice or credit note. The stages are those of the invoice editor's road (options, confirmation,
// branch and certificate, folio, assembly, sealing, stamping, filing under the UUID), with the
// document written by the bridge's own writers; after the stamp the document is recorded, posted,
// tied to its SAE sale and printed or shown. A sale whose figures do not add up is refused before
// the question (SaeSaleCheck.h), and the assembled document is checked against the schema, its
// figures and the columns its records fill before it is sealed.
//
// The road keeps the stamp journal (IssueJournal.h) as the editors' roads do: the folio is reserved
// before the document is written and handed back by a failure before the stamp, the document is
// sealed into a file of its own, and what is about to be stamped is recorded before the stamping
// call. Once a document is stamped it is issued whatever comes after: the stamped text is stored
// under its UUID, then the folio, the rows, the postings, the SAE control row and the journal's
// entry commit in one transaction, then the store library's parent record; each failure after the
// stamp is reported with the UUID and the file's path and undoes nothing.

#include "ColumnCheck.h"
#include "DocumentOptions.h"
#include "IssueRun.h"
#include "IssueSealing.h"
#include "JournalOutputs.h"
#include "PrinterSettings.h"
#include "SaeCfdiWriter.h"
#include "SaeSaleRules.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TForm;

namespace IssueJournal {
class TAttempt;
}

// What the road reads of the window, taken when "Facturar" is clicked (after the customer search
// that refreshes the customer).
struct TSaeSnapshot {
    Factura_BQNT::TSaeRow customer; // RFC, RAZON, CALLE, NEXT, NINT, COL, CP, LOCALIDAD, MUNI, EDO, PAIS
    std::string customerMail;
    std::string customerName; // the name box
    Factura_BQNT::TSaeRow saleValues;
    // The rows the header query found: 0, no sale of that key and type. -1: unknown.
    int saleRows = -1;
    double subtotal = 0, total = 0, iva = 0, ieps = 0;
    std::vector<Factura_BQNT::TSaeRow> lines; // the sale-line buffer
    // The sale's lines as its tax query counts them: the line query joins each to its article, so
    // a line whose article is missing from the article table is in this count only. -1: unknown.
    int lineRows = -1;
    std::vector<SaeSaleRules::TSaeTax> taxes; // the tax buffer
    // The tax query's rows (PRECIO, DESCUENTO, IEPS, IVA), one per line, of which the tax buffer
    // holds the sums by rate; empty when the sale was not read through the window.
    std::vector<Factura_BQNT::TSaeRow> taxRows;
    bool serieChosen = false;
    std::string serieItem; // "serie->folio"
    std::string branchText;
    bool branchListEmpty = true;
    int category = 0; // 1 "Factura Normal", 2 "Nota de Crédito"
    bool credit = false;
    std::string dueDate;
    bool pagare = false;
    std::string interest;
    std::string account;
    std::vector<std::string> paymentMethods;
    int paymentForm = 1; // 0 none, 1 single payment, 2 parent of installments, 3 installment payment
    std::string installments, installmentX, installmentY, originalAmount, originalUuid, originalDate;
    bool sendByMail = false;
    std::string docType, docKey;
    int searchMonth = 0, searchYear = 0;
    // The window's layout fields, which keep their values when the advanced settings are missing.
    bool useOwnLayout = false;
    std::string templateFile, invoiceFormatFile;
};

// The message naming the first value of the sale (customer, sale, lines, boxes) that holds a
// control character; empty when none does.
std::string ControlCharacterIn(const TSaeSnapshot& snap);

// What the road asks of the window; without a window nothing happens.
class TSaeHost {
public:
    virtual ~TSaeHost() = default;
    virtual void ApplyLayout(bool /*useOwnLayout*/, const std::string& /*templateFile*/,
                             const std::string& /*invoiceFormatFile*/) {}
    // "Facturar" and "Borrar Datos" disabled while the road runs.
    virtual void SetBusy(bool) {}
    virtual void ProcessMessages() {}
    virtual void FocusGrid() {}
    virtual void ResetWindow() {}
    // The sale-line buffer closed at the end of every click.
    virtual void CloseLines() {}
    virtual void Minimize() {}
    virtual TForm* Window() { return nullptr; }
    virtual void ShowMail(const std::string& /*address*/, const std::string& /*name*/,
                          const std::string& /*xmlPath*/) {}
    virtual void ShowPreview(const std::string& /*pdfPath*/) {}
};

struct TSaeSettings {
    bool output = true;                     // render or print
    std::optional<PrinterSettings> printer; // printers.ini, when it exists
    // The pause between sealing attempts and rounds; tests pass none.
    std::function<void(int milliseconds)> pause;
};

// The working values of one click.
struct TSaeIssue {
    TDateTime issueMoment = 0;
    std::string fecha;         // yyyy-mm-ddThh:nn:ss
    std::string fechaRegistro; // yyyy-mm-dd hh:nn:ss
    std::string branchName;
    std::string serie;
    int folio = 0;
    TBranchData branch;
    bool goOn = true;
    bool customerHasCountry = false;
    std::string cfdiText;
    std::string addendaText = "</cfdi:Comprobante>";
    Factura_BQNT::TSaeSlots headSlots;
    std::string tipoIva;
    std::string seal, cadena;
    std::string sealedPath;
    std::string xmlPath, pdfPath;
    std::string uuid;
    std::string idfact;
    TDocumentOptions options;
};

enum class SaeOutcome { NotStarted, Failed, Issued };

class TSaeRoad {
public:
    TSaeRoad(const TIssueCompany& company, TSaeHost& host, TSaeSettings settings);

    // BitBtn4Click after its customer refresh.
    SaeOutcome Run(const TSaeSnapshot& snapshot);

    const TSaeIssue& LastIssue() const { return m_issue; }
    const std::vector<std::string>& FilingProblems() const { return m_problems; }

    // The stages, in the road's order.
    void ReadDocumentOptions(const TSaeSnapshot& snap);
    bool ConfirmIssue();
    bool LoadBranchAndCertificate(const TSaeSnapshot& snap);
    void AssembleCfdi(const TSaeSnapshot& snap);
    bool SealDocument();
    // Records the journal's entry and sends the sealed file; the stamped text, or false (said).
    bool StampDocument(const TSaeSnapshot& snap, IssueJournal::TAttempt& attempt, std::string& stamped);
    // Once the stamped file has its final name: the UUID, the paths and the client's confirmation.
    void RenameByUuid(const std::string& uuid, const std::string& xmlPath);
    // The texts the records write into columns of limited size, for the check before the folio.
    std::vector<IssueValidation::TColumnValue> RecordedColumns(const TSaeSnapshot& snap) const;
    // Inside the one transaction of the rows.
    void RecordIssuedDocument(const TSaeSnapshot& snap);
    void PostSaleAccounting(const TSaeSnapshot& snap);
    // The SAE sale's control row.
    void SaveInstallmentRecords(const TSaeSnapshot& snap);
    // The rows, the postings and the SAE sale's control row, inside one transaction.
    void WriteRecords(const TSaeSnapshot& snap);
    // The same for a document the stamp journal's recovery files.
    static void RecordRecovered(const TIssueCompany& company, const TSaeSnapshot& snap,
                                const TSaeIssue& issue);
    // The outputs of a document the recovery finishes: the parent record unless the store holds it,
    // and the PDF when `pdf`; true when it saved the parent record.
    static bool MakeRecoveredOutputs(const TIssueCompany& company, const TSaeSnapshot& snap,
                                     const TSaeIssue& issue, bool pdf);
    // The store library's parent record, after the rows.
    void SaveParentRecord(const TSaeSnapshot& snap);
    // The ticket, or the PDF: true when a PDF was made.
    bool PrintOrSend(const TSaeSnapshot& snap);
    // The mail window, or the question whether to see and print the PDF.
    void MailOrOffer(const TSaeSnapshot& snap);
    // What PrintOrSend and MailOrOffer make of the filed sale, for the stamp journal's plan.
    IssueJournal::TOutputChoice OutputChoice(const TSaeSnapshot& snap) const;
    // The PDF of the filed sale at `pdfPath`, with the snapshot's own layout pair when it is set and
    // both files exist: a failure of that layout calls `formatFailed`, or throws the format message
    // when there is none (the recovery).
    static void MakePdf(const TIssueCompany& company, const TSaeSnapshot& snap, const std::string& xmlPath,
                        const std::string& pdfPath, TForm* owner,
                        const std::function<void()>& formatFailed = {});

    // The stamping client's confirmation of a stamp; tests replace it.
    using ConfirmCall =
        std::function<void(const std::string& companyKey, const std::string& serie, const std::string& uuid)>;
    static ConfirmCall Confirm;
    static void ClientConfirm(const std::string& companyKey, const std::string& serie,
                              const std::string& uuid);

    // The sealing: the invoice's rounds and texts, with the bridge's pauses between attempts and
    // rounds; an attempt the sealer refused is paused too.
    static constexpr int kAttemptPauseMs = 100;
    static constexpr int kFailedRoundPauseMs = 5000;
    static IssueSealing::TSealPlan SealPlan();

private:
    void FileStamped(const TSaeSnapshot& snap, const std::string& stamped, IssueJournal::TAttempt& attempt);

    TIssueCompany m_company;
    TSaeHost& m_host;
    TSaeSettings m_settings;
    TSaeIssue m_issue;
    std::vector<std::string> m_problems;
};
