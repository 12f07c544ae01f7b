#pragma once
// The complements of the document; only the local taxes are modelled. The local taxes handed to
// it belong to the document's arena (ModelArena.h); setting them only replaces the reference.

#include "ImpLocal.h"
#include "ModelArena.h"

class TComplemento {
public:
    TComplemento() = default;
    TComplemento(const TComplemento&) = delete;
    TComplemento& operator=(const TComplemento&) = delete;

    TImpLocal* GetImpuestosLocales() const { return m_impuestosLocales; }
    void SetImpuestosLocales(TImpLocal* v) { m_impuestosLocales = m_arena.Adopt(v); }

private:
    TModelArena m_arena{this};
    TImpLocal* m_impuestosLocales = nullptr;
};
