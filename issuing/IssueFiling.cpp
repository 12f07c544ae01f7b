/*
 * Files a document once the stamping service has returned it, and supplies the folio, naming, row
 * and posting pieces a road passes to that filing. FileStampedDocument writes the stamped text to
 * disk first, then in one transaction consumes the folio, writes the records and marks the journal
 * entry recorded, then runs the road's outputs in order and closes, releases or keeps the journal
 * entry according to what was made. A failure caught in any of its steps becomes a line of the
 * outcome's problems and is handed to the road's tell callback; it is not thrown. AssignFolio and
 * FinalFolio read a serie's folios; ConsumeFolio records one as used and advances the serie's
 * counter.
 */
#include "IssueFiling.h"

#include "CodePage.h"
#include "CompanyInstallmentFile.h"
#include "CompanyTables.h"
#include "DatabaseCause.h"
#include "ErrorCause.h"
#include "Exceptions.h"
#include "FileAccess.h"
#include "FileContents.h"
#include "Format.h"
#include "IssueJournal.h"
#include "OpenGuard.h"
#include "Pelvora.h"
#include "Postings.h"
#include "QuoteIdent.h"
#include "StoredDocumentPath.h"
#include "TQuery.h"
#include "TSession.h"
#include "TableCatalogue.h"
#include "TableCreation.h"
#include "TransactionGuard.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace IssueFiling {

namespace {

// The cast keeps negative char values, such as bytes above 127, from reaching isxdigit, which
// takes only unsigned char values or EOF.
bool Hex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

std::string Table(const char* base, const std::string& key) {
    return QuoteIdent(CompanyTableName(base, key));
}

// Formats one piece of the date and reads it back as a number: "d" gives the day of the month, "m"
// gives 1 to 12, "yyyy" the four-digit year.
int Part(const char* pattern, TDateTime t) {
    return StrToInt(FormatDateTime(pattern, t));
}

// The names every document row binds alike; the folio's column type differs between the tables.
void BindDocumentNames(TQuery& q, const TDocumentNames& names) {
    q.ParamByName("sucname").SetAsString(names.branch);
    q.ParamByName("idfact").SetAsString(names.idfact);
    // dia is taken from issueTime, not from dateText.
    q.ParamByName("dia").SetAsInteger(Part("d", names.issueTime));
    q.ParamByName("serie").SetAsString(names.serie);
    q.ParamByName("fecha").SetAsString(names.dateText);
    q.ParamByName("rfc").SetAsString(names.receptorRfc);
}

} // namespace

// Accepts only five groups of 8, 4, 4, 4 and 12 hex digits joined by hyphens, 36 characters in
// all, in either letter case.
bool ValidUuid(const std::string& uuid) {
    static const int groups[] = {8, 4, 4, 4, 12};
    size_t i = 0;
    for (size_t g = 0; g < 5; ++g) {
        // Before every group but the first, one hyphen is required and consumed.
        if (g > 0 && (i >= uuid.size() || uuid[i++] != '-'))
            return false;
        for (int k = 0; k < groups[g]; ++k, ++i)
            if (i >= uuid.size() || !Hex(uuid[i]))
                return false;
    }
    // Text after the twelfth digit of the last group makes the UUID invalid.
    return i == uuid.size();
}

std::string InvalidSerieText(const std::string& serie) {
    return "La serie \"" + serie + "\" no es válida: solo admite letras A a Z, Ñ y dígitos.";
}

// "A->Ventas" gives "A"; an item without an arrow is returned whole.
std::string SerieOfItem(const std::string& item) {
    const size_t arrow = item.find("->");
    return arrow == std::string::npos ? item : item.substr(0, arrow);
}

