#pragma once
// The issuer's tax regime as it is written into the document.

#include <string>

class TRegimenFiscal {
public:
    std::string GetRegimen() const { return m_regimen; }
    void SetRegimen(const std::string& v) { m_regimen = v; }

private:
    std::string m_regimen;
};
