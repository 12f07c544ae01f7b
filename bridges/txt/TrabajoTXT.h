#pragma once
// The TXT bridge's work folder. A dropped file is taken by renaming it into the folder of this
// bridge, so of two bridges (two processes, or two cycles of one) only one gets it, and nobody
// moves or rewrites it while its invoice is issued. Each bridge holds a numbered folder
// <root>/<n> for as long as it lives, by a lock on <root>/<n>.lock; a folder whose lock nobody holds
// belongs to a bridge that stopped, and the next bridge that looks takes its files over.
//
// A folder's number passes to the next bridge that starts, so a claim on a sale never names it: it
// names the bridge by an owner name that no other bridge ever bears (the program's owner token of
// the stamp journal and the bridge's count within the program), alive while that program holds its
// owner lock and the bridge is open.
//
// To another program a bridge that closed is alive until its program ends, so its folder stays
// locked until then (the program's owner lock goes first as it ends, the folder's after): no bridge
// that starts meanwhile takes that folder and finds its files under claims it takes for a running
// bridge's. Within its program it is gone at once, and the program's next bridge may take the folder.
//
// The root is the folder trabajotxt of the program folder, or .trabajotxt inside the drop folder
// when the two lie on different file systems, since a rename cannot cross them.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace BridgeTXT {

class TTrabajoTXT {
public:
    // Takes the lowest free numbered folder of the root for the drop folder. Throws Exception when
    // none can be made and locked.
    TTrabajoTXT(const std::string& carpetaOrigen, const std::string& carpetaPrograma);
    ~TTrabajoTXT();
    TTrabajoTXT(const TTrabajoTXT&) = delete;
    TTrabajoTXT& operator=(const TTrabajoTXT&) = delete;

    // The root for a drop folder.
    static std::string Raiz(const std::string& carpetaOrigen, const std::string& carpetaPrograma);

    int Numero() const { return m_numero; }
    // The root of this bridge's work folder.
    const std::string& RaizActual() const { return m_raiz; }
    // The owner name of this bridge in its claims.
    const std::string& Duenio() const { return m_duenio; }
    const std::string& Carpeta() const { return m_carpeta; }
    std::string Ruta(const std::string& nombre) const;

    enum class Resultado : uint8_t {
        Tomado,  // the file is in the work folder now
        Ausente, // no such file in the drop folder: another bridge took it, or it was removed
        Ocupado, // the work folder holds a file of that name still; the dropped one stays
        Fallo    // the rename failed; `error` says why
    };
    Resultado Toma(const std::string& carpetaOrigen, const std::string& nombre, std::string& error);

    // Asked before a file of a gone bridge's folder moves in (its path, its name): true when it may
    // move, the claim on its sale being this bridge's by then; false leaves it where it lies.
    using Adopcion = std::function<bool(const std::string& ruta, const std::string& nombre)>;

    // The files this work folder holds, after moving in those of every folder whose bridge is
    // gone that `adopta` lets move: what bridges that stopped left unfinished. Names in listing
    // order.
    std::vector<std::string> Pendientes(const Adopcion& adopta = {});

    // True when this work folder, or that of a bridge that is gone, holds a file.
    bool HayPendientes() const;

    // True while the bridge that owns a claim under `duenio` runs (this one included). A name of
    // no bridge (empty, or of an earlier version) is gone.
    bool Vivo(const std::string& duenio) const { return DuenioVivo(m_programa, duenio); }
    static bool DuenioVivo(const std::string& carpetaPrograma, const std::string& duenio);
    // True when `duenio` names a bridge of this program. Of a bridge of another program that is
    // alive only its program is known to run: that bridge may have stopped, and its claims stay its
    // own until that program ends.
    static bool DeEstePrograma(const std::string& duenio);

    // True the first time this bridge gives `aviso`: a file that waits is logged once, not at
    // every poll.
    bool PrimeraVez(const std::string& aviso) { return m_avisos.insert(aviso).second; }

    // The files whose sale waits, claimed by this bridge, for an earlier document of the company
    // that holds the next folio: the next cycle issues them as sales of its own, not as what a
    // stopped bridge left.
    void MarcaEnEspera(const std::string& nombre, bool espera) {
        if (espera)
            m_enEspera.insert(nombre);
        else
            m_enEspera.erase(nombre);
    }
    bool EnEspera(const std::string& nombre) const { return m_enEspera.count(nombre) != 0; }

    // Its claims were let go (TFacturaa::Libera) while its program runs on: they name no bridge, so
    // its folder is free as soon as it closes.
    void TomasLiberadas() { m_liberadas = true; }

    // This bridge left something of an issued sale to finish once the company database is free (the
    // records of its stamped document, or the closing of its claim): the poll runs its cycles, which
    // finish them, even with no file to take.
    void PorTerminar(bool queda) { m_porTerminar = queda; }
    bool PorTerminar() const { return m_porTerminar; }

    // Lines of files' logs that the disk did not take, in order, each with its file's name: written
    // before any later line of that log, once the disk takes them.
    std::vector<std::pair<std::string, std::string>>& LineasPorEscribir() { return m_porEscribir; }

private:
    std::string Candado(int n) const;
    // True while the bridge of folder n runs (this one included).
    bool Vivo(int n) const;

    std::string m_programa;
    std::string m_duenio;
    std::string m_raiz;
    std::string m_carpeta;
    int m_numero = 0;
    int m_candado = -1;
    bool m_liberadas = false;
    bool m_porTerminar = false;
    std::vector<std::pair<std::string, std::string>> m_porEscribir;
    std::set<std::string> m_avisos;
    std::set<std::string> m_enEspera;
};

} // namespace BridgeTXT
