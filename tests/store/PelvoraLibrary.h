#pragma once
// The store library as another program sees it: loaded with dlopen, its exports found by name.

#include "Pelvora.h"

#include <string>

#define PELVORA_EXPORTS(X)                                                                                   \
    X(createDataBaseClientes)                                                                                \
    X(saveCliente)                                                                                           \
    X(createTableComprobante)                                                                                \
    X(saveComprobante)                                                                                       \
    X(getComprobanteByUUID)                                                                                  \
    X(getComprobantes)                                                                                       \
    X(createTableComprobantePadre)                                                                           \
    X(saveComprobantePadre)                                                                                  \
    X(getComprobantePadreByUUID)                                                                             \
    X(getComprobantesPadre)                                                                                  \
    X(getComprobantesPadreByLike)                                                                            \
    X(createTableComprobanteParcialidad)                                                                     \
    X(saveComprobanteParcialidad)                                                                            \
    X(getComprobanteParcialidadByUUID)                                                                       \
    X(getComprobantesParcialidad)                                                                            \
    X(getComprobantesParcialidadByPadre)

struct PelvoraLibrary {
    // Loads the library at path (a fresh copy of the file gives a fresh instance with its own state)
    // and resolves every export; fails the calling test when one is missing. The library stays
    // loaded: records it returned may still be read.
    explicit PelvoraLibrary(const std::string& path);

    // The library of the program folder, loaded once for the whole run.
    static const PelvoraLibrary& Program();
    static std::string ProgramPath();

#define PELVORA_DECLARE(name) decltype(&::name) name = nullptr;
    PELVORA_EXPORTS(PELVORA_DECLARE)
#undef PELVORA_DECLARE
};
