#pragma once
// The monthly accounting summary: every document of a month with its state, receiver, serie and
// folio, date, amount in its own currency, exchange rate, VAT, transfers and retentions, and a
// totals line in pesos (each document at its own exchange rate). Credit notes count with a minus
// sign; a cancelled document is listed but counts only in the transfer and retention totals.
// Reading and the row texts are window-free; the PDF is drawn with the program's PDF writer, 66
// rows a page.

#include "Currency.h"
#include "MonthDocuments.h"

#include <string>
#include <vector>

class TBitmap;
class TComponent;
class TPicture;
class TPrintPDF;

namespace MonthlySummary {

struct TIssuer {
    std::string nombre{};
    std::string rfc{};
    std::string calle{};
    std::string noExterior{};
    std::string noInterior{};
    std::string colonia{};
    std::string cp{};
    std::string localidad{};
    std::string municipio{};
    std::string estado{};
    std::string pais{};
};

// One document as the month's table holds it; the tax columns hold -1 when the document has no
// such tax.
struct TDocument {
    std::string rfc_fac;
    std::string serie;
    int folio = 0;
    std::string fecha;
    std::string total; // amount text
    std::string imp;   // amount text, -1 when none
    int state = 1;     // 0 cancelled
    int ivaex = 1;     // 1 when VAT applies
    double ivaret = -1, isrret = -1, locret = -1, loctra = -1;
    std::string lretna; // exchange rate text, empty when none was recorded
    std::string ltrana; // currency code
    bool creditNote = false;
    std::string tipoIVA; // the VAT rate text of the document
};

// The texts of one printed row.
struct TLine {
    std::string state{}; // "C" for a cancelled document
    std::string rfc{};
    std::string folio{};
    std::string fecha{};
    std::string amount{};
    std::string rate{}; // empty when not printed
    std::string vat{};
    std::string transfers{};
    std::string retentions{};
};

struct TTotals {
    Currency amount;
    Currency vat;
    double transfers = 0;
    double retentions = 0;
};

struct TSummary {
    std::vector<TLine> lines;
    TTotals totals;
};

inline constexpr int kRowsPerPage = 66;

// "ReporteMensual" + MM + YYYY + RFC + ".pdf".
std::string FileName(TMonth month, const std::string& rfc);

// The month's documents ordered by serie and folio, each marked as credit note when its serie and
// folio are among the company's credit notes, with its VAT rate text. Throws on a database error.
std::vector<TDocument> Read(const TMonthDocuments& documents, TMonth month);

// Row texts and totals; throws EConvertError for an amount or exchange rate that is no number.
TSummary Build(const std::vector<TDocument>& documents);

// Mends issuer texts that reached the database through a wrong code page: a replacement
// character or a misread "Ñ" becomes "Ñ", a misread acute accent an apostrophe.
void RepairIssuerTexts(TIssuer& issuer);

// Pages of a summary: a page is started after every 66th row, also when no row follows.
int PageCount(size_t rows);

// Width of a text on screen in a 4-point bold Helvetica-like font, taken from the writer's
// Helvetica-Bold widths at 16/3 points (4 points at 96 pixels per inch), truncated.
int ScreenWidth(const std::string& text);

// The issuer block centred on a 612-point page in Helvetica-Bold: the name in 9 points at y 12;
// in 6 points the RFC at 18, street, numbers and colonia at 23, postal code at 28 and the place at
// 33. The font stays at 6 points.
void DrawIssuer(TPrintPDF& pdf, const TIssuer& issuer);
// Reads the company logo; true when the file holds a picture of at most 150 x 50 pixels.
bool LoadLogo(const std::string& path, TPicture& logo);

// The band of column titles over the rows of every page: white titles on a black bar, 755 x 50
// pixels.
TBitmap HeaderBand();

// Draws the summary of `month` into `path`. `logoPath` is drawn when it is a bitmap of at most
// 150 x 50 pixels. Throws when the file cannot be written; an existing file is then kept whole.
void WritePdf(const TSummary& summary, const TIssuer& issuer, TMonth month, const std::string& logoPath,
              const std::string& path, TComponent* owner = nullptr);

} // namespace MonthlySummary
