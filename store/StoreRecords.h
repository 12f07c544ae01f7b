#pragma once
// Records and lists that cross the boundary of the store library Pelvora.
//
// Both the library and its callers include this header, so both sides see one declaration of each
// record. A record handed to a save export is created, filled and released by the caller; the
// library only reads it during the call. Records and lists returned by the get exports are new
// objects made by the library for each call; a caller may keep them for the life of the process or
// delete them (a list deletes its records with it).

#include "bstr.h"

// The library is built with hidden symbols; the program's exception family must keep its own
// visibility so that a caller catches the store's errors as an Exception.
#pragma GCC visibility push(default)
#include "Exceptions.h"
#pragma GCC visibility pop

#include <cstddef>
#include <string>
#include <vector>

// An error of the store: the engine library cannot be loaded, a file cannot be opened, a statement
// fails. It passes out of the exports to the caller, who may catch it as an Exception.
class __attribute__((visibility("default"))) EStoreError : public Exception {
public:
    using Exception::Exception;
};

// A parent document paid in installments. Every field is a system string owned by the record.
class TComprobantePadre {
public:
    TComprobantePadre() = default;
    ~TComprobantePadre() {
        for (BSTR* f : {&nParcialidad, &total, &fecha, &serie, &folio, &uuid})
            SysFreeString(*f);
    }
    TComprobantePadre(const TComprobantePadre&) = delete;
    TComprobantePadre& operator=(const TComprobantePadre&) = delete;

    BSTR nParcialidad = nullptr;
    BSTR total = nullptr;
    BSTR fecha = nullptr;
    BSTR serie = nullptr;
    BSTR folio = nullptr;
    BSTR uuid = nullptr;
};

// An installment payment made against a parent document. Every field is a system string owned by
// the record.
class TComprobanteParcialidad {
public:
    TComprobanteParcialidad() = default;
    ~TComprobanteParcialidad() {
        for (BSTR* f : {&uuidComprobantePadre, &seriePadre, &folioPadre, &uuidComprobanteParcialidad,
                        &serieParcialidad, &folioParcialidad, &xParcialidad, &totalParcialidad})
            SysFreeString(*f);
    }
    TComprobanteParcialidad(const TComprobanteParcialidad&) = delete;
    TComprobanteParcialidad& operator=(const TComprobanteParcialidad&) = delete;

    BSTR uuidComprobantePadre = nullptr;
    BSTR seriePadre = nullptr;
    BSTR folioPadre = nullptr;
    BSTR uuidComprobanteParcialidad = nullptr;
    BSTR serieParcialidad = nullptr;
    BSTR folioParcialidad = nullptr;
    BSTR xParcialidad = nullptr;
    BSTR totalParcialidad = nullptr;
};

namespace Pelvora {

// The library's own record of an issued document (not the program's CFDI model of the same name,
// hence the namespace). Its texts are the library's own strings, UTF-8.
class TComprobante {
public:
    std::string nombreSucursal;
    std::string serie;
    std::string folio;
    std::string fecha;
    std::string noAprobacion;
    std::string anoAprobacion;
    std::string total;
    std::string estadoComprobante;
    std::string tipoComprobante;
    std::string fechaPago;
    std::string credito;
    std::string rfcReceptor;
    std::string nombreReceptor;
    std::string formaDePago;
    std::string noCertificado;
    std::string subTotal;
    std::string descuento;
    std::string motivoDescuento;
    std::string tipoDeCambio;
    std::string moneda;
    std::string metodoDePago;
    std::string lugarExpedicion;
    std::string numCtaPago;
    std::string Server;
    std::string Rfc;
    std::string AppPath;
    std::string uuid;
};

} // namespace Pelvora

// A list of record pointers, read by count and by index. It owns its records.
template <class T> class TStoreList {
public:
    TStoreList() = default;
    ~TStoreList() {
        for (T* item : m_items)
            delete item;
    }
    TStoreList(const TStoreList&) = delete;
    TStoreList& operator=(const TStoreList&) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    T* Items(int index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= m_items.size())
            throw EStoreError("List index out of bounds (" + std::to_string(index) + ")");
        return m_items[static_cast<std::size_t>(index)];
    }
    // Takes ownership of the record once it returns; a throw leaves it with the caller.
    void Add(T* item) {
        m_items.reserve(m_items.size() + 1);
        m_items.push_back(item);
    }

private:
    std::vector<T*> m_items;
};

using TComprobantePadreList = TStoreList<TComprobantePadre>;
using TComprobanteParcialidadList = TStoreList<TComprobanteParcialidad>;
using TComprobanteList = TStoreList<Pelvora::TComprobante>;
