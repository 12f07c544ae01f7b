/*
 * Reads a month's documents with a credit-note flag and VAT kind each, turns them into formatted
 * lines and totals, and writes those as a paged 612 by 792 PDF. Read first loads lookups from
 * dbnotac and IVAComprobante, then walks the month table ordered by serie and folio. Build gives
 * credit notes a negative sign and converts totals with each document's exchange rate. WritePdf
 * uses TWriter to repeat the header band, issuer block, logo and page count on every page, and
 * PageCount must agree with its paging for "pagina n de m" to hold.
 */
#include "MonthlySummary.h"

#include "Exceptions.h"
#include "Format.h"
#include "Graphics.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "Utf8.h"
#include "tnpdf.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

namespace MonthlySummary {

namespace {

std::string Amount(double value) {
    return FormatFloat("###,###,##0.00", value);
}

// Rounds to two decimals, e.g. 0.126 gives 12.6, rounded to 13, then 0.13.
double Cents(double value) {
    return std::round(value * 100) / 100;
}

// Lowers each byte on its own so serie and idfac keys match regardless of letter case.
std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    text = StringReplaceAll(text, from, to);
}

class TWriter {
public:
    // The page total is fixed when the writer is built; the band and logo are prepared once and
    // drawn on every page.
    TWriter(const TIssuer& issuer, TMonth month, const std::string& logoPath, int pages, TComponent* owner)
        : m_pdf(owner), m_issuer(issuer), m_month(month), m_pages(pages) {
        m_band.Assign(HeaderBand());
        m_hasLogo = LoadLogo(logoPath, m_logo);
    }

    TPrintPDF& Pdf() { return m_pdf; }

    void PageHeader(int page) {
        // The header ends by setting font size 6, which the rows written after it use.
        m_pdf.DrawPicture(3, 59, m_band);
        DrawIssuer(m_pdf, m_issuer);
        if (m_hasLogo)
            m_pdf.DrawPicture(9, 16, m_logo);
        m_pdf.Font.Size = 8;
        // FormatFloat "00" pads the month, so month 3 prints "03" followed directly by the
        // four-digit year.
        Text(400, 55,
             "Reporte Mensual de: " + FormatFloat("00", m_month.month) + IntToStr(m_month.year) + " pagina " +
                 IntToStr(page) + " de " + IntToStr(m_pages));
        m_pdf.Font.Size = 7;
        Text(
            15, 780,
            "Únicamente los totales de este reporte se representan en Moneda Nacional (Pesos), utilizando el "
            "tipo de cambio que se indicó en el momento de generar el comprobante");
        m_pdf.Font.Size = 6;
    }

    void Text(int x, int y, const std::string& text) { m_pdf.TextOutRGB(x, y, text, 0, 0, 0); }
    // Aligns the text's end to edge using ScreenWidth's estimate, not the PDF's own measurement.
    void Right(int edge, int y, const std::string& text) { Text(edge - ScreenWidth(text), y, text); }

private:
    TPrintPDF m_pdf;
    const TIssuer& m_issuer;
    TMonth m_month;
    int m_pages;
    TPicture m_band;
    TPicture m_logo;
    bool m_hasLogo = false;
};

} // namespace

void DrawIssuer(TPrintPDF& pdf, const TIssuer& issuer) {
    const auto centred = [&](const std::string& text, int y) {
        // Centres on the 612-point page width.
        pdf.TextOutRGB((612 - pdf.TextWidth(text)) / 2, y, text, 0, 0, 0);
    };
    pdf.Font.Index = 1;
    pdf.Font.Size = 9;
    centred(issuer.nombre, 12);
    pdf.Font.Size = 6;
    centred(issuer.rfc, 18);
    centred(issuer.calle + " " + issuer.noExterior + " " + issuer.noInterior + " " + issuer.colonia, 23);
    centred(issuer.cp, 28);
    centred(issuer.localidad + " " + issuer.municipio + " " + issuer.estado + " " + issuer.pais, 33);
}

bool LoadLogo(const std::string& path, TPicture& logo) {
    std::error_code ec;
    // The error_code keeps exists from throwing; an empty path or a missing file means no logo.
    if (path.empty() || !std::filesystem::exists(path, ec))
        return false;
    logo.LoadFromFile(path);
    // A loaded picture counts only when it is not empty and at most 150 wide and 50 high; a larger
    // one is never drawn.
    return !logo.Empty() && logo.Height() <= 50 && logo.Width() <= 150;
}