// Every character must be A to Z or 0 to 9, or the one two-byte sequence below. An empty serie
// gives true.
bool ValidSerie(const std::string& serie) {
    for (size_t i = 0; i < serie.size(); ++i) {
        const char c = serie[i];
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            continue;
        // The sequence is accepted as a single letter; ++i steps over its second byte. A lone
        // first byte at the end compares short and fails.
        if (serie.compare(i, 2, "\xC3\x91") == 0) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

// Takes the first occurrence of name=" in the text and returns what lies up to the next quote.
// Empty when the key is absent or its value is never closed.
std::string AttributeText(const std::string& text, const std::string& name) {
    const std::string key = name + "=\"";
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return {};
    const size_t start = at + key.size();
    const size_t end = text.find('"', start);
    return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

std::string UuidOf(const std::string& stampedText) {
    return AttributeText(stampedText, "UUID");
}

// For serie "A" and folio 15 the name is "CFD", then the issuer RFC, then "A15.xml", in the issued
// documents' folder.
std::string SealedPath(const TIssueCompany& company, const std::string& serie, int folio) {
    return (fs::path(StoredDocumentPath::IssuedFolder(company.programFolder, company.issuerRfc)) /
            ("CFD" + company.issuerRfc + serie + std::to_string(folio) + ".xml"))
        .string();
}

// For serie "A", folio 15 and UUID u the name is "A15-u.xml", in the same folder as SealedPath.
std::string UuidPath(const TIssueCompany& company, const std::string& serie, int folio,
                     const std::string& uuid) {
    return (fs::path(StoredDocumentPath::IssuedFolder(company.programFolder, company.issuerRfc)) /
            (serie + std::to_string(folio) + "-" + uuid + ".xml"))
        .string();
}

// One function object shared by the whole program and empty until someone sets it.
// FileStampedDocument calls it only after a filing's records were committed.
std::function<void()>& AfterRecordsHook() {
    static std::function<void()> hook;
    return hook;
}

TFilingOutcome FileStampedDocument(const std::string& stamped, const TFilingSteps& steps) {
    TFilingOutcome out;
    out.uuid = UuidOf(stamped);
    // A road that passes an attempt is journaled: its folio, records and outputs are tracked by an
    // entry that the recovery completes if this filing cannot.
    const bool journal = steps.attempt != nullptr;
    const auto problem = [&out](const std::string& what, const std::string& error) {
        out.problems.push_back(what + (error.empty() ? std::string() : ": " + error));
    };
    // An empty action counts as done. A std::exception is logged with the serie and folio and
    // turned into a problem, and the step reports false; other exception types propagate.
    const auto step = [&problem, &steps](const std::string& what, const std::function<void()>& action) {
        if (!action)
            return true;
        try {
            action();
            return true;
        } catch (const std::exception& e) {
            WriteCause("filing of " + steps.serie + std::to_string(steps.folio) + ": " + what);
            problem(what, e.what());
            return false;
        }
    };

    // The stamped text first, synced under its UUID name (or in the pending folder when the
    // issued documents' folder refuses it); nothing else happens before it is on disk.
    const IssueJournal::TStored stored = IssueJournal::StoreStamped(
        steps.company.programFolder, steps.company.issuerRfc, steps.serie, steps.folio, out.uuid, stamped);
    // The UUID and the outcome's flags come from the stamped text as received, even when the UUID
    // is not valid.
    out.written = stored.written;
    out.pending = stored.pending;
    if (!stored.written) {
        problem("no se pudo guardar el documento timbrado (" + stored.error + ")" +
                    (journal ? "; se pedirá de nuevo al servicio de timbrado y se registrará antes del "
                               "siguiente documento "
                               "de esta empresa, o al abrirla"
                             : std::string()),
                "");
    } else {
        out.xmlPath = stored.path;
        if (stored.pending)
            problem("la carpeta de documentos emitidos no admitió el documento (" + stored.error +
                        "); quedó guardado en " + stored.path,
                    "");
        // An invalid UUID is reported, but the filing goes on.
        if (!ValidUuid(out.uuid))
            problem("el UUID recibido no es válido", "");
        // A road without an attempt of its own sealed into a shared name: that file goes now.
        std::error_code ignored;
        // Errors of the removal are ignored; a sealed file left behind does not become a problem.
        if (!journal && !steps.sealedPath.empty())
            fs::remove(steps.sealedPath, ignored);
    }
    // The folios the reservation passed over: documents the database lost, whose files hold them.
    if (journal && !steps.attempt->PassedOver().empty())
        problem(IssueJournal::PassedOverText(steps.serie, steps.attempt->PassedOver()) +
                    "; por eso este documento tomó el folio " + steps.serie + std::to_string(steps.folio),
                "");
    // The callback gets the UUID and the stored path, which is empty when nothing was written; its
    // failure is a problem only.
    if (steps.named)
        step(steps.namedFailure, [&] { steps.named(out.uuid, out.xmlPath); });

    // The folio, the rows, the postings and the journal's entry marked recorded: one transaction.
    // Without the stamped text on disk the entry stays open for the recovery.
    bool recorded = false;
    bool byAnother = false; // another program's recovery took the entry: the records are its own
    bool busy = false;      // another program held the database: nothing more is written there now
    // A journaled road records only once the text is on disk; otherwise the entry stays open and
    // the recovery fetches the document again.
    if (out.written || !journal)
        recorded =
            step(journal ? "no se pudieron registrar el folio, los registros ni las pólizas (se registrarán "
                           "antes del siguiente documento de esta empresa, o al abrirla)"
                         : "no se pudieron escribir los registros ni las pólizas",
                 [&] {
                     try {
                         TransactionGuard transaction(*steps.company.session);
                         // The entry is checked inside the same transaction that writes the
                         // records, so the check and the writes are committed together.
                         byAnother = journal && !IssueJournal::HoldsEntry(*steps.company.session,
                                                                          steps.company.companyKey,
                                                                          steps.serie, steps.folio);
                         if (byAnother)
                             return;
                         if (steps.consumeFolio)
                             steps.consumeFolio();
                         if (steps.records)
                             steps.records();
                         if (journal)
                             IssueJournal::MarkRecorded(*steps.company.session, steps.company.companyKey,
                                                        steps.serie, steps.folio);
                         transaction.Commit();
                     } catch (const std::exception& e) {
                         // Whether the database was busy is noted before rethrowing, so step still
                         // turns the exception into a problem and returns false.
                         busy = DatabaseBusy(e);
                         throw;
                     }
                 });
    // When another program's recovery held the entry, step returned true without writing; recorded
    // is reset so that no output needing records runs.
    if (byAnother) {
        recorded = false;
        problem("el documento ya fue registrado por otro programa", "");
    }
    // A road without a journal has nothing that keeps the folio of a stamped document: it is
    // consumed alone.
    if (!recorded && !journal && steps.consumeFolio)
        step("no se pudo consumir el folio", [&] {
            // With no journal, a folio whose records failed is still consumed, in its own
            // transaction, so that the next document does not take it again.
            TransactionGuard transaction(*steps.company.session);
            steps.consumeFolio();
            transaction.Commit();
        });
    if (recorded && AfterRecordsHook())
        AfterRecordsHook()();
    // The entry stays open until every output is made: what a stop or a failure leaves undone the
    // recovery makes at the next opening, and what was made it leaves as it is.
    const std::string retry = "lo que falta se intentará de nuevo al abrir la empresa";
    std::vector<std::string> done;
    // The installment records are the first output and run only after the records; made stays true
    // only while every output so far was made.
    bool made = recorded && step("no se pudo guardar el registro de parcialidades", steps.saveInstallments);
    if (made && steps.saveInstallments)
        done.push_back(IssueJournal::kDoneInstallments);
    // What failed is told before the user is asked anything (whether to print, the mail window), each
    // failure once; once the entry stays open for what failed, with what the next opening does.
    size_t told = 0;
    bool retryTold = false;
    // Tells only the problems added since the last call. It does nothing without a tell callback,
    // after tell has thrown once, or when nothing new was added.
    const auto tellUntold = [&] {
        if (!steps.tell || out.tellFailure || told == out.problems.size())
            return;
        TFilingOutcome untold = out;
        untold.problems.assign(out.problems.begin() + std::ptrdiff_t(told), out.problems.end());
        told = out.problems.size();
        if (journal && recorded && !made) {
            // The retry line is added once: if the last new problem already is that line, it is
            // not repeated.
            if (untold.problems.back() != retry)
                untold.problems.push_back(retry);
            retryTold = true;
        }
        try {
            steps.tell(untold);
        } catch (...) {
            // The filing goes on; its caller learns it once the filing is done.
            out.tellFailure = std::current_exception();
        }
    };
    bool previousMade = true;
    for (const TFilingOutput& output : steps.outputs) {
        // An output runs when the file it needs is in the issued folder (not pending), the records
        // it needs were committed, and the output before it was made if it needs that. For
        // example, with the file pending, an output with needsFile set is skipped.
        const bool runs = ((out.written && !out.pending) || !output.needsFile) &&
                          (recorded || !output.needsRecords) && (previousMade || !output.needsPrevious);
        if (runs && output.asks)
            tellUntold();
        const bool ran = runs && step(output.failure, output.make);
        // An output left to a person counts as made even when it did not run, so it alone does not
        // keep the entry open.
        made = (ran || output.byPerson) && made;
        // Made means it ran and, when it has a made check, that check agrees; only then is its
        // done mark kept.
        previousMade = ran && (!output.made || output.made());
        if (previousMade && output.done)
            done.push_back(output.done);
    }
    // The entry stays open for the recovery, so the retry line is added. If it was already told
    // and no problem came after it, it is marked told so it is not said twice.
    if (journal && recorded && !made) {
        problem(retry, "");
        if (retryTold && told + 1 == out.problems.size())
            told = out.problems.size(); // nothing failed since it was said
    }
    // Every output made: the entry is closed. Otherwise it is released with the done marks, so
    // that the recovery skips what was made.
    if (journal && recorded) {
        try {
            if (made)
                IssueJournal::CloseEntry(*steps.company.session, steps.company.companyKey, steps.serie,
                                         steps.folio);
            else
                IssueJournal::ReleaseEntry(*steps.company.session, steps.company.companyKey, steps.serie,
                                           steps.folio, IssueJournal::DoneText(done));
        } catch (const std::exception& e) {
            // The entry stays this program's: the recovery after its end makes the outputs (once more).
            WriteCause("filing of " + steps.serie + std::to_string(steps.folio) + ": entry", e.what());
        }
    } else if (journal && !byAnother && !busy && !done.empty()) {
        // Its records wait for whoever settles the entry, who makes only the other outputs.
        try {
            // The records were not written here, but the outputs already made are noted on the
            // entry so whoever records it later makes only the rest.
            IssueJournal::KeepDone(*steps.company.session, steps.company.companyKey, steps.serie, steps.folio,
                                   IssueJournal::DoneText(done));
        } catch (const std::exception& e) {
            // Whoever records it makes every output then.
            WriteCause("filing of " + steps.serie + std::to_string(steps.folio) + ": outputs made", e.what());
        }
    }
    // What failed since it was last told, once the entry is closed or left to the opening.
    tellUntold();
    return out;
}

// For lead "Factura A15", UUID u and path p with no storedIn, the result is "Factura A15 con UUID
// u (archivo p), pero:" followed by one "- " line per problem.
std::string FilingReport(const std::string& lead, const TFilingOutcome& outcome,
                         const std::string& storedIn) {
    std::string text = lead + " con UUID " +
                       (outcome.uuid.empty() ? std::string("(sin UUID)") : outcome.uuid) +
                       (outcome.xmlPath.empty() ? std::string()
                        : storedIn.empty()      ? " (archivo " + outcome.xmlPath + ")"
                                                : " " + storedIn + " " + outcome.xmlPath) +
                       ", pero:";
    for (const std::string& p : outcome.problems)
        text += "\n- " + p;
    return text;
}

// The serie's counter in dbseries is the start; the highest folio used in ctr_folios plus one
// overrides it. With a counter of 10 and a used maximum of 14 the result is 15; with no used folio
// it is 10; with neither row it is 0.
int AssignFolio(TSession& session, const std::string& companyKey, const std::string& branch,
                const std::string& serie) {
    int folio = 0;
    {
        TQuery q(session);
        q.SQL.Add("select folio from " + Table("dbseries", companyKey) +
                  " where sucname = :sucname collate ES_CI and serie = :serie collate ES_CI order by rowid "
                  "limit 1");
        q.ParamByName("sucname").SetAsString(Trim(branch));
        q.ParamByName("serie").SetAsString(Trim(serie));
        OpenGuard open(q);
        if (!q.Eof())
            folio = q.Fields[0].AsInteger();
    }
    TQuery q(session);
    q.SQL.Add("select folio from " + Table("ctr_folios", companyKey) +
              " where serie = :serie order by folio desc limit 1");
    // The ctr_folios look-up binds the serie as given, neither trimmed nor case-folded, and
    // ignores the branch.
    q.ParamByName("serie").SetAsString(serie);
    OpenGuard open(q);
    if (!q.Eof())
        folio = q.Fields[0].AsInteger() + 1;
    return folio;
}

// The serie's last folio from fdin; 0 when the branch has no such serie or fdin is null.
int FinalFolio(TSession& session, const std::string& companyKey, const std::string& branch,
               const std::string& serie) {
    TQuery q(session);
    q.SQL.Add(
        "select fdin from " + Table("dbseries", companyKey) +
        " where sucname = :sucname collate ES_CI and serie = :serie collate ES_CI order by rowid limit 1");
    q.ParamByName("sucname").SetAsString(Trim(branch));
    q.ParamByName("serie").SetAsString(Trim(serie));
    OpenGuard open(q);
    return q.Eof() || q.Fields[0].IsNull() ? 0 : q.Fields[0].AsInteger();
}

// Marks the folio used in ctr_folios and advances folio and exped of the first matching dbseries
// row, both in one transaction.
void ConsumeFolio(TSession& session, const std::string& companyKey, const std::string& branch,
                  const std::string& serie, int folio) {
    TransactionGuard transaction(session);
    TQuery control(session);
    control.SQL.Add("insert into " + Table("ctr_folios", companyKey) +
                    " (folio, serie) values (:folio, :serie)");
    control.ParamByName("folio").SetAsInteger(folio);
    control.ParamByName("serie").SetAsString(serie);
    control.ExecSQL();
    const std::string series = Table("dbseries", companyKey);
    TQuery advance(session);
    advance.SQL.Add("update " + series +
                    " set folio = folio + 1, exped = exped + 1 where rowid = (select rowid from " + series +
                    " where sucname = :sucname collate ES_CI and serie = :serie collate ES_CI order by "
                    "rowid limit 1)");
    advance.ParamByName("sucname").SetAsString(Trim(branch));
    advance.ParamByName("serie").SetAsString(Trim(serie));
    advance.ExecSQL();
    transaction.Commit();
}

// A parent document takes precedence over an installment. The stored UUID string is freed with
// SysFreeString and replaced with the run's UUID, and the record is dropped after the save, so a
// second call saves nothing.
void SaveInstallmentRecords(TIssueRun& run, const TIssueCompany& company) {
    if (run.parent) {
        SysFreeString(run.parent->uuid);
        run.parent->uuid = bstr::Alloc(run.uuid);
        CompanyInstallmentFile::Save(company.companyKey, company.companyFolder,
                                     [&run](const char16_t* key, const char16_t* folder) {
                                         saveComprobantePadre(key, folder, run.parent.get());
                                     });
        run.parent.reset();
    } else if (run.installment) {
        SysFreeString(run.installment->uuidComprobanteParcialidad);
        run.installment->uuidComprobanteParcialidad = bstr::Alloc(run.uuid);
        CompanyInstallmentFile::Save(company.companyKey, company.companyFolder,
                                     [&run](const char16_t* key, const char16_t* folder) {
                                         saveComprobanteParcialidad(key, folder, run.installment.get());
                                     });
        run.installment.reset();
    }
}

// Returns false when there is nothing to save or the store already holds a record under the run's
// UUID; in that case the run's record is dropped without saving.
bool SaveInstallmentRecordsOnce(TIssueRun& run, const TIssueCompany& company) {
    if (!run.parent && !run.installment)
        return false;
    // The look-up reads the file, which a save cut short may have left without its tables.
    CompanyInstallmentFile::Make(company.companyKey, company.companyFolder);
    // The store gives an empty record for a UUID it does not hold.
    const bstr::Owned rfc(company.companyKey);
    const bstr::Owned folder(company.companyFolder);
    const bstr::Owned uuid(run.uuid);
    if (run.parent) {
        const std::unique_ptr<TComprobantePadre> there(
            getComprobantePadreByUUID(rfc.Get(), folder.Get(), uuid.Get()));
        // A record is taken to exist only when it comes back with a non-empty UUID.
        if (there && !bstr::Text(there->uuid).empty())
            run.parent.reset();
    } else if (run.installment) {
        const std::unique_ptr<TComprobanteParcialidad> there(
            getComprobanteParcialidadByUUID(rfc.Get(), folder.Get(), uuid.Get()));
        if (there && !bstr::Text(there->uuidComprobanteParcialidad).empty())
            run.installment.reset();
    }
    if (!run.parent && !run.installment)
        return false;
    SaveInstallmentRecords(run, company);
    return true;
}

// Fourteen digits of the issue time, yyyymmddhhnnss, followed by eight random digits: 22
// characters. The engine is seeded once per program and shared by every call.
std::string DrawIdFact(TDateTime issueTime) {
    static std::mt19937 digits{std::random_device{}()};
    std::string id = FormatDateTime("yyyymmddhhnnss", issueTime);
    std::uniform_int_distribution<int> digit(0, 9);
    for (int i = 0; i < 8; ++i)
        id += char('0' + digit(digits));
    return id;
}

// Serie "A", folio 15 and RFC r give "Documento A15 Expedido a r".
std::string ConceptText(const TIssueRun& run, const std::string& receptorRfc) {
    return "Documento " + run.serie + std::to_string(run.folio) + " Expedido a " + receptorRfc;
}

TDocumentNames DocumentNamesOf(const TIssueRun& run, const std::string& branch,
                               const std::string& receptorRfc) {
    return {branch, run.idfact, run.serie, run.folio, run.issueTime, run.displayDateText, receptorRfc};
}

TReportRow ReportRowOf(const TIssueRun& run, const std::string& branch, const std::string& receptorRfc) {
    TReportRow row;
    row.names = DocumentNamesOf(run, branch, receptorRfc);
    row.uuid = run.uuid;
    // Any currency kind other than USD or EUR is written as MXN.
    row.currency = run.currencyKind == CurrencyKind::USD   ? "USD"
                   : run.currencyKind == CurrencyKind::EUR ? "EUR"
                                                           : "MXN";
    return row;
}

// Writes the document's VAT type row, then its report row. state is fixed at 1, and femision and
// fpago both take the moment of writing, not the issue time.
void RecordReportRows(TSession& session, const std::string& key, const TReportRow& row) {
    {
        TQuery q(session);
        q.SQL.Add("insert into " + Table("IVAComprobante", key) +
                  " (idfac, UUID, tipoIVA) values (:id, :uuid, :tipo)");
        q.ParamByName("id").SetAsString(row.names.idfact);
        q.ParamByName("uuid").SetAsString(row.uuid);
        q.ParamByName("tipo").SetAsString(row.ivaType);
        q.ExecSQL();
    }
    const TDateTime now = Now();
    TQuery q(session);
    q.SQL.Add(
        "insert into " + Table("CFD_Reports", key) +
        " (sucname, idfact, dia, serie, folio, fecha, rfc_fac, total, imp, state, femision, uuid, nc,"
        " tcambio, moneda, mes, ano, fpago, tipo, cxc, pagada, ivaex) values (:sucname, :idfact, :dia,"
        " :serie, :folio, :fecha, :rfc, :total, :imp, 1, :femision, :uuid, :nc, :tcambio, :moneda, :mes,"
        " :ano, :fpago, :tipo, :cxc, :pagada, :ivaex)");
    BindDocumentNames(q, row.names);
    q.ParamByName("folio").SetAsString(std::to_string(row.names.folio)); // a text column there
    q.ParamByName("total").SetAsCurrency(row.total);
    q.ParamByName("imp").SetAsCurrency(row.iva);
    q.ParamByName("femision").SetAsDate(now);
    q.ParamByName("uuid").SetAsString(row.uuid);
    // Without a credit-note flag, nc is written as null.
    if (row.creditNote)
        q.ParamByName("nc").SetAsBoolean(*row.creditNote);
    else
        q.ParamByName("nc").Clear();
    q.ParamByName("tcambio").SetAsCurrency(row.rate);
    q.ParamByName("moneda").SetAsString(row.currency);
    q.ParamByName("mes").SetAsInteger(Part("m", row.names.issueTime));
    q.ParamByName("ano").SetAsInteger(Part("yyyy", row.names.issueTime));
    q.ParamByName("fpago").SetAsDate(now);
    q.ParamByName("tipo").SetAsInteger(row.tipo);
    q.ParamByName("cxc").SetAsBoolean(row.cxc);
    q.ParamByName("pagada").SetAsBoolean(row.pagada);
    q.ParamByName("ivaex").SetAsInteger(row.ivaex);
    q.ExecSQL();
}

// For a national document the rate is the inverse of the USD purchase rate rounded to four
// decimals: 17.25 gives 10000 / 17.25 = 579.71, rounded to 580, so 0.058. Other documents take
// saleRate. monedab is 2 for USD, 3 for EUR and 1 otherwise; monedao is 2 only for national
// documents.
TCurrencyRow CurrencyRowOf(const TIssueRun& run, const std::string& branch, double saleRate) {
    const bool national = run.currencyKind == CurrencyKind::MXN;
    TCurrencyRow row;
    row.branch = branch;
    row.serie = run.serie;
    row.folio = run.folio;
    row.rate =
        Currency::FromDouble(national ? std::round(10000 / run.options.usdPurchase) / 10000 : saleRate);
    row.monedab = run.currencyKind == CurrencyKind::USD ? 2 : run.currencyKind == CurrencyKind::EUR ? 3 : 1;
    row.monedao = national ? 2 : 1;
    return row;
}

void RecordCurrencyRow(TSession& session, const std::string& key, const TCurrencyRow& row) {
    TQuery q(session);
    q.SQL.Add(
        "insert into " + Table("dbdivisas", key) +
        " (sucname, serie, folio, tcambio, monedab, monedao) values (:sucname, :serie, :folio, :tcambio,"
        " :monedab, :monedao)");
    q.ParamByName("sucname").SetAsString(row.branch);
    q.ParamByName("serie").SetAsString(row.serie);
    q.ParamByName("folio").SetAsInteger(row.folio);
    q.ParamByName("tcambio").SetAsCurrency(row.rate);
    q.ParamByName("monedab").SetAsInteger(row.monedab);
    q.ParamByName("monedao").SetAsInteger(row.monedao);
    q.ExecSQL();
}

void RecordMonthRow(TSession& session, const std::string& key, const TMonthRow& row) {
    // The issue month's table, which exists only when the company was opened in that month.
    const int month = Part("m", row.names.issueTime);
    const int year = Part("yyyy", row.names.issueTime);
    const CatalogueTable& cfd = *Catalogue::FindTable("cfd");
    // The month's table is created for the issue month and year before the insert, so a document
    // issued in a month the company was not opened in still finds its table.
    CreateCatalogueTable(session, cfd, key, month, year);
    TQuery q(session);
    q.SQL.Add("insert into " + QuoteIdent(Catalogue::TableName(cfd, key, month, year)) +
              " (sucname, idfact, dia, serie, folio, fecha, rfc_fac, total, imp, state, tipo, ivaret, isrret,"
              " locret, lretna, loctra, ltrana, ivaex, pagada, credito) values (:sucname, :idfact, :dia,"
              " :serie, :folio, :fecha, :rfc, :total, :imp, 1, :tipo, :ivaret, :isrret, :locret, :lretna,"
              " :loctra, :ltrana, :ivaex, :pagada, :credito)");
    BindDocumentNames(q, row.names);
    q.ParamByName("folio").SetAsInteger(row.names.folio);
    // total and imp are bound as text here, while the retentions below are bound as currency.
    q.ParamByName("total").SetAsString(row.total);
    q.ParamByName("imp").SetAsString(row.iva);
    q.ParamByName("tipo").SetAsInteger(row.tipo);
    q.ParamByName("ivaret").SetAsCurrency(Currency::FromDouble(row.ivaret));
    q.ParamByName("isrret").SetAsCurrency(Currency::FromDouble(row.isrret));
    q.ParamByName("locret").SetAsCurrency(Currency::FromDouble(row.locret));
    q.ParamByName("loctra").SetAsCurrency(Currency::FromDouble(row.loctra));
    q.ParamByName("lretna").SetAsString(row.lretna);
    q.ParamByName("ltrana").SetAsString(row.ltrana);
    // These flags are inverted: ivaex is 0 for an exempt document, pagada is 0 on credit, and
    // credito is 1 on credit.
    q.ParamByName("ivaex").SetAsInteger(row.ivaExempt ? 0 : 1);
    q.ParamByName("pagada").SetAsInteger(row.credit ? 0 : 1);
    q.ParamByName("credito").SetAsInteger(row.credit ? 1 : 0);
    q.ExecSQL();
}

// Picks one of four postings by credit note and credit, and posts the national total. Only a
// credit invoice also opens a receivable; only a credit note adds its dbnotac row.
void PostSale(const TSaleToPost& sale, const TIssueRun& run, const TIssueCompany& company,
              double nationalTotal) {
    using namespace Postings;
    TBooks books(*company.session, company.companyKey, company.openingMonth, company.openingYear);
    const Currency total = Currency::FromDouble(nationalTotal);
    const std::string description = ConceptText(run, sale.receptorRfc);
    const TPosting& posting = sale.creditNote ? (sale.credit ? kCreditCreditNote : kCashCreditNote)
                                              : (sale.credit ? kCreditInvoice : kCashInvoice);
    books.Post(posting, description, total);
    if (!sale.creditNote && sale.credit)
        books.PostReceivable(sale.branch, run.idfact, run.issueTime, sale.dueDate, run.serie, run.folio,
                             sale.receptorRfc, total);
    if (sale.creditNote) {
        TQuery q(*company.session);
        q.SQL.Add("insert into " + Table("dbnotac", company.companyKey) +
                  " (sucname, serie, folio) values (:sucname, :serie, :folio)");
        q.ParamByName("sucname").SetAsString(sale.branch);
        q.ParamByName("serie").SetAsString(run.serie);
        q.ParamByName("folio").SetAsInteger(run.folio);
        q.ExecSQL();
    }
}

// Writes the export converted to code page 1252, with '?' for any character it cannot hold, after
// making its folder.
void WriteTxtExportFile(const std::string& path, const std::string& utf8Text) {
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    // create_directories also returns false when the folder already exists, so the code throws
    // only when an error code was set.
    if (!fs::is_directory(folder, ec) && !fs::create_directories(folder, ec) && ec)
        throw Exception("No se pudo crear la carpeta " + folder.string() + ": " + SystemErrorCause(ec));
    if (!ReplaceFileContents(path, Utf8ToAnsiCp1252(utf8Text, '?')))
        throw Exception("No se pudo escribir " + path + ": " + SystemErrorCause(errno));
}

} // namespace IssueFiling
