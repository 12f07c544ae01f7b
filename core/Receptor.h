#pragma once
// The receiver. Its address is a separate TDomicilio that the caller hands to the writer beside it.

#include <string>

class TReceptor {
public:
    std::string GetRfc() const { return m_rfc; }
    void SetRfc(const std::string& v) { m_rfc = v; }
    std::string GetNombre() const { return m_nombre; }
    void SetNombre(const std::string& v) { m_nombre = v; }

private:
    std::string m_rfc;
    std::string m_nombre;
};