TBitmap HeaderBand() {
    TBitmap band;
    // A white 755 by 50 bitmap with a black bar from x 9 to 750 and y 1 to 25; the titles are
    // written in white at y 7 inside the bar.
    band.SetSize(755, 50);
    TCanvas& canvas = band.Canvas();
    canvas.Brush().Color = clWhite;
    canvas.FillRect(TRect{0, 0, 755, 50});
    canvas.Brush().Color = clBlack;
    canvas.FillRect(TRect{9, 1, 750, 25});
    // The size of a new bitmap's default font on the desktop the titles were placed for.
    canvas.Font().SetSize(8);
    canvas.Font().SetColor(clWhite);
    static constexpr std::pair<int, const char*> kTitles[] = {
        {15, "EDO."},       {60, "RFC"},  {121, "FOLIO"},     {245, "FECHA"},       {375, "MONTO"},
        {440, "T. CAMBIO"}, {550, "IVA"}, {602, "TRASLADOS"}, {670, "RETENCIONES"},
    };
    for (const auto& [x, title] : kTitles)
        canvas.TextOut(x, 7, title);
    return band;
}

std::string FileName(TMonth month, const std::string& rfc) {
    // Month 3 and rfc "X" give "ReporteMensual03", the year, then "X.pdf".
    return "ReporteMensual" + FormatFloat("00", month.month) + IntToStr(month.year) + rfc + ".pdf";
}

std::vector<TDocument> Read(const TMonthDocuments& documents, TMonth month) {
    TSession& session = documents.Session();
    std::set<std::string> creditNotes;
    {
        TQuery q(session);
        q.SQL.Add("select serie, folio from " + QuoteIdent(documents.CompanyTable("dbnotac")));
        OpenGuard open(q);
        for (; !q.Eof(); q.Next())
            creditNotes.insert(Lower(q.Fields[0].AsString() + "-" + IntToStr(q.Fields[1].AsInteger())));
    }
    // The last VAT kind row of each document.
    std::map<std::string, std::string> vatKinds;
    {
        TQuery q(session);
        // Reading in rowid order lets later rows overwrite earlier ones, so each document keeps
        // its last kind.
        q.SQL.Add("select idfac, tipoIVA from " + QuoteIdent(documents.CompanyTable("IVAComprobante")) +
                  " order by rowid");
        OpenGuard open(q);
        for (; !q.Eof(); q.Next())
            vatKinds[Lower(q.Fields[0].AsString())] = q.Fields[1].AsString();
    }
    TQuery q(session);
    q.SQL.Add(
        "select idfact,rfc_fac,serie,folio,fecha,total,imp,state,ivaex,tipo,ivaret,isrret,lretna,locret,"
        "ltrana,loctra from " +
        QuoteIdent(documents.TableName(month)) + " ORDER BY SERIE,FOLIO ");
    OpenGuard open(q);
    std::vector<TDocument> out;
    for (; !q.Eof(); q.Next()) {
        TDocument d;
        d.rfc_fac = q.Fields[1].AsString();
        d.serie = q.Fields[2].AsString();
        d.folio = q.Fields[3].AsInteger();
        d.fecha = q.Fields[4].AsString();
        d.total = q.Fields[5].AsString();
        d.imp = q.Fields[6].AsString();
        d.state = q.Fields[7].AsInteger();
        d.ivaex = q.Fields[8].AsInteger();
        d.ivaret = q.Fields[10].AsFloat();
        d.isrret = q.Fields[11].AsFloat();
        d.lretna = q.Fields[12].AsString();
        d.locret = q.Fields[13].AsFloat();
        d.ltrana = q.Fields[14].AsString();
        d.loctra = q.Fields[15].AsFloat();
        d.creditNote = creditNotes.count(Lower(d.serie + "-" + IntToStr(d.folio))) > 0;
        const auto kind = vatKinds.find(Lower(q.Fields[0].AsString()));
        if (kind != vatKinds.end())
            d.tipoIVA = kind->second;
        out.push_back(std::move(d));
    }
    return out;
}

TSummary Build(const std::vector<TDocument>& documents) {
    TSummary summary;
    summary.lines.reserve(documents.size());
    for (const TDocument& d : documents) {
        // A credit note gets sign -1, so its amounts count against the totals.
        const double s = d.creditNote ? -1 : 1;
        // An empty lretna means a rate of 1; otherwise it is parsed as the conversion factor for
        // the totals.
        const double rate = d.lretna.empty() ? 1 : StrToFloat(d.lretna);
        const double total = StrToFloat(d.total);
        const double imp = StrToFloat(d.imp);
        const bool vatApplies = d.ivaex == 1;
        // The stored -1 marks no tax, so VAT shows only when ivaex is 1 and imp is not -1.
        const double vatShown = vatApplies && imp != -1 ? imp * s : 0;
        // A negative stored value counts as zero; otherwise it takes the sign, e.g. loctra 15 on a
        // credit note gives -15.
        const auto part = [&](double stored) { return stored < 0 ? 0.0 : stored * s; };

        double transfers = Cents(vatShown) + Cents(part(d.loctra));
        // A rounded sum of exactly -1 is treated as zero.
        if (Cents(transfers) == -1.0)
            transfers = 0;
        const double retentions = part(d.ivaret) + Cents(part(d.isrret)) + Cents(part(d.locret));

        // Cancelled documents (state 0) add nothing to amount or VAT, but their transfers and
        // retentions still add to the totals; VAT adds only when imp is positive.
        if (d.state != 0) {
            // For example, total 100 on a credit note with rate 20 adds -2000.
            summary.totals.amount += Currency::FromDouble(total * s * rate);
            if (imp > 0)
                summary.totals.vat += Currency::FromDouble(imp * s * rate);
        }
        // Transfers and retentions are summed as doubles, while amount and VAT are Currency.
        summary.totals.transfers += transfers * rate;
        summary.totals.retentions += retentions * rate;

        TLine line;
        line.state = d.state == 0 ? "C" : "";
        line.rfc = d.rfc_fac;
        line.folio = d.serie + IntToStr(d.folio);
        line.fecha = d.fecha;
        // The line keeps the document's own currency amount with the ltrana text appended; only
        // the totals are converted.
        line.amount = "$ " + Amount(total * s) + " " + d.ltrana;
        // A rate shows only when lretna has at least two characters; a one-character value still
        // converts the totals.
        if (d.lretna.size() >= 2)
            line.rate = "$ " + Amount(rate);
        line.vat =
            "$ " + (vatApplies ? Amount(vatShown) : std::string("----------")) + "   " + d.tipoIVA + "%";
        line.transfers = "$ " + Amount(transfers);
        line.retentions = "$ " + Amount(retentions);
        summary.lines.push_back(std::move(line));
    }
    return summary;
}

