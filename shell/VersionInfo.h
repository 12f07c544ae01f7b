#pragma once
// The executable's version record and `versionExe`. Each executable carries its own record
// (version_resource.cpp, built with the project's version); one without a record has no version.

#include <cstdint>
#include <string>

// The two 32-bit version words of the record: major and minor in the first, release and build in
// the second, each number in one 16-bit half.
struct FixedFileInfo {
    uint32_t FileVersionMS;
    uint32_t FileVersionLS;
};

// The running executable's record, or nullptr when it has none.
const FixedFileInfo* ExeVersionResource();

// "major.minor.release.build" of the running executable; empty without a record.
std::string versionExe();
