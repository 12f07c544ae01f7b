#pragma once
// Calls into the fragment library (Lib/libXML.so) with a document's array of values. Every
// document kind's builders (invoice, receipt, waybill) call the library through these, e.g.
// FragmentCall(getHead, slots) with the 31 slots of the head.

#include "XML.h"
#include "bstr.h"

#include <array>
#include <string>
#include <vector>

namespace fragment {

// The UTF-16 array of values a builder of the fragment library reads.
class Slots {
public:
    template <size_t N> explicit Slots(const std::array<std::string, N>& values) {
        m_slots.reserve(N);
        for (const std::string& v : values)
            m_slots.push_back(bstr::Alloc(v));
    }
    ~Slots() {
        for (BSTR s : m_slots)
            SysFreeString(s);
    }
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;
    const BSTR* Data() const { return m_slots.data(); }
    int32_t High() const { return int32_t(m_slots.size()) - 1; }

private:
    std::vector<BSTR> m_slots;
};

using ValueBuilder = void (*)(BSTR*, const BSTR*, int32_t);
using PlainBuilder = void (*)(BSTR*);

template <size_t N> std::string Call(ValueBuilder builder, const std::array<std::string, N>& values) {
    const Slots slots(values);
    bstr::Owned result;
    builder(result.Out(), slots.Data(), slots.High());
    return result.Text();
}

inline std::string Call(PlainBuilder builder) {
    bstr::Owned result;
    builder(result.Out());
    return result.Text();
}

} // namespace fragment
