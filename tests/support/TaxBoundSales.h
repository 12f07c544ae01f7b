#pragma once
// Sales made from a seed to hold their taxes against the authority's bound, and that bound computed
// here on its own, in integers, from the figures the document writes: several lines, each its
// quantity times its price (0 to 6 decimals each) rounded to the importe's decimals, lines alike
// now and then so that their rounding leans one way, a discount or none, an IEPS now and then, and
// an IVA written with 0 to 6 decimals. A test writes a tax at the bound (it must pass) and one unit
// of its last decimal above it (it must be refused), in one row or several, at one rate or several.
//
// The bound at a rate: each concept's base is its importe, less its share of the discount, plus its
// share of the IEPS; a concept may carry the rate of the highest value its base stands for, rounded
// up to the tax's decimals (never coarser than the cent); the document's tax at that rate (all its
// rows together) no more than the sum over its concepts. A concept's highest value is half a unit
// of its importe's last decimal above it (never coarser than the cent's). The document writes no
// concept's share of the discount or the IEPS, so where it has either the bound is the most any
// sharing gives: at most the bounds on the whole importes (without IEPS), at most the bounds on each
// importe with the most IEPS it can carry (without a discount, the IEPS at one rate and within its
// concepts' bounds: each concept's own IEPS bound), at most the bound on the whole base with every
// concept's half unit (of the coarsest of its importe, the discount and the IEPS) plus one unit for
// each further concept.
//
// Rates of one tax together: each concept is at one of them, so the rates' bases (each rate's tax
// over its rate, counted down to 10^-12) are no more than the highest value of the whole base plus,
// once per concept, the most a rounding up to one of the rates' last decimal adds to its base
// (counted up to 10^-12: its bound over the rate less its highest value, or a whole unit over the
// rate where its share of a discount or an IEPS is unwritten), and their taxes together no more
// than the bound of the highest rate on the whole base at the coarsest decimals of the rows.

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

// What a tax falls on, in 10^-8: each concept's importe, half a unit of its own last decimal and
// half a unit of its base's, what the document takes or adds once for all of them, and the most IEPS
// each concept can carry where that is known (empty where not).
struct Base {
    std::vector<Big> importes, own, halves, carry;
    Big less = 0, more = 0;

    Big Whole() const {
        Big whole = more - less;
        for (Big importe : importes)
            whole += importe;
        return whole;
    }
    Big Highest() const {
        Big highest = std::max<Big>(Whole(), 0);
        for (Big half : halves)
            highest += half;
        return highest;
    }
};

// Half a unit of the last of `decimals` places (at least the cent's), in 10^-8.
inline Big HalfOf(int decimals) {
    return 5 * Power(kScale - std::max(decimals, 2) - 1);
}

// What the IEPS falls on: the importes alone.
inline Base IepsBase(const Sale& s) {
    Base b;
    for (const Line& l : s.lines) {
        b.importes.push_back(Scaled(l.importe));
        b.own.push_back(HalfOf(l.importe.decimals));
        b.halves.push_back(HalfOf(l.importe.decimals));
    }
    return b;
}

// What the IVA falls on: the importes less the discount plus the IEPS.
inline Base IvaBase(const Sale& s) {
    Base b = IepsBase(s);
    b.less = Scaled(s.descuento);
    b.more = s.ieps ? Scaled(s.iepsImporte) : 0;
    for (size_t i = 0; i < s.lines.size(); ++i) {
        int decimals = std::max(s.lines[i].importe.decimals, 2);
        if (b.less != 0)
            decimals = std::min(decimals, std::max(s.descuento.decimals, 2));
        if (b.more != 0)
            decimals = std::min(decimals, std::max(s.iepsImporte.decimals, 2));
        b.halves[i] = HalfOf(decimals);
    }
    if (b.less == 0 && b.more != 0) {
        Big most = 0;
        for (size_t i = 0; i < s.lines.size(); ++i) {
            const int grid = std::max(s.iepsImporte.decimals, 2);
            b.carry.push_back(RoundedUpRate(s.iepsRate, b.importes[i] + b.own[i], grid) *
                              Power(kScale - grid));
            most += b.carry.back();
        }
        if (most < b.more)
            b.carry.clear();
    }
    return b;
}

// The authority's bound of a tax at `rate` % on that base, in units of 10^-grid.
inline Big MostTax(const Base& b, const Written& rate, int grid) {
    if (rate.digits <= 0)
        return 0;
    Big concepts = 0, carrying = 0;
    for (size_t i = 0; i < b.importes.size(); ++i) {
        const Big highest = std::max<Big>(b.importes[i], 0) + b.own[i];
        concepts += RoundedUpRate(rate, highest, grid);
        if (!b.carry.empty())
            carrying += RoundedUpRate(rate, highest + b.carry[i], grid);
    }
    if (b.less == 0 && b.more == 0)
        return concepts;
    const Big n = std::max<Big>(Big(b.importes.size()), 1);
    const Big spread = RoundedUpRate(rate, b.Highest(), grid) + (n - 1);
    if (b.more == 0)
        return std::min(concepts, spread);
    return b.less == 0 && !b.carry.empty() ? std::min(carrying, spread) : spread;
}

