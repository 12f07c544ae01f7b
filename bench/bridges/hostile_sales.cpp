// Generated sales with hostile fields through the ODBC and SAE bridges' roads, unattended: for each
// bridge N sales are made from a seed (blanks around values, thousands separators, decimal commas,
// texts that are no number, negative and huge amounts, header totals that are not the lines, lines
// whose amount is not their product, quantities of six and seven decimals, currencies and RFCs that
// do not fit their columns, articles missing from the article table, XML characters in the texts),
// each issued through the road with Yes to its question, and every document it filed checked on
// its own: each concept's importe is cantidad x valorUnitario, subTotal their sum, the tax totals
// the sums of their elements, total = subTotal - descuento + transferred - withheld (+ local
// transferred - local withheld), within one cent per amount summed, and no amount negative.
//
//   bench_bridge_hostile --folder DIR [--odbc 520] [--sae 320] [--seed 48]
//
// One line per bridge tells the sales stamped, refused and stamped without adding up, and how many
// stamped documents were not recorded; the exit code is 0 only when every stamped document adds up
// and was recorded. DIR is made anew (only an empty folder or one of an earlier run) and left for
// anyone to look at.

#include "BridgeConnection.h"
#include "BridgeRoad.h"
#include "BridgeSettings.h"
#include "DialogService.h"
#include "IssueStamping.h"
#include "OdbcFolder.h"
#include "OpenGuard.h"
#include "Pelvora.h"
#include "QuoteIdent.h"
#include "RoadSupport.h"
#include "SaeRoad.h"
#include "SaeSample.h"
#include "SaleSource.h"
#include "TQuery.h"
#include "TSession.h"
#include "TableCatalogue.h"
#include "TableCreation.h"
#include "TempFolder.h"
#include "UnattendedRun.h"
#include "bstr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "AAA010101AAA";

struct Options {
    std::string folder;
    int odbc = 520;
    int sae = 320;
    unsigned seed = 48;
};

[[noreturn]] void Usage() {
    std::cerr << "usage: bench_bridge_hostile --folder DIR [--odbc N] [--sae N] [--seed S]\n";
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options o;
    std::map<std::string, std::string> a =
        unattended::Arguments(argc, argv, {"--folder", "--odbc", "--sae", "--seed"}, Usage);
    o.folder = a["--folder"];
    if (a.count("--odbc"))
        o.odbc = std::atoi(a["--odbc"].c_str());
    if (a.count("--sae"))
        o.sae = std::atoi(a["--sae"].c_str());
    if (a.count("--seed"))
        o.seed = unsigned(std::strtoul(a["--seed"].c_str(), nullptr, 10));
    if (o.folder.empty() || o.odbc < 0 || o.sae < 0)
        Usage();
    return o;
}

// ---- the independent check of a filed document ----

