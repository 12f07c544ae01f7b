#pragma once
// The rows of a data set: every row's id in order, and the values of the rows read from the
// database in one flat array, so that reading a row costs no allocation of its own. Rows posted
// through the data set are kept by id only ("not loaded"); their values are read back when the
// cursor comes to them, so an import of many rows does not hold them all in memory.

#include "StoredValue.h"

#include <cstdint>
#include <vector>

class RowSet {
public:
    void Reset(size_t width) {
        m_width = width;
        m_ids.clear();
        m_blocks.clear();
        m_values.clear();
        m_unloaded = 0;
    }
    void Release() {
        Reset(0);
        m_ids.shrink_to_fit();
        m_blocks.shrink_to_fit();
        m_values.shrink_to_fit();
    }
    size_t Width() const { return m_width; }
    size_t Count() const { return m_ids.size(); }
    bool Empty() const { return m_ids.empty(); }
    bool HasUnloaded() const { return m_unloaded != 0; }

    int64_t Id(size_t row) const { return m_ids[row]; }
    bool Loaded(size_t row) const { return m_blocks[row] != kNone; }
    // Values of a loaded row.
    const StoredValue* Values(size_t row) const { return m_values.data() + size_t(m_blocks[row]) * m_width; }
    StoredValue* Values(size_t row) { return m_values.data() + size_t(m_blocks[row]) * m_width; }

    // A new last loaded row of null values.
    StoredValue* AppendRow(int64_t id) {
        m_ids.push_back(id);
        m_blocks.push_back(uint32_t(m_values.size() / (m_width ? m_width : 1)));
        m_values.resize(m_values.size() + m_width);
        return m_values.data() + m_values.size() - m_width;
    }
    // A row known by id only, at the position.
    void InsertUnloaded(size_t pos, int64_t id) {
        m_ids.insert(m_ids.begin() + std::ptrdiff_t(pos), id);
        m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(pos), kNone);
        ++m_unloaded;
    }
    void EraseRow(size_t pos) {
        if (!Loaded(pos))
            --m_unloaded;
        // The values of a loaded row stay unused in the array until the rows are read again.
        m_ids.erase(m_ids.begin() + std::ptrdiff_t(pos));
        m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(pos));
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    size_t m_width = 0;
    std::vector<int64_t> m_ids;
    std::vector<uint32_t> m_blocks; // block of each row in m_values, kNone when not loaded
    std::vector<StoredValue> m_values;
    size_t m_unloaded = 0;
};
