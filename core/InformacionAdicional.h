#pragma once
// One item of the program's own addenda, filled by the ODBC bridge from its additional-information
// queries: its order or key, its value (a text, a picture path or a signer's name), a title, a
// post and an area.

#include <string>

// The namespace of the bridge's own addenda, in which the PDF generation library looks for these
// items.
inline constexpr const char* kBridgeAddendaNamespace = "http://www.quenthora.mx/cfd/addenda";

class TInformacionAdicional {
public:
    std::string GetId() const { return m_id; }
    void SetId(const std::string& v) { m_id = v; }
    std::string GetValor() const { return m_valor; }
    void SetValor(const std::string& v) { m_valor = v; }
    std::string GetTitulo() const { return m_titulo; }
    void SetTitulo(const std::string& v) { m_titulo = v; }
    std::string GetCargo() const { return m_cargo; }
    void SetCargo(const std::string& v) { m_cargo = v; }
    std::string GetArea() const { return m_area; }
    void SetArea(const std::string& v) { m_area = v; }

private:
    std::string m_id;
    std::string m_valor;
    std::string m_titulo;
    std::string m_cargo;
    std::string m_area;
};
