/*
 * Makes the outputs of journal entries whose records are in but whose outputs are not, and keeps
 * an entry's output choice and installment data in its record plan for that purpose. Each document
 * kind registers its outputs under its kind name, and the registry is read and written under the
 * journal's guard. MakeRecordedOutputs moves a waiting document out of the pending folder, finds
 * the stamped file by its seal, rebuilds the run from the plan and makes only what the done text
 * does not mark as made. It closes the entry only when everything succeeded. OutputsMessage then
 * words what was made and what is still left to a person.
 */
#include "JournalOutputs.h"

#include "CFDRender.h"
#include "ErrorCause.h"
#include "IssueFilingSteps.h"
#include "JournalInternal.h"
#include "bstr.h"

#include "StoreRecords.h"
#include "StoredDocumentPath.h"

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace IssueJournal {

namespace {

std::map<std::string, OutputsFn>& Outputs() {
    // A function-local static is built on first use; every access through RegisterOutputs and
    // OutputsOf holds Guard().
    static std::map<std::string, OutputsFn> outputs;
    return outputs;
}

OutputsFn OutputsOf(const std::string& kind) {
    std::lock_guard<std::mutex> lock(Guard());
    const auto it = Outputs().find(kind);
    // The step is returned as a copy so it runs outside the lock; an unregistered kind gives an
    // empty function.
    return it == Outputs().end() ? OutputsFn() : it->second;
}

// The record's system strings under `prefix` in the plan, in the order of `fields`.
void PutStrings(TRecordPlan& plan, const std::string& prefix, std::initializer_list<const BSTR*> fields) {
    // Keys are the prefix plus the position, e.g. "padre.0" to "padre.4"; a null system string is
    // stored as empty text.
    int i = 0;
    for (const BSTR* f : fields)
        plan.Put(prefix + std::to_string(i++), *f ? bstr::Text(*f) : std::string());
}

void GetStrings(const TRecordPlan& plan, const std::string& prefix, std::initializer_list<BSTR*> fields) {
    // Reads the keys back in the same positions, so the field list here must keep the order
    // PutStrings used.
    int i = 0;
    for (BSTR* f : fields)
        *f = bstr::Alloc(plan.Get(prefix + std::to_string(i++)));
}

// GetInstallments checks these prefixes with index 0 to tell whether a parent or an installment
// was stored at all.
constexpr const char* kParent = "padre.";
constexpr const char* kInstallment = "parcialidad.";

} // namespace

void PutOutputChoice(TRecordPlan& plan, const TOutputChoice& c) {
    // OutputChoiceOf reads these same keys, so a key renamed here must be renamed there too.
    plan.PutBool("salida.pdf", c.pdf);
    plan.PutBool("salida.ticket", c.ticket);
    plan.PutBool("salida.correo", c.mail);
    plan.PutBool("salida.pregunta", c.offer);
    plan.PutBool("salida.txt.resumen", c.txt.summary);
    plan.PutBool("salida.txt.detalle", c.txt.detail);
    plan.Put("salida.txt.separador", c.txt.separator);
}

TOutputChoice OutputChoiceOf(const TRecordPlan& plan) {
    TOutputChoice c;
    c.pdf = plan.Bool("salida.pdf");
    c.ticket = plan.Bool("salida.ticket");
    c.mail = plan.Bool("salida.correo");
    c.offer = plan.Bool("salida.pregunta");
    c.txt.summary = plan.Bool("salida.txt.resumen");
    c.txt.detail = plan.Bool("salida.txt.detalle");
    c.txt.separator = plan.Get("salida.txt.separador");
    return c;
}

std::vector<std::string> LeftToUser(const TOutputChoice& c) {
    // These are the outputs that need a person, listed in the order ticket, mail, offer.
    std::vector<std::string> left;
    if (c.ticket)
        left.push_back("imprimir el ticket");
    if (c.mail)
        left.push_back("enviarlo por correo");
    if (c.offer)
        left.push_back("verlo e imprimirlo");
    return left;
}

std::vector<std::string> MadeFiles(const TOutputChoice& c) {
    std::vector<std::string> made;
    if (c.pdf)
        made.push_back("el PDF");
    // The TXT counts once, whether the summary, the detail or both are chosen.
    if (c.txt.summary || c.txt.detail)
        made.push_back("el archivo TXT");
    return made;
}

TOutputChoice NotDone(TOutputChoice c, const std::string& done) {
    c.pdf = c.pdf && !DoneAtPress(done, kDonePdf);
    // A TXT marked done clears the whole TXT choice, its separator included.
    if (DoneAtPress(done, kDoneTxt))
        c.txt = {};
    c.ticket = c.ticket && !DoneAtPress(done, kDoneTicket);
    c.mail = c.mail && !DoneAtPress(done, kDoneMail);
    c.offer = c.offer && !DoneAtPress(done, kDoneOffer);
    return c;
}

void PutInstallments(TRecordPlan& plan, const TIssueRun& run) {
    // Only the parts the run holds are written; a missing part leaves no key, so GetInstallments
    // leaves it null.
    if (const TComprobantePadre* p = run.parent.get())
        PutStrings(plan, kParent, {&p->nParcialidad, &p->total, &p->fecha, &p->serie, &p->folio});
    if (const TComprobanteParcialidad* p = run.installment.get())
        PutStrings(plan, kInstallment,
                   {&p->uuidComprobantePadre, &p->seriePadre, &p->folioPadre, &p->serieParcialidad,
                    &p->folioParcialidad, &p->xParcialidad, &p->totalParcialidad});
}

void GetInstallments(const TRecordPlan& plan, TIssueRun& run) {
    if (plan.Has(std::string(kParent) + "0")) {
        // New objects replace whatever the run held before.
        run.parent = std::make_unique<TComprobantePadre>();
        TComprobantePadre& p = *run.parent;
        GetStrings(plan, kParent, {&p.nParcialidad, &p.total, &p.fecha, &p.serie, &p.folio});
    }
    if (plan.Has(std::string(kInstallment) + "0")) {
        run.installment = std::make_unique<TComprobanteParcialidad>();
        TComprobanteParcialidad& p = *run.installment;
        GetStrings(plan, kInstallment,
                   {&p.uuidComprobantePadre, &p.seriePadre, &p.folioPadre, &p.serieParcialidad,
                    &p.folioParcialidad, &p.xParcialidad, &p.totalParcialidad});
    }
}

void RegisterOutputs(const std::string& kind, OutputsFn outputs) {
    std::lock_guard<std::mutex> lock(Guard());
    // A later registration of the same kind replaces the earlier one.
    Outputs()[kind] = std::move(outputs);
}

bool MakeRecordedOutputs(const TIssueCompany& company, const TRecordedEntry& entry, TRecovery& out,
                         std::string& why) {
    const std::string issued = StoredDocumentPath::IssuedFolder(company.programFolder, company.issuerRfc);
    const std::string seal = SealOf(entry.sealedText);
    // A document that waited in the pending folder gets its outputs once the issued documents'
    // folder takes it (or holds the same text already, a move cut short).
    const auto waiting =
        FindStamped(PendingFolder(company.programFolder, company.issuerRfc), entry.serie, entry.folio, seal);
    TMovedDocument moved;
    // A successful move is reported in `out.moved`. A failed move that sets `why` keeps the entry
    // open. A failed move with an empty `why` goes on to look in the issued folder, which may
    // already hold the same text.
    if (waiting && MovePendingDocument(company, waiting->first, moved, &why))
        out.moved.push_back(moved);
    else if (waiting && !why.empty())
        return false; // it waits: said at every opening until the issued documents' folder takes it
    // Matching on the seal keeps another document's file with the same serie and folio from being
    // taken.
    const auto found = FindStamped(issued, entry.serie, entry.folio, seal);
    if (!found) {
        why = "no se encontró su documento timbrado en " + issued;
        return false;
    }
    const OutputsFn outputs = OutputsOf(entry.kind);
    if (!outputs) {
        why = "no se conocen las salidas de un documento de tipo \"" + entry.kind + "\" (archivo " +
              found->first + ")";
        return false;
    }
    TRecordPlan plan = TRecordPlan::Parse(entry.plan);
    // What the road made stays as it is: a PDF already seen or printed is not written again, and
    // what was put to the user is not left to him once more.
    const TOutputChoice choice = NotDone(OutputChoiceOf(plan), entry.done);
    // The filtered choice is written back into the plan, so the kind's outputs step sees only what
    // is still to do, and it also gets the done text.
    PutOutputChoice(plan, choice);
    plan.Put(kDoneInPlan, entry.done);
    TIssueRun run;
    GetRun(plan, run);
    GetInstallments(plan, run);
    // The entry's serie and folio override whatever GetRun took from the plan.
    run.serie = entry.serie;
    run.folio = entry.folio;
    run.xmlPath = found->first;
    run.stamped = found->second;
    run.uuid = IssueFiling::UuidOf(run.stamped);
    run.pdfPath = render::PdfPathForXml(run.xmlPath);
    std::vector<std::string> made;
    try {
        // The installment records are named as made only when SaveInstallmentRecordsOnce reports
        // that it saved them.
        if (!DoneAtPress(entry.done, kDoneInstallments) &&
            IssueFiling::SaveInstallmentRecordsOnce(run, company))
            made.push_back("el registro de parcialidades");
        if (!DoneAtPress(entry.done, kDoneQr)) {
            IssueFiling::WriteQrBitmap(company, run.xmlPath);
            made.push_back("el código QR");
        }
        for (const std::string& file : outputs(plan, run, company))
            made.push_back(file);
    } catch (const std::exception& e) {
        why = std::string("no se pudieron hacer sus salidas (") + e.what() + "); se intentará de nuevo";
        return false;
    }
    // The entry is closed before it is reported, so a document reported here is one whose entry is
    // closed.
    CloseEntry(*company.session, company.companyKey, entry.serie, entry.folio);
    out.outputs.push_back({entry.serie, entry.folio, run.uuid, run.xmlPath, LeftToUser(choice), made});
    return true;
}

namespace {

// "a", "a y b", "a, b y c".
std::string JoinedWithY(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " y " : ", ") + items[i];
    return text;
}

} // namespace

