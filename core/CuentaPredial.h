#pragma once
// The property-tax account of one article, as the bridge reads it before copying it into the concept.

#include <string>

class TCuentaPredial {
public:
    std::string GetNumero() const { return m_numero; }
    void SetNumero(const std::string& v) { m_numero = v; }

private:
    std::string m_numero;
};