// The authority's bound of the sale's IVA, in units of 10^-grid, grid = max(ivaDecimals, 2).
inline Big IvaBound(const Sale& s) {
    return MostTax(IvaBase(s), s.ivaRate, std::max(s.ivaDecimals, 2));
}

// The base a tax `sum` at `rate` % (above 0) stands on, in 10^-12, counted down.
inline Big BaseOf(const Written& sum, const Written& rate) {
    return sum.digits * Power(14 - sum.decimals + rate.decimals) / rate.digits;
}

// The most a rounding up to the last of `decimals` places (at least the cent's) at `rate` % (above
// 0) adds to concept i's base, in 10^-12, counted up: where the base is the importes alone, the
// concept's bound at that rate over the rate less the concept's highest value; where a share of it is
// unwritten, a whole unit over the rate.
inline Big RoundingOf(const Base& b, size_t i, int decimals, const Written& rate) {
    const int grid = std::max(decimals, 2);
    if (b.less != 0 || b.more != 0 || b.importes.empty())
        return CeilDiv(Power(14 - grid + rate.decimals), rate.digits);
    const Big highest = std::max<Big>(b.importes[i], 0) + b.own[i];
    return CeilDiv(RoundedUpRate(rate, highest, grid) * Power(14 - grid + rate.decimals), rate.digits) -
           highest * Power(12 - kScale);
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

// A transferred tax's row as written.
struct Row {
    std::string impuesto;
    Written tasa, importe;
};

// The sale's rows with that IVA: the IVA's, and the IEPS's when it has one.
inline std::vector<Row> Rows(const Sale& s, const Written& iva) {
    std::vector<Row> rows = {{"IVA", s.ivaRate, iva}};
    if (s.ieps)
        rows.push_back({"IEPS", s.iepsRate, s.iepsImporte});
    return rows;
}

inline Written Transferred(const std::vector<Row>& rows) {
    std::vector<std::pair<Written, int>> parts;
    for (const Row& r : rows)
        parts.push_back({r.importe, 1});
    return Sum(parts);
}

inline Written Transferred(const Sale& s, const Written& iva) {
    return Transferred(Rows(s, iva));
}

inline Written Total(const Sale& s, const std::vector<Row>& rows) {
    return Sum({{Subtotal(s), 1}, {s.descuento, -1}, {Transferred(rows), 1}});
}

inline Written Total(const Sale& s, const Written& iva) {
    return Total(s, Rows(s, iva));
}

// The most the rows at `probe` % may add up to, in units of their last decimal (`decimals`), beside
// the sums of the tax's other rates (each {rate, sum}, written with `decimals`), and the hold one
// unit more breaks first: 1 the rate's own bound, 3 the rates' bases, 2 the highest rate's bound.
// Negative where the other rates leave no room.
struct Room {
    Big most = 0;
    int broken = 1;
};

inline Room RoomAt(const Base& b, const Written& probe, const std::vector<std::pair<Written, Big>>& others,
                   int decimals) {
    const int grid = std::max(decimals, 2);
    const Big step = Power(grid - decimals);
    const Big none = -1;
    const Big own = MostTax(b, probe, grid) / step;
    Big bases = own, together = own;
    std::vector<Written> charged;
    if (probe.digits > 0)
        charged.push_back(probe);
    for (const auto& [rate, sum] : others)
        if (rate.digits > 0)
            charged.push_back(rate);
    if (charged.size() >= 2) {
        const Written* highest = &charged.front();
        for (const Written& r : charged)
            if (Scaled(*highest) < Scaled(r))
                highest = &r;
        Big room = b.Highest() * Power(12 - kScale);
        for (size_t i = 0; i < std::max<size_t>(b.importes.size(), 1); ++i) {
            Big most = 0;
            for (const Written& r : charged)
                most = std::max(most, RoundingOf(b, i, decimals, r));
            room += most;
        }
        Big spent = 0;
        for (const auto& [rate, sum] : others) {
            if (rate.digits > 0)
                room -= BaseOf({sum, decimals}, rate);
            spent += sum * step;
        }
        // floor(k x per / rate) <= room  <=>  k <= ((room + 1) x rate - 1) / per.
        const Big per = Power(14 - decimals + probe.decimals);
        bases = room < 0 ? none : probe.digits <= 0 ? own : ((room + 1) * probe.digits - 1) / per;
        const Big left = MostTax(b, *highest, grid) - spent;
        together = left < 0 ? none : left / step;
    }
    Room r;
    r.most = std::min({own, bases, together});
    r.broken = r.most + 1 > own ? 1 : r.most + 1 > bases ? 3 : 2;
    return r;
}

// A figure of digits and a point, as written.
inline Written Parse(const std::string& text) {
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
}

// A sale of the generator; `ivaRates` are the rates it may charge, as written.
inline Sale MakeSale(std::mt19937& rng,
                     const std::vector<std::string>& ivaRates = {"16", "16.00", "11", "0"}) {
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    const auto written = [&](int whole, int decimals) {
        return Written{Big(whole) * Power(decimals) + (decimals ? Big(rng() % uint64_t(Power(decimals))) : 0),
                       decimals};
    };
    const auto parse = Parse;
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
