#pragma once
// The documents a company issued in one month, as its monthly document table (company key + "cfd"
// + month + year) holds them: the rows of the month view, the month's table names, and the checks
// the month's commands share. No window here: the month view shows what this reads.

#include "StoredDocumentPath.h" // SerieFolioText, SplitSerieFolio

#include <string>
#include <vector>

class TSession;

// A month as the month view selects it.
struct TMonth {
    int month = 1; // 1..12
    int year = 2009;
};

// One document of the month, in the month view's columns.
struct TMonthRow {
    int state = 0; // 1 valid, 0 cancelled
    std::string idfact;
    std::string rfc_fac;
    std::string serie;
    int folio = 0;
    std::string fecha;
    std::string total; // as stored (an amount written as text)
    std::string imp;
};

class TMonthDocuments {
public:
    TMonthDocuments(TSession& session, std::string companyKey);

    // company key + "cfd" + month without leading zero + four-digit year.
    std::string TableName(TMonth month) const;
    // A company table that is not split by month ("dbseries", "CFD_Reports", ...).
    std::string CompanyTable(const char* baseName) const;
    bool Exists(TMonth month) const;

    // The month's documents ordered by serie and folio; none when the month has no table.
    std::vector<TMonthRow> Rows(TMonth month) const;

    // True when the company has a main office ("MATRIZ" among the aliases of dbsucursales).
    bool HasMainOffice() const;

    TSession& Session() const { return m_session; }
    const std::string& CompanyKey() const { return m_key; }

private:
    TSession& m_session;
    std::string m_key;
};
