/*
 * Builds the configurable sales report over the company's report table and draws it as a PDF.
 * kColumns drives every step: for each key it gives the select expression with and without
 * grouping, the title, the value formatting and the PDF edge. Expressions prunes the window's
 * lists, Sql builds the statement, Read formats the cells and totals, and WritePdf lays them out
 * under ColumnBand. Read and WritePdf take the pruned chosen list, whose positions match the
 * select's fields.
 */
#include "SalesReport.h"

#include "CompanyTables.h"
#include "Exceptions.h"
#include "Format.h"
#include "Graphics.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "tnpdf.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace SalesReport {

namespace {

constexpr int kRowsPerPage = 66;

// The value kind picks Read's formatting and whether a field feeds the amounts.
enum class TValue { Text, Amount, Rate, Date, State, Kind, Number };

struct TColumn {
    const char* key;
    const char* plain;   // select expression without grouping
    const char* grouped; // with grouping; nullptr when the column cannot be grouped
    const char* title;
    TValue value;
    bool right;      // placed by its right edge
    // Example: five columns give w 116, so Total in position 2 has its right edge at 116 * 2 + 45
    // = 277.
    int offset;      // left or right edge = w * i + offset
    int firstOffset; // the edge in the first column, when it differs (0: none)
};

constexpr TColumn kColumns[] = {
    {"RFC", "rfc_fac", "rfc_fac", "RFC", TValue::Text, false, 10, 0},
    {"Sucursal", "sucname", "sucname", "SUC.", TValue::Text, false, 10, 0},
    {"Total", "total", "sum(total) as total", "TOTAL", TValue::Amount, true, 45, 65},
    {"IVA", "imp", "sum(imp)as imp", "IVA", TValue::Amount, true, 60, 0},
    {"Fecha", "femision", nullptr, "FECHA", TValue::Date, false, 30, 0},
    {"Estado", "state", nullptr, "EDO.", TValue::State, false, 25, 0},
    {"SerieFolio", "(serie||folio) as SFolio", nullptr, "S/FOLIO", TValue::Text, false, 15, 0},
    {"Documento", "tipo", nullptr, "DOCTO.", TValue::Kind, false, 15, 0},
    {"Moneda", "moneda", nullptr, "MONEDA", TValue::Text, false, 15, 0},
    {"Tcambio", "tcambio", "avg(tcambio)as tcamvio", "T.CAMBIO", TValue::Rate, true, 35, 0},
    {"Mes", "mes", "mes", "MES", TValue::Number, false, 15, 0},
    {"Año", "ano", "ano", "AÑO", TValue::Number, false, 25, 0},
    {"NFact", nullptr, "count(moneda)as NFact", "#Fact", TValue::Number, true, 35, 0},
};

// Lowers byte by byte, so only ASCII letters change; "Año" still matches itself because both sides
// keep the same bytes.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

const TColumn* Find(const std::string& key) {
    for (const TColumn& c : kColumns)
        if (Lower(c.key) == Lower(key))
            return &c;
    return nullptr;
}

void Remove(std::vector<std::string>& list, const std::string& key) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::string& k) { return Lower(k) == Lower(key); }),
               list.end());
}

std::string Money(Currency value) {
    return FormatCurr("$###,###,##0.00", value);
}

int ColumnWidth(size_t columns) {
    // Integer division: five columns give 116 points each. Zero must not reach it; WritePdf throws
    // on an empty column list before calling it.
    return 583 / int(columns);
}

} // namespace

const std::vector<std::string>& ColumnKeys() {
    static const std::vector<std::string> keys{"RFC",    "Sucursal", "Total",      "IVA",
                                               "Fecha",  "Estado",   "SerieFolio", "Documento",
                                               "Moneda", "Tcambio",  "Mes",        "Año"};
    return keys;
}

std::string Title(const std::string& key) {
    const TColumn* c = Find(key);
    return c ? c->title : "";
}

