// Generated sales with hostile fields through the ODBC and SAE bridges' roads, unattended: for each
// bridge N sales are made from a seed (blanks around values, thousands separators, decimal commas,
// texts that are no number, negative and huge amounts, header totals that are not the lines, lines
// whose amount is not their product, quantities of six and seven decimals, currencies and RFCs that
// do not fit their columns, articles missing from the article table, XML characters in the texts),
// each issued through the road with Yes to its question, and every document it filed checked on
// its own: each concept's importe is cantidad x valorUnitario, subTotal their sum, the tax totals
// the sums of their elements, total = subTotal - descuento + transferred - withheld (+ local
// transferred - local withheld), each sum exact from the parts as written and compared at the
// written figure's decimals (never finer than the cent), no IEPS above its rate of the concepts'
// importes and no IVA above its rate of the concepts it falls on (importes less descuento plus
// IEPS), as the authority bounds them: the sum over the concepts of each one's rate of the highest
// value its base stands for, rounded up to the tax's decimals (never coarser than the cent), held
// once by the rows at a rate together, the rates of one tax counting no concept twice, and no
// amount negative. A SAE document must also carry its lines' discount and write each
// IEPS rate as the lines were taxed at it.
//
//   bench_bridge_hostile --folder DIR [--odbc 520] [--sae 320] [--seed 48]
//
// One line per bridge tells the sales stamped, refused (and of them, after taking a folio) and
// stamped wrong, and how many stamped documents were not recorded, then the same by kind of sale; the exit
// code is 0 only when every stamped document adds up and was recorded. DIR is made anew (only an empty folder
// or one of an earlier run) and left for anyone to look at.

#include "BridgeConnection.h"
#include "BridgeRoad.h"
#include "BridgeSettings.h"
#include "DialogService.h"
#include "Format.h"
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

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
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

// A written amount in millionths, exactly as written (the schema allows six decimals), with the
// decimals it was written with.
struct Micro {
    long long units = 0;
    int decimals = 0;
};

std::optional<Micro> ReadMicro(const std::string& text) {
    static const std::regex number(R"(^(-?)([0-9]+)(?:\.([0-9]*))?$)");
    std::smatch m;
    if (!std::regex_match(text, m, number) || m[2].length() > 12)
        return std::nullopt;
    const std::string fraction = m[3].matched ? m[3].str() : "";
    if (fraction.size() > 6)
        return std::nullopt;
    Micro v;
    v.decimals = int(fraction.size());
    v.units = std::stoll(m[2].str()) * 1000000 +
              (fraction.empty() ? 0 : std::stoll((fraction + "000000").substr(0, 6)));
    if (m[1].length())
        v.units = -v.units;
    return v;
}

// `units` rounded half away from zero to `decimals` places, still in millionths.
long long RoundMicro(long long units, int decimals) {
    long long step = 1;
    for (int k = decimals; k < 6; ++k)
        step *= 10;
    const long long magnitude = (units < 0 ? -units : units) + step / 2;
    const long long rounded = magnitude / step * step;
    return units < 0 ? -rounded : rounded;
}

std::string MicroText(long long units) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%lld.%06lld", units < 0 ? "-" : "", std::llabs(units) / 1000000,
                  std::llabs(units) % 1000000);
    return buffer;
}

struct Figures {
    std::vector<std::string> faults;
    Micro Number(const std::map<std::string, std::string>& e, const char* name, bool required) {
        const auto it = e.find(name);
        if (it == e.end()) {
            if (required)
                faults.push_back(std::string("falta ") + name);
            return {};
        }
        const std::optional<Micro> v = ReadMicro(it->second);
        if (!v) {
            faults.push_back(std::string(name) + " no es número de hasta 6 decimales: " + it->second);
            return {};
        }
        if (v->units < 0)
            faults.push_back(std::string(name) + " negativo: " + it->second);
        return *v;
    }
    // A quantity or unit price, of any decimals (the schema limits amounts, not these).
    long double Factor(const std::map<std::string, std::string>& e, const char* name) {
        const auto it = e.find(name);
        if (it == e.end()) {
            faults.push_back(std::string("falta ") + name);
            return 0;
        }
        char* end = nullptr;
        const long double v = std::strtold(it->second.c_str(), &end);
        if (it->second.empty() || *end != '\0')
            faults.push_back(std::string(name) + " no es número: " + it->second);
        if (v < 0)
            faults.push_back(std::string(name) + " negativo: " + it->second);
        return v;
    }
    // The written figure is the exact sum of its written parts at its own decimals (at least two).
    void Exact(const char* what, const Micro& written, long long sum) {
        if (RoundMicro(sum, std::max(written.decimals, 2)) != written.units)
            faults.push_back(std::string(what) + ": " + MicroText(written.units) + " != " + MicroText(sum));
    }
};

