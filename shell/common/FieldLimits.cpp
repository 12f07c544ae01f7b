/*
 * Caps edit boxes at the size of the table field they store, looking the size up in the table
 * catalogue by exact field name.
 */
#include "FieldLimits.h"

#include "StdCtrls.h"
#include "TableCatalogue.h"

int FieldSize(const std::string& table, const std::string& field) {
    if (const CatalogueTable* t = Catalogue::FindTable(table))
        for (const CatalogueField& f : t->Fields)
            if (field == f.Name)
                return f.Size;
    return 0;
}

void LimitToFields(const std::string& table, std::initializer_list<std::pair<TEdit*, const char*>> boxes) {
    for (const auto& [box, field] : boxes) {
        const int size = FieldSize(table, field);
        // A MaxLength of 0 counts as no limit and is replaced: with field size 40, a box at 0
        // becomes 40 and a box at 20 stays 20. A size of 0 leaves the box as it is.
        if (size > 0 && (box->MaxLength() == 0 || box->MaxLength() > size))
            box->SetMaxLength(size);
    }
}
