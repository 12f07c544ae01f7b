#pragma once
// The complements of the document; only the local taxes are modelled.

#include "ImpLocal.h"

class TComplemento {
public:
    TImpLocal* GetImpuestosLocales() const { return m_impuestosLocales; }
    void SetImpuestosLocales(TImpLocal* v) { m_impuestosLocales = v; }

private:
    TImpLocal* m_impuestosLocales = nullptr;
};
