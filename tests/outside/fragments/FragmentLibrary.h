#pragma once
// The fragment library loaded with dlopen, as the program binds it, and called by export name with
// a slot array of 31 values (the editors' size).

#include "bstr.h"

#include <dlfcn.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

class FragmentLibrary {
public:
    using Slots = std::map<int, std::string>;

    FragmentLibrary() {
        m_handle = dlopen(QUENTHORA_BIN_DIR "/Lib/libXML.so", RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            throw std::runtime_error(dlerror());
    }
    ~FragmentLibrary() { dlclose(m_handle); }
    FragmentLibrary(const FragmentLibrary&) = delete;
    FragmentLibrary& operator=(const FragmentLibrary&) = delete;

    void* Symbol(const std::string& name) const { return dlsym(m_handle, name.c_str()); }

    // An export that takes values; the slots not given are empty, `high` is the last index passed.
    std::string Call(const std::string& name, const Slots& slots, int high = 30) const {
        using Fn = void (*)(BSTR*, const BSTR*, int32_t);
        auto fn = reinterpret_cast<Fn>(Must(name));
        std::vector<BSTR> values(size_t(high) + 1, nullptr);
        for (const auto& [index, text] : slots)
            if (index <= high)
                values[size_t(index)] = bstr::Alloc(text);
        bstr::Owned result;
        fn(result.Out(), values.data(), high);
        for (BSTR v : values)
            SysFreeString(v);
        return result.Text();
    }

    // An export without values.
    std::string Call(const std::string& name) const {
        using Fn = void (*)(BSTR*);
        auto fn = reinterpret_cast<Fn>(Must(name));
        bstr::Owned result;
        fn(result.Out());
        return result.Text();
    }

private:
    void* Must(const std::string& name) const {
        void* p = Symbol(name);
        if (!p)
            throw std::runtime_error("missing export " + name);
        return p;
    }

    void* m_handle = nullptr;
};
