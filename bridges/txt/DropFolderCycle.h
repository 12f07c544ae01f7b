#pragma once
// The TXT bridge's cycle, without a window: every text file dropped in the watched folder goes to
// the invoice editor, which imports it and issues its invoice unattended. A file is taken by
// moving it into the bridge's work folder (TrabajoTXT.h), its sale taken in Facturaa (Facturaa.h)
// before the invoice editor sees it, and it leaves the work folder only into one of the folders
// under the program folder, never deleted:
//   procesados   each file whose invoice was issued, never over another file (a second file of that
//                name of another sale keeps both, the later numbered),
//   repetidos    each file whose sale id Facturaa already holds with a document of it (a file whose
//                sale another file holds still, with no document yet, waits in the work folder), and
//                a copy of an issued sale's file under that file's name, whatever its claim says,
//   ignorados    each file handed to "Generar Factura" (a copy when its invoice was issued then;
//                none for a sale whose invoice a stopped bridge or the recovery finished),
//   excepciones  each file refused or whose handover failed, and every file's log.
// Each cycle first finishes what bridges that stopped left in the work folders: a sale whose
// invoice was issued is put away, one whose stamping was never asked for is issued, once.
// A sale met by an earlier document of the company that still holds the next folio (its stamp
// unknown, or another program asking about it now) is no fault of its file: it waits in the work
// folder, claimed, the cycle pauses with the poll on, and the next cycle issues it. So does a sale
// whose claim, catalogue save, folio reservation or registration before stamping met the company
// database held by another program longer than the busy wait. What the busy database left of an
// issued sale (the records of its stamped document, the closing of its claim) is finished by the
// bridge's next cycles, which the poll runs until it is done.

#include "ClaimDocument.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TSession;

namespace BridgeTXT {

class TEditorDesatendido;
class TTrabajoTXT;
struct TTomaVenta;

// The regular files (symbolic links excluded) of the folder whose names end in ".txt" in any
// letter case, in the order the file system lists them; an unreadable folder gives none.
std::vector<std::string> ListPendingTxtFiles(const std::string& folder);

// The sale id of a dropped file's bytes, decoded as the invoice import decodes them: the text
// before the first ";", empty when there is none.
std::string IdVenta(const std::string& bytes);

// Appends the text and a line end to the exception log of the dropped file `fileName`, the same
// log the invoice editor writes while it runs on that file.
void LogException(const std::string& text, const std::string& fileName);

// The message of a failed handover, which stops automatic invoicing.
std::string MensajeDetenida(const std::string& fileName);

// Why a folder cannot take the writes of a handover, naming it: its disk is read-only, has less
// than kEspacioMinimo bytes free, or refuses a small file. Empty when it takes them; a missing
// folder is no obstacle.
inline constexpr unsigned long long kEspacioMinimo = 1024 * 1024;
std::string ProblemaDeDisco(const std::string& folder);

// The message of a handover stopped by a disk that takes no write (`problema`, from
// ProblemaDeDisco): the file waits in `donde` for the next cycle, and automatic invoicing stops.
std::string MensajeDisco(const std::string& fileName, const std::string& problema, const std::string& donde);

// The log line of a sale that waits (the sale `idVenta` of the file `fileName`, in the work folder
// `donde`) because the documents `documentos` ("A1") hold the company's next folio.
std::string MensajeEspera(const std::string& idVenta, const std::string& fileName,
                          const std::vector<std::string>& documentos, const std::string& donde);

// The log line of a sale that waits (the sale `idVenta` of the file `fileName`, in the folder `donde`)
// because a step met the company database busy: `causa` says which step, in which database and why.
std::string MensajeBaseOcupada(const std::string& idVenta, const std::string& fileName,
                               const std::string& causa, const std::string& donde);

// The message of a handover stopped after its invoice `documento` ("A1") was sent to stamping and
// its stamp is not known yet: the file waits in `donde`, and automatic invoicing stops.
std::string MensajeTimbreIncierto(const std::string& fileName, const std::string& documento,
                                  const std::string& donde);

// The message of a handover stopped because the stamping service could not use its ledger and
// stamped nothing (`servicio`, its answer): the file waits in `donde`, and automatic invoicing stops.
std::string MensajeServicioSinTimbrar(const std::string& fileName, const std::string& servicio,
                                      const std::string& donde);

// What the stamp journal's recovery at a cycle's start did.
struct TRecuperacion {
    std::string log; // what it filed, in words for the log; empty: nothing
    // Documents this program stamped still wait for their records (the company database held).
    bool pendientes = false;
};

// The message of a handover stopped by a failure of the company database (`causa`: the step, the
// database and why): the file waits in `donde`, no fault of its own, or, with `donde` empty, it went
// to excepciones with its log; automatic invoicing stops.
std::string MensajeBaseDeDatos(const std::string& fileName, const std::string& causa,
                               const std::string& donde);

class TCicloTXT {
public:
    TCicloTXT(TEditorDesatendido& editor, TSession& session, TTrabajoTXT& trabajo);

