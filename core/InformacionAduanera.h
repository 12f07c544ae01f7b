#pragma once
// Customs data of one article, as the bridge reads it before copying it into the concept.

#include <string>

class TInformacionAduanera {
public:
    std::string GetNumero() const { return m_numero; }
    void SetNumero(const std::string& v) { m_numero = v; }
    std::string GetFecha() const { return m_fecha; }
    void SetFecha(const std::string& v) { m_fecha = v; }
    std::string GetAduana() const { return m_aduana; }
    void SetAduana(const std::string& v) { m_aduana = v; }

private:
    std::string m_numero;
    std::string m_fecha;
    std::string m_aduana;
};
