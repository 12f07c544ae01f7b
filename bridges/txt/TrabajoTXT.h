#pragma once
// The TXT bridge's work folder. A dropped file is taken by renaming it into the folder of this
// bridge, so of two bridges (two processes, or two cycles of one) only one gets it, and nobody
// moves or rewrites it while its invoice is issued. Each bridge holds a numbered folder
// <root>/<n> for as long as it lives, by a lock on <root>/<n>.lock; a folder whose lock nobody holds
// belongs to a bridge that stopped, and the next bridge that looks takes its files over.
//
// The root is the folder trabajotxt of the program folder, or .trabajotxt inside the drop folder
// when the two lie on different file systems, since a rename cannot cross them.

#include <cstdint>
#include <set>
#include <string>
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
    const std::string& Carpeta() const { return m_carpeta; }
    std::string Ruta(const std::string& nombre) const;

    enum class Resultado : uint8_t {
        Tomado,  // the file is in the work folder now
        Ausente, // no such file in the drop folder: another bridge took it, or it was removed
        Ocupado, // the work folder holds a file of that name still; the dropped one stays
        Fallo    // the rename failed; `error` says why
    };
    Resultado Toma(const std::string& carpetaOrigen, const std::string& nombre, std::string& error);

    // The files this work folder holds, after moving in those of every folder whose bridge is
    // gone: what bridges that stopped left unfinished. Names in listing order.
    std::vector<std::string> Pendientes();

    // True when this work folder, or that of a bridge that is gone, holds a file.
    bool HayPendientes() const;

    // True while the bridge of folder n runs (this one included).
    bool Vivo(int n) const;

    // True the first time this bridge gives `aviso`: a file that waits is logged once, not at
    // every poll.
    bool PrimeraVez(const std::string& aviso) { return m_avisos.insert(aviso).second; }

private:
    std::string Candado(int n) const;

    std::string m_raiz;
    std::string m_carpeta;
    int m_numero = 0;
    int m_candado = -1;
    std::set<std::string> m_avisos;
};

} // namespace BridgeTXT