    // The drop folder.
    std::string carpeta;
    // The files still to take, the next one first.
    std::vector<std::string> cola;
    // The open company, named in the claims on its sales.
    std::string empresa;

    // The automatic-invoicing box is ticked.
    std::function<bool()> Activa = [] { return false; };
    // A failed handover: the box unticked and automatic invoicing disarmed.
    std::function<void()> Detiene = [] {};
    // The poll on or off.
    std::function<void(bool)> Poll = [](bool) {};
    // The queue changed (the window shows it).
    std::function<void()> ColaCambia = [] {};
    // Where the document of a claim stands (its serie, folio and seal); without an answer a claim is
    // never issued again.
    std::function<EstadoDocumento(const std::string& serie, int folio, const std::string& sello)> Documento;
    // Finishes what stopped programs left open in the company's stamp journal, and this program's
    // own stamped documents whose records wait.
    std::function<TRecuperacion()> Recupera;

    // Finishes the stamp journal's open entries and what stopped bridges left, then takes the queue's files
    // in order while automatic invoicing stays on and no handover fails. Emptied: closes the editor and
    // switches the poll on (off after a failure). Stopped with files left: the poll stays off and the editor
    // open.
    void iniciaCiclo();

    // Hands the file taken into the work folder, loaded in the buffer, to the invoice editor: 0
    // handed over (or put aside as Repetida says), -1 failed, 1 the sale waits for an earlier
    // document (its file stays in the work folder, claimed). The sale is taken in Facturaa first; a
    // refused file goes to excepciones here.
    int ImportTxtInvoice(const std::string& fileName);

    // The bytes of the file being processed.
    const std::string& Buffer() const { return m_buffer; }