std::vector<std::string> Expressions(std::vector<std::string>& chosen, std::vector<std::string>& available,
                                     const TOptions& o) {
    const bool grouping = o.Grouping();
    // The grouping columns stay only when their own box is ticked, or when none is.
    const std::pair<const char*, bool> groupKeys[] = {
        {"RFC", o.byRfc}, {"Sucursal", o.byBranch}, {"Mes", o.byMonth}, {"Año", o.byYear}};
    // When grouping, each unticked group key leaves the chosen list: with only the branch box
    // ticked, RFC, Mes and Año go.
    for (const auto& [key, ticked] : groupKeys)
        if (grouping && !ticked)
            Remove(chosen, key);
    if (grouping) {
        // Then every column with no grouped expression goes as well: Fecha, Estado, SerieFolio,
        // Documento and Moneda.
        for (const TColumn& c : kColumns)
            if (!c.grouped)
                Remove(chosen, c.key);
    } else {
        Remove(chosen, kCount);
        Remove(available, kCount);
    }
    std::vector<std::string> expressions;
    // Erasing unknown keys keeps chosen and expressions the same length and order, which Read
    // relies on when it reads field i for column i.
    for (auto it = chosen.begin(); it != chosen.end();) {
        const TColumn* c = Find(*it);
        // Only the window's fixed columns reach the statement.
        if (!c) {
            it = chosen.erase(it);
            continue;
        }
        expressions.push_back(grouping ? c->grouped : c->plain);
        ++it;
    }
    return expressions;
}

std::string Sql(const std::vector<std::string>& expressions, const TOptions& o, const std::string& key) {
    std::string select;
    for (const std::string& e : expressions)
        select += (select.empty() ? "" : ",") + e;
    const bool grouping = o.Grouping();
    std::string group;
    if (grouping) {
        std::vector<std::string> fields;
        // The group by order is fixed (branch, year, month, RFC), whatever order the columns were
        // chosen in.
        if (o.byBranch)
            fields.push_back("sucname");
        if (o.byYear)
            fields.push_back("ano");
        if (o.byMonth)
            fields.push_back("mes");
        if (o.byRfc)
            fields.push_back("rfc_fac");
        for (const std::string& f : fields)
            group += (group.empty() ? " group by " : ",") + f;
    }
    const std::string d =
        o.interval == TInterval::All ? "" : "((femision>=:Parametro1) and (femision<=:Parametro2))";
    const std::string f = !o.filtered ? "" : o.filterRfc ? "(rfc_fac=:Filtro)" : "(sucname=:Filtro)";
    // e closes the outer parenthesis, and when grouping it also keeps only state 1. With range,
    // filter by RFC and grouping: " where (((femision>=:Parametro1) and
    // (femision<=:Parametro2))and(rfc_fac=:Filtro)and (state=1))".
    const std::string e = grouping ? "and (state=1))" : ")";
    std::string where;
    if (!d.empty() && !f.empty())
        where = " where (" + d + "and" + f + e;
    else if (!d.empty())
        where = " where (" + d + e;
    else if (!f.empty())
        where = " where (" + f + e;
    else
        where = grouping ? " where ((state=1))" : " ";
    return "select " + select + " from " + QuoteIdent(CompanyTableName("CFD_Reports", key)) + " " + where +
           group;
}