std::map<std::string, std::string> Attributes(const std::string& tag) {
    static const std::regex attribute(R"re(([A-Za-z_:]+)="([^"]*)")re");
    std::map<std::string, std::string> out;
    for (std::sregex_iterator it(tag.begin(), tag.end(), attribute), end; it != end; ++it)
        out[(*it)[1]] = (*it)[2];
    return out;
}

// The start tags of the elements named `name` (followed by a blank, "/" or ">").
std::vector<std::map<std::string, std::string>> Elements(const std::string& xml, const std::string& name) {
    std::vector<std::map<std::string, std::string>> out;
    const std::string open = "<" + name;
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const char after = at + open.size() < xml.size() ? xml[at + open.size()] : '>';
        if (after != ' ' && after != '/' && after != '>' && after != '\r' && after != '\n')
            continue;
        const size_t end = xml.find('>', at);
        out.push_back(Attributes(xml.substr(at, end - at)));
    }
    return out;
}

struct Figures {
    std::vector<std::string> faults;
    void Number(const std::map<std::string, std::string>& e, const char* name, double& out, bool required) {
        const auto it = e.find(name);
        if (it == e.end()) {
            if (required)
                faults.push_back(std::string("falta ") + name);
            return;
        }
        char* end = nullptr;
        out = std::strtod(it->second.c_str(), &end);
        if (it->second.empty() || *end != '\0')
            faults.push_back(std::string(name) + " no es número: " + it->second);
        if (out < 0)
            faults.push_back(std::string(name) + " negativo: " + it->second);
    }
    void Agree(const char* what, double a, double b, size_t amounts) {
        if (std::fabs(a - b) > 0.01 * double(amounts ? amounts : 1) + 1e-9) {
            std::ostringstream s;
            s.precision(12);
            s << what << ": " << a << " != " << b;
            faults.push_back(s.str());
        }
    }
};

std::vector<std::string> AddsUp(const std::string& xml) {
    Figures f;
    const auto roots = Elements(xml, "cfdi:Comprobante");
    if (roots.empty())
        return {"sin cfdi:Comprobante"};
    double subTotal = 0, descuento = 0, total = 0;
    f.Number(roots[0], "subTotal", subTotal, true);
    f.Number(roots[0], "descuento", descuento, false);
    f.Number(roots[0], "total", total, true);
    double lines = 0;
    const auto concepts = Elements(xml, "cfdi:Concepto");
    for (const auto& c : concepts) {
        double cantidad = 0, valor = 0, importe = 0;
        f.Number(c, "cantidad", cantidad, true);
        f.Number(c, "valorUnitario", valor, true);
        f.Number(c, "importe", importe, true);
        f.Agree("importe", importe, cantidad * valor, 1);
        lines += importe;
    }
    f.Agree("subTotal", subTotal, lines, concepts.size());
    double transferred = 0, withheld = 0;
    size_t amounts = 2;
    for (const auto& taxes : Elements(xml, "cfdi:Impuestos")) {
        f.Number(taxes, "totalImpuestosTrasladados", transferred, false);
        f.Number(taxes, "totalImpuestosRetenidos", withheld, false);
    }
    // Each tax total against the sum of its elements' importe.
    const auto elements = [&](const char* total, double written, const char* element) {
        const auto items = Elements(xml, element);
        double sum = 0;
        for (const auto& item : items) {
            double v = 0;
            f.Number(item, "importe", v, true);
            sum += v;
        }
        f.Agree(total, written, sum, items.size());
    };
    elements("totalImpuestosTrasladados", transferred, "cfdi:Traslado");
    elements("totalImpuestosRetenidos", withheld, "cfdi:Retencion");
    amounts += 2;
    double localTransferred = 0, localWithheld = 0;
    for (const auto& l : Elements(xml, "implocal:ImpuestosLocales")) {
        f.Number(l, "TotaldeTraslados", localTransferred, false);
        f.Number(l, "TotaldeRetenciones", localWithheld, false);
        amounts += 2;
    }
    f.Agree("total", total, subTotal - descuento + transferred - withheld + localTransferred - localWithheld,
            amounts);
    return f.faults;
}

// ---- the world ----

struct World {
    Options o;
    unattended::Answers answers;
    std::unique_ptr<CurrentFolder> here;
    std::unique_ptr<roadtest::StampingClient> client;
    OdbcFolder odbc;
    TSession session;
    TIssueCompany company;

    explicit World(const Options& options) : o(options) {
        o.folder = unattended::FreshRunFolder(o.folder);
        setenv("QUENTHORA_HOME", o.folder.c_str(), 1);
        roadtest::PrepareProgramFolder(o.folder, "");
        std::ofstream(o.folder + "/Lib/TimbradoZLQ.ini") << "[Series]\nA=100000000\n";
        here = std::make_unique<CurrentFolder>(o.folder);
        client = std::make_unique<roadtest::StampingClient>(o.folder + "/Lib");
        SetDialogService(&answers);
        IssueStamping::Call = client->AsCall();
        session.Open(o.folder + "/db/ZLQ.sqlite");
        CreateCompanyTables(session, kKey, 1, 2026);
        roadtest::PrepareCompany(session, kKey);
        const bstr::Owned rfc(kKey), folder(o.folder);
        createTableComprobantePadre(rfc.Get(), folder.Get());
        company = roadtest::CompanyOf(session, o.folder, kKey);
        odbc.AddSource("ventas", "SQLite3", {{"Database", o.folder + "/ventas.sqlite"}});
        if (!SaleSource::SaveSettings(o.folder, kKey, "ventas"))
            throw std::runtime_error("the bridge's settings could not be written");
    }
    ~World() {
        IssueStamping::Call = IssueStamping::ClientCall;
        SetDialogService(nullptr);
    }

    // Whether the document of this UUID has its report row.
    bool Recorded(const std::string& uuid) {
        TQuery q(session);
        q.SQL.Add("select count(*) from " +
                  QuoteIdent(Catalogue::TableName(*Catalogue::FindTable("CFD_Reports"), kKey, 1, 2000)) +
                  " where uuid = :u");
        q.ParamByName("u").SetAsString(uuid);
        OpenGuard open(q);
        return q.Fields[0].AsInteger() == 1;
    }
};

struct Tally {
    int stamped = 0, refused = 0, notAddingUp = 0, notRecorded = 0, failedAfterFolio = 0;
    std::map<std::string, std::pair<int, int>> byKind; // kind -> stamped, refused
    std::map<std::string, int> reasons;                // first words of each refusal
    void Print(const char* bridge, int sales) const {
        std::cout << bridge << ": " << sales << " sales, " << stamped << " stamped, " << refused
                  << " refused (" << failedAfterFolio << " of them after taking a folio, handed back), "
                  << notAddingUp << " stamped not adding up, " << notRecorded << " stamped not recorded\n";
        for (const auto& [kind, n] : byKind)
            std::cout << "  " << kind << ": " << n.first << " stamped, " << n.second << " refused\n";
        for (const auto& [reason, n] : reasons)
            std::cout << "    refused " << n << " x " << reason << "\n";
    }
};

std::string Reason(const std::string& message) {
    std::string first = message.substr(0, message.find('\n'));
    const std::string second =
        message.find('\n') == std::string::npos ? "" : message.substr(message.find('\n') + 1);
    // Without the sale's name and the figures, so that the same fault counts once.
    static const std::regex sale(R"(^Venta [^:]*: )"), numbers(R"(-?[0-9][0-9.,]*)");
    first = std::regex_replace(std::regex_replace(first, sale, ""), numbers, "#");
    if (!second.empty() && second.rfind("Columna ", 0) == 0)
        first += " / " + second.substr(0, second.find(':'));
    return first.substr(0, 110);
}

void CheckFiled(World& w, Tally& t, const std::string& xmlPath, const std::string& uuid,
                const std::string& what) {
    std::ifstream in(xmlPath, std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> faults = AddsUp(xml);
    if (!faults.empty()) {
        ++t.notAddingUp;
        std::cerr << what << " " << xmlPath << " does not add up:";
        for (const std::string& f : faults)
            std::cerr << " [" << f << "]";
        std::cerr << "\n";
    }
    if (!w.Recorded(uuid)) {
        ++t.notRecorded;
        std::cerr << what << " " << xmlPath << " stamped but not recorded\n";
    }
}

// ---- ODBC ----

std::string Fixed(double v, int decimals = 2) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

struct OdbcSale {
    SaleHeader header;
    std::vector<SaleLine> lines;
    std::vector<SaleTax> taxes;
    std::string kind;
};

OdbcSale MakeOdbcSale(const std::string& id, std::mt19937& rng) {
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    static const double quantities[] = {1, 2, 3.5, 0.123456, 1.123456, 10, 0.5};
    static const double prices[] = {50, 1234.5678, 0.01, 99999.99, 15.5, 7.25};
    static const char* const descriptions[] = {"TORNILLO", "CAFÉ & TÉ", "TUBO 1/2\" <PVC>", "AÑO 'NUEVO'",
                                               "ÑANDÚ ÓPTICO"};
    OdbcSale s;
    s.header.id = id;
    s.header.cliente = "C-1";
    double subtotal = 0;
    const int n = 1 + pick(3);
    for (int i = 0; i < n; ++i) {
        SaleLine l;
        const double q = quantities[pick(7)], p = prices[pick(6)];
        const double importe = std::round(q * p * 100) / 100;
        l.articulo = "ART-" + std::to_string(i);
        l.cantidad = Fixed(q, 6);
        l.precio = Fixed(p, 4);
        l.importe = Fixed(importe);
        l.descripcion = descriptions[pick(5)];
        subtotal += importe;
        s.lines.push_back(l);
    }
    const double iva = std::round(subtotal * 16) / 100;
    s.header.subtotal = Fixed(subtotal);
    s.header.trasladados = Fixed(iva);
    s.header.total = Fixed(subtotal + iva);
    SaleTax tax;
    tax.importe = Fixed(iva);
    s.taxes.push_back(tax);

    static const char* const kinds[] = {"well formed",
                                        "subtotal not the lines",
                                        "total not the sum",
                                        "negative total",
                                        "negative price",
                                        "blanks around",
                                        "thousands separator",
                                        "decimal comma",
                                        "no number",
                                        "currency too long",
                                        "RFC with blanks",
                                        "RFC too long",
                                        "importe not product",
                                        "huge total",
                                        "seven decimals",
                                        "tax not its total",
                                        "discount",
                                        "foreign currency"};
    s.kind = kinds[pick(18)];
    SaleHeader& h = s.header;
    SaleLine& first = s.lines[0];
    static const char* const notNumbers[] = {"abc", "N/A",    "1e3",     "0x10", "inf",
                                             "NaN", "12.5.3", "$116.00", "--1"};
    if (s.kind == "subtotal not the lines") {
        h.subtotal = Fixed(subtotal + 110);
        h.total = Fixed(subtotal + 110 + iva);
    } else if (s.kind == "total not the sum") {
        h.total = Fixed(subtotal + iva + 10);
    } else if (s.kind == "negative total") {
        h.total = "-" + h.total;
    } else if (s.kind == "negative price") {
        first.precio = "-" + first.precio;
        first.importe = "-" + first.importe;
    } else if (s.kind == "blanks around") {
        h.total = " " + h.total + " ";
        h.subtotal = " " + h.subtotal;
        first.cantidad = first.cantidad + " ";
        h.moneda = " MXN ";
    } else if (s.kind == "thousands separator") {
        h.total = "1," + h.total;
    } else if (s.kind == "decimal comma") {
        std::string& v = pick(2) ? h.subtotal : first.precio;
        v.replace(v.find('.'), 1, ",");
    } else if (s.kind == "no number") {
        std::string* fields[] = {&h.total,       &h.subtotal, &first.cantidad,    &first.precio,
                                 &first.importe, &h.cambio,   &s.taxes[0].importe};
        *fields[pick(7)] = notNumbers[pick(9)];
    } else if (s.kind == "currency too long") {
        h.moneda = pick(2) ? "Pesos" : "PESOS MEXICANOS";
    } else if (s.kind == "RFC with blanks") {
        h.cliente = "C-2";
    } else if (s.kind == "RFC too long") {
        h.cliente = "C-3";
    } else if (s.kind == "importe not product") {
        first.importe = Fixed(std::stod(first.importe) + 5);
    } else if (s.kind == "huge total") {
        const double big = pick(2) ? 9999999999.99 : 10000000000.00;
        first.cantidad = "1";
        first.precio = Fixed(big);
        first.importe = Fixed(big);
        s.lines.resize(1);
        h.subtotal = Fixed(big);
        h.trasladados = "0.00";
        s.taxes[0].importe = "0.00";
        h.total = Fixed(big);
    } else if (s.kind == "seven decimals") {
        first.cantidad = "0.1234567";
        first.precio = "1223.09";
        first.importe = "151.00";
        double sum = 0;
        for (const SaleLine& l : s.lines)
            sum += std::stod(l.importe);
        const double tax = std::round(sum * 16) / 100;
        h.subtotal = Fixed(sum);
        h.trasladados = Fixed(tax);
        s.taxes[0].importe = Fixed(tax);
        h.total = Fixed(sum + tax);
    } else if (s.kind == "tax not its total") {
        s.taxes[0].importe = Fixed(iva + 3);
    } else if (s.kind == "discount") {
        const double discount = std::round(subtotal * 10) / 100;
        const double tax = std::round((subtotal - discount) * 16) / 100;
        h.descuento = Fixed(discount);
        h.motivo = "PRONTO PAGO";
        h.trasladados = Fixed(tax);
        s.taxes[0].importe = Fixed(tax);
        h.total = Fixed(subtotal - discount + tax + (pick(2) ? 0 : 20));
    } else if (s.kind == "foreign currency") {
        h.moneda = "USD";
        h.cambio = pick(2) ? "17.2500" : "-1";
    }
    return s;
}

void RunOdbc(World& w, Tally& t) {
    TADOConnection connection;
    connection.SetConnectionString(AccessConnectionString("ventas"));
    SaleSource sales(connection);
    sales.AddCustomer({});
    sales.AddCustomer({"C-2", " BBB010101BB1 "});
    sales.AddCustomer({"C-3", "BBB010101BB1XYZ"});
    std::mt19937 rng(w.o.seed);
    std::vector<OdbcSale> made;
    for (int i = 0; i < w.o.odbc; ++i) {
        OdbcSale s = MakeOdbcSale("H-" + std::to_string(i + 1), rng);
        sales.AddSale(s.header);
        for (const SaleLine& l : s.lines)
            sales.AddLine(s.header.id, l);
        for (const SaleTax& x : s.taxes)
            sales.AddTax(s.header.id, x);
        made.push_back(std::move(s));
    }
    connection.Close();
    BridgeODBC::ExpectedVoucherType = "ingreso";
    for (const OdbcSale& s : made) {
        BridgeODBC::TSaleLoader sale;
        sale.ReadSettings(w.o.folder, kKey);
        sale.LoadSale(s.header.id, w.company, "MATRIZ");
        BridgeODBC::TBridgeHost host;
        BridgeODBC::TBridgeRoad road(w.company, host);
        road.sleep = nullptr;
        BridgeODBC::TBridgeRoadInput input;
        input.branchText = "MATRIZ";
        input.branchesListed = true;
        input.serieItem = "A->1";
        w.answers.last.clear();
        const BridgeODBC::BridgeOutcome outcome = road.Run(sale, input);
        if (outcome == BridgeODBC::BridgeOutcome::Issued) {
            ++t.stamped;
            ++t.byKind[s.kind].first;
            CheckFiled(w, t, road.XmlPath(), road.Issued().uuid, "ODBC " + s.header.id + " (" + s.kind + ")");
        } else {
            ++t.refused;
            ++t.byKind[s.kind].second;
            ++t.reasons[Reason(w.answers.last)];
            t.failedAfterFolio += outcome == BridgeODBC::BridgeOutcome::Failed;
        }
    }
}

// ---- SAE ----

void SetColumn(Factura_BQNT::TSaeRow& row, const std::string& column, const std::string& value) {
    for (auto& [name, v] : row)
        if (name == column) {
            v = value;
            return;
        }
    row.emplace_back(column, value);
}

// The sale of one line, quantity x price, with its header as SAE computes it.
void OneLine(TSaeSnapshot& s, const std::string& quantity, const std::string& price) {
    const double amount = std::stod(quantity) * std::stod(price);
    s.lines.resize(1);
    SetColumn(s.lines[0], "CANTIDAD", quantity);
    SetColumn(s.lines[0], "PRECIO", price);
    SetColumn(s.lines[0], "IMPORTE", Fixed(amount, 10));
    s.lineRows = 1;
    s.subtotal = std::round(amount * 100) / 100;
    s.iva = std::round(s.subtotal * 16) / 100;
    s.total = s.subtotal + s.iva;
    s.taxes = {{"IVA", "16", Fixed(s.iva)}};
}

TSaeSnapshot MakeSaeSale(int n, std::mt19937& rng, std::string& kind) {
    const auto pick = [&rng](int k) { return int(rng() % unsigned(k)); };
    static const double quantities[] = {1, 2, 3.5, 0.123456, 1.123456, 10};
    static const double prices[] = {50, 1234.5678, 0.01, 99999.99, 15.5};
    TSaeSnapshot s = saetest::Sale();
    s.docKey = "F" + std::to_string(n);
    s.lines.clear();
    double subtotal = 0;
    const int count = 1 + pick(3);
    for (int i = 0; i < count; ++i) {
        const double q = quantities[pick(6)], p = prices[pick(5)];
        Factura_BQNT::TSaeRow line = {{"ID", "P" + std::to_string(i)},
                                      {"CANTIDAD", Fixed(q, 6)},
                                      {"PRECIO", Fixed(p, 6)},
                                      {"DESCRIP", "CAFÉ & TÉ <1/2>"},
                                      {"IMPORTE", Fixed(q * p, 10)},
                                      {"IVA", "T"},
                                      {"TIVA", "16"},
                                      {"TIEPS", "0"},
                                      {"UNIDAD", "PZA"}};
        subtotal += q * p;
        s.lines.push_back(line);
    }
    s.lineRows = count;
    s.subtotal = std::round(subtotal * 100) / 100;
    s.iva = std::round(s.subtotal * 16) / 100;
    s.total = s.subtotal + s.iva;
    s.taxes = {{"IEPS", "0", "0"}, {"IVA", "16", Fixed(s.iva)}};
    static const char* const kinds[] = {"well formed",       "header totals not the lines",
                                        "missing article",   "negative price",
                                        "six decimals",      "seven decimals",
                                        "no number",         "blanks around",
                                        "total not the sum", "huge total",
                                        "discount",          "generic public"};
    kind = kinds[pick(12)];
    Factura_BQNT::TSaeRow& first = s.lines[0];
    if (kind == "header totals not the lines") {
        s.subtotal += 100;
        s.total += 100;
    } else if (kind == "missing article") {
        // The header and the tax query keep a line the line query lost.
        s.lineRows = count + 1;
        s.subtotal += 50;
        s.iva = std::round(s.subtotal * 16) / 100;
        s.total = s.subtotal + s.iva;
    } else if (kind == "negative price") {
        const double q = std::stod(Factura_BQNT::RowValue(first, "CANTIDAD"));
        const double p = std::stod(Factura_BQNT::RowValue(first, "PRECIO"));
        SetColumn(first, "PRECIO", Fixed(-p, 6));
        SetColumn(first, "IMPORTE", Fixed(-q * p, 10));
        s.subtotal = std::round((subtotal - 2 * q * p) * 100) / 100;
        s.iva = std::round(s.subtotal * 16) / 100;
        s.total = s.subtotal + s.iva;
    } else if (kind == "six decimals") {
        OneLine(s, "1.123456", "1234.5678");
    } else if (kind == "seven decimals") {
        OneLine(s, "0.1234567", "1223.09");
    } else if (kind == "no number") {
        static const char* const columns[] = {"CANTIDAD", "PRECIO", "IMPORTE"};
        static const char* const texts[] = {"ABC", "1,5", "N/A", "1E3X"};
        SetColumn(first, columns[pick(3)], texts[pick(4)]);
    } else if (kind == "blanks around") {
        SetColumn(first, "CANTIDAD", " " + Factura_BQNT::RowValue(first, "CANTIDAD") + " ");
        SetColumn(s.customer, "RFC", " BBB010101BB1 ");
    } else if (kind == "total not the sum") {
        s.total += 10;
    } else if (kind == "huge total") {
        const double big = pick(2) ? 9999999999.99 : 10000000000.00;
        s.lines.resize(1);
        s.lineRows = 1;
        SetColumn(s.lines[0], "CANTIDAD", "1");
        SetColumn(s.lines[0], "PRECIO", Fixed(big));
        SetColumn(s.lines[0], "IMPORTE", Fixed(big));
        s.subtotal = big;
        s.iva = 0;
        s.total = big;
        s.taxes = {{"IVA", "0", "0"}};
    } else if (kind == "discount") {
        const double discount = std::round(s.subtotal * 10) / 100;
        SetColumn(s.saleValues, "descuento", Fixed(discount));
        s.iva = std::round((s.subtotal - discount) * 16) / 100;
        s.total = s.subtotal - discount + s.iva + (pick(2) ? 0 : 20);
        s.taxes = {{"IVA", "16", Fixed(s.iva)}};
    } else if (kind == "generic public") {
        s.customer = {{"RFC", "XAXX010101000"}, {"RAZON", "PUBLICO EN GENERAL"}, {"PAIS", "MEXICO"}};
    }
    return s;
}

void RunSae(World& w, Tally& t) {
    TSaeRoad::Confirm = [](const std::string&, const std::string&, const std::string&) {};
    std::mt19937 rng(w.o.seed + 1);
    for (int i = 0; i < w.o.sae; ++i) {
        std::string kind;
        const TSaeSnapshot sale = MakeSaeSale(i + 1, rng, kind);
        TSaeHost host;
        TSaeSettings settings;
        settings.output = false;
        settings.pause = nullptr;
        TSaeRoad road(w.company, host, settings);
        w.answers.last.clear();
        const SaeOutcome outcome = road.Run(sale);
        if (outcome == SaeOutcome::Issued) {
            ++t.stamped;
            ++t.byKind[kind].first;
            CheckFiled(w, t, road.LastIssue().xmlPath, road.LastIssue().uuid,
                       "SAE " + sale.docKey + " (" + kind + ")");
        } else {
            ++t.refused;
            ++t.byKind[kind].second;
            ++t.reasons[Reason(w.answers.last)];
            t.failedAfterFolio += outcome == SaeOutcome::Failed;
        }
    }
    TSaeRoad::Confirm = TSaeRoad::ClientConfirm;
}

} // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    World world(o);
    Tally odbc, sae;
    RunOdbc(world, odbc);
    RunSae(world, sae);
    odbc.Print("ODBC", o.odbc);
    sae.Print("SAE", o.sae);
    const bool sound = odbc.notAddingUp + sae.notAddingUp + odbc.notRecorded + sae.notRecorded == 0;
    return sound ? 0 : 1;
}