std::string OutputsMessage(const std::vector<TOutputsMade>& made, const std::string& heading) {
    // A document whose road had made everything but its records (named apart) has nothing to say here.
    std::vector<TOutputsMade> said;
    for (const TOutputsMade& d : made)
        if (!d.made.empty() || !d.leftToUser.empty())
            said.push_back(d);
    // When no document made anything or left anything to a person, the message is empty and the
    // caller has nothing to show.
    if (said.empty())
        return {};
    // What was made first; what needs a person apart, so that no line reads as done and not done.
    std::string text = heading;
    std::string left;
    for (const TOutputsMade& d : said) {
        // The name is the serie followed by the folio, e.g. serie "A" and folio 12 give "A12".
        const std::string name = d.serie + std::to_string(d.folio);
        text += "\n- " + name + " con UUID " + d.uuid + " (archivo " + d.path + ")";
        // "se hizo" is used for one item and "se hicieron" for more.
        if (!d.made.empty())
            text += (d.made.size() == 1 ? ": se hizo " : ": se hicieron ") + JoinedWithY(d.made);
        if (d.leftToUser.empty())
            continue;
        left += "\n- " + name + ": ";
        for (size_t i = 0; i < d.leftToUser.size(); ++i)
            left += (i ? ", " : "") + d.leftToUser[i];
    }
    // The lines of what is left to a person come only after all the made lines, under their own
    // heading.
    if (!left.empty())
        text += "\nQueda por hacer lo que necesita a una persona; hágalo desde el reporte mensual:" + left;
    return text;
}

} // namespace IssueJournal
