#pragma once
// The taxes of the document. The two totals are kept here for the filler's sake only: the writer
// takes the totals from the TComprobante.

#include "KeyedList.h"
#include "Retencion.h"
#include "Traslado.h"

#include <string>

class TImpuestos {
public:
    void SetTotalImpuestosRetenidos(const std::string& v) { m_totalImpuestosRetenidos = v; }
    void SetTotalImpuestosTrasladados(const std::string& v) { m_totalImpuestosTrasladados = v; }
    TKeyedList<TRetencion>* GetRetenciones() { return &m_retenciones; }
    TKeyedList<TTraslado>* GetTraslados() { return &m_traslados; }

private:
    std::string m_totalImpuestosRetenidos;
    std::string m_totalImpuestosTrasladados;
    TKeyedList<TRetencion> m_retenciones;
    TKeyedList<TTraslado> m_traslados;
};
