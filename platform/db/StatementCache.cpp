/*
 * Caches prepared statements by their SQL text and hands each one to a single user at a time
 * through a Lease. The Lease resets the statement and clears its bindings when it ends, or
 * finalizes it when it is a one-off copy. An entry's inUse flag is shared by pointer with its
 * Lease, and entries live in unique_ptr so that this pointer and a Slot's Entry pointer stay valid
 * while the map rehashes. A Slot is a shortcut to an entry and is trusted only while its
 * generation equals the cache's, which Clear renews before it finalizes entries.
 */
#include "StatementCache.h"

#include "EDatabaseError.h"

#include <sqlite3.h>

#include <atomic>

namespace {
// The counter is shared by every cache, so a Slot filled by one cache never passes the generation
// check of another.
std::atomic<uint64_t> g_generations{0};
uint64_t NextGeneration() {
    return ++g_generations;
}
} // namespace

StatementCache::Lease::Lease(Lease&& other) noexcept
    : m_stmt(other.m_stmt), m_inUse(other.m_inUse), m_owned(other.m_owned) {
    // The source is left without a statement, so its destructor does nothing and the statement is
    // reset or finalized exactly once.
    other.m_stmt = nullptr;
    other.m_inUse = nullptr;
}

StatementCache::Lease::~Lease() {
    if (!m_stmt)
        return;
    if (m_owned) {
        sqlite3_finalize(m_stmt);
        return;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    if (m_inUse)
        *m_inUse = false;
}

StatementCache::StatementCache(sqlite3* db) : m_db(db), m_generation(NextGeneration()) {}

StatementCache::~StatementCache() {
    Clear();
}

void StatementCache::Clear() {
    m_generation = NextGeneration();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // An entry that is still leased is kept, because its Lease points at its statement and its
        // flag. Only free entries are finalized.
        if (it->second->inUse) {
            ++it;
            continue;
        }
        sqlite3_finalize(it->second->stmt);
        it = m_entries.erase(it);
    }
}

StatementCache::Lease StatementCache::Acquire(const std::string& sql) {
    auto it = m_entries.find(sql);
    if (it != m_entries.end() && !it->second->inUse) {
        it->second->inUse = true;
        return Lease(it->second->stmt, &it->second->inUse, false);
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), int(sql.size()), &stmt, &tail) != SQLITE_OK) {
        const EDatabaseError error = EDatabaseError::OfEngine(m_db, "Error de SQL en: " + sql + ": ");
        sqlite3_finalize(stmt);
        throw error;
    }
    // Text holding only whitespace or comments compiles to no statement.
    if (!stmt)
        throw EDatabaseError("El texto SQL no tiene ninguna instrucción");
    // Only whitespace and semicolons may follow the first statement. Anything else, such as
    // "select 1; select 2", is refused.
    for (; tail && *tail; ++tail) {
        if (static_cast<unsigned char>(*tail) > ' ' && *tail != ';') {
            sqlite3_finalize(stmt);
            throw EDatabaseError("El texto SQL tiene más de una instrucción: " + sql);
        }
    }
    // A second user of busy text gets a private statement, so the cached entry keeps its single
    // holder.
    if (it != m_entries.end()) // the cached one is busy: a one-off copy
        return Lease(stmt, nullptr, true);
    // At the limit the whole cache is cleared rather than one entry evicted, and leased entries
    // stay.
    if (m_entries.size() >= kMaxEntries)
        Clear();
    auto entry = std::make_unique<Entry>();
    entry->sql = sql;
    entry->stmt = stmt;
    entry->inUse = true;
    bool* inUse = &entry->inUse;
    m_entries.emplace(sql, std::move(entry));
    return Lease(stmt, inUse, false);
}

StatementCache::Lease StatementCache::Acquire(Slot& slot, const std::string& sql) {
    // The Slot is used only if it is from the current generation, free, and holds the same text;
    // otherwise the lookup by text runs and the Slot is refilled.
    if (slot.entry && slot.generation == m_generation && !slot.entry->inUse && slot.entry->sql == sql) {
        slot.entry->inUse = true;
        return Lease(slot.entry->stmt, &slot.entry->inUse, false);
    }
    Lease lease = Acquire(sql);
    slot = {};
    // A one-off statement is not stored in the Slot, because it dies with its Lease.
    if (!lease.m_owned)
        if (auto it = m_entries.find(sql); it != m_entries.end())
            slot = {it->second.get(), m_generation};
    return lease;
}
