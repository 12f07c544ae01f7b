#pragma once
// "Facturar" of the ODBC bridge without a window: the loaded sale (SaleLoader.h) gets its folio,
// its CFDI text, its seal and its stamp, is filed under its UUID with a print copy that carries the
// bridge's own addenda, is recorded and posted, and is printed as a ticket or a PDF.
//
// The road refuses a sale whose header, customer, address or taxes were not read, whose amounts
// do not read as numbers or whose figures do not add up (SaleCheck.h). It keeps the stamp journal
// (IssueJournal.h) as the editors' roads do: the folio is reserved before the document is written and handed
// back by a failure before the stamp; the document is sealed into a file of its own; what is about to be
// stamped is recorded before the stamping call; once stamped the document is issued whatever the filing
// gives: the stamped text is stored under its UUID first, then the folio, the records, the postings and the
// journal's entry commit in one transaction, and a later failure is reported with the UUID and the
// path of the filed document.

#include "ColumnCheck.h"
#include "DateTime.h"
#include "IssueSealing.h"
#include "JournalOutputs.h"
#include "SaleCheck.h"
#include "SaleLoader.h"
#include "SelloSucursal.h"

namespace IssueJournal {
class TAttempt;
}

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TXMLDocument;

namespace BridgeODBC {

// The text of the last road: assembled, then sealed; the text that is sent for stamping.
extern std::string SealedXmlText;

// The bridge's own addenda of the print copy: empty when the six additional-data lists are.
std::string BuildAdditionalDataAddenda(const TSaleLoader& sale);

// What the records take of the sale's amounts. Throws EConvertError for an amount that does not
// read as a number.
struct TSaleFigures {
    double total = 0;
    double rate = 1;     // TipoCambio, or 1 when empty
    std::string ivaSum;  // the IVA transfers' importe, "########0.00"
    std::string tipoIVA; // "--", the one tasa, or "---"
    std::string cfdImp;  // "0.00", the IVA sum or "-1.00"
    double ivaret = -1;  // retained IVA, -1 for none
    double isrret = -1;  // retained ISR, -1 for none
    double locret = -1;  // local retained total, -1 when empty
    double loctra = -1;  // local transferred total, -1 when empty
    bool credit = false; // condiciones de pago, or paid in installments
};
TSaleFigures FiguresOf(const TComprobante& document);

// The print copy of a document under xmlexped: the same name under xmlImpresion; its PDF: the
// same name under pdfexped with ".pdf". Only the folders and the extension change.
std::string PrintCopyPath(const std::string& programFolder, const std::string& xmlPath);
std::string PdfPathOf(const std::string& programFolder, const std::string& xmlPath);

struct TIssuedSale;
struct TBridgeRoadInput;
// What the road makes of a filed sale (PrintOrPdf), for the stamp journal's plan.
IssueJournal::TOutputChoice OutputChoice(const TBridgeRoadInput& input);
// The print copy of a filed sale: its stamped text (`stamped`, ending with the root's end tag) with
// the bridge's addenda before that end, written under its old name CFD<RFC><serie><folio>.xml in
// xmlImpresion and moved to xmlImpresion/<RFC>/<serie><folio>-<UUID>.xml, never over another file
// (the same copy already there counts as written). Gives where it lies; throws when it cannot be
// written.
std::string WritePrintCopy(const TIssueCompany& company, const TIssuedSale& issued,
                           const std::string& stamped, const std::string& addenda);
// The PDF of a print copy through the PDF library; throws when none was written.
void MakeSalePdf(const TIssueCompany& company, const std::string& printPath, const std::string& pdfPath,
                 const std::string& personalization);

// One issued sale as its records take it.
struct TIssuedSale {
    std::string branch; // the trimmed branch text
    std::string serie;
    int folio = 0;
    TDateTime issueTime = 0;
    std::string idfact;
    std::string uuid;
};

// What the records read of the sale besides its amounts.
struct TSaleFacts {
    std::string kind; // tipoDeComprobante
    std::string receptorRfc;
    std::string moneda;
    std::string tipoCambio; // as the sale gives it
};
TSaleFacts FactsOf(const TSaleLoader& sale);

// The texts RecordIssuedSale writes into columns of limited size, for the check before the folio.
std::vector<IssueValidation::TColumnValue> RecordedColumns(const TSaleFacts& sale, const TIssuedSale& issued,
                                                           const TSaleFigures& figures);

// IVAComprobante, CFD_Reports, the issue month's document table (made when missing), dbdivisas,
// the movement and the postings of the month of opening, and dbnotac; inside the caller's
// transaction.
void RecordIssuedSale(const TBridgeCompany& company, const TSaleFacts& sale, const TIssuedSale& issued,
                      const TSaleFigures& figures);

// The outputs of a sale the recovery finishes: the print copy with the bridge's `addenda`, unless
// `copyMade` (its road made it) and it is there, and, when `pdf`, its PDF with `personalization`.
// True when it wrote the print copy.
bool MakeRecoveredSaleOutputs(const TIssueCompany& company, const TIssuedSale& issued,
                              const std::string& xmlPath, const std::string& stamped,
                              const std::string& addenda, bool copyMade, bool pdf,
                              const std::string& personalization);

// What the road asks of the window; without one nothing happens.
class TBridgeHost {
public:
    virtual ~TBridgeHost() = default;
    // "Facturar" and "Borrar Datos" off while the road runs, on again on every exit.
    virtual void SetBusy(bool) {}
    // The sale cleared and the sale key emptied.
    virtual void ClearSale() {}
    // The series and stamp balance of the branch again.
    virtual void ReloadSeries() {}
    virtual void Minimize() {}
    // The window's pending messages, between sealing attempts.
    virtual void ProcessMessages() {}
    virtual void ShowPreview(const std::string& /*pdfPath*/) {}
    // The ticket printer's document.
    virtual TXMLDocument* TicketDocument() { return nullptr; }
};

// What the road reads of the window besides the sale.
struct TBridgeRoadInput {
    std::string branchText;      // ComboBox3
    bool branchesListed = false; // ComboBox3 holds items
    std::string serieItem;       // ComboBox2, "serie->folio"; empty when none is chosen
    std::string personalization; // ComboBox1
    bool ticketAlways = false;
    int ticketDriver = 0;
    std::string ticketPort;
};

enum class BridgeOutcome { NotStarted, Failed, Issued };

class TBridgeRoad {
public:
    TBridgeRoad(const TBridgeCompany& company, TBridgeHost& host);

