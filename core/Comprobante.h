#pragma once
// The document as the ODBC bridge builds it for the text writer: every value is already the text to
// write. A new document holds no sub-objects; the caller sets them. The document is the root of the
// arena of its model (ModelArena.h): every object handed to it or to its parts, and every object
// they make, is freed once when the document goes, and never by the caller. Setting a reference
// only replaces it.
//
// version and certificado are kept for the filler only; sello has no accessor because the sealer
// writes the seal into the text.

#include "Complemento.h"
#include "Concepto.h"
#include "Emisor.h"
#include "Impuestos.h"
#include "KeyedList.h"
#include "ModelArena.h"

#include <string>

class TComprobante {
public:
    TComprobante() = default;
    TComprobante(const TComprobante&) = delete;
    TComprobante& operator=(const TComprobante&) = delete;

    void SetVersion(const std::string& v) { m_version = v; }
    std::string GetSerie() const { return m_serie; }
    void SetSerie(const std::string& v) { m_serie = v; }
    std::string GetFolio() const { return m_folio; }
    void SetFolio(const std::string& v) { m_folio = v; }
    std::string GetFecha() const { return m_fecha; }
    void SetFecha(const std::string& v) { m_fecha = v; }
    std::string GetFormaDePago() const { return m_formaDePago; }
    void SetFormaDePago(const std::string& v) { m_formaDePago = v; }
    std::string GetNoCertificado() const { return m_noCertificado; }
    void SetNoCertificado(const std::string& v) { m_noCertificado = v; }
    void SetCertificado(const std::string& v) { m_certificado = v; }
    std::string GetCondicionesDePago() const { return m_condicionesDePago; }
    void SetCondicionesDePago(const std::string& v) { m_condicionesDePago = v; }
    std::string GetSubTotal() const { return m_subTotal; }
    void SetSubTotal(const std::string& v) { m_subTotal = v; }
    std::string GetDescuento() const { return m_descuento; }
    void SetDescuento(const std::string& v) { m_descuento = v; }
    std::string GetMotivoDescuento() const { return m_motivoDescuento; }
    void SetMotivoDescuento(const std::string& v) { m_motivoDescuento = v; }
    std::string GetTipoCambio() const { return m_tipoCambio; }
    void SetTipoCambio(const std::string& v) { m_tipoCambio = v; }
    std::string GetMoneda() const { return m_moneda; }
    void SetMoneda(const std::string& v) { m_moneda = v; }
    std::string GetTotal() const { return m_total; }
    void SetTotal(const std::string& v) { m_total = v; }
    std::string GetTipoDeComprobante() const { return m_tipoDeComprobante; }
    void SetTipoDeComprobante(const std::string& v) { m_tipoDeComprobante = v; }
    // Payment-method names as the user knows them, separated by ","; the writer turns them into codes.
    std::string GetMetodoDePago() const { return m_metodoDePago; }
    void SetMetodoDePago(const std::string& v) { m_metodoDePago = v; }
    std::string GetLugarExpedicion() const { return m_lugarExpedicion; }
    void SetLugarExpedicion(const std::string& v) { m_lugarExpedicion = v; }
    std::string GetNumCtaPago() const { return m_numCtaPago; }
    void SetNumCtaPago(const std::string& v) { m_numCtaPago = v; }
    // The parent document that an installment pays.
    std::string GetFolioFiscalOrig() const { return m_folioFiscalOrig; }
    void SetFolioFiscalOrig(const std::string& v) { m_folioFiscalOrig = v; }
    std::string GetSerieFolioFiscalOrig() const { return m_serieFolioFiscalOrig; }
    void SetSerieFolioFiscalOrig(const std::string& v) { m_serieFolioFiscalOrig = v; }
    std::string GetFechaFolioFiscalOrig() const { return m_fechaFolioFiscalOrig; }
    void SetFechaFolioFiscalOrig(const std::string& v) { m_fechaFolioFiscalOrig = v; }
    std::string GetMontoFolioFiscalOrig() const { return m_montoFolioFiscalOrig; }
    void SetMontoFolioFiscalOrig(const std::string& v) { m_montoFolioFiscalOrig = v; }
    std::string GetTotalImpuestosRetenidos() const { return m_totalImpuestosRetenidos; }
    void SetTotalImpuestosRetenidos(const std::string& v) { m_totalImpuestosRetenidos = v; }
    std::string GetTotalImpuestosTrasladados() const { return m_totalImpuestosTrasladados; }
    void SetTotalImpuestosTrasladados(const std::string& v) { m_totalImpuestosTrasladados = v; }
    std::string GetTotalRetencionesLocales() const { return m_totalRetencionesLocales; }
    void SetTotalRetencionesLocales(const std::string& v) { m_totalRetencionesLocales = v; }
    std::string GetTotalTrasladosLocales() const { return m_totalTrasladosLocales; }
    void SetTotalTrasladosLocales(const std::string& v) { m_totalTrasladosLocales = v; }

    TEmisor* GetEmisor() const { return m_emisor; }
    void SetEmisor(TEmisor* v) { m_emisor = m_arena.Adopt(v); }
    TKeyedList<TConcepto>* GetConceptos() const { return m_conceptos; }
    void SetConceptos(TKeyedList<TConcepto>* v) { m_conceptos = m_arena.Adopt(v); }
    TImpuestos* GetImpuestos() const { return m_impuestos; }
    void SetImpuestos(TImpuestos* v) { m_impuestos = m_arena.Adopt(v); }
    TComplemento* GetComplemento() const { return m_complemento; }
    void SetComplemento(TComplemento* v) { m_complemento = m_arena.Adopt(v); }

private:
    TModelArena m_arena{this};
    std::string m_version;
    std::string m_serie;
    std::string m_folio;
    std::string m_fecha;
    std::string m_formaDePago;
    std::string m_noCertificado;
    std::string m_certificado;
    std::string m_condicionesDePago;
    std::string m_subTotal;
    std::string m_descuento;
    std::string m_motivoDescuento;
    std::string m_tipoCambio;
    std::string m_moneda;
    std::string m_total;
    std::string m_tipoDeComprobante;
    std::string m_metodoDePago;
    std::string m_lugarExpedicion;
    std::string m_numCtaPago;
    std::string m_folioFiscalOrig;
    std::string m_serieFolioFiscalOrig;
    std::string m_fechaFolioFiscalOrig;
    std::string m_montoFolioFiscalOrig;
    std::string m_totalImpuestosRetenidos;
    std::string m_totalImpuestosTrasladados;
    std::string m_totalRetencionesLocales;
    std::string m_totalTrasladosLocales;
    TEmisor* m_emisor = nullptr;
    TKeyedList<TConcepto>* m_conceptos = nullptr;
    TImpuestos* m_impuestos = nullptr;
    TComplemento* m_complemento = nullptr;
};
