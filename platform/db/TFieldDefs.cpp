/*
 * Holds field definitions in order and checks each addition: a nonempty name not already present
 * (compared with SpanishCollation::SameName), a type other than ftUnknown, and a size that is not
 * negative.
 */
#include "TFieldDefs.h"

#include "EDatabaseError.h"
#include "SpanishCollation.h"

const TFieldDef& TFieldDefs::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EDatabaseError("Índice de definición de campo " + std::to_string(index) + " fuera de rango");
    return m_items[size_t(index)];
}

void TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
    if (name.empty())
        throw EDatabaseError("Un campo necesita un nombre");
    if (IndexOf(name) >= 0)
        throw EDatabaseError("Nombre de campo repetido '" + name + "'", {}, name);
    if (type == ftUnknown)
        throw EDatabaseError("El campo '" + name + "' no tiene tipo", {}, name);
    if (size < 0)
        throw EDatabaseError("El campo '" + name + "' tiene un tamaño negativo", {}, name);
    // Size is kept only for ftString, so Add("N", ftInteger, 10) stores size 0.
    m_items.push_back({name, type, type == ftString ? size : 0, required});
}

int TFieldDefs::IndexOf(const std::string& name) const {
    // A linear scan that returns the first matching position.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (SpanishCollation::SameName(m_items[i].Name, name))
            return int(i);
    return -1;
}
