#pragma once
// Facturaa: the sale ids the TXT bridge has invoiced, one table of the session for all companies,
// so a sale id invoiced under one company is never invoiced again under another.
//
// A sale is taken before its invoice is issued, never after: its row goes into Facturaa (unique on
// idventa, so of two bridges that take one sale at once only one gets it) together with an open
// claim in FacturaaTomas that names the bridge and the file. Before the stamping call the claim is
// tied to the document (its serie, folio and seal); the transaction that records the invoice marks
// the claim issued (one that hands its folio back on a refusal marks it refused); it is closed when
// the file is put away. A run that ended without a stamp lets the sale go (both rows),
// so a corrected file issues it. A claim left open by a bridge that stopped is finished by the
// next start of a bridge: issued, its file put away; tied to a document that was filed, the same;
// otherwise let go and issued again, once.

#include <optional>
#include <string>
#include <utility>
#include <vector>

class TSession;

namespace BridgeTXT {

// The width of its one field, idventa; a longer sale id cannot be stored.
inline constexpr int kLargoIdVenta = 50;

// An open claim on a sale.
struct TTomaVenta {
    std::string empresa; // the company whose invoice it is
    int duenio = 0;      // the work folder of the bridge that holds it (its number passes on: no owner)
    std::string archivo; // the name of the dropped file
    std::string serie;   // with folio: the document about to be stamped; empty until then
    int folio = 0;
    bool emitida = false;    // the invoice was issued; only its file is left to put away
    std::string propietario; // the owner name of the bridge that holds it (TTrabajoTXT::Duenio)
    // The seal of the document tied (ClaimDocument.h): its folio alone does not name it. Empty in a
    // claim of an earlier version.
    std::string sello;
    // The service refused that document and its folio went back (ClaimDocument.h).
    bool rechazada = false;
};

class TFacturaa {
public:
    explicit TFacturaa(TSession& session) : m_session(session) {}

    // Makes the table with its one required field and its unique key, and the table of the open
    // claims, when they are missing. An older table without the key gets it; a sale it holds twice
    // keeps one row.
    void CreaSiFalta();
    // Gives a claims table of an earlier version its owner, seal and refusal columns; nothing when the table
    // is missing or has them. Every reader of the claims calls it first. Throws EDatabaseError.
    void AgregaColumnas();
    // True when the sale id is stored (issued, or taken by a bridge now). Throws EDatabaseError.
    bool Conoce(const std::string& idVenta);
    // Stores the sale id. Throws EDatabaseError.
    void Registra(const std::string& idVenta);

    // Takes the sale for the invoice about to be issued: its row and its open claim, in one
    // transaction. False when Facturaa holds it already. Throws EDatabaseError.
    bool Toma(const std::string& idVenta, const TTomaVenta& toma);
    // The open claim on the sale, if any.
    std::optional<TTomaVenta> Abierta(const std::string& idVenta);
    // The claim passes from the owner `antes` to the bridge `propietario` of work folder `duenio` (a
    // bridge finishing what a stopped one left), and with `archivo` to that file of the sale; false
    // when its owner changed meanwhile.
    bool Adopta(const std::string& idVenta, const std::string& antes, const std::string& propietario,
                int duenio, const std::string& archivo = {});
    // Ties the open claim to the document about to be stamped, `sello` its seal; written before the
    // call.
    void Liga(const std::string& idVenta, const std::string& serie, int folio, const std::string& sello = {});
    // The invoice of the claimed sale was issued.
    void Emitida(const std::string& idVenta);
    // What became of the document `serie` `folio` of seal `sello` that a claim is tied to: recorded
    // (the claim says issued) or refused, its folio handed back. Inside the journal's transaction
    // that records it or hands it back (IssueJournal::RegisterOutcomeStep); nothing without a claim.
    void Desenlace(const std::string& serie, int folio, const std::string& sello, bool registrada);
    // The sales of the company whose open claims say issued or are tied to a document.
    std::vector<std::pair<std::string, TTomaVenta>> Ligadas(const std::string& empresa);
    // The file of the issued sale is put away: the claim closes, the sale's row stays.
    void Cierra(const std::string& idVenta);
    // The same, while the owner `propietario` still holds the claim; false when it does not.
    bool CierraDe(const std::string& idVenta, const std::string& propietario);
    // The bridge `propietario` closes while its program runs on: its claims are left to the bridge
    // that takes their files over.
    void Libera(const std::string& propietario);
    // The run ended without a stamp: the sale's row and its claim go.
    void Suelta(const std::string& idVenta);

private:
    TSession& m_session;
};

} // namespace BridgeTXT
