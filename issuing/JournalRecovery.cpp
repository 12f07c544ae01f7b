// The recovery: finishes the entries of programs that are gone and clears their files.

#include "JournalInternal.h"

#include "DialogService.h"
#include "ErrorCause.h"
#include "FileContents.h"
#include "IssueFiling.h"
#include "IssueStamping.h"
#include "OpenGuard.h"
#include "Program.h"
#include "TQuery.h"
#include "TSession.h"
#include "TransactionGuard.h"
#include "Unit9.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace IssueJournal {

namespace {

std::map<std::string, RecordFn>& Kinds() {
    static std::map<std::string, RecordFn> kinds;
    return kinds;
}

std::string SealOf(const std::string& sealedText) {
    return IssueFiling::AttributeText(sealedText, "sello");
}

// A file of `folder` named for the serie and folio whose text carries the seal.
std::optional<std::pair<std::string, std::string>>
FindStamped(const std::string& folder, const std::string& serie, int folio, const std::string& seal) {
    std::error_code ec;
    if (seal.empty() || !fs::is_directory(folder, ec))
        return std::nullopt;
    const std::string prefix = serie + std::to_string(folio) + "-";
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0 || e.path().extension() != ".xml")
            continue;
        const std::optional<std::string> text = ReadFileContents(e.path().string());
        if (text && text->find("sello=\"" + seal + "\"") != std::string::npos &&
            text->find("TimbreFiscalDigital") != std::string::npos)
            return std::make_pair(e.path().string(), *text);
    }
    return std::nullopt;
}

// The reply of the stamping service for a sealed text, as the roads read it.
struct TAsked {
    bool stamped = false;
    bool transient = false; // the service did not answer: ask again later
    std::string text;       // the stamped document without its root's end tag
    std::string error;
};

TAsked AskAgain(const TIssueCompany& company, const std::string& serie, const std::string& sealedText) {
    TAsked asked;
    try {
        const IssueStamping::TStampOutcome out = IssueStamping::StampRequest(
            company, serie, IssueStamping::RequestBytes(sealedText), std::string());
        if (out.error.empty()) {
            asked.stamped = true;
            asked.text = out.stamped;
        } else {
            asked.error = out.error;
            asked.transient = TransientRefusal(out.error);
        }
    } catch (const std::exception& e) {
        asked.error = e.what();
        asked.transient = true;
    }
    return asked;
}

} // namespace

void RegisterKind(const std::string& kind, RecordFn record) {
    std::lock_guard<std::mutex> lock(Guard());
    Kinds()[kind] = std::move(record);
}