TReport Read(TSession& session, const std::vector<std::string>& columns,
             const std::vector<std::string>& expressions, const TOptions& o, const std::string& key) {
    if (columns.empty())
        throw Exception("Ninguno de los datos elegidos puede mostrarse con la agrupación marcada.");
    TQuery q(session);
    q.SQL.Add(Sql(expressions, o, key));
    if (o.interval != TInterval::All) {
        q.ParamByName("Parametro1").SetAsDate(o.from);
        q.ParamByName("Parametro2").SetAsDate(o.to);
    }
    if (o.filtered)
        q.ParamByName("Filtro").SetAsString(o.filterValue);
    OpenGuard open(q);
    TReport report;
    report.columns = columns;
    for (; !q.Eof(); q.Next()) {
        Currency total, iva;
        double rate = 1;
        int sign = 1;
        std::string state;
        std::vector<std::string> cells(columns.size());
        std::vector<int> amountCells;
        for (size_t i = 0; i < columns.size(); ++i) {
            // Field i belongs to column i because the expressions were built in the chosen order;
            // every column must be a catalogue key.
            const TColumn& c = *Find(columns[i]);
            auto& field = q.Fields[int(i)];
            switch (c.value) {
            case TValue::Amount:
                (std::string(c.key) == "Total" ? total : iva) = field.AsCurrency();
                // Amounts are only noted here and formatted after the loop, because the kind and
                // rate columns they depend on may come later in the row.
                amountCells.push_back(int(i));
                break;
            case TValue::Rate:
                // The rate is passed through Currency before use. It stays 1 when no Tcambio
                // column is chosen.
                rate = Currency::FromDouble(field.AsFloat()).ToDouble();
                cells[i] = FormatFloat("$###,###,##0.00", rate);
                break;
            case TValue::Date:
                cells[i] = FormatDateTime("d/m/yyyy", field.AsDateTime());
                break;
            case TValue::State:
                state = field.AsInteger() == 0 ? "Cancelado" : "Activa";
                cells[i] = state;
                break;
            case TValue::Kind: {
                const int kind = field.AsInteger();
                // Kind 2 is a credit note and turns its amounts negative; kind 1 shows F/R and any
                // other kind CP.
                sign = kind == 2 ? -1 : 1;
                cells[i] = kind == 2 ? "NC" : kind == 1 ? "F/R" : "CP";
                break;
            }
            case TValue::Number:
                cells[i] = IntToStr(field.AsInteger());
                break;
            case TValue::Text:
                cells[i] = field.AsString();
                break;
            }
        }
        // Example: total 100, kind 2 and rate 18.5 give -1850 for the cell and the totals.
        const Currency shownTotal = Currency::FromDouble(sign * total.ToDouble() * rate);
        const Currency shownIva = Currency::FromDouble(sign * iva.ToDouble() * rate);
        for (int i : amountCells)
            cells[size_t(i)] = Money(columns[size_t(i)] == "Total" ? shownTotal : shownIva);
        // A row stays out of the totals only when its Estado cell reads Cancelado. Without that
        // column every row counts; when grouping, the where clause already keeps only state 1.
        if (state != "Cancelado") {
            report.total += shownTotal;
            report.iva += shownIva;
        }
        report.cells.push_back(std::move(cells));
    }
    return report;
}

std::string TitleLine(TInterval interval, TDateTime from, TDateTime to, const std::string& year) {
    switch (interval) {
    case TInterval::Exact:
        return "ReporteERP del: " + FormatDateTime("d/m/yyyy", from) +
               " al: " + FormatDateTime("d/m/yyyy", to);
    case TInterval::Year:
        return "ReporteERP del año: " + year;
    case TInterval::All:
        break;
    }
    return "Reporte General ERP";
}

std::string ReportPath(const std::string& chosen) {
    // Keeps the name only when the last dot or slash is a dot starting exactly ".pdf": "out.pdf"
    // stays, "out.PDF" becomes "out.PDF.pdf", "a.b/report" becomes "a.b/report.pdf".
    const size_t dot = chosen.find_last_of("./");
    if (dot != std::string::npos && chosen[dot] == '.' && chosen.substr(dot) == ".pdf")
        return chosen;
    return chosen + ".pdf";
}

int PageCount(size_t records) {
    // One more than the whole pages, as WritePdf starts a page after every 66th row: 0 or 65 rows
    // give 1 page, 66 give 2.
    return int(records / kRowsPerPage) + 1;
}

