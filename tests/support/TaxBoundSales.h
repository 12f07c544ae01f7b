#pragma once
// Sales made from a seed to hold their IVA against the authority's bound, and that bound computed
// here on its own, in integers, from the figures the document writes: several lines, each its
// quantity times its price (0 to 6 decimals each) rounded to the importe's decimals, lines alike
// now and then so that their rounding leans one way, a discount or none, an IEPS now and then, and
// an IVA written with 0 to 6 decimals. A test writes the IVA at the bound (it must pass) and one
// unit of its last decimal above it (it must be refused).
//
// The bound: each concept's base is its importe, less its share of the discount, plus its share
// of the IEPS; a concept may carry the rate of the highest value its base stands for (half a unit
// of the coarsest decimal the base is written with above it, never coarser than the cent), rounded
// up to the tax's decimals (never coarser than the cent); the document's tax no more than the sum
// over its concepts. The document writes no concept's share of the discount or the IEPS, so where
// it has either the bound is the most any sharing gives: at most the bounds on the whole importes
// (without IEPS), at most the bound on the whole base with every concept's half unit plus one unit
// for each further concept.

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace taxbound {

using Big = __int128;

inline Big Power(int n) {
    Big p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// A figure as it is written: its digits as one integer, and how many of them are decimals.
struct Written {
    Big digits = 0;
    int decimals = 0;
};

inline std::string Text(const Written& w) {
    std::string digits;
    Big v = w.digits < 0 ? -w.digits : w.digits;
    do {
        digits.insert(digits.begin(), char('0' + int(v % 10)));
        v /= 10;
    } while (v > 0);
    if (int(digits.size()) <= w.decimals)
        digits.insert(0, size_t(w.decimals + 1) - digits.size(), '0');
    if (w.decimals > 0)
        digits.insert(digits.size() - size_t(w.decimals), ".");
    return (w.digits < 0 ? "-" : "") + digits;
}

// Every amount of these sales in 10^-8: half a unit of a sixth decimal is 50 of them.
constexpr int kScale = 8;

inline Big Scaled(const Written& w) {
    return w.digits * Power(kScale - w.decimals);
}

// `units` of 10^-from rounded half away from zero to 10^-to (to <= from); positive units.
inline Big RoundHalf(Big units, int from, int to) {
    const Big step = Power(from - to);
    return (units + step / 2) / step;
}

struct Line {
    Written cantidad, precio, importe;
};

struct Sale {
    std::vector<Line> lines;
    Written descuento; // 0 when none
    Written ivaRate;   // per cent
    bool ieps = false;
    Written iepsRate, iepsImporte;
    int ivaDecimals = 2; // those the IVA is written with; 0 writes it as an integer
    std::string kind;    // what the sale is made of, for a trace

    Big Importes() const {
        Big sum = 0;
        for (const Line& l : lines)
            sum += Scaled(l.importe);
        return sum;
    }
    int ImporteDecimals() const {
        int d = 0;
        for (const Line& l : lines)
            d = std::max(d, l.importe.decimals);
        return d;
    }
};

// ceil(a / b), a >= 0, b > 0.
inline Big CeilDiv(Big a, Big b) {
    return (a + b - 1) / b;
}

// `rate` % of a base's highest value (in 10^-8) rounded up, in units of 10^-grid.
inline Big RoundedUpRate(const Written& rate, Big highest, int grid) {
    return CeilDiv(rate.digits * std::max<Big>(highest, 0) * Power(grid), Power(rate.decimals + 2 + kScale));
}

// The authority's bound of the sale's IVA, in units of 10^-grid, grid = max(ivaDecimals, 2).
inline Big IvaBound(const Sale& s) {
    if (s.ivaRate.digits == 0)
        return 0;
    const int grid = std::max(s.ivaDecimals, 2);
    int coarsest = 12;
    for (const Line& l : s.lines)
        coarsest = std::min(coarsest, std::max(l.importe.decimals, 2));
    if (s.descuento.digits != 0)
        coarsest = std::min(coarsest, std::max(s.descuento.decimals, 2));
    if (s.ieps)
        coarsest = std::min(coarsest, std::max(s.iepsImporte.decimals, 2));
    const Big half = 5 * Power(kScale - coarsest - 1);
    Big concepts = 0;
    for (const Line& l : s.lines)
        concepts += RoundedUpRate(s.ivaRate, Scaled(l.importe) + half, grid);
    const Big added = s.ieps ? Scaled(s.iepsImporte) : 0;
    if (s.descuento.digits == 0 && added == 0)
        return concepts;
    const Big n = Big(s.lines.size());
    const Big whole = s.Importes() - Scaled(s.descuento) + added;
    const Big spread = RoundedUpRate(s.ivaRate, whole + n * half, grid) + (n - 1);
    return added == 0 ? std::min(concepts, spread) : spread;
}

// The largest IVA written with the sale's decimals within the bound, and one unit of its last
// decimal more.
inline Written IvaWithin(const Sale& s) {
    const int grid = std::max(s.ivaDecimals, 2);
    return {IvaBound(s) / Power(grid - s.ivaDecimals), s.ivaDecimals};
}
inline Written IvaAbove(const Sale& s) {
    Written w = IvaWithin(s);
    ++w.digits;
    return w;
}

// The sum of figures, written with the most decimals among them.
inline Written Sum(const std::vector<std::pair<Written, int>>& signedParts) {
    int decimals = 0;
    for (const auto& [w, sign] : signedParts)
        decimals = std::max(decimals, w.decimals);
    Big digits = 0;
    for (const auto& [w, sign] : signedParts)
        digits += sign * w.digits * Power(decimals - w.decimals);
    return {digits, decimals};
}

inline Written Subtotal(const Sale& s) {
    std::vector<std::pair<Written, int>> parts;
    for (const Line& l : s.lines)
        parts.push_back({l.importe, 1});
    return Sum(parts);
}

inline Written Transferred(const Sale& s, const Written& iva) {
    return s.ieps ? Sum({{s.iepsImporte, 1}, {iva, 1}}) : iva;
}

inline Written Total(const Sale& s, const Written& iva) {
    return Sum({{Subtotal(s), 1}, {s.descuento, -1}, {Transferred(s, iva), 1}});
}

// A sale of the generator; `ivaRates` are the rates it may charge, as written.
inline Sale MakeSale(std::mt19937& rng,
                     const std::vector<std::string>& ivaRates = {"16", "16.00", "11", "0"}) {
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    const auto written = [&](int whole, int decimals) {
        return Written{Big(whole) * Power(decimals) + (decimals ? Big(rng() % uint64_t(Power(decimals))) : 0),
                       decimals};
    };
    const auto parse = [](const std::string& text) {
        Written w;
        const size_t point = text.find('.');
        std::string digits = text;
        if (point != std::string::npos) {
            digits.erase(point, 1);
            w.decimals = int(text.size() - point - 1);
        }
        for (char c : digits)
            w.digits = w.digits * 10 + (c - '0');
        return w;
    };
    Sale s;
    const int count = 1 + pick(8);
    const bool alike = pick(3) == 0;
    const int importeDecimals = std::vector<int>{2, 2, 4, 6}[size_t(pick(4))];
    for (int i = 0; i < count; ++i) {
        if (alike && i > 0) {
            s.lines.push_back(s.lines[0]);
            continue;
        }
        Line l;
        l.cantidad = written(1 + pick(12), pick(7));
        l.precio = written(pick(2000), pick(7));
        if (l.precio.digits == 0)
            l.precio.digits = 1;
        const int productDecimals = l.cantidad.decimals + l.precio.decimals;
        l.importe =
            productDecimals <= importeDecimals
                ? Written{l.cantidad.digits * l.precio.digits * Power(importeDecimals - productDecimals),
                          importeDecimals}
                : Written{RoundHalf(l.cantidad.digits * l.precio.digits, productDecimals, importeDecimals),
                          importeDecimals};
        s.lines.push_back(l);
    }
    s.kind = std::to_string(count) + (alike ? " lines alike" : " lines") + " of " +
             std::to_string(importeDecimals) + " decimals";
    // A discount: none, the lines' own each rounded to the cent, one on the subtotal, or a cent
    // (where the bounds on the whole importes are the nearer ones).
    const int discount = pick(4);
    const Written percent = parse(std::vector<std::string>{"50", "10", "7.5", "33.333"}[size_t(pick(4))]);
    if (discount == 1) {
        Big sum = 0;
        for (const Line& l : s.lines)
            sum += RoundHalf(Scaled(l.importe) * percent.digits, kScale + percent.decimals + 2, 2);
        s.descuento = {sum, 2};
        s.kind += ", the lines' discount";
    } else if (discount == 2) {
        const int decimals = pick(2) ? 2 : 6;
        s.descuento = {RoundHalf(s.Importes() * percent.digits, kScale + percent.decimals + 2, decimals),
                       decimals};
        s.kind += ", a discount of " + std::to_string(decimals) + " decimals";
    } else if (discount == 3) {
        s.descuento = {1, 2};
        s.kind += ", a discount of a cent";
    }
    if (pick(5) == 0) {
        s.ieps = true;
        s.iepsRate = parse(std::vector<std::string>{"8", "26.5", "3.3333"}[size_t(pick(3))]);
        s.iepsImporte = {RoundHalf(s.Importes() * s.iepsRate.digits, kScale + s.iepsRate.decimals + 2, 2), 2};
        s.kind += ", IEPS " + Text(s.iepsRate) + " %";
    }
    const std::string rate = ivaRates[size_t(pick(int(ivaRates.size())))];
    s.ivaRate = parse(rate);
    s.ivaDecimals = std::vector<int>{0, 0, 1, 2, 2, 3, 6}[size_t(pick(7))];
    s.kind += ", IVA " + rate + " % of " + std::to_string(s.ivaDecimals) + " decimals";
    return s;
}

} // namespace taxbound