std::vector<std::string> AddsUp(const std::string& xml) {
    Figures f;
    const auto roots = Elements(xml, "cfdi:Comprobante");
    if (roots.empty())
        return {"sin cfdi:Comprobante"};
    const Micro subTotal = f.Number(roots[0], "subTotal", true);
    const Micro descuento = f.Number(roots[0], "descuento", false);
    const Micro total = f.Number(roots[0], "total", true);
    long long lines = 0;
    std::vector<Micro> importes;
    for (const auto& c : Elements(xml, "cfdi:Concepto")) {
        const long double product = f.Factor(c, "cantidad") * f.Factor(c, "valorUnitario");
        const Micro importe = f.Number(c, "importe", true);
        importes.push_back(importe);
        if (std::fabs((long double)importe.units / 1e6L - product) >
            0.5L * std::pow(10.0L, -std::max(importe.decimals, 2)) + 1e-9L)
            f.faults.push_back("importe " + MicroText(importe.units) + " no es cantidad x precio");
        lines += importe.units;
    }
    f.Exact("subTotal", subTotal, lines);
    long long parts = subTotal.units - descuento.units;
    // Each tax total against the exact sum of its elements' importe; the elements count in the total.
    const auto taxes = Elements(xml, "cfdi:Impuestos");
    const auto elements = [&](const char* totalName, const char* element, int sign) {
        long long sum = 0;
        for (const auto& item : Elements(xml, element))
            sum += f.Number(item, "importe", true).units;
        for (const auto& t : taxes)
            if (t.count(totalName))
                f.Exact(totalName, f.Number(t, totalName, false), sum);
        parts += sign * sum;
    };
    elements("totalImpuestosTrasladados", "cfdi:Traslado", 1);
    elements("totalImpuestosRetenidos", "cfdi:Retencion", -1);
    for (const auto& l : Elements(xml, "implocal:ImpuestosLocales")) {
        const auto local = [&](const char* totalName, const char* element, int sign) {
            long long sum = 0;
            for (const auto& item : Elements(xml, element))
                sum += f.Number(item, "Importe", true).units;
            if (l.count(totalName))
                f.Exact(totalName, f.Number(l, totalName, false), sum);
            parts += sign * sum;
        };
        local("TotaldeTraslados", "implocal:TrasladosLocales", 1);
        local("TotaldeRetenciones", "implocal:RetencionesLocales", -1);
    }
    f.Exact("total", total, parts);
    // No IEPS above its rate of the importes, no IVA above its rate of the importes less the discount
    // plus the IEPS, as the authority bounds them: each concept may carry its rate of the highest
    // value its base stands for (half a unit of its importe's last decimal, at least the cent's)
    // rounded up to the tax's decimals (at least the cent), the document's tax at a rate (its rows
    // at that rate together, at their coarsest decimals) the sum over its concepts; rate 0 allows
    // none. The document writes no concept's share of the discount or the IEPS: where it has either,
    // the most any sharing gives (without IEPS the bounds on the whole importes; without a discount
    // and with the IEPS at one rate and within its bounds, the bounds on each importe with its own
    // IEPS bound; the bound on the whole base with every concept's half unit, of the coarsest of its
    // importe, the discount and the IEPS, plus one unit for each further concept). Rates of one tax
    // together: their bases (each rate's tax over its rate, down to 10^-12) no more than the highest
    // value of the whole base plus, once per concept, the most a rounding up to one of the rates'
    // last decimal adds to its base (up to 10^-12); their taxes no more than the highest rate's bound.
    // Counted in integers: amounts in 10^-7, rates in 10^-6 %.
    using Big = __int128;
    const auto power = [](int n) {
        Big p = 1;
        while (n-- > 0)
            p *= 10;
        return p;
    };
    const auto halfOf = [&](int decimals) { return 5 * power(6 - std::max(decimals, 2)); };
    // `rate` % of `highest` (10^-7) rounded up to units of 10^-grid.
    const auto roundedUp = [&](long long rate, Big highest, int grid) {
        const Big denominator = power(15 - grid);
        return (Big(rate) * std::max<Big>(highest, 0) + denominator - 1) / denominator;
    };
    // The rows of one tax at one rate.
    struct RateSum {
        long long rate = 0;
        std::string text;
        long long sum = 0;
        int decimals = 6;
    };
    const auto sums = [&](const char* impuesto) {
        std::vector<RateSum> rates;
        for (const auto& t : Elements(xml, "cfdi:Traslado")) {
            if (!t.count("impuesto") || t.at("impuesto") != impuesto)
                continue;
            const long long rate = f.Number(t, "tasa", true).units;
            const Micro written = f.Number(t, "importe", true);
            auto at =
                std::find_if(rates.begin(), rates.end(), [&](const RateSum& r) { return r.rate == rate; });
            if (at == rates.end()) {
                rates.push_back({rate, t.count("tasa") ? t.at("tasa") : "", 0, 6});
                at = rates.end() - 1;
            }
            at->sum += written.units;
            at->decimals = std::min(at->decimals, written.decimals);
        }
        return rates;
    };
    const std::vector<RateSum> iepsRates = sums("IEPS");
    long long ieps = 0;
    int iepsDecimals = 0; // of their sum: the most of its rows
    for (const auto& t : Elements(xml, "cfdi:Traslado"))
        if (t.count("impuesto") && t.at("impuesto") == "IEPS" && t.count("importe"))
            if (const std::optional<Micro> amount = ReadMicro(t.at("importe")))
                iepsDecimals = std::max(iepsDecimals, amount->decimals);
    for (const RateSum& r : iepsRates)
        ieps += r.sum;
    const auto capped = [&](const char* impuesto, long long less, int lessDecimals, long long more,
                            int moreDecimals) {
        const Big n = Big(std::max<size_t>(importes.size(), 1));
        std::vector<Big> own, halves, carry;
        for (const Micro& importe : importes) {
            int decimals = std::max(importe.decimals, 2);
            own.push_back(halfOf(decimals));
            if (less != 0)
                decimals = std::min(decimals, std::max(lessDecimals, 2));
            if (more != 0)
                decimals = std::min(decimals, std::max(moreDecimals, 2));
            halves.push_back(halfOf(decimals));
        }
        std::vector<long long> charged;
        for (const RateSum& r : iepsRates)
            if (r.rate > 0 && std::find(charged.begin(), charged.end(), r.rate) == charged.end())
                charged.push_back(r.rate);
        if (less == 0 && more != 0 && charged.size() == 1) {
            int grid = 6;
            for (const RateSum& r : iepsRates)
                if (r.rate > 0)
                    grid = std::min(grid, r.decimals);
            grid = std::max(grid, 2);
            Big most = 0;
            for (size_t i = 0; i < importes.size(); ++i) {
                carry.push_back(roundedUp(charged[0], Big(importes[i].units) * 10 + own[i], grid) *
                                power(7 - grid));
                most += carry.back();
            }
            if (most < Big(more) * 10)
                carry.clear();
        }
        const Big whole = Big(lines - less + more) * 10;
        Big highest = std::max<Big>(whole, 0);
        for (Big half : halves)
            highest += half;
        const auto bound = [&](long long rate, int grid) -> Big {
            if (rate <= 0)
                return 0;
            Big concepts = 0, carrying = 0;
            for (size_t i = 0; i < importes.size(); ++i) {
                const Big top = std::max<Big>(Big(importes[i].units) * 10, 0) + own[i];
                concepts += roundedUp(rate, top, grid);
                if (!carry.empty())
                    carrying += roundedUp(rate, top + carry[i], grid);
            }
            if (less == 0 && more == 0)
                return concepts;
            const Big spread = roundedUp(rate, highest, grid) + (n - 1);
            if (more == 0)
                return std::min(concepts, spread);
            return less == 0 && !carry.empty() ? std::min(carrying, spread) : spread;
        };
        const auto over = [&](long long sum, int decimals, Big most) {
            const int grid = std::max(decimals, 2);
            return Big(sum) * power(grid) > most * power(6);
        };
        const std::vector<RateSum> rates = std::string(impuesto) == "IEPS" ? iepsRates : sums(impuesto);
        for (const RateSum& r : rates)
            if (over(r.sum, r.decimals, bound(r.rate, std::max(r.decimals, 2)))) {
                f.faults.push_back(std::string(impuesto) + " " + MicroText(r.sum) + " > " + r.text +
                                   " % de " + MicroText(lines - less + more));
                return;
            }
        Big used = 0;
        long long all = 0, top = 0;
        int decimals = 6, positive = 0;
        for (const RateSum& r : rates) {
            if (r.rate <= 0)
                continue;
            ++positive;
            used += Big(r.sum) * power(14) / r.rate;
            all += r.sum;
            top = std::max(top, r.rate);
            decimals = std::min(decimals, r.decimals);
        }
        if (positive < 2)
            return;
        // Each concept's rounding up, the most of its rates' (in 10^-12): its bound over the rate less
        // its highest value, or a whole unit over the rate where its share is unwritten.
        Big room = highest * power(5);
        for (size_t i = 0; i < std::max<size_t>(importes.size(), 1); ++i) {
            Big most = 0;
            for (const RateSum& r : rates) {
                if (r.rate <= 0)
                    continue;
                const int grid = std::max(r.decimals, 2);
                Big step = (power(20 - grid) + r.rate - 1) / r.rate;
                if (less == 0 && more == 0 && !importes.empty()) {
                    const Big value = std::max<Big>(Big(importes[i].units) * 10, 0) + own[i];
                    step = (roundedUp(r.rate, value, grid) * power(20 - grid) + r.rate - 1) / r.rate -
                           value * power(5);
                }
                most = std::max(most, step);
            }
            room += most;
        }
        if (used > room)
            f.faults.push_back(std::string("los traslados de ") + impuesto +
                               " caen sobre más que los conceptos");
        else if (over(all, decimals, bound(top, std::max(decimals, 2))))
            f.faults.push_back(std::string(impuesto) + " " + MicroText(all) + " > su tasa más alta de " +
                               MicroText(lines - less + more));
    };
    capped("IEPS", 0, 0, 0, 0);
    capped("IVA", descuento.units, descuento.decimals, ieps, iepsDecimals);
    return f.faults;
}

