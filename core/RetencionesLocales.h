/*
 * A plain value holder: three strings set and read back as copies, with no parsing or checking, so
 * the rate and amount keep whatever text the caller gave.
 */
#pragma once
// One retained local tax: its name, rate and amount.

#include <string>

class TRetencionesLocales {
public:
    std::string GetImpLocRetenido() const { return m_impLocRetenido; }
    void SetImpLocRetenido(const std::string& v) { m_impLocRetenido = v; }
    std::string GetTasadeRetencion() const { return m_tasadeRetencion; }
    void SetTasadeRetencion(const std::string& v) { m_tasadeRetencion = v; }
    std::string GetImporte() const { return m_importe; }
    void SetImporte(const std::string& v) { m_importe = v; }

private:
    std::string m_impLocRetenido;
    std::string m_tasadeRetencion;
    std::string m_importe;
};