    // Before a stopped bridge's file at `ruta` moves into this bridge's work folder: the claim on
    // its sale passes to this bridge first, so that no bridge ever finds the file under a claim it
    // takes for another running bridge's. False when the file stays: its claim is a running
    // bridge's (logged once), or Facturaa cannot be asked.
    bool Adopta(const std::string& ruta, const std::string& fileName);

private:
    // Espera: the sale waits for an earlier document; the cycle pauses.
    enum class Paso : uint8_t { Siguiente, Omitido, Fallido, Espera };
    static Paso PasoDe(int entregado);
    // The journal's recovery, said in its own exception log: nobody is there to read a box.
    // `pendientes`: what this bridge left to finish before this cycle (TTrabajoTXT::PorTerminar),
    // which stays to finish when the recovery cannot run.
    void RecuperaTimbres(bool pendientes);
    // Appends a line to the file's log; a line the disk does not take goes to the standard error
    // stream and, with `guarda`, waits behind the lines of that log not written before it for a later
    // line or cycle (EscribePendientes); without, the file is taken up again and says it anew. False
    // then.
    bool Anota(const std::string& text, const std::string& fileName, bool guarda = true);
    // Writes the waiting lines of the file's log, or of every log when `fileName` is empty, in
    // order; false when some still wait.
    bool EscribePendientes(const std::string& fileName = {});
    Paso Procesa(const std::string& fileName);
    Paso ProcesaTomado(const std::string& fileName);
    // A file whose sale Facturaa holds under no claim of the file that this bridge finishes: to
    // repetidos once a document of the sale exists; until then it waits in the work folder, logged
    // once, for the file whose claim holds the sale.
    Paso Repetida(const std::string& fileName);
    // A claim on the file's sale left open by a bridge that stopped.
    Paso Reanuda(const std::string& fileName, const TTomaVenta& toma);
    // Closes the claims of issued sales left by stopped bridges after their files were put away, and
    // this bridge's own whose closing met the database busy.
    void CierraEmitidas();
    // The file of an issued sale put away and its claim closed; with `copia`, as a file handed to
    // "Generar Factura" by this cycle, its copy in ignorados first.
    Paso Termina(const std::string& fileName, bool copia);
    // Puts the file of an issued sale in procesados, never over another file: a file of that name
    // and sale there already is the one the invoice was made from, and this one a copy sent again,
    // which goes to repetidos; one of another sale keeps its place, and this one is put there under
    // a numbered name. The folder it went to; empty (logged) when it could not be moved.
    std::string Archiva(const std::string& fileName);
    // The name procesados holds the file of the sale being handed over under, when this file's name
    // or that name numbered (Archiva) holds it: this one is then a copy of an issued sale.
    std::optional<std::string> CopiaDeArchivada(const std::string& fileName) const;
    // The handover after the checks: the sale is taken, the invoice issued or the sale let go.
    int Entrega(const std::string& fileName);
    // Writes the buffer whole as <folder>/<fileName> under the program folder; false (logged)
    // when it could not.
    bool Copia(const std::string& folder, const std::string& fileName);
    // Moves the file from the work folder to <folder>/<nombre> (<folder>/<fileName> without one)
    // under the program folder: replacing an earlier one, or with `ocupado` never (false, with
    // `ocupado` set and nothing logged, when the name is taken); false (logged) when it could not.
    bool Aparta(const std::string& folder, const std::string& fileName, const std::string& nombre = {},
                bool* ocupado = nullptr);
    // The file to excepciones and the reason in the log; always -1. A log that cannot be written
    // on a disk that takes no write keeps the file where it is.
    int Rechaza(const std::string& fileName, const std::string& reason);
    // The first of the folders a handover writes (the database's, the logs', the work folders')
    // that cannot take a write, said as ProblemaDeDisco; empty when all can.
    std::string DiscoSinEspacio() const;
    // Stops automatic invoicing after the file failed, saying why.
    void Detenida(const std::string& fileName);
    EstadoDocumento EstadoDe(const TTomaVenta& toma);
    // Who holds a claim of another owner, as the log of a file that waits for it says it.
    std::string QuienTiene(const std::string& propietario) const;
    // What a file that waits for a claim of a bridge of another program waits for when that bridge
    // stopped; empty for any other owner.
    std::string SiEstaDetenido(const std::string& propietario) const;
    // Logs a line of a file that waits, once per bridge.
    void Espera(const std::string& text, const std::string& fileName);
    // The line of the sale `idVenta` of the file, which waits in `donde` because `e` met the company
    // database busy (DatabaseBusy); `paso` says what could not be done when `e` does not.
    std::string BaseOcupada(const std::string& idVenta, const std::string& fileName, const std::string& paso,
                            const std::exception& e, const std::string& donde) const;
    // The failure `e` of the step `paso` on the company database, naming the step, the database and
    // why.
    std::string CausaEnBase(const std::string& paso, const std::exception& e) const;
    // A step on the company database failed, not for a database held by another program (EsperaBase):
    // no fault of the file, which stays in the work folder. Its log and the stop's message say the
    // step, the database and why.
    void FallaBase(const std::string& fileName, const std::string& paso, const std::exception& e);
    // Logs the line of a file that waits for the company database, once per bridge and file.
    void EsperaOcupada(const std::string& text, const std::string& fileName);
    // The file being handed over waits, with its claim if it has one, for a later cycle: said once as
    // BaseOcupada (EsperaOcupada). Always 1, as a handover whose sale waits.
    int EsperaBase(const std::string& fileName, const std::string& paso, const std::exception& e);

    TEditorDesatendido& m_editor;
    TSession& m_session;
    TTrabajoTXT& m_trabajo;
    std::string m_buffer;
    std::string m_idVenta;
    // Why the disk stopped the file being handed over (DiscoSinEspacio), when it did.
    std::string m_disco;
    // The message of a stop that is no fault of the file or the disk, when there is one.
    std::string m_motivo;
};

} // namespace BridgeTXT
