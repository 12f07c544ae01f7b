/*
 * Holds the tax and the amount of one retention as two strings; TImpuestos keeps these in its
 * retention list.
 */
#pragma once
// One retained tax of the document.

#include <string>

class TRetencion {
public:
    std::string GetImpuesto() const { return m_impuesto; }
    void SetImpuesto(const std::string& v) { m_impuesto = v; }
    std::string GetImporte() const { return m_importe; }
    void SetImporte(const std::string& v) { m_importe = v; }

private:
    std::string m_impuesto;
    std::string m_importe;
};