std::string Fixed(double v, int decimals = 2) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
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

std::string Reason(const std::string& message) {
    std::string first = message.substr(0, message.find('\n'));
    std::string second =
        message.find('\n') == std::string::npos ? "" : message.substr(message.find('\n') + 1);
    second = second.substr(0, second.find('\n'));
    // Without the sale's name and the figures, so that the same fault counts once.
    static const std::regex sale(R"(^Venta [^:,]*[:,] )"), numbers(R"(-?[0-9][0-9.,]*)");
    first = std::regex_replace(std::regex_replace(first, sale, ""), numbers, "#");
    // A refusal whose first line is its kind names the sale and the cause on the next.
    if (second.rfind("Venta ", 0) == 0 && first.rfind("Venta ", 0) != 0 &&
        first.find('#') == std::string::npos)
        first = first.substr(0, 24) + "... / " +
                std::regex_replace(std::regex_replace(second, sale, ""), numbers, "#");
    return first.substr(0, 130);
}

struct Tally {
    struct Kind {
        int stamped = 0, refused = 0, afterFolio = 0, wrong = 0;
    };
    int stamped = 0, refused = 0, notAddingUp = 0, notRecorded = 0, failedAfterFolio = 0;
    std::map<std::string, Kind> byKind;
    std::map<std::string, int> reasons; // first words of each refusal
    void Stamped(const std::string& kind) {
        ++stamped;
        ++byKind[kind].stamped;
    }
    void Refused(const std::string& kind, const std::string& message, bool afterFolio) {
        ++refused;
        ++byKind[kind].refused;
        ++reasons[Reason(message)];
        failedAfterFolio += afterFolio;
        byKind[kind].afterFolio += afterFolio;
    }
    void Print(const char* bridge, int sales) const {
        std::cout << bridge << ": " << sales << " sales, " << stamped << " stamped, " << refused
                  << " refused (" << failedAfterFolio << " of them after taking a folio, handed back), "
                  << notAddingUp << " stamped wrong, " << notRecorded << " stamped not recorded\n";
        for (const auto& [kind, n] : byKind)
            std::cout << "  " << kind << ": " << n.stamped << " stamped (" << n.wrong << " wrong), "
                      << n.refused << " refused (" << n.afterFolio << " after a folio)\n";
        for (const auto& [reason, n] : reasons)
            std::cout << "    refused " << n << " x " << reason << "\n";
    }
};

