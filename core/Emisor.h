#pragma once
// The issuer. A new issuer comes with two distinct empty addresses and an empty regime of its own.
// A setter only replaces the reference: what the issuer made and what it is handed belong to its
// arena and are freed once, when the document goes (ModelArena.h), so the address it held before
// may still stand elsewhere.

#include "Domicilio.h"
#include "ModelArena.h"
#include "RegimenFiscalComprobante.h"

#include <string>

class TEmisor {
public:
    TEmisor() = default;
    TEmisor(const TEmisor&) = delete;
    TEmisor& operator=(const TEmisor&) = delete;

    std::string GetRfc() const { return m_rfc; }
    void SetRfc(const std::string& v) { m_rfc = v; }
    std::string GetNombre() const { return m_nombre; }
    void SetNombre(const std::string& v) { m_nombre = v; }
    TDomicilio* GetDomicilioFiscal() const { return m_domicilioFiscal; }
    void SetDomicilioFiscal(TDomicilio* v) { m_domicilioFiscal = m_arena.Adopt(v); }
    TDomicilio* GetExpedidoEn() const { return m_expedidoEn; }
    void SetExpedidoEn(TDomicilio* v) { m_expedidoEn = m_arena.Adopt(v); }
    TRegimenFiscal* GetRegimenFiscal() const { return m_regimenFiscal; }
    void SetRegimenFiscal(TRegimenFiscal* v) { m_regimenFiscal = m_arena.Adopt(v); }

private:
    TModelArena m_arena{this};
    std::string m_rfc;
    std::string m_nombre;
    TDomicilio* m_domicilioFiscal = m_arena.Adopt(new TDomicilio);
    TDomicilio* m_expedidoEn = m_arena.Adopt(new TDomicilio);
    TRegimenFiscal* m_regimenFiscal = m_arena.Adopt(new TRegimenFiscal);
};
