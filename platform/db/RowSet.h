#pragma once
// The rows of a data set: every row's id in order, and the values of the rows read from the
// database in chunks of rows, so that reading a row costs no allocation of its own and a long
// result never moves the rows already read. Rows posted
// through the data set are kept by id only ("not loaded"); their values are read back when the
// cursor comes to them, so an import of many rows does not hold them all in memory.

#include "StoredValue.h"

#include <cstdint>
#include <memory>
#include <vector>

class RowSet {
public:
    void Reset(size_t width) {
        m_width = width;
        m_ids.clear();
        m_blocks.clear();
        m_chunks.clear();
        m_loaded = 0;
        m_unloaded = 0;
    }
    void Release() {
        Reset(0);
        m_ids.shrink_to_fit();
        m_blocks.shrink_to_fit();
        m_chunks.shrink_to_fit();
    }
    size_t Width() const { return m_width; }
    size_t Count() const { return m_ids.size(); }
    bool Empty() const { return m_ids.empty(); }
    bool HasUnloaded() const { return m_unloaded != 0; }

    int64_t Id(size_t row) const { return m_ids[row]; }
    bool Loaded(size_t row) const { return m_blocks[row] != kNone; }
    // Values of a loaded row.
    const StoredValue* Values(size_t row) const { return Block(m_blocks[row]); }
    StoredValue* Values(size_t row) { return Block(m_blocks[row]); }

    // A new last loaded row of null values.
    StoredValue* AppendRow(int64_t id) {
        const uint32_t block = m_loaded++;
        if (block % kChunkRows == 0)
            m_chunks.push_back(std::make_unique<StoredValue[]>(kChunkRows * m_width));
        m_ids.push_back(id);
        m_blocks.push_back(block);
        return Block(block);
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
        // The values of a loaded row stay unused in their chunk until the rows are read again.
        m_ids.erase(m_ids.begin() + std::ptrdiff_t(pos));
        m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(pos));
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kChunkRows = 256;
    StoredValue* Block(uint32_t block) const {
        return m_chunks[block / kChunkRows].get() + size_t(block % kChunkRows) * m_width;
    }
    size_t m_width = 0;
    std::vector<int64_t> m_ids;
    std::vector<uint32_t> m_blocks;                       // block of each row's values, kNone when not loaded
    std::vector<std::unique_ptr<StoredValue[]>> m_chunks; // kChunkRows blocks of m_width values each
    uint32_t m_loaded = 0;                                // blocks handed out
    size_t m_unloaded = 0;
};