// What a SAE document must carry of its sale's lines besides adding up: their discount, to the
// cent, and the IEPS rates they were taxed at, as the lines give them.
struct LinesExpected {
    std::optional<long double> discount;
    std::vector<std::string> iepsRates;
};

std::vector<std::string> CarriesItsLines(const std::string& xml, const LinesExpected& expected) {
    std::vector<std::string> faults;
    const auto roots = Elements(xml, "cfdi:Comprobante");
    if (expected.discount && !roots.empty()) {
        const auto it = roots[0].find("descuento");
        const std::optional<Micro> written = it == roots[0].end() ? Micro{} : ReadMicro(it->second);
        const long double amount = written ? (long double)written->units / 1e6L : -1;
        if (std::fabs(amount - *expected.discount) > 0.005L + 1e-9L)
            faults.push_back("descuento " + (it == roots[0].end() ? std::string("ausente") : it->second) +
                             " no es el de las partidas " + Fixed(double(*expected.discount), 6));
    }
    for (const auto& t : Elements(xml, "cfdi:Traslado"))
        if (t.count("impuesto") && t.at("impuesto") == "IEPS" &&
            std::find(expected.iepsRates.begin(), expected.iepsRates.end(), t.at("tasa")) ==
                expected.iepsRates.end())
            faults.push_back("tasa de IEPS " + t.at("tasa") + " no es la de las partidas");
    return faults;
}