TRecovery Recover(const TIssueCompany& company) {
    TRecovery out;
    TSession& session = *company.session;
    const std::string& key = company.companyKey;
    const std::string work = WorkFolder(company.programFolder);
    PrepareTables(session, key);
    RegisterBuiltInKinds(); // editors/common/IssueJournalKinds.cpp
    RegisterBridgeKinds();  // bridges/BridgeJournalKinds.cpp

    struct TRow {
        std::string serie;
        int folio;
        std::string estado, dueno, sucursal, clase, solicitud, addenda, registro;
    };
    std::vector<TRow> rows;
    {
        TQuery q(session);
        q.SQL.Add("select serie, folio, estado, dueno, sucursal, clase, solicitud, addenda, registro from " +
                  EntryTable(key) + " where estado <> :devuelto order by serie, folio");
        q.ParamByName("devuelto").SetAsString(kHandedBack);
        OpenGuard open(q);
        for (; !q.Eof(); q.Next())
            rows.push_back({q.Fields[0].AsString(), q.Fields[1].AsInteger(), q.Fields[2].AsString(),
                            q.Fields[3].AsString(), q.Fields[4].AsString(), q.Fields[5].AsString(),
                            q.Fields[6].AsString(), q.Fields[7].AsString(), q.Fields[8].AsString()});
    }
    std::map<std::string, bool> alive;
    const auto isAlive = [&](const std::string& token) {
        const auto it = alive.find(token);
        if (it != alive.end())
            return it->second;
        return alive[token] = OwnerAlive(work, token);
    };
    for (const TRow& row : rows) {
        if (isAlive(row.dueno))
            continue;
        const std::string name = row.serie + std::to_string(row.folio);
        try {
            if (row.estado != kStamping) {
                TransactionGuard transaction(session);
                if (HandBack(session, key, row.serie, row.folio, row.dueno))
                    out.handedBack.push_back(name);
                transaction.Commit();
                continue;
            }
            // The stamped text, on disk already or asked of the service again.
            const std::string seal = SealOf(row.solicitud);
            std::optional<std::pair<std::string, std::string>> found =
                FindStamped((fs::path(company.programFolder) / "xmlexped" / company.issuerRfc).string(),
                            row.serie, row.folio, seal);
            if (!found)
                found = FindStamped(PendingFolder(company.programFolder, company.issuerRfc), row.serie,
                                    row.folio, seal);
            std::string stamped;
            std::string path;
            if (found) {
                path = found->first;
                stamped = found->second;
            } else {
                const std::string asking = TRecordPlan::Parse(row.registro).Get(kStampingSerie);
                const TAsked asked = AskAgain(company, asking.empty() ? row.serie : asking, row.solicitud);
                if (!asked.stamped) {
                    if (asked.transient) {
                        out.problems.push_back(name + ": el servicio de timbrado no respondió (" +
                                               asked.error + "); se intentará de nuevo");
                        continue;
                    }
                    // Refused: nothing was stamped, so the folio goes back.
                    TransactionGuard transaction(session);
                    if (HandBack(session, key, row.serie, row.folio, row.dueno))
                        out.handedBack.push_back(name);
                    transaction.Commit();
                    continue;
                }
                stamped = asked.text + row.addenda;
                const TStored stored = StoreStamped(company.programFolder, company.issuerRfc, row.serie,
                                                    row.folio, IssueFiling::UuidOf(stamped), stamped);
                if (!stored.written) {
                    out.problems.push_back(name + ": no se pudo guardar el documento timbrado (" +
                                           stored.error + "); se intentará de nuevo");
                    continue;
                }
                path = stored.path;
            }
            TIssueRun run;
            const TRecordPlan plan = TRecordPlan::Parse(row.registro);
            GetRun(plan, run);
            run.serie = row.serie;
            run.folio = row.folio;
            run.stamped = stamped;
            run.uuid = IssueFiling::UuidOf(stamped);
            run.xmlPath = path;
            run.idfact = IssueFiling::DrawIdFact(run.issueTime);
            RecordFn record;
            {
                std::lock_guard<std::mutex> lock(Guard());
                const auto it = Kinds().find(row.clase);
                if (it != Kinds().end())
                    record = it->second;
            }
            // Without its records the document is not finished: the entry waits, its file kept.
            if (!record) {
                out.problems.push_back(name + ": no se conocen los registros de un documento de tipo \"" +
                                       row.clase + "\" (archivo " + path + ")");
                continue;
            }
            {
                TransactionGuard transaction(session);
                // Another program's recovery may have finished it meanwhile.
                if (!TakeEntry(session, key, row.serie, row.folio, row.dueno))
                    continue;
                IssueFiling::ConsumeFolio(session, key, row.sucursal, row.serie, row.folio);
                record(plan, run, company);
                transaction.Commit();
            }
            out.filed.push_back({row.serie, row.folio, run.uuid, path});
        } catch (const std::exception& e) {
            WriteCause("IssueJournal: recovery of " + name, e.what());
            out.problems.push_back(name + ": " + e.what());
        }
    }

    // Files of programs that are gone: their sealed files, passing files and locks.
    const auto clear = [&](const std::string& folder, bool locks) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec))
            return;
        std::vector<fs::path> gone;
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
            const std::string file = e.path().filename().string();
            const std::string token = TokenOfFile(file);
            if (token.empty() || isAlive(token))
                continue;
            const bool lock = e.path().extension() == ".lock";
            // A lock under its passing name belongs to a program that is starting.
            if ((lock && !locks) || e.path().extension() == ".new")
                continue;
            gone.push_back(e.path());
        }
        // Locks go last: a lock names its program as gone only while it exists unlocked.
        std::stable_partition(gone.begin(), gone.end(),
                              [](const fs::path& p) { return p.extension() != ".lock"; });
        for (const fs::path& p : gone)
            fs::remove(p, ec);
    };
    clear((fs::path(company.programFolder) / "xmlexped" / company.issuerRfc).string(), false);
    clear(PendingFolder(company.programFolder, company.issuerRfc), false);
    clear(work, true);
    return out;
}

std::string RecoveryMessage(const TRecovery& r) {
    if (r.filed.empty() && r.problems.empty())
        return {};
    std::string text;
    if (!r.filed.empty()) {
        text = "Se registraron documentos timbrados que una sesión anterior no terminó de guardar:";
        for (const TRecovered& d : r.filed)
            text += "\n- " + d.serie + std::to_string(d.folio) + " con UUID " + d.uuid + " (archivo " +
                    d.path + ")";
    }
    if (!r.problems.empty()) {
        if (!text.empty())
            text += "\n";
        text += "Quedan pendientes:";
        for (const std::string& p : r.problems)
            text += "\n- " + p;
    }
    return text;
}

void RecoverOpenCompany() {
    if (!Data || !Data->QNTDB)
        return;
    const std::string text = RecoveryMessage(Recover(OpenIssueCompany()));
    if (!text.empty())
        Dialogs().MessageBox(std::string(ProductName) + " Timbrado", text, MsgIcon::Warning, MsgButtons::Ok);
}

} // namespace IssueJournal
