/*
 * Assembles the Impuestos element as text from library fragments: the start tag with any totals, a
 * retained block when there are retained rows, a transferred block when there are transferred
 * rows, then the closing fragment. Each builder call gets its values as newly allocated BSTRs,
 * which are freed after the call.
 */
#include "ImpuestosElement.h"

#include "XML.h"
#include "bstr.h"

#include <array>
#include <initializer_list>

namespace {

// One call of a builder of the fragment library with the values given in its first slots.
std::string Fragment(void (*builder)(BSTR*, const BSTR*, int32_t),
                     std::initializer_list<std::string> values) {
    // Three slots cover the widest call, a transfer row; a fourth value would throw from at.
    // Unused slots stay null.
    std::array<BSTR, 3> slots{};
    size_t n = 0;
    for (const std::string& v : values)
        slots.at(n++) = bstr::Alloc(v);
    bstr::Owned result;
    // The count passed is the index of the last value: two values give 1, three give 2.
    builder(result.Out(), slots.data(), int32_t(n) - 1);
    for (BSTR s : slots)
        SysFreeString(s);
    return result.Text();
}

std::string Fragment(void (*builder)(BSTR*)) {
    bstr::Owned result;
    builder(result.Out());
    return result.Text();
}

} // namespace

std::string ImpuestosElement(const TImpuestosRows& taxes) {
    const bool anyTotal = !taxes.transferredTotal.empty() || !taxes.retainedTotal.empty();
    std::string text = Fragment(getImpuestosTotales, {taxes.transferredTotal, taxes.retainedTotal});
    // Without totals the fragment leaves the start tag open.
    if (!anyTotal) {
        if (taxes.retained.empty() && taxes.transferred.empty())
            return text + " />";
        text += ">";
    }
    if (!taxes.retained.empty()) {
        text += Fragment(getImpuestoRetenidoAbrir);
        for (const TTaxRow& r : taxes.retained)
            text += Fragment(getRetencion, {r.impuesto, r.importe});
        text += Fragment(getImpuestoRetenidoCerrar);
    }
    if (!taxes.transferred.empty()) {
        text += Fragment(getImpuestoTrasladadoAbrir);
        for (const TTaxRow& t : taxes.transferred)
            text += Fragment(getTraslado, {t.impuesto, t.tasa, t.importe});
        text += Fragment(getImpuestoTrasladadoCerrar);
    }
    return text + Fragment(getImpuestosCerrar);
}