void RepairIssuerTexts(TIssuer& issuer) {
    const std::string replacement = "\xEF\xBF\xBD"; // U+FFFD
    // Each field gets its own fixed set of replacements into Ñ or an apostrophe; only nombre,
    // calle and colonia are touched.
    ReplaceAll(issuer.nombre, "Ã‘", "Ñ");
    ReplaceAll(issuer.nombre, "Ã?", "Ñ");
    ReplaceAll(issuer.nombre, replacement, "Ñ");
    ReplaceAll(issuer.calle, "Ã?", "Ñ");
    ReplaceAll(issuer.nombre, "Â´", "'");
    ReplaceAll(issuer.nombre, "´", "'");
    ReplaceAll(issuer.colonia, replacement, "Ñ");
    ReplaceAll(issuer.colonia, "ï¿½", "Ñ");
}

int PageCount(size_t rows) {
    // With k rows per page, 0 to k-1 rows give 1 page and k rows give 2. This matches WritePdf,
    // which opens a new page after every kth row even when it is the last, so the totals go on
    // that page.
    return int(rows / kRowsPerPage) + 1;
}

int ScreenWidth(const std::string& text) {
    int thousandths = 0;
    for (char32_t c : utf8::CodePoints(text))
        thousandths += tnpdf::CharWidths[c < 256 ? c : '?'];
    return thousandths * 16 / 3000;
}

void WritePdf(const TSummary& summary, const TIssuer& issuer, TMonth month, const std::string& logoPath,
              const std::string& path, TComponent* owner) {
    TWriter w(issuer, month, logoPath, PageCount(summary.lines.size()), owner);
    TPrintPDF& pdf = w.Pdf();
    pdf.TITLE = "Reporte Contable Mensual";
    pdf.Compress = true;
    pdf.PageWidth = 612;
    pdf.PageHeight = 792;
    pdf.FileName = path;
    pdf.BeginDoc();
    int page = 1;
    w.PageHeader(page);
    int row = 0;
    for (const TLine& line : summary.lines) {
        // Rows start at y 89 and are 10 points apart.
        const int y = 89 + 10 * row;
        w.Text(10, y, line.state);
        w.Text(40, y, line.rfc);
        w.Text(90, y, line.folio);
        w.Text(170, y, line.fecha);
        w.Right(325, y, line.amount);
        if (!line.rate.empty())
            w.Right(385, y, line.rate);
        w.Right(450, y, line.vat);
        w.Right(515, y, line.transfers);
        w.Right(580, y, line.retentions);
        // After kRowsPerPage rows the writer starts a new page and redraws the header with the
        // next page number.
        if (++row > kRowsPerPage - 1) {
            row = 0;
            pdf.NewPage();
            w.PageHeader(++page);
        }
    }
    // A rule goes under the last row and the totals one row below it; if the page has just turned,
    // row is 0 and both sit at the top of the new page.
    const int lineY = 89 + 10 * row;
    pdf.DrawLine(9, lineY, 601, lineY);
    const int y = 89 + 10 * (row + 1);
    const TTotals& t = summary.totals;
    w.Text(180, y, "TOTAL:");
    // The totals for amount and VAT end at edges 313 and 437, not the column edges 325 and 450
    // used for the rows.
    w.Right(313, y, "$ " + FormatCurr("###,###,##0.00", t.amount));
    w.Right(515, y, "$" + Amount(t.transfers));
    w.Right(580, y, "$" + Amount(t.retentions));
    w.Right(437, y, "$ " + FormatCurr("###,###,##0.00", t.vat));
    pdf.EndDoc();
}

} // namespace MonthlySummary
