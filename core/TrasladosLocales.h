/*
 * Three strings stored and returned as copies, unparsed and unchecked; it has the same shape as
 * the retained local tax holder, with the transferred tax's name and rate.
 */
#pragma once
// One transferred local tax: its name, rate and amount.

#include <string>

class TTrasladosLocales {
public:
    std::string GetImpLocTrasladado() const { return m_impLocTrasladado; }
    void SetImpLocTrasladado(const std::string& v) { m_impLocTrasladado = v; }
    std::string GetTasadeTraslado() const { return m_tasadeTraslado; }
    void SetTasadeTraslado(const std::string& v) { m_tasadeTraslado = v; }
    std::string GetImporte() const { return m_importe; }
    void SetImporte(const std::string& v) { m_importe = v; }

private:
    std::string m_impLocTrasladado;
    std::string m_tasadeTraslado;
    std::string m_importe;
};
