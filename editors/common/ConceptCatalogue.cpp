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
}

TCatalogoConceptos::TCatalogoConceptos(TSession& session) : m_session(session) {}

std::vector<std::string> TCatalogoConceptos::Busca(const std::string& inicio) {
    TQuery q(m_session);
    q.SQL.Add(std::string("select conceptos from ") + QuoteIdent(kTabla) + " where conceptos like :inicio");
    q.ParamByName("inicio").SetAsString(inicio + "%");
    return FirstColumnTexts(q);
}

bool TCatalogoConceptos::Precio(const std::string& descripcion, std::string& precio) {
    TTable conceptos(m_session, kTabla);
    OpenGuard abierta(conceptos);
    if (!conceptos.Locate("conceptos", DbValue(descripcion), loCaseInsensitive))
        return false;
    precio = conceptos.FieldByName("precio").AsString();
    return true;
}

void TCatalogoConceptos::Guarda(const std::string& descripcion, const std::string& precio) {
    TTable conceptos(m_session, kTabla);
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
        conceptos.Edit();
    } else {
        if (Utf8Length(descripcion) > kLargoMaximo)
            return;
        conceptos.Append();
    }
    conceptos.FieldByName("conceptos").SetAsString(descripcion);
    conceptos.FieldByName("precio").SetAsString(precio);
    conceptos.Post();
}
