/*
 * Keeps installment payments against parent documents: create the table and its indexes, save a
 * payment, and read all payments, one by its UUID, or every payment of a given parent UUID.
 */
#pragma once
// Installment payments made against parent documents, table comprobanteParcialidad of
// "parcialidades.db".

#include "StoreRecords.h"

#include <string>

class TComprobanteParcialidadDB {
public:
    TComprobanteParcialidadDB(std::string Server, std::string Rfc, std::string AppPath);

    int CreateBaseComprobanteParcialidad();
    int saveComprobanteParcialidad(const TComprobanteParcialidad& ComprobanteParcialidad);
    TComprobanteParcialidad* getComprobanteParcialidadByUuid(const std::string& UUID);
    TComprobanteParcialidadList* getComprobantsParcialidad();
    TComprobanteParcialidadList* getComprobantesParcialidadByPadre(const std::string& UUIDPadre);

private:
    std::string m_AppPath;
    std::string m_Rfc;
    std::string m_Server;
};
