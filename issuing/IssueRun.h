#pragma once
// The working values of one run of the issuing road: the company and branch it issues for, the
// serie and folio, the issue time and currency, and what each stage leaves for the next.

#include "DateTime.h"
#include "DocumentOptions.h"
#include "StoreRecords.h"
#include "Unit9.h"

#include <memory>
#include <string>

class TSession;

// The open company as the road needs it (the data module's state).
struct TIssueCompany {
    TSession* session = nullptr;
    std::string programFolder;
    std::string companyKey;
    std::string companyFolder; // the store library's folder
    std::string issuerRfc;
    std::string issuerName;
    std::string regime;
    TDomicilioEmisor address;
    int openingMonth = 0;
    int openingYear = 0;
};

namespace Postings {
class TBooks;
}

// The company open in the data module, as every document kind's road takes it.
TIssueCompany OpenIssueCompany();
// The open company's books for the month it has open.
Postings::TBooks OpenCompanyBooks();
// The point of issue: its record of dbsucursales, its seal material and its address of dbdirsuc.
struct TBranchData {
    std::string name;
    std::string certificateNumber; // seriecer
    std::string local;
    std::string muni;
    std::string edo;
    std::string pais;
    std::string tel;
    std::string mail;
    std::string certificateFile;
    std::string keyFile;
    std::string keyPassword; // never shown or logged
    std::string direccion;
    std::string noe;
    std::string noi;
    std::string colonia;
    std::string cp;
};

enum class CurrencyKind { MXN, USD, EUR };

struct TIssueRun {
    TDocumentOptions options;
    std::string serie;
    int folio = 0;
    TDateTime issueTime = 0;
    std::string issueDateText;   // yyyy-mm-ddThh:nn:ss
    std::string displayDateText; // dd/mm/yyyy hh:nn:ss
    std::string currencyCode;
    CurrencyKind currencyKind = CurrencyKind::MXN;
    std::string rateText;
    TBranchData branch;

    // AssembleCfdi
    std::string document;
    std::string addenda;
    std::unique_ptr<TComprobantePadre> parent;
    std::unique_ptr<TComprobanteParcialidad> installment;

    // SealDocument
    std::string seal;
    std::string cadena;
    std::string sealedPath;

    // After the stamp
    std::string stamped; // the stamped document with the addenda, as filed
    std::string uuid;
    std::string xmlPath; // where the stamped document lies now
    std::string pdfPath;
    std::string idfact;

    // The issue time and its texts.
    void TakeIssueTime(TDateTime now);
    // The currency of the window's currency item (0 national, 1 USD, 2 EUR), its code and its rate
    // text; the national currency's code and rate text are the document kind's own.
    void TakeCurrency(int item, const std::string& nationalCode, const char* nationalRate);

    // The sale rate of the document's currency (1 for the national currency).
    double SaleRate() const {
        return currencyKind == CurrencyKind::USD   ? options.usdSale
               : currencyKind == CurrencyKind::EUR ? options.eurSale
                                                   : 1.0;
    }
};
