#include "ConceptCatalogue.h"

#include "CompanyTables.h"
#include "DatabaseCause.h"
#include "Format.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "SpanishCollation.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace {
constexpr const char* kTabla = "dbconcept";

// The batch open in this thread; an import runs in one thread, and a batch opened inside another
// joins the outer one.
thread_local TLoteCatalogo* t_lote = nullptr;

// Rewrites description and price of the row with that description, or adds one. The database
// keeps no index of its descriptions (stock SQLite knows nothing of the program's collation), so
// this reads the rows of the table under the collation: a save of the window, one at a time.
void GuardaFila(TSession& session, const std::string& descripcion, const std::string& precio) {
    TTable conceptos(session, kTabla);
    if (!descripcion.empty()) {
        conceptos.SetFilter("conceptos = ?", {DbValue(descripcion)});
        conceptos.SetFilterOptions(foCaseInsensitive);
        conceptos.SetFiltered(true);
    }
    OpenGuard abierta(conceptos);
    if (conceptos.Locate("conceptos", DbValue(descripcion), loCaseInsensitive)) {
        // A row that holds these very texts already is left as it is: rewriting it would change
        // nothing but still write the file.
        if (conceptos.FieldByName("conceptos").AsString() == descripcion &&
            conceptos.FieldByName("precio").AsString() == precio)
            return;
        conceptos.Edit();
    } else {
        if (Utf8Length(descripcion) > TCatalogoConceptos::kLargoMaximo)
            return;
        conceptos.Append();
    }
    conceptos.FieldByName("conceptos").SetAsString(descripcion);
    conceptos.FieldByName("precio").SetAsString(precio);
    conceptos.Post();
}

// What the save of these texts would refuse (a text too long for its field) is refused now,
// without reading a row: a new row is filled and let go. A description that is never added fits
// no row either, so it is refused by nothing.
void CompruebaFila(TSession& session, const std::string& descripcion, const std::string& precio) {
    if (Utf8Length(descripcion) > TCatalogoConceptos::kLargoMaximo)
        return;
    TTable conceptos(session, kTabla);
    conceptos.SetFilter("0");
    conceptos.SetFiltered(true);
    OpenGuard abierta(conceptos);
    conceptos.Append();
    conceptos.FieldByName("conceptos").SetAsString(descripcion);
    conceptos.FieldByName("precio").SetAsString(precio);
    conceptos.Cancel();
}

// The catalogue read once, for a batch of saves: the first row of each description in table
// order, keyed as the collation compares descriptions (letter case ignored), so that each save
// of the batch is looked up in memory and a thousand saves cost one pass over the table.
class CatalogoEnMemoria {
public:
    explicit CatalogoEnMemoria(TSession& session) : m_session(session) {
        TQuery q(m_session);
        q.SQL.SetText(std::string("select rowid, conceptos, precio from ") + QuoteIdent(kTabla) +
                      " order by rowid");
        q.ForEachRow([this](const TQueryRow& fila) {
            const std::string descripcion = fila.AsString(1);
            m_filas.try_emplace(SpanishCollation::Key(descripcion),
                                Fila{fila.AsLargeInt(0), descripcion, fila.AsString(2)});
        });
    }

    // As GuardaFila does, on the rows read.
    void Guarda(const std::string& descripcion, const std::string& precio) {
        const std::string clave = SpanishCollation::Key(descripcion);
        const auto hallada = m_filas.find(clave);
        if (hallada != m_filas.end()) {
            Fila& fila = hallada->second;
            if (fila.descripcion == descripcion && fila.precio == precio)
                return;
            Ejecuta("update " + QuoteIdent(kTabla) + " set conceptos = :conceptos, precio = :precio" +
                        " where rowid = :fila",
                    descripcion, precio, fila.rowid);
            fila.descripcion = descripcion;
            fila.precio = precio;
            return;
        }
        if (Utf8Length(descripcion) > TCatalogoConceptos::kLargoMaximo)
            return;
        Ejecuta("insert into " + QuoteIdent(kTabla) + " (conceptos, precio) values (:conceptos, :precio)",
                descripcion, precio, std::nullopt);
        m_filas.try_emplace(clave, Fila{sqlite3_last_insert_rowid(m_session.Handle()), descripcion, precio});
    }

private:
    struct Fila {
        int64_t rowid;
        std::string descripcion;
        std::string precio;
    };

