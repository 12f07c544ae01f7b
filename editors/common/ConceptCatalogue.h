#pragma once
// The shared concept catalogue dbconcept as the document editors use it: the descriptions that
// begin with a typed text, the price of a description, and the save of a concept that was added
// to a document. Typed text reaches the database only as bound values.

#include <string>
#include <utility>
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
    // Guarda for a concept being added to `documento` ("la factura"): a failure of the database is
    // raised as what could not be saved, in which file, and that the concept was not added.
    void GuardaDe(const std::string& documento, const std::string& descripcion, const std::string& precio);

private:
    TSession& m_session;
};

// The catalogue saves of an import, gathered while it adds its concepts and written together in
// one transaction at its end: a thousand new descriptions cost one commit instead of a thousand and
// one read of the catalogue instead of a thousand, and no write lock is held while the import
// shows a message. While a batch of the session is
// open, TCatalogoConceptos::Guarda of that session (in this thread) joins it, refusing at once
// what the write would refuse; a read of the catalogue writes what is gathered first.
class TLoteCatalogo {
public:
    // Without a session (no company open) the batch gathers nothing.
    explicit TLoteCatalogo(TSession* session);
    ~TLoteCatalogo();
    TLoteCatalogo(const TLoteCatalogo&) = delete;
    TLoteCatalogo& operator=(const TLoteCatalogo&) = delete;

    // Writes the saves gathered so far, in their order, in one transaction (or in the caller's,
    // when one is open); nothing of them is kept when one fails. Throws EDatabaseError.
    void Escribe();

    // The batch open in this thread for the session, if any.
    static TLoteCatalogo* Abierto(const TSession& session);

private:
    friend class TCatalogoConceptos;

    TSession* m_session;
    bool m_registrado = false;
    std::vector<std::pair<std::string, std::string>> m_pendientes;
};
