#pragma once
// Facturaa: the sale ids the TXT bridge has invoiced, one table of the session for all companies,
// so a sale id invoiced under one company is never invoiced again under another.

#include <string>

class TSession;

namespace BridgeTXT {

// The width of its one field, idventa; a longer sale id cannot be stored.
inline constexpr int kLargoIdVenta = 50;

class TFacturaa {
public:
    explicit TFacturaa(TSession& session) : m_session(session) {}

    // Makes the table with its one required field when it is missing.
    void CreaSiFalta();
    // True when the sale id is stored. Throws EDatabaseError.
    bool Conoce(const std::string& idVenta);
    // Stores the sale id. Throws EDatabaseError.
    void Registra(const std::string& idVenta);

private:
    TSession& m_session;
};

} // namespace BridgeTXT
