#pragma once
// The elements of a print personalisation drawn onto the renderer's pages, valued from the
// addenda of the document being printed (Viewer.h gives the meaning of every attribute).

#include "PersonalizationFile.h"

#include <map>
#include <string>

class TPrintPDF;

namespace viewer {

// The addenda items of a document by kind and id: each item's attributes by name.
class TAddendaValues {
public:
    // Reads every CampoAdicional, Etiqueta, Leyenda, Firma and Imagen element of the bridge's
    // addenda namespace (kBridgeAddendaNamespace) under the document's Addenda.
    explicit TAddendaValues(const std::string& xmlFile);
    // The attribute of the item of that kind and id; empty when either is missing.
    std::string Value(const std::string& kind, const std::string& id, const std::string& attribute) const;

private:
    std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> m_items;
};

class TPersonalizationOverlay {
public:
    TPersonalizationOverlay(Personalizacion::TPersonalizacion personalization, TAddendaValues values);
    // The allPages elements, and on the last page the lastPage elements as well.
    void DrawPage(TPrintPDF& pdf, bool lastPage) const;

private:
    void Draw(TPrintPDF& pdf, const Personalizacion::TElemento& element) const;

    Personalizacion::TPersonalizacion m_personalization;
    TAddendaValues m_values;
};

} // namespace viewer
