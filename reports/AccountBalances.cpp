/*
 * Reads the monthly ledger and journal tables of one company and lays them out as a PDF.
 * MonthBalances and YearBalances read ledger rows, or start from the zero-filled chart, and
 * rebuild the four parent accounts with RecomputeParents. Journal reads one month's lines.
 * WritePdf draws the two balance blocks on the first page and then the journal at 60 lines a page,
 * through TReport. TReport gets the page count at construction from PageTotal, which must agree
 * with WritePdf's paging loop.
 */
#include "AccountBalances.h"

#include "CompanyTables.h"
#include "Format.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "ReportCalendar.h"
#include "TQuery.h"
#include "TSession.h"
#include "TableCatalogue.h"
#include "tnpdf.h"

namespace AccountBalances {

namespace {

// Sets the journal lines per page after the balances page. PageTotal and WritePdf's loop both use
// it, so changing it keeps the printed page total correct.
constexpr int kLinesPerPage = 60;

// Gets the monthly ledger table's name from the catalogue's "LM" entry, using the company key,
// month and year.
std::string LedgerTable(const std::string& key, int month, int year) {
    return Catalogue::TableName(*Catalogue::FindTable("LM"), key, month, year);
}

// Returns the rows in account-code order. The five columns are read by position, so the select
// list order must match the TBalance fields.
std::vector<TBalance> ReadLedger(TSession& session, const std::string& table) {
    TQuery q(session);
    q.SQL.Add("select cuentas, descrip, debe, haber, saldos from " + QuoteIdent(table) +
              " order by cuentas ");
    OpenGuard open(q);
    std::vector<TBalance> rows;
    for (; !q.Eof(); q.Next())
        rows.push_back({q.Fields[0].AsString(), q.Fields[1].AsString(), q.Fields[2].AsCurrency(),
                        q.Fields[3].AsCurrency(), q.Fields[4].AsCurrency()});
    return rows;
}

// Returns one row per chart account with zero amounts, in chart order. Parents therefore sit at
// indexes 0, 2, 5 and 8, where RecomputeParents expects them.
std::vector<TBalance> ChartWithZeros() {
    std::vector<TBalance> rows;
    for (const TAccount& a : kChart)
        rows.push_back({a.code, a.name, {}, {}, {}});
    return rows;
}

// Formats with thousands separators and two decimals, e.g. 1234567.5 prints as "1,234,567.50".
std::string Amount(Currency value) {
    return FormatCurr("###,###,##0.00", value);
}

// Drawing helpers over one PDF on a page 612 points wide, with y growing down the page. For
// example, the band at 20 lies above its title text at 37. The page total is fixed at construction
// and only printed by TopLine.
class TReport {
public:
    TReport(const std::string& key, int month, int year, int pages, TComponent* owner)
        : m_pdf(owner), m_key(key), m_month(month), m_year(year), m_pages(pages) {}

    TPrintPDF& Pdf() { return m_pdf; }

    void Text(int x, int y, const std::string& text, bool white = false) {
        // White text is used only over the black bands; all other text is black.
        const uint8_t c = white ? 255 : 0;
        m_pdf.TextOutRGB(x, y, text, c, c, c);
    }
    // The text ends at `edge`: it starts at `edge` minus its width at the current font size.
    void Right(int edge, int y, const std::string& text) { Text(edge - m_pdf.TextWidth(text), y, text); }
    // Centres on the 612-point width and always draws white, so it is legible only over a Band.
    void Centred(int y, const std::string& text) { Text((612 - m_pdf.TextWidth(text)) / 2, y, text, true); }
    // Draws a black bar from x 10, 590 points wide, reaching x 600.
    void Band(int y, int height) { m_pdf.FillRect(10, y, 590, height, 0, 0, 0); }
    void Size(int points) { m_pdf.Font.Size = points; }

    void TopLine() {
        Size(6);
        Text(10, 15,
             "Reporte contable del mes de " + MonthName() + " de " + IntToStr(m_year) + " de " + m_key);
        // PageNumber is the page being drawn. m_pages is the count PageTotal gave before any page
        // was drawn.
        Right(598, 15, "Pagina " + IntToStr(m_pdf.PageNumber()) + " de " + IntToStr(m_pages));
    }

