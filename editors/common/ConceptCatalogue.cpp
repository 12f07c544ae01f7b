#include "ConceptCatalogue.h"

#include "CompanyTables.h"
#include "Format.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TSession.h"
#include "TTable.h"

namespace {
constexpr const char* kTabla = "dbconcept";

// The batch open in this thread; an import runs in one thread, and a batch opened inside another
// joins the outer one.
thread_local TLoteCatalogo* t_lote = nullptr;

// Rewrites description and price of the row with that description, or adds one. With `escribe`
// false the row is only filled and let go: what the write would refuse (a text too long for its
// field) is refused now, and nothing is written.
void GuardaFila(TSession& session, const std::string& descripcion, const std::string& precio, bool escribe) {
    TTable conceptos(session, kTabla);
    // Only the rows of that description are read (the first of them in table order is the one
    // Locate would find): the save of a concept costs the same however large the catalogue is,
    // which an import of a thousand concepts feels a thousand times.
    if (!descripcion.empty()) {
        conceptos.SetFilter("conceptos = ?", {DbValue(descripcion)});
        conceptos.SetFilterOptions(foCaseInsensitive);
        conceptos.SetFiltered(true);
    }
    OpenGuard abierta(conceptos);
    if (conceptos.Locate("conceptos", DbValue(descripcion), loCaseInsensitive)) {
        // A row that holds these very texts already is left as it is: rewriting it would change
        // nothing but still write the description's index and the file.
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
    if (escribe)
        conceptos.Post();
    else
        conceptos.Cancel();
}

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
        GuardaFila(m_session, descripcion, precio, false);
        lote->m_pendientes.emplace_back(descripcion, precio);
        return;
    }
    GuardaFila(m_session, descripcion, precio, true);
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
    if (propia)
        m_session->StartTransaction();
    try {
        for (const auto& [descripcion, precio] : pendientes)
            GuardaFila(*m_session, descripcion, precio, true);
        if (propia)
            m_session->Commit();
    } catch (...) {
        if (propia)
            m_session->Rollback();
        throw;
    }
}
