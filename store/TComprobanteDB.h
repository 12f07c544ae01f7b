/*
 * Keeps issued documents in comprobante.db under the application path: make the table once, then
 * save rows and read all of them or one by UUID.
 */
#pragma once
// Issued documents, file "comprobante.db".

#include "StoreRecords.h"

#include <string>

class TComprobanteDB {
public:
    TComprobanteDB(std::string Server, std::string Rfc, std::string AppPath);

    int CreateBaseComprobante();
    int saveComprobante(const Pelvora::TComprobante& Comprobante);
    TComprobanteList* getComprobante();
    Pelvora::TComprobante* getComprobanteByUUID(const std::string& UUID);

private:
    std::string m_AppPath;
    std::string m_Server;
    std::string m_Rfc;
};
