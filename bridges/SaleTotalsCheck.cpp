/*
 * Checks a sale's header totals against its lines and builds the fault messages. CheckTotals looks
 * for negative quantities, prices and amounts on each line, then for negative header figures, then
 * compares the subtotal with the summed line amounts and the total with subtotal − discount +
 * transferred − withheld, collecting one fault string per problem. CompareWithLines makes the same
 * kind of comparison for a figure the caller chooses. Agree sets the tolerance for every
 * comparison, Money formats the amounts and differences, and Shown writes the negatives in full.
 * MessageOf and NamingSale join faults into one message with a line per fault.
 */
#include "SaleTotalsCheck.h"

#include "Format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace BridgeSale {

namespace {

// One cent per amount summed, and a hair for the binary fractions.
bool Agree(double a, double b, size_t amounts) {
    // The tolerance grows with the number of amounts summed: 3 lines allow 0.03, so a header of
    // 100.00 against lines summing to 100.025 agrees. Zero amounts still allow one cent rather
    // than demanding exact equality.
    return std::fabs(a - b) <= 0.01 * double(amounts == 0 ? 1 : amounts) + 1e-9;
}

} // namespace

void CompareWithLines(std::vector<std::string>& faults, const std::string& sale, const std::string& figure,
                      double header, double lines, size_t amounts, const std::string& linesWords) {
    if (!Agree(header, lines, amounts))
        faults.push_back("Venta " + sale + ": " + figure + " del encabezado " + Money(header) + " no es " +
                         linesWords + " " + Money(lines) + " (diferencia " + Money(header - lines) + ").");
}

bool OfferedIvaRate(double rate) {
    // A rate matches only if it is within 1e-9 of 0, 11 or 16, so 15.99 fails, and so does a rate
    // given as a fraction such as 0.16.
    for (const double offered : {0.0, 11.0, 16.0})
        if (std::fabs(rate - offered) < 1e-9)
            return true;
    return false;
}

std::string UnofferedIvaRate(const std::string& sale, const std::string& rate, const std::string& where) {
    return "Venta " + sale + ": la tasa de IVA " + rate + " %" + where +
           " no la ofrece el programa (0, 11 o 16 %).";
}

std::string Money(double amount) {
    return FormatFloat("########0.00", amount);
}

std::string Shown(double amount) {
    // The largest finite double written in fixed notation has 309 integer digits, and the smallest
    // subnormal needs a few hundred decimals, so 400 characters hold any finite value.
    char buffer[400];
    // With no precision given, fixed to_chars writes the shortest text that reads back as the same
    // double. For example, 1.5 becomes "1.5", 3 becomes "3" and -0.000001 stays "-0.000001".
    const std::to_chars_result end =
        std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed);
    std::string text(buffer, end.ptr);
    const size_t point = text.find('.');
    const size_t decimals = point == std::string::npos ? 0 : text.size() - point - 1;
    // Pads the text to at least two decimals: "3" becomes "3." and then "3.00", "1.5" becomes
    // "1.50", and longer decimals are kept as they are.
    if (point == std::string::npos)
        text += '.';
    return text.append(decimals < 2 ? 2 - decimals : 0, '0');
}

std::string MessageOf(const std::vector<std::string>& faults) {
    std::string out;
    // Newlines go only between faults, so there is no trailing newline, and an empty vector gives
    // an empty string.
    for (const std::string& fault : faults)
        out += (out.empty() ? "" : "\n") + fault;
    return out;
}

std::string NamingSale(const std::string& sale, const std::string& message) {
    std::vector<std::string> lines;
    // The `<=` test makes an empty message yield one line, and a trailing newline yield a last
    // line holding only the prefix. For example, "A\nB" runs with `from` at 0 and then 2, giving
    // "Venta s: A" and "Venta s: B".
    for (size_t from = 0; from <= message.size();) {
        const size_t end = std::min(message.find('\n', from), message.size());
        std::string line = message.substr(from, end - from);
        // The first letter is lowered only when an uppercase letter is followed by a lowercase
        // one, so "El" becomes "el" while "RFC" and one-letter lines keep their case.
        if (line.size() > 1 && std::isupper(static_cast<unsigned char>(line[0])) &&
            std::islower(static_cast<unsigned char>(line[1])))
            line[0] = char(std::tolower(static_cast<unsigned char>(line[0])));
        lines.push_back("Venta " + sale + ": " + line);
        from = end + 1;
    }
    return MessageOf(lines);
}

// Faults come in a fixed order: line faults numbered from 1, then negative header figures, then
// the subtotal, then the total.
std::vector<std::string> CheckTotals(const std::string& sale, const TSaleTotals& t) {
    std::vector<std::string> faults;
    const std::string prefix = "Venta " + sale + ": ";
    for (size_t i = 0; i < t.lines.size(); ++i) {
        const TSaleLine& line = t.lines[i];
        const std::string at = prefix + "la partida " + std::to_string(i + 1) + " tiene ";
        if (line.cantidad < 0)
            faults.push_back(at + "una cantidad negativa (" + Shown(line.cantidad) + ").");
        if (line.valorUnitario < 0)
            faults.push_back(at + "un precio negativo (" + Shown(line.valorUnitario) + ").");
        if (line.importe < 0)
            faults.push_back(at + "un importe negativo (" + Shown(line.importe) + ").");
    }
    const std::pair<const char*, double> header[] = {{"el subtotal", t.subtotal},
                                                     {"el descuento", t.descuento},
                                                     {"el total de impuestos trasladados", t.transferred},
                                                     {"el total de impuestos retenidos", t.withheld},
                                                     {"el total", t.total}};
    for (const auto& [name, value] : header)
        if (value < 0)
            faults.push_back(prefix + name + " es negativo (" + Shown(value) + ").");
    double lines = 0;
    for (const TSaleLine& line : t.lines)
        lines += line.importe;
    if (!Agree(t.subtotal, lines, t.lines.size()))
        faults.push_back(prefix + "el subtotal " + Money(t.subtotal) + " no es la suma de sus partidas " +
                         Money(lines) + " (diferencia " + Money(t.subtotal - lines) + ").");
    const double total = t.subtotal - t.descuento + t.transferred - t.withheld;
    // Four amounts make up the computed total, so it may differ by up to 0.04. For example,
    // subtotal 100, discount 10, transferred 14.40 and withheld 0 give 104.40, so a header total
    // of 104.43 passes and 104.45 fails.
    if (!Agree(t.total, total, 4))
        faults.push_back(prefix + "el total " + Money(t.total) +
                         " no es el subtotal menos el descuento más los impuestos trasladados menos los "
                         "retenidos " +
                         Money(total) + " (diferencia " + Money(t.total - total) + ").");
    return faults;
}

} // namespace BridgeSale
