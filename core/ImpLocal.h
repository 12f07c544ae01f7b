#pragma once
// The local-taxes complement. As with TImpuestos, the writer takes the two totals from the
// TComprobante, and the items of both lists go with the document (ModelArena.h).

#include "KeyedList.h"
#include "ModelArena.h"
#include "RetencionesLocales.h"
#include "TrasladosLocales.h"

#include <string>

class TImpLocal {
public:
    void SetTotalRetencionesLocales(const std::string& v) { m_totalRetencionesLocales = v; }
    void SetTotalTrasladosLocales(const std::string& v) { m_totalTrasladosLocales = v; }
    TKeyedList<TRetencionesLocales>* GetRetencionesLocales() { return &m_retencionesLocales; }
    TKeyedList<TTrasladosLocales>* GetTrasladosLocales() { return &m_trasladosLocales; }

private:
    TModelArena m_arena{this};
    std::string m_totalRetencionesLocales;
    std::string m_totalTrasladosLocales;
    TKeyedList<TRetencionesLocales> m_retencionesLocales{m_arena};
    TKeyedList<TTrasladosLocales> m_trasladosLocales{m_arena};
};
