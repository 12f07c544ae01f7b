/*
 * A plain value holder of three strings, each returned as a copy; the tax, rate and amount stay as
 * the given text, never parsed or checked.
 */
#pragma once
// One transferred tax of the document.

#include <string>

class TTraslado {
public:
    std::string GetImpuesto() const { return m_impuesto; }
    void SetImpuesto(const std::string& v) { m_impuesto = v; }
    std::string GetTasa() const { return m_tasa; }
    void SetTasa(const std::string& v) { m_tasa = v; }
    std::string GetImporte() const { return m_importe; }
    void SetImporte(const std::string& v) { m_importe = v; }

private:
    std::string m_impuesto;
    std::string m_tasa;
    std::string m_importe;
};
