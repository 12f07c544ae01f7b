/*
 * Holds the values of one line as plain strings, each with a getter that returns a copy and a
 * setter that replaces it; the class has no logic and no links to other objects of the model.
 */
#pragma once
// One line of the document, with the customs data and property-tax account of its article.
// id_articulo is the article's key in the source system and never goes into the document.

#include <string>

class TConcepto {
public:
    // Quantity, unit price and amount are kept as text: no setter parses, rounds or checks them,
    // so the figures, including an empty one, stay exactly as the caller gives them.
    std::string GetCantidad() const { return m_cantidad; }
    void SetCantidad(const std::string& v) { m_cantidad = v; }
    std::string GetUnidad() const { return m_unidad; }
    void SetUnidad(const std::string& v) { m_unidad = v; }
    std::string GetNoIdentificacion() const { return m_noIdentificacion; }
    void SetNoIdentificacion(const std::string& v) { m_noIdentificacion = v; }
    std::string GetDescripcion() const { return m_descripcion; }
    void SetDescripcion(const std::string& v) { m_descripcion = v; }
    std::string GetValorUnitario() const { return m_valorUnitario; }
    void SetValorUnitario(const std::string& v) { m_valorUnitario = v; }
    std::string GetImporte() const { return m_importe; }
    void SetImporte(const std::string& v) { m_importe = v; }
    std::string GetIdArticulo() const { return m_id_articulo; }
    void SetIdArticulo(const std::string& v) { m_id_articulo = v; }
    // Number, date and office of the customs entry, taken from a TInformacionAduanera of the
    // article; the three are independent strings.
    std::string GetAduanaNumero() const { return m_aduanaNumero; }
    void SetAduanaNumero(const std::string& v) { m_aduanaNumero = v; }
    std::string GetAduanaFecha() const { return m_aduanaFecha; }
    void SetAduanaFecha(const std::string& v) { m_aduanaFecha = v; }
    std::string GetAduana() const { return m_aduana; }
    void SetAduana(const std::string& v) { m_aduana = v; }
    // The number of the article's TCuentaPredial.
    std::string GetCuentaPredial() const { return m_cuentaPredial; }
    void SetCuentaPredial(const std::string& v) { m_cuentaPredial = v; }

private:
    std::string m_cantidad;
    std::string m_unidad;
    std::string m_noIdentificacion;
    std::string m_descripcion;
    std::string m_valorUnitario;
    std::string m_importe;
    std::string m_id_articulo;
    std::string m_aduanaNumero;
    std::string m_aduanaFecha;
    std::string m_aduana;
    std::string m_cuentaPredial;
};
