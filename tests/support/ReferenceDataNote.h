#pragma once
// The tax authority's published schemas, chains and samples lie beside the project (../shared/cfdi);
// a clone of the project alone has none, and the checks against them are passed over. A test
// program says so once, so that a check passed over is never taken for a check passed.

#include <cstdio>
#include <string>

inline void NoteReferenceDataAbsent(const std::string& folder) {
    static const bool noted = [&folder] {
        std::fprintf(stderr,
                     "NOTE: %s is absent: the checks against the tax authority's published schemas and "
                     "chains are passed over\n",
                     folder.c_str());
        return true;
    }();
    (void)noted;
}
