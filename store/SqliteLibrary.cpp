/*
 * Loads the SQLite engine once per process with dlopen and fills a SqliteApi table with its
 * function pointers, the engine table included. The table is published through an atomic pointer
 * under double-checked locking, so after the first success every call returns it without taking
 * the mutex. A failed load throws EStoreError and leaves the pointer null, so the next call loads
 * again from the start. The table and the library handle are never freed.
 */
#include "SqliteLibrary.h"

#include "StoreRecords.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

namespace {

// The mutex lets only one thread load at a time; g_api stays null until a complete table exists.
std::mutex g_loadMutex;
std::atomic<const SqliteApi*> g_api{nullptr};

// Casts the dlsym result to the slot's own pointer type; false when the library lacks the symbol.
template <class F> bool Resolve(void* handle, const char* name, F& slot) {
    slot = reinterpret_cast<F>(dlsym(handle, name));
    return slot != nullptr;
}

// The && chain stops at the first missing symbol, so false means at least one engine slot is
// unset.
bool ResolveEngine(void* handle, SqliteEngine& engine) {
    return Resolve(handle, "sqlite3_open_v2", engine.open_v2) &&
           Resolve(handle, "sqlite3_close_v2", engine.close_v2) &&
           Resolve(handle, "sqlite3_errmsg", engine.errmsg) &&
           Resolve(handle, "sqlite3_extended_errcode", engine.extended_errcode) &&
           Resolve(handle, "sqlite3_system_errno", engine.system_errno) &&
           Resolve(handle, "sqlite3_busy_timeout", engine.busy_timeout) &&
           Resolve(handle, "sqlite3_db_readonly", engine.db_readonly) &&
           Resolve(handle, "sqlite3_db_config", engine.db_config) &&
           Resolve(handle, "sqlite3_file_control", engine.file_control) &&
           Resolve(handle, "sqlite3_exec", engine.exec) &&
           Resolve(handle, "sqlite3_prepare_v2", engine.prepare_v2) &&
           Resolve(handle, "sqlite3_step", engine.step) &&
           Resolve(handle, "sqlite3_finalize", engine.finalize) &&
           Resolve(handle, "sqlite3_column_text", engine.column_text) &&
           Resolve(handle, "sqlite3_column_int64", engine.column_int64) &&
           Resolve(handle, "sqlite3_get_autocommit", engine.get_autocommit) &&
           Resolve(handle, "sqlite3_randomness", engine.randomness) &&
           Resolve(handle, "sqlite3_wal_hook", engine.wal_hook) &&
           Resolve(handle, "sqlite3_wal_checkpoint_v2", engine.wal_checkpoint_v2) &&
           Resolve(handle, "sqlite3_db_status", engine.db_status);
}

} // namespace

const SqliteApi& SqliteLibrary::Api() {
    // This acquire pairs with the release store below, so a thread that sees the pointer also sees
    // every filled slot.
    if (const SqliteApi* api = g_api.load(std::memory_order_acquire))
        return *api;

    std::lock_guard<std::mutex> lock(g_loadMutex);
    // Checked again under the lock because another thread may have finished loading while this one
    // waited.
    if (const SqliteApi* api = g_api.load(std::memory_order_relaxed))
        return *api;

    const char* configured = std::getenv("QUENTHORA_SQLITE_LIBRARY");
    // A set but empty variable counts as unset and falls back to DefaultName.
    const std::string name = configured && *configured ? configured : DefaultName;
    // RTLD_NOW resolves the library's symbols at once; RTLD_LOCAL keeps them out of the
    // process-wide namespace.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw EStoreError("Cannot load client library: " + name);

    auto* api = new SqliteApi{};
    const bool complete =
        Resolve(handle, "sqlite3_errmsg", api->errmsg) && Resolve(handle, "sqlite3_errcode", api->errcode) &&
        Resolve(handle, "sqlite3_busy_handler", api->busy_handler) &&
        Resolve(handle, "sqlite3_prepare_v2", api->prepare_v2) &&
        Resolve(handle, "sqlite3_finalize", api->finalize) && Resolve(handle, "sqlite3_step", api->step) &&
        Resolve(handle, "sqlite3_bind_parameter_index", api->bind_parameter_index) &&
        Resolve(handle, "sqlite3_bind_text", api->bind_text) &&
        Resolve(handle, "sqlite3_bind_int64", api->bind_int64) &&
        Resolve(handle, "sqlite3_column_count", api->column_count) &&
        Resolve(handle, "sqlite3_column_name", api->column_name) &&
        Resolve(handle, "sqlite3_column_text", api->column_text) &&
        Resolve(handle, "sqlite3_column_bytes", api->column_bytes) &&
        Resolve(handle, "sqlite3_last_insert_rowid", api->last_insert_rowid) &&
        ResolveEngine(handle, api->engine);
    // Freeing the table and closing the handle leaves g_api null, so a later call retries the
    // load.
    if (!complete) {
        delete api;
        dlclose(handle);
        throw EStoreError("Cannot load client library: " + name);
    }
    // The engine stays loaded, and its function table allocated, until the process ends.
    g_api.store(api, std::memory_order_release);
    return *api;
}
