/*
 * Holds the ten parts of an address as independent strings with getter and setter pairs; nothing
 * is derived or validated. The issuer makes two of them empty when it is built, and its arena
 * frees them, while a TDomicilio itself owns nothing.
 */
#pragma once
// A postal address: the issuer's fiscal address, the place of issue or the receiver's address.
// Every value is the text written into the document.

#include <string>

class TDomicilio {
public:
    // Setting one part never touches another, and a part never set stays an empty string.
    std::string GetCalle() const { return m_calle; }
    void SetCalle(const std::string& v) { m_calle = v; }
    std::string GetNoExterior() const { return m_noExterior; }
    void SetNoExterior(const std::string& v) { m_noExterior = v; }
    std::string GetNoInterior() const { return m_noInterior; }
    void SetNoInterior(const std::string& v) { m_noInterior = v; }
    std::string GetColonia() const { return m_colonia; }
    void SetColonia(const std::string& v) { m_colonia = v; }
    std::string GetLocalidad() const { return m_localidad; }
    void SetLocalidad(const std::string& v) { m_localidad = v; }
    std::string GetReferencia() const { return m_referencia; }
    void SetReferencia(const std::string& v) { m_referencia = v; }
    std::string GetMunicipio() const { return m_municipio; }
    void SetMunicipio(const std::string& v) { m_municipio = v; }
    std::string GetEstado() const { return m_estado; }
    void SetEstado(const std::string& v) { m_estado = v; }
    std::string GetPais() const { return m_pais; }
    void SetPais(const std::string& v) { m_pais = v; }
    // Kept as text, so leading zeros of a postal code survive unchanged.
    std::string GetCodigoPostal() const { return m_codigoPostal; }
    void SetCodigoPostal(const std::string& v) { m_codigoPostal = v; }

private:
    std::string m_calle;
    std::string m_noExterior;
    std::string m_noInterior;
    std::string m_colonia;
    std::string m_localidad;
    std::string m_referencia;
    std::string m_municipio;
    std::string m_estado;
    std::string m_pais;
    std::string m_codigoPostal;
};
