#pragma once
// The concept table of a document editor: 13 parallel text columns of 1000 rows, numbered 1 to
// 1000 as the grid numbers them (grid row 0 is the heading). Quantities, prices and amounts are
// kept as the text the user typed; the totals read them from here.

#include "ConceptosOP.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

enum ConceptColumn : int {
    colUnidad,
    colCantidad,
    colDescripcion, // plus the suffixes of its marks
    colPrecio,
    colImporte,
    colMarcas, // at most one of "issh;", "isf;", "ieps;", then "ivae;" and/or "ivat;"
    colTasaIEPS,
    colImporteIEPS,
    colPedimento,
    colFechaPedimento, // yyyy-mm-dd
    colAduana,
    colFechaPedimentoDMA, // dd/mm/yyyy
    colPorcentajeIEPS,    // tobacco and alcohol rows only, as typed
    kConceptColumns
};

class TConceptTable {
public:
    static constexpr int kMaxRows = 1000;

    // Rows 1 to kMaxRows; row 0 and rows beyond are refused with std::out_of_range.
    std::string& At(int column, int row);
    const std::string& At(int column, int row) const;
    // Every column of the rows after `row` up to `rowCount` moves one row up.
    void RemoveRow(int row, int rowCount);
    void Clear();

private:
    static size_t Index(int column, int row);
    // Made on the first write: the editors' tables are globals, and an empty one costs nothing
    // at start-up.
    std::vector<std::string> m_cells;
};

// A row read from a draft: its marks, and the IEPS columns they imply (the draft keeps no IEPS rate
// or amount, so an IEPS row reads 0 for both); nothing of the customs data or of an earlier row.
void MarcasDeBorrador(TConceptTable& t, int fila, const std::string& marcas);

// The identification numbers of the rows: one entry per concept added, its text the row number at
// the time it was added.
class TConceptItems {
public:
    int Count() const { return int(m_items.size()); }
    void Add(const std::string& text, std::unique_ptr<conceptosItem> item);
    void Delete(int index);
    void Clear() { m_items.clear(); }
    const std::string& Text(int index) const { return m_items.at(size_t(index)).first; }
    conceptosItem* Item(int index) const { return m_items.at(size_t(index)).second.get(); }

private:
    std::vector<std::pair<std::string, std::unique_ptr<conceptosItem>>> m_items;
};

// The distinct IEPS percentages of the tobacco and alcohol rows and how many rows use each.
class TIepsRegistry {
public:
    static constexpr int kMaxRates = 6;

    // Counts one more row of `rate`, appending it when new. False when that made a seventh rate,
    // which is taken back out.
    bool Register(const std::string& rate);
    // One row of `rate` fewer; the rate goes when no row is left. An unknown rate changes nothing.
    void Release(const std::string& rate);
    void Clear();
    int Count() const { return int(m_rates.size()); }
    const std::string& Rate(int index) const { return m_rates.at(size_t(index)); }
    int Uses(int index) const { return m_counts.at(size_t(index)); }

private:
    std::vector<std::string> m_rates;
    std::vector<int> m_counts;
};