    void Balances(int top, const std::vector<TBalance>& rows) {
        Size(6);
        Text(30, top, "Cuenta");
        Text(80, top, "Descripcion");
        Text(350, top, "Debe");
        Text(450, top, "Haber");
        Text(550, top, "Saldo");
        // r starts at 1, so the first balance sits 10 points below the column titles. With top 80,
        // the 11 chart rows end at 190, just above the year band at 200.
        int r = 1;
        for (const TBalance& b : rows) {
            const int y = top + 10 * r++;
            Text(30, y, b.cuenta);
            Text(80, y, b.descrip);
            Right(380, y, Amount(b.debe));
            Right(480, y, Amount(b.haber));
            Right(580, y, Amount(b.saldo));
        }
    }

    // m_month must be 1 to 12, because kMonths is indexed from 0.
    std::string MonthName() const { return ReportCalendar::kMonths[m_month - 1]; }

private:
    TPrintPDF m_pdf;
    std::string m_key;
    int m_month;
    int m_year;
    int m_pages;
};

} // namespace

// Grid rows count from 1, so these are the kChart parent indexes 0, 2, 5 and 8 plus one.
bool IsParentRow(int row) {
    return row == 1 || row == 3 || row == 6 || row == 9;
}

void RecomputeParents(std::vector<TBalance>& rows) {
    struct Family {
        size_t parent, first, last;
    };
    // Each family is the parent index, then its first and last child index. A family whose last
    // child lies past the end is skipped, and that parent keeps the amounts it was read with.
    for (const Family f : {Family{0, 1, 1}, Family{2, 3, 4}, Family{5, 6, 7}, Family{8, 9, 10}}) {
        if (f.last >= rows.size())
            continue;
        TBalance& p = rows[f.parent];
        // The parent's own amounts are discarded. With children debe 100 and 50 and haber 30, the
        // parent gets debe 150, haber 30 and saldo 120. Saldo is debe minus haber, not the sum of
        // the children's saldo.
        p.debe = p.haber = Currency();
        for (size_t c = f.first; c <= f.last; ++c) {
            p.debe += rows[c].debe;
            p.haber += rows[c].haber;
        }
        p.saldo = p.debe - p.haber;
    }
}

std::vector<TBalance> MonthBalances(TSession& session, const std::string& key, int month, int year) {
    const std::string table = LedgerTable(key, month, year);
    // Without a ledger for the month, the zero-filled chart stands in, so the report still lists
    // the chart accounts.
    std::vector<TBalance> rows = session.TableExists(table) ? ReadLedger(session, table) : ChartWithZeros();
    RecomputeParents(rows);
    return rows;
}

std::vector<TBalance> YearBalances(TSession& session, const std::string& key, int year) {
    // Sums start from the zero-filled chart, so every chart account appears even when no month of
    // the year has a ledger.
    std::vector<TBalance> sums = ChartWithZeros();
    for (int m = 1; m <= 12; ++m) {
        const std::string table = LedgerTable(key, m, year);
        if (!session.TableExists(table))
            continue;
        // Each ledger row adds to its own account of the chart; rows of other accounts add nothing.
        for (const TBalance& row : ReadLedger(session, table))
            for (TBalance& sum : sums)
                if (sum.cuenta == row.cuenta) {
                    sum.debe += row.debe;
                    sum.haber += row.haber;
                    sum.saldo += row.saldo;
                    // Stops at the first chart account with the code; the codes in kChart are all
                    // distinct.
                    break;
                }
    }
    // Parents are rebuilt from the summed children, replacing whatever the ledgers' own parent
    // rows added to them.
    RecomputeParents(sums);
    return sums;
}

std::vector<TJournalLine> Journal(TSession& session, const std::string& key, int month, int year) {
    // There is one journal table per company, not per month; the date range below picks out the
    // month.
    const std::string table = CompanyTableName("LD", key);
    if (!session.TableExists(table))
        return {};
    TQuery q(session);
    q.SQL.Add("select fecha, cuenta, concepto, debe, haber from " + QuoteIdent(table) +
              " where (fecha>=:Parametro1 and fecha<:Parametro2) order by nomovto");
    // The range is half-open, from the 1st up to but not including the 1st of the next month.
    // Month 12 rolls over to January 1 of the following year.
    q.ParamByName("Parametro1").SetAsDate(EncodeDate(year, month, 1));
    q.ParamByName("Parametro2")
        .SetAsDate(month == 12 ? EncodeDate(year + 1, 1, 1) : EncodeDate(year, month + 1, 1));
    OpenGuard open(q);
    std::vector<TJournalLine> lines;
    for (; !q.Eof(); q.Next())
        lines.push_back({q.Fields[0].AsDateTime(), q.Fields[1].AsString(), q.Fields[2].AsString(),
                         q.Fields[3].AsCurrency(), q.Fields[4].AsCurrency()});
    return lines;
}

int PageTotal(size_t journalLines) {
    // Counts one balances page plus the journal pages begun: 0 lines gives 1, 60 gives 2, 61 gives
    // 3.
    return 1 + int(journalLines / kLinesPerPage) + (journalLines % kLinesPerPage ? 1 : 0);
}

std::string FileName(int month, int year, const std::string& rfc) {
    // The month has no leading zero, so month 3 adds "3" and month 11 adds "11".
    return "ReporteContable" + IntToStr(month) + IntToStr(year) + rfc + ".pdf";
}

void WritePdf(const std::vector<TBalance>& monthRows, const std::vector<TBalance>& yearRows,
              const std::vector<TJournalLine>& journal, const std::string& key, int month, int year,
              const std::string& path, TComponent* owner) {
    // The total is computed before drawing starts, so every top line can print "Pagina n de
    // total".
    TReport r(key, month, year, PageTotal(journal.size()), owner);
    TPrintPDF& pdf = r.Pdf();
    pdf.TITLE = "Reporte Contable - QNT2010";
    pdf.Compress = true;
    // Sets the page size to US Letter in points, 612 by 792.
    pdf.PageWidth = 612;
    pdf.PageHeight = 792;
    pdf.FileName = path;
    pdf.BeginDoc();
    pdf.Font.Index = 1;
    r.TopLine();
    // The size is set before Centred, because Centred measures the text at the current font size.
    r.Size(16);
    r.Band(20, 25);
    r.Centred(37, "Contabilidad");
    r.Size(10);
    r.Band(50, 15);
    r.Centred(60, "Contabilidad del mes de " + r.MonthName());
    r.Balances(80, monthRows);
    r.Size(10);
    r.Band(200, 15);
    r.Centred(210, "Contabilidad del acumulada del ejecicio " + IntToStr(year));
    r.Balances(230, yearRows);

    // Adds one page per 60 lines begun. With no journal lines no page is added, and the report is
    // the balances page alone.
    for (size_t first = 0; first < journal.size(); first += kLinesPerPage) {
        pdf.NewPage();
        r.TopLine();
        r.Band(20, 25);
        r.Size(16);
        r.Centred(37, "Movimientos del mes de " + r.MonthName());
        r.Size(10);
        r.Band(50, 15);
        // Draws the column titles in white over the band at 50.
        for (const auto& [x, title] : {std::pair<int, const char*>{30, "Fecha"},
                                       {80, "Cuenta"},
                                       {130, "Concepto"},
                                       {450, "Debe"},
                                       {550, "Haber"}})
            r.Text(x, 60, title, true);
        r.Size(6);
        // Stops at 60 lines or at the end of the journal, so the last page may be short.
        for (size_t i = 0; i < kLinesPerPage && first + i < journal.size(); ++i) {
            const TJournalLine& l = journal[first + i];
            // Sixty lines from y 80 reach 670, which stays within the 792-point page height.
            const int y = 80 + 10 * int(i);
            r.Text(30, y, DateToStr(l.fecha));
            r.Text(80, y, l.cuenta);
            r.Text(130, y, l.concepto);
            r.Right(480, y, Amount(l.debe));
            r.Right(580, y, Amount(l.haber));
            // Draws a rule 2 points below every second line (i = 1, 3, 5, …).
            if (i % 2 == 1)
                pdf.DrawLine(10, y + 2, 600, y + 2);
        }
    }
    pdf.EndDoc();
}

} // namespace AccountBalances
