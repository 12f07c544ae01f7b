/*
 * Keeps the concept cells in one flat column-major vector, with kMaxRows + 1 slots per column, so
 * grid row numbers index it directly and slot 0 stays unused. Every access goes through Index,
 * which checks the bounds. The const At reads an empty string until the first non-const At
 * allocates the table. TConceptItems pairs each row's text with an owned item, and TIepsRegistry
 * keeps parallel vectors of IEPS rates and their use counts.
 */
#include "ConceptTable.h"

#include <stdexcept>

size_t TConceptTable::Index(int column, int row) {
    if (column < 0 || column >= kConceptColumns || row < 1 || row > kMaxRows)
        throw std::out_of_range("concept table cell out of range");
    // Column 2, row 5 gives 2 * 1001 + 5 = 2007.
    return size_t(column) * (kMaxRows + 1) + size_t(row);
}

std::string& TConceptTable::At(int column, int row) {
    const size_t at = Index(column, row);
    // The whole table is allocated on the first non-const access, after the bounds check has
    // passed.
    if (m_cells.empty())
        m_cells.resize(size_t(kConceptColumns) * (kMaxRows + 1));
    return m_cells[at];
}

const std::string& TConceptTable::At(int column, int row) const {
    static const std::string empty;
    const size_t at = Index(column, row);
    // Before any write, every in-range cell reads as the shared empty string; out-of-range cells
    // still throw.
    return m_cells.empty() ? empty : m_cells[at];
}

void TConceptTable::RemoveRow(int row, int rowCount) {
    // i stays below kMaxRows, so i + 1 never passes the last row. Removing row 2 of 4 moves rows 3
    // and 4 into rows 2 and 3.
    for (int i = row; i < rowCount && i < kMaxRows; ++i)
        for (int c = 0; c < kConceptColumns; ++c)
            At(c, i) = std::move(At(c, i + 1));
}

void TConceptTable::Clear() {
    // Only the texts are emptied; the allocation is kept.
    for (std::string& cell : m_cells)
        cell.clear();
}

void MarcasDeBorrador(TConceptTable& t, int fila, const std::string& marcas) {
    t.At(colMarcas, fila) = marcas;
    // A row with the "ieps;" mark gets "0" as both its IEPS rate and IEPS amount; any other row
    // gets both emptied.
    const std::string ieps = marcas.find("ieps;") != std::string::npos ? "0" : "";
    t.At(colTasaIEPS, fila) = ieps;
    t.At(colImporteIEPS, fila) = ieps;
    for (int c : {colPorcentajeIEPS, colPedimento, colFechaPedimento, colAduana, colFechaPedimentoDMA})
        t.At(c, fila).clear();
}

void TConceptItems::Add(const std::string& text, std::unique_ptr<conceptosItem> item) {
    m_items.emplace_back(text, std::move(item));
}

void TConceptItems::Delete(int index) {
    if (index >= 0 && index < Count())
        m_items.erase(m_items.begin() + index);
}

bool TIepsRegistry::Register(const std::string& rate) {
    // A rate already present only counts one more row.
    for (size_t i = 0; i < m_rates.size(); ++i)
        if (m_rates[i] == rate) {
            ++m_counts[i];
            return true;
        }
    m_rates.push_back(rate);
    m_counts.push_back(1);
    // The new rate is appended first and taken out again when it makes more than kMaxRates, so the
    // registry never holds more than six.
    if (Count() > kMaxRates) {
        m_rates.pop_back();
        m_counts.pop_back();
        return false;
    }
    return true;
}

void TIepsRegistry::Release(const std::string& rate) {
    for (size_t i = 0; i < m_rates.size(); ++i)
        if (m_rates[i] == rate) {
            // A count at or below zero removes the rate and its count together, which keeps the
            // two vectors parallel.
            if (--m_counts[i] <= 0) {
                m_rates.erase(m_rates.begin() + long(i));
                m_counts.erase(m_counts.begin() + long(i));
            }
            return;
        }
}

void TIepsRegistry::Clear() {
    m_rates.clear();
    m_counts.clear();
}
