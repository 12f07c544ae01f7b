/*
 * Keeps parent documents in the installment file: create its table and index, save rows, and read
 * all of them, one by UUID ignoring case, or those whose UUID starts with a prefix.
 */
#pragma once
// Parent documents paid in installments, table comprobantePadre of "parcialidades.db".

#include "StoreRecords.h"

#include <string>

class TComprobantePadreDB {
public:
    TComprobantePadreDB(std::string Server, std::string Rfc, std::string AppPath);

    int CreateBaseComprobantePadre();
    int saveComprobantePadre(const TComprobantePadre& ComprobantePadre);
    TComprobantePadre* getComprobantePadreByUuid(const std::string& UUID);
    TComprobantePadreList* getComprobantesPadre();
    TComprobantePadreList* getComprobantePadreByLike(const std::string& UUID);

private:
    std::string m_AppPath;
    std::string m_Server;
    std::string m_Rfc;
};