    void Ejecuta(const std::string& sql, const std::string& descripcion, const std::string& precio,
                 std::optional<int64_t> rowid) {
        TQuery q(m_session);
        q.SQL.SetText(sql);
        q.ParamByName("conceptos").SetAsString(descripcion);
        q.ParamByName("precio").SetAsString(precio);
        if (rowid)
            q.ParamByName("fila").SetAsLargeInt(*rowid);
        q.ExecSQL();
    }

    TSession& m_session;
    std::unordered_map<std::string, Fila> m_filas;
};

// A read sees every save made before it.
void EscribePendientes(const TSession& session) {
    if (TLoteCatalogo* lote = TLoteCatalogo::Abierto(session))
        lote->Escribe();
}

} // namespace

TCatalogoConceptos::TCatalogoConceptos(TSession& session) : m_session(session) {}

std::vector<std::string> TCatalogoConceptos::Busca(const std::string& inicio) {
    EscribePendientes(m_session);
    TQuery q(m_session);
    q.SQL.Add(std::string("select conceptos from ") + QuoteIdent(kTabla) + " where conceptos like :inicio");
    q.ParamByName("inicio").SetAsString(inicio + "%");
    return FirstColumnTexts(q);
}

bool TCatalogoConceptos::Precio(const std::string& descripcion, std::string& precio) {
    EscribePendientes(m_session);
    TTable conceptos(m_session, kTabla);
    OpenGuard abierta(conceptos);
    if (!conceptos.Locate("conceptos", DbValue(descripcion), loCaseInsensitive))
        return false;
    precio = conceptos.FieldByName("precio").AsString();
    return true;
}

void TCatalogoConceptos::Guarda(const std::string& descripcion, const std::string& precio) {
    if (TLoteCatalogo* lote = TLoteCatalogo::Abierto(m_session)) {
        // Refused here, at its concept, as an immediate save would be.
        CompruebaFila(m_session, descripcion, precio);
        lote->m_pendientes.emplace_back(descripcion, precio);
        return;
    }
    GuardaFila(m_session, descripcion, precio);
}

void TCatalogoConceptos::GuardaDe(const std::string& documento, const std::string& descripcion,
                                  const std::string& precio) {
    InCompanyDatabase("No se pudo guardar el concepto de " + documento, m_session,
                      ". No se agregó el concepto.", [&] { Guarda(descripcion, precio); });
}

TLoteCatalogo::TLoteCatalogo(TSession* session) : m_session(session) {
    if (m_session && !t_lote) {
        t_lote = this;
        m_registrado = true;
    }
}

TLoteCatalogo::~TLoteCatalogo() {
    if (m_registrado)
        t_lote = nullptr;
}

TLoteCatalogo* TLoteCatalogo::Abierto(const TSession& session) {
    return t_lote && t_lote->m_session == &session ? t_lote : nullptr;
}

void TLoteCatalogo::Escribe() {
    if (!m_session || m_pendientes.empty())
        return;
    std::vector<std::pair<std::string, std::string>> pendientes;
    pendientes.swap(m_pendientes);
    const bool propia = !m_session->InTransaction();
    InCompanyDatabase("No se pudieron guardar en el catálogo los conceptos importados", *m_session, ".", [&] {
        if (propia)
            m_session->StartTransaction();
        try {
            CatalogoEnMemoria catalogo(*m_session);
            for (const auto& [descripcion, precio] : pendientes)
                catalogo.Guarda(descripcion, precio);
            if (propia)
                m_session->Commit();
        } catch (...) {
            // A commit the disk refused has ended the transaction already: the refusal is what is
            // reported, not a rollback of nothing.
            if (propia && m_session->InTransaction())
                m_session->Rollback();
            throw;
        }
    });
}
