/*
 * Loads the store library with dlopen and fills each declared export pointer by looking its name
 * up with dlsym. Program keeps one instance, loaded from the program folder's library path, for
 * the whole run.
 */
#include "PelvoraLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdexcept>

PelvoraLibrary::PelvoraLibrary(const std::string& path) {
    // RTLD_NOW resolves every undefined symbol at load, so a broken library fails here instead of
    // at its first call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error(std::string("dlopen: ") + dlerror());
// Expanded once for each name in PELVORA_EXPORTS; a name that is not found throws, so a built
// object never holds a null export.
#define PELVORA_RESOLVE(name)                                                                                \
    name = reinterpret_cast<decltype(name)>(dlsym(handle, #name));                                           \
    if (!name)                                                                                               \
        throw std::runtime_error("missing export " #name);
    PELVORA_EXPORTS(PELVORA_RESOLVE)
#undef PELVORA_RESOLVE
}

std::string PelvoraLibrary::ProgramPath() {
    return std::string(QUENTHORA_BIN_DIR) + "/Lib/libPelvora.so";
}

const PelvoraLibrary& PelvoraLibrary::Program() {
    static const PelvoraLibrary library(ProgramPath());
    return library;
}