    BridgeOutcome Run(TSaleLoader& sale, const TBridgeRoadInput& input);

    // The last issued sale and where its files went.
    const TIssuedSale& Issued() const { return m_issued; }
    const std::string& XmlPath() const { return m_xmlPath; }
    const std::string& PrintPath() const { return m_printPath; }
    const std::string& PdfPath() const { return m_pdfPath; }
    const std::vector<std::string>& FilingProblems() const { return m_problems; }

    // One round of sealing attempts, and the shortest seal taken as one.
    static constexpr int kAttempts = 5;
    static constexpr size_t kMinimumSeal = 150;
    // The sealing: one round of kAttempts, 100 ms after each attempt and 5000 ms after a round
    // that gave no seal; a key that does not open ends it at once.
    static IssueSealing::TSealPlan SealPlan();

    // The sealing's pauses; tests put their own here (empty: none).
    std::function<void(int ms)> sleep = IssueSealing::SleepMs;

private:
    // Seals SealedXmlText into `sealedPath`; the seal and the certificate text, or false.
    bool SealDocument(const TSelloSucursal& material, const std::string& sealedPath, std::string& seal,
                      std::string& certificate);
    // After the stamp: files, records, posts and prints; each failure is kept in m_problems.
    void FileStamped(const TBridgeRoadInput& input, const std::string& stamped, const std::string& addenda,
                     const TSaleFacts& facts, const TSaleFigures& figures, IssueJournal::TAttempt& attempt);
    // The ticket, or the PDF.
    void PrintOrPdf(const TBridgeRoadInput& input);
    // The question whether to see and print the PDF.
    void OfferPdf();

    TBridgeCompany m_company;
    TBridgeHost& m_host;
    TIssuedSale m_issued;
    std::string m_xmlPath;
    std::string m_printPath;
    std::string m_pdfPath;
    std::vector<std::string> m_problems;
};

} // namespace BridgeODBC
