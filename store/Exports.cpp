// The exports: each converts its texts, builds the store object for this one call, runs one
// operation and returns its record or list. Nothing is kept between calls but the loaded engine.

#include "Pelvora.h"
#include "TClientesDB.h"
#include "TComprobanteDB.h"
#include "TComprobantePadreDB.h"
#include "TComprobanteParcialidadDB.h"

#include <string>

namespace {

// The engine library name the parent and installment store objects are given.
const char* const EngineName = "sqlite3.dll";

// Every char16_t argument passes through bstr::Text before it reaches a store.
std::string Text(const char16_t* s) {
    return bstr::Text(s);
}

// A null record throws EStoreError instead of being dereferenced.
template <class T> const T& Required(const T* record) {
    if (!record)
        throw EStoreError("No record given");
    return *record;
}

// The parent and installment stores get the engine library name where the other stores get the
// caller's Server.
TComprobantePadreDB PadreStore(const char16_t* Rfc, const char16_t* AppPath) {
    return TComprobantePadreDB(EngineName, Text(Rfc), Text(AppPath));
}

TComprobanteParcialidadDB ParcialidadStore(const char16_t* Rfc, const char16_t* AppPath) {
    return TComprobanteParcialidadDB(EngineName, Text(Rfc), Text(AppPath));
}

TComprobanteDB ComprobanteStore(const char16_t* Server, const char16_t* Rfc, const char16_t* AppPath) {
    // A fresh store object is built for each call and returned by value.
    return TComprobanteDB(Text(Server), Text(Rfc), Text(AppPath));
}

} // namespace

extern "C" {

void createDataBaseClientes(const char16_t* Server, const char16_t* Rfc, const char16_t* AppPath) {
    // The store object is a temporary that ends with this statement.
    TClientesDB(Text(Server), Text(Rfc), Text(AppPath)).CrearBaseClientes();
}

void saveCliente(const char16_t* const* values, int32_t count, const char16_t* Server, const char16_t* Rfc,
                 const char16_t* AppPath) {
    // Values has a fixed size, texts.size(), which the caller's count must equal. A null array is
    // reported as a count of 0.
    TClientesDB::Values texts;
    // Reading past the caller's array would store whatever lies beyond it.
    if (!values || count != static_cast<int32_t>(texts.size()))
        throw EStoreError("saveCliente needs exactly 12 values, got " + std::to_string(values ? count : 0));
    // The i-th caller text fills the i-th slot, in order.
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = Text(values[i]);
    TClientesDB(Text(Server), Text(Rfc), Text(AppPath)).saveCliente(texts);
}

void createTableComprobante(const char16_t* Server, const char16_t* Rfc, const char16_t* AppPath) {
    ComprobanteStore(Server, Rfc, AppPath).CreateBaseComprobante();
}

void saveComprobante(const Pelvora::TComprobante* record) {
    const Pelvora::TComprobante& comprobante = Required(record);
    // Unlike the other exports, Server, Rfc and AppPath come from the record itself, not from
    // separate arguments.
    TComprobanteDB(comprobante.Server, comprobante.Rfc, comprobante.AppPath).saveComprobante(comprobante);
}

Pelvora::TComprobante* getComprobanteByUUID(const char16_t* Server, const char16_t* Rfc,
                                            const char16_t* AppPath, const char16_t* uuid) {
    // The uuid is converted like the store arguments. The pointer returned is whatever the store
    // lookup returns.
    return ComprobanteStore(Server, Rfc, AppPath).getComprobanteByUUID(Text(uuid));
}

TComprobanteList* getComprobantes(const char16_t* Server, const char16_t* Rfc, const char16_t* AppPath) {
    return ComprobanteStore(Server, Rfc, AppPath).getComprobante();
}

void createTableComprobantePadre(const char16_t* Rfc, const char16_t* AppPath) {
    PadreStore(Rfc, AppPath).CreateBaseComprobantePadre();
}

void saveComprobantePadre(const char16_t* Rfc, const char16_t* AppPath, const TComprobantePadre* record) {
    PadreStore(Rfc, AppPath).saveComprobantePadre(Required(record));
}

TComprobantePadre* getComprobantePadreByUUID(const char16_t* Rfc, const char16_t* AppPath,
                                             const char16_t* uuid) {
    return PadreStore(Rfc, AppPath).getComprobantePadreByUuid(Text(uuid));
}

TComprobantePadreList* getComprobantesPadre(const char16_t* Rfc, const char16_t* AppPath) {
    return PadreStore(Rfc, AppPath).getComprobantesPadre();
}

TComprobantePadreList* getComprobantesPadreByLike(const char16_t* Rfc, const char16_t* AppPath,
                                                  const char16_t* prefix) {
    // The prefix is converted and handed to the store's like lookup.
    return PadreStore(Rfc, AppPath).getComprobantePadreByLike(Text(prefix));
}

void createTableComprobanteParcialidad(const char16_t* Rfc, const char16_t* AppPath) {
    ParcialidadStore(Rfc, AppPath).CreateBaseComprobanteParcialidad();
}

void saveComprobanteParcialidad(const char16_t* Rfc, const char16_t* AppPath,
                                const TComprobanteParcialidad* record) {
    ParcialidadStore(Rfc, AppPath).saveComprobanteParcialidad(Required(record));
}

TComprobanteParcialidad* getComprobanteParcialidadByUUID(const char16_t* Rfc, const char16_t* AppPath,
                                                         const char16_t* uuid) {
    return ParcialidadStore(Rfc, AppPath).getComprobanteParcialidadByUuid(Text(uuid));
}

TComprobanteParcialidadList* getComprobantesParcialidad(const char16_t* Rfc, const char16_t* AppPath) {
    return ParcialidadStore(Rfc, AppPath).getComprobantsParcialidad();
}

TComprobanteParcialidadList* getComprobantesParcialidadByPadre(const char16_t* Rfc, const char16_t* AppPath,
                                                               const char16_t* uuidPadre) {
    // uuidPadre is converted and handed to the store's by-parent lookup.
    return ParcialidadStore(Rfc, AppPath).getComprobantesParcialidadByPadre(Text(uuidPadre));
}
}
