#pragma once
// The issuer. A new issuer comes with two empty addresses and an empty regime of its own; like
// every object of the document model they belong to the caller, and setting another address only
// replaces the reference (the one it held before is not freed).

#include "Domicilio.h"
#include "RegimenFiscalComprobante.h"

#include <string>

class TEmisor {
public:
    TEmisor()
        : m_domicilioFiscal(new TDomicilio), m_expedidoEn(new TDomicilio),
          m_regimenFiscal(new TRegimenFiscal) {}
    TEmisor(const TEmisor&) = delete;
    TEmisor& operator=(const TEmisor&) = delete;

    std::string GetRfc() const { return m_rfc; }
    void SetRfc(const std::string& v) { m_rfc = v; }
    std::string GetNombre() const { return m_nombre; }
    void SetNombre(const std::string& v) { m_nombre = v; }
    TDomicilio* GetDomicilioFiscal() const { return m_domicilioFiscal; }
    void SetDomicilioFiscal(TDomicilio* v) { m_domicilioFiscal = v; }
    TDomicilio* GetExpedidoEn() const { return m_expedidoEn; }
    void SetExpedidoEn(TDomicilio* v) { m_expedidoEn = v; }
    TRegimenFiscal* GetRegimenFiscal() const { return m_regimenFiscal; }
    void SetRegimenFiscal(TRegimenFiscal* v) { m_regimenFiscal = v; }

private:
    std::string m_rfc;
    std::string m_nombre;
    TDomicilio* m_domicilioFiscal;
    TDomicilio* m_expedidoEn;
    TRegimenFiscal* m_regimenFiscal;
};