TBitmap ColumnBand(const std::vector<std::string>& columns) {
    TBitmap band;
    band.SetSize(755, 50);
    TCanvas& canvas = band.Canvas();
    canvas.Brush().Color = clWhite;
    canvas.FillRect(TRect{0, 0, 755, 50});
    canvas.Brush().Color = clBlack;
    canvas.FillRect(TRect{9, 1, 750, 25});
    // The 5 x 5 corner arcs: the outermost pixels of each corner stay white.
    std::string rows = band.RgbRows();
    // RgbRows holds 3 bytes per pixel and 755 pixels a row with no padding, so pixel (x, y) starts
    // at (y * 755 + x) * 3.
    const auto white = [&](int x, int y) { rows.replace(size_t(y * 755 + x) * 3, 3, "\xFF\xFF\xFF"); };
    // At each of the bar's corners (9,1), (749,1), (9,24) and (749,24), the corner pixel and its
    // two neighbours along the bar's edges turn white.
    for (const auto& [x, y] : {std::pair<int, int>{0, 0}, {1, 0}, {0, 1}})
        for (const auto& [cx, dx, cy, dy] :
             {std::array<int, 4>{9, 1, 1, 1}, {749, -1, 1, 1}, {9, 1, 24, -1}, {749, -1, 24, -1}})
            white(cx + dx * x, cy + dy * y);
    band.SetRgbRows(755, 50, rows);
    canvas.Font().SetSize(8);
    canvas.Font().SetColor(clWhite);
    const int step = columns.empty() ? 0 : 720 / int(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        canvas.TextOut(step * int(i) + 15, 7, Title(columns[i]));
    return band;
}

void WritePdf(const TReport& report, const MonthlySummary::TIssuer& issuer, const std::string& logoPath,
              const std::string& titleLine, const std::string& path, TComponent* owner) {
    if (report.columns.empty())
        throw Exception("No hay columnas que mostrar.");
    TPrintPDF pdf(owner);
    pdf.TITLE = "Comprobante Fiscal Digital - QNT2010 - Reporte ERP";
    pdf.Compress = true;
    pdf.PageWidth = 612;
    pdf.PageHeight = 792;
    pdf.FileName = path;
    TPicture band;
    band.Assign(ColumnBand(report.columns));
    TPicture logo;
    const bool hasLogo = MonthlySummary::LoadLogo(logoPath, logo);
    const auto text = [&](int x, int y, const std::string& t) { pdf.TextOutRGB(x, y, t, 0, 0, 0); };
    // Repeated at the top of every page; it leaves the font at 6 points for the rows.
    const auto heading = [&] {
        pdf.DrawPicture(3, 59, band);
        MonthlySummary::DrawIssuer(pdf, issuer);
        if (hasLogo)
            pdf.DrawPicture(9, 9, logo);
        pdf.Font.Size = 8;
        text(400, 55, titleLine);
        pdf.Font.Size = 6;
    };
    const int w = ColumnWidth(report.columns.size());
    const auto cell = [&](size_t i, int y, const std::string& t) {
        const TColumn& c = *Find(report.columns[i]);
        // The edge is w * i plus the catalogue's offset, or firstOffset in position 0 when set.
        // Right-aligned cells end at the edge, their drawn width subtracted.
        const int edge = i == 0 && c.firstOffset ? c.firstOffset : w * int(i) + c.offset;
        text(c.right ? edge - MonthlySummary::ScreenWidth(t) : edge, y, t);
    };
    pdf.BeginDoc();
    heading();
    int r = 0;
    // Rows run from y 89 in steps of 10, so the 66th row of a page sits at 739.
    for (const std::vector<std::string>& row : report.cells) {
        for (size_t i = 0; i < row.size(); ++i)
            cell(i, 89 + 10 * r, row[i]);
        // After the 66th row a new page with its heading starts even when no row follows.
        if (++r > kRowsPerPage - 1) {
            pdf.NewPage();
            heading();
            r = 0;
        }
    }
    // The rule goes under the last row, or at the top of a page just begun; the totals follow one
    // row lower.
    pdf.DrawLine(9, 89 + 10 * r, 601, 89 + 10 * r);
    ++r;
    for (size_t i = 0; i < report.columns.size(); ++i) {
        const std::string key = Find(report.columns[i])->key;
        // Totals use their own right edges, w * i + 60 for Total and w * i + 75 for IVA, not the
        // catalogue offsets: Total in position 2 of five ends at 292.
        if (key == "Total") {
            const std::string t = Money(report.total);
            text(w * int(i) + 60 - MonthlySummary::ScreenWidth(t), 89 + 10 * r, t);
        } else if (key == "IVA") {
            const std::string t = Money(report.iva);
            text(w * int(i) + 75 - MonthlySummary::ScreenWidth(t), 89 + 10 * r, t);
        }
    }
    pdf.EndDoc();
}

} // namespace SalesReport
