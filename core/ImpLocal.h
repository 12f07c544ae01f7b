#pragma once
// The local-taxes complement. As with TImpuestos, the writer takes the two totals from the
// TComprobante.

#include "KeyedList.h"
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
    std::string m_totalRetencionesLocales;
    std::string m_totalTrasladosLocales;
    TKeyedList<TRetencionesLocales> m_retencionesLocales;
    TKeyedList<TTrasladosLocales> m_trasladosLocales;
};
