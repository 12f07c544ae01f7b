// The version record of an executable, from the four numbers it is built with.
#include "VersionInfo.h"

#if !defined(QUENTHORA_VERSION_MAJOR) || !defined(QUENTHORA_VERSION_MINOR) ||                                \
    !defined(QUENTHORA_VERSION_RELEASE) || !defined(QUENTHORA_VERSION_BUILD)
#error "the four version numbers must be defined"
#endif

const FixedFileInfo* ExeVersionResource() {
    static const FixedFileInfo info{
        (uint32_t(QUENTHORA_VERSION_MAJOR) << 16) | (uint32_t(QUENTHORA_VERSION_MINOR) & 0xFFFF),
        (uint32_t(QUENTHORA_VERSION_RELEASE) << 16) | (uint32_t(QUENTHORA_VERSION_BUILD) & 0xFFFF)};
    return &info;
}
