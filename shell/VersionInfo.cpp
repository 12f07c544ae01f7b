#include "VersionInfo.h"

// An executable that brings no record of its own has no version.
__attribute__((weak)) const FixedFileInfo* ExeVersionResource() {
    return nullptr;
}

std::string versionExe() {
    const FixedFileInfo* info = ExeVersionResource();
    if (!info)
        return "";
    return std::to_string(info->FileVersionMS >> 16) + "." + std::to_string(info->FileVersionMS & 0xFFFF) +
           "." + std::to_string(info->FileVersionLS >> 16) + "." +
           std::to_string(info->FileVersionLS & 0xFFFF);
}
