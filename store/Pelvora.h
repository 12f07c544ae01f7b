#pragma once
// The sixteen exports of the store library Pelvora (Lib/libPelvora.so).
//
// Every text argument is a UTF-16 system string (bstr.h); Rfc and Server are kept for the callers'
// sake and change no result. Each call opens its database file in AppPath, runs one operation and
// closes it again. When the call's file is missing, a save stores nothing and a get answers a new
// empty record or list. AppPath must be a full path: an empty or relative one fails every export.
//
// Every other failure leaves the export as a C++ exception of type EStoreError (StoreRecords.h),
// derived from the program's Exception (Exceptions.h): "Cannot load client library: <name>" when
// the SQLite engine cannot be loaded, else the engine's own message. A file that another program is
// writing is waited for (the busy timeout of the table layer); a save that still cannot be made
// throws, it is never dropped. Both sides are C++ built by the same compiler, so the exception
// crosses the extern "C" boundary intact.
//
// The engine is loaded at run time on the first call that needs it, as "libsqlite3.so.0"; the
// environment variable QUENTHORA_SQLITE_LIBRARY names another library (tests use it to make the
// load fail). Records and lists returned by the gets are new objects of this library.

#include "StoreRecords.h"

#include <cstdint>

#define PELVORA_API __attribute__((visibility("default")))

extern "C" {

// clientes.db
PELVORA_API void createDataBaseClientes(const char16_t* Server, const char16_t* Rfc, const char16_t* AppPath);
// values: the twelve client texts rfc, nombre, calle, noExterior, noInterior, colonia, referencia,
// localidad, municipio, estado, pais, codigoPostal; count must be 12.
PELVORA_API void saveCliente(const char16_t* const* values, int32_t count, const char16_t* Server,
                             const char16_t* Rfc, const char16_t* AppPath);

// comprobante.db
PELVORA_API void createTableComprobante(const char16_t* Server, const char16_t* Rfc, const char16_t* AppPath);
PELVORA_API void saveComprobante(const Pelvora::TComprobante* record);
PELVORA_API Pelvora::TComprobante* getComprobanteByUUID(const char16_t* Server, const char16_t* Rfc,
                                                        const char16_t* AppPath, const char16_t* uuid);
PELVORA_API TComprobanteList* getComprobantes(const char16_t* Server, const char16_t* Rfc,
                                              const char16_t* AppPath);

// parcialidades.db: parent documents
PELVORA_API void createTableComprobantePadre(const char16_t* Rfc, const char16_t* AppPath);
PELVORA_API void saveComprobantePadre(const char16_t* Rfc, const char16_t* AppPath,
                                      const TComprobantePadre* record);
PELVORA_API TComprobantePadre* getComprobantePadreByUUID(const char16_t* Rfc, const char16_t* AppPath,
                                                         const char16_t* uuid);
PELVORA_API TComprobantePadreList* getComprobantesPadre(const char16_t* Rfc, const char16_t* AppPath);
PELVORA_API TComprobantePadreList* getComprobantesPadreByLike(const char16_t* Rfc, const char16_t* AppPath,
                                                              const char16_t* prefix);

// parcialidades.db: installments
PELVORA_API void createTableComprobanteParcialidad(const char16_t* Rfc, const char16_t* AppPath);
PELVORA_API void saveComprobanteParcialidad(const char16_t* Rfc, const char16_t* AppPath,
                                            const TComprobanteParcialidad* record);
PELVORA_API TComprobanteParcialidad*
getComprobanteParcialidadByUUID(const char16_t* Rfc, const char16_t* AppPath, const char16_t* uuid);
PELVORA_API TComprobanteParcialidadList* getComprobantesParcialidad(const char16_t* Rfc,
                                                                    const char16_t* AppPath);
PELVORA_API TComprobanteParcialidadList*
getComprobantesParcialidadByPadre(const char16_t* Rfc, const char16_t* AppPath, const char16_t* uuidPadre);
}
