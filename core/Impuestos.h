#pragma once
// The taxes of the document. The two totals are kept here for the filler's sake only: the writer
// takes the totals from the TComprobante. The items of both lists belong to the taxes' arena and go
// with the document (ModelArena.h).

#include "KeyedList.h"
#include "ModelArena.h"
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
    TModelArena m_arena{this};
    std::string m_totalImpuestosRetenidos;
    std::string m_totalImpuestosTrasladados;
    TKeyedList<TRetencion> m_retenciones{m_arena};
    TKeyedList<TTraslado> m_traslados{m_arena};
};