void CheckFiled(World& w, Tally& t, const std::string& kind, const std::string& xmlPath,
                const std::string& uuid, const std::string& what,
                const std::optional<LinesExpected>& expected = std::nullopt) {
    std::ifstream in(xmlPath, std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> faults = AddsUp(xml);
    if (expected)
        for (std::string& fault : CarriesItsLines(xml, *expected))
            faults.push_back(std::move(fault));
    if (!faults.empty()) {
        ++t.notAddingUp;
        ++t.byKind[kind].wrong;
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
                                        "foreign currency",
                                        "header taxes not the rows",
                                        "IVA above its rate",
                                        "rate not offered",
                                        "huge header taxes",
                                        "taxes of six decimals",
                                        "negative discount",
                                        "discount of six decimals",
                                        "IEPS above its rate",
                                        "IEPS at an odd rate"};
    s.kind = kinds[pick(27)];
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
    } else if (s.kind == "header taxes not the rows") {
        // The header's IVA twice its row's, the total made with the header's.
        h.trasladados = Fixed(2 * iva);
        h.total = Fixed(subtotal + 2 * iva);
    } else if (s.kind == "IVA above its rate") {
        s.taxes[0].importe = h.trasladados = Fixed(2 * iva);
        h.total = Fixed(subtotal + 2 * iva);
    } else if (s.kind == "rate not offered") {
        s.taxes[0].tasa = pick(2) ? "16.5" : "15";
    } else if (s.kind == "huge header taxes") {
        s.taxes[0].importe = h.trasladados = "99999999.00";
        h.total = Fixed(subtotal + 99999999.00);
    } else if (s.kind == "taxes of six decimals") {
        const double exact = subtotal * 0.16;
        s.taxes[0].importe = Fixed(exact, 6);
        h.trasladados = pick(2) ? Fixed(exact, 6) : Fixed(exact);
        h.total = Fixed(subtotal + exact);
    } else if (s.kind == "negative discount") {
        h.descuento = pick(2) ? "-0.01" : "-10.00";
        h.motivo = "PRONTO PAGO";
        h.total = Fixed(subtotal - std::stod(h.descuento) + iva);
    } else if (s.kind == "IEPS above its rate" || s.kind == "IEPS at an odd rate") {
        // An IEPS row beside the IVA's, at 8 % with half the subtotal for amount, or at an odd rate
        // with its own amount; the IVA on the subtotal with its IEPS, the header made of both.
        static const char* const odd[] = {"3.3333", "26.5", "0.123456"};
        const bool above = s.kind == "IEPS above its rate";
        SaleTax ieps;
        ieps.impuesto = "IEPS";
        ieps.tasa = above ? "8" : odd[pick(3)];
        const double amount = std::round(subtotal * (above ? 50 : std::stod(ieps.tasa))) / 100;
        ieps.importe = Fixed(amount);
        const double tax = std::round((subtotal + amount) * 16) / 100;
        s.taxes[0].importe = Fixed(tax);
        s.taxes.push_back(ieps);
        h.trasladados = Fixed(amount + tax);
        h.total = Fixed(subtotal + amount + tax);
    } else if (s.kind == "discount of six decimals") {
        const double discount = subtotal * 0.0731234;
        const double tax = std::round((subtotal - discount) * 16) / 100;
        h.descuento = Fixed(discount, 6);
        h.motivo = "PRONTO PAGO";
        h.trasladados = s.taxes[0].importe = Fixed(tax);
        // The header's total as its system rounds it, a cent either way.
        h.total = Fixed(subtotal - discount + tax + (pick(3) - 1) * 0.01);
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
            t.Stamped(s.kind);
            CheckFiled(w, t, s.kind, road.XmlPath(), road.Issued().uuid,
                       "ODBC " + s.header.id + " (" + s.kind + ")");
        } else {
            t.Refused(s.kind, w.answers.last, outcome == BridgeODBC::BridgeOutcome::Failed);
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

// The tax query's rows of the sale's lines (the line's amount, its discount and its IEPS and IVA
// rates) and the tax buffer the window makes of them.
void Retax(TSaeSnapshot& s, const std::string& iva, const std::string& discount = "0",
           const std::string& ieps = "0") {
    s.taxRows.clear();
    for (const Factura_BQNT::TSaeRow& line : s.lines) {
        double q = 0, p = 0;
        if (!TryStrToFloat(Trim(Factura_BQNT::RowValue(line, "CANTIDAD")), q) ||
            !TryStrToFloat(Trim(Factura_BQNT::RowValue(line, "PRECIO")), p))
            q = p = 0;
        s.taxRows.push_back(
            {{"PRECIO", Fixed(q * p, 10)}, {"DESCUENTO", discount}, {"IEPS", ieps}, {"IVA", iva}});
    }
    s.taxes = SaeSaleRules::TaxesByRate(s.taxRows);
}

// The sum of the tax buffer's amounts of one tax.
double TaxOf(const TSaeSnapshot& s, const char* impuesto) {
    double sum = 0;
    for (const SaeSaleRules::TSaeTax& t : s.taxes)
        if (t.impuesto == impuesto)
            sum += std::stod(t.monto);
    return sum;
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

// What the sale's tax rows give, read on their own: the lines' discount (nothing when a value is no
// number) and their IEPS rates, a blank one being 0.
LinesExpected ExpectedOf(const TSaeSnapshot& s) {
    LinesExpected e;
    long double discount = 0;
    bool read = true;
    for (const Factura_BQNT::TSaeRow& row : s.taxRows) {
        const auto number = [&](const char* column) -> long double {
            const std::string text = Trim(Factura_BQNT::RowValue(row, column));
            char* end = nullptr;
            const long double value = text.empty() ? 0 : std::strtold(text.c_str(), &end);
            read = read && (text.empty() || *end == '\0');
            return value;
        };
        discount += number("PRECIO") * number("DESCUENTO") / 100;
        const std::string rate = Trim(Factura_BQNT::RowValue(row, "IEPS"));
        e.iepsRates.push_back(rate.empty() ? "0" : rate);
    }
    if (read)
        e.discount = discount;
    return e;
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
    static const char* const kinds[] = {"well formed",
                                        "header totals not the lines",
                                        "missing article",
                                        "negative price",
                                        "six decimals",
                                        "seven decimals",
                                        "no number",
                                        "blanks around",
                                        "total not the sum",
                                        "huge total",
                                        "discount",
                                        "generic public",
                                        "header IVA not the lines",
                                        "rate not offered",
                                        "huge header taxes",
                                        "taxes of six decimals",
                                        "negative discount",
                                        "line discount over 100",
                                        "IEPS",
                                        "header discount not the lines",
                                        "IEPS at an odd rate",
                                        "IEPS above its rate"};
    kind = kinds[pick(22)];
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
    // The tax rows of the lines as they stand now, unless the kind gives its own.
    if (kind == "discount") {
        Retax(s, "16", "10");
    } else if (kind == "rate not offered") {
        // The rows' rate is one the program does not offer, their amount that of 16 %.
        Retax(s, "16");
        for (auto& row : s.taxRows)
            SetColumn(row, "IVA", "16.5");
        for (auto& tax : s.taxes)
            if (tax.impuesto == "IVA")
                tax.tasa = "16.5";
    } else if (kind == "line discount over 100") {
        Retax(s, "16", pick(2) ? "150" : "-5");
        SetColumn(s.saleValues, "descuento", "-0.01");
        s.total = s.subtotal + 0.01 + s.iva;
    } else if (kind == "IEPS" || kind == "IEPS at an odd rate") {
        static const char* const odd[] = {"3.3333", "26.5", "0.123456", "3.3333333"};
        Retax(s, "16", "0", kind == "IEPS" ? "8" : odd[pick(4)]);
        s.ieps = std::round(TaxOf(s, "IEPS") * 100) / 100;
        s.iva = std::round(TaxOf(s, "IVA") * 100) / 100;
        s.total = s.subtotal + s.ieps + s.iva;
    } else if (kind == "IEPS above its rate") {
        // The tax query's amounts five times the lines' (a query edited to read another column): the
        // taxes the header and the buffer agree on are far above their rates of the concepts.
        Retax(s, "16", "0", "8");
        for (auto& row : s.taxRows)
            SetColumn(row, "PRECIO", Fixed(std::stod(Factura_BQNT::RowValue(row, "PRECIO")) * 5, 10));
        s.taxes = SaeSaleRules::TaxesByRate(s.taxRows);
        s.ieps = std::round(TaxOf(s, "IEPS") * 100) / 100;
        s.iva = std::round(TaxOf(s, "IVA") * 100) / 100;
        s.total = s.subtotal + s.ieps + s.iva;
    } else if (kind == "header discount not the lines") {
        // The lines 4.21 % off; the header's discount 5.13 more than theirs, or twice theirs.
        Retax(s, "16", "4.21");
        const double lines = s.subtotal * 0.0421;
        const double header = pick(2) ? lines + 5.12596 : 2 * lines;
        SetColumn(s.saleValues, "descuento", Fixed(header, 6));
        s.iva = std::round(TaxOf(s, "IVA") * 100) / 100;
        s.total = std::round((s.subtotal - header + s.iva) * 100) / 100;
    } else if (kind == "huge total") {
        Retax(s, "0");
    } else {
        Retax(s, "16");
    }
    if (kind == "header IVA not the lines") {
        s.iva *= 2;
        s.total = s.subtotal + s.iva;
    } else if (kind == "huge header taxes") {
        s.iva = 99999999.00;
        s.total = s.subtotal + s.iva;
    } else if (kind == "taxes of six decimals") {
        s.iva = TaxOf(s, "IVA");
        s.total = s.subtotal + s.iva;
    } else if (kind == "negative discount") {
        SetColumn(s.saleValues, "descuento", pick(2) ? "-0.01" : "-10");
        s.total = s.subtotal - std::stod(Factura_BQNT::RowValue(s.saleValues, "descuento")) + s.iva;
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
            t.Stamped(kind);
            CheckFiled(w, t, kind, road.LastIssue().xmlPath, road.LastIssue().uuid,
                       "SAE " + sale.docKey + " (" + kind + ")", ExpectedOf(sale));
        } else {
            t.Refused(kind, w.answers.last, outcome == SaeOutcome::Failed);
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
