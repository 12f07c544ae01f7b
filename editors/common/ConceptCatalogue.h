#pragma once
// The shared concept catalogue dbconcept as the document editors use it: the descriptions that
// begin with a typed text, the price of a description, and the save of a concept that was added
// to a document. Typed text reaches the database only as bound values.

#include <string>
#include <vector>

class TSession;

class TCatalogoConceptos {
public:
    // Descriptions longer than this are not kept in the catalogue.
    static constexpr size_t kLargoMaximo = 450;

    explicit TCatalogoConceptos(TSession& session);

    // The descriptions that begin with the text, in table order.
    std::vector<std::string> Busca(const std::string& inicio);
    // The price of the first row whose description equals the text, letter case ignored.
    bool Precio(const std::string& descripcion, std::string& precio);
    // Rewrites description and price of the row with that description (letter case ignored), or
    // adds one when there is none and the description has at most kLargoMaximo characters.
    void Guarda(const std::string& descripcion, const std::string& precio);

private:
    TSession& m_session;
};
