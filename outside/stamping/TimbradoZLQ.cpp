#include "TimbradoZLQ.h"

#include "ErrorCause.h"
#include "StampingService.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

namespace {

std::u16string_view View(const char16_t* s) {
    return std::u16string_view(s ? s : u"", SysStringLen(s));
}

// The folder this library was loaded from.
std::string LibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || !info.dli_fname)
        return ".";
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The service's settings and ledger belong to the installation: they live in the Lib folder of the
// program folder. That is the library's own folder, unless QUENTHORA_HOME names another program
// folder (several installations of one program, the tests): then its Lib folder, made when missing.
// Read on every call, so the ledger always follows the program folder in use.
std::string ServiceFolder() {
    const char* home = std::getenv("QUENTHORA_HOME");
    if (!home || !*home)
        return LibraryFolder();
    std::string folder = home;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/Lib";
    ::mkdir(folder.c_str(), 0755); // an existing folder is fine; any other failure shows on first use
    return folder;
}

stamping::StampingService Service() {
    return stamping::StampingService(ServiceFolder());
}

template <typename Call> void Answer(BSTR* result, Call call) {
    if (!result)
        return;
    try {
        const std::u16string reply = call();
        *result = SysAllocStringLen(reply.data(), static_cast<uint32_t>(reply.size()));
    } catch (...) {
        // Nothing may cross the C boundary; an empty result is an error text too.
        WriteCause("TimbradoZLQ");
        *result = nullptr;
    }
}

} // namespace

extern "C" {

void consumeTimbres(BSTR* result, const char16_t* accountId, const char16_t* accountWord, const char16_t* rfc,
                    const char16_t* serie, const char16_t* xml) {
    Answer(result, [&] {
        return Service().Stamp(View(accountId), View(accountWord), View(rfc), View(serie), View(xml));
    });
}

// There is one service behind both entry points: a test stamp is a real stamp of the test service.
void pruebaCFDIs(BSTR* result, const char16_t* accountId, const char16_t* accountWord, const char16_t* rfc,
                 const char16_t* serie, const char16_t* xml) {
    Answer(result, [&] {
        return Service().Stamp(View(accountId), View(accountWord), View(rfc), View(serie), View(xml));
    });
}

void obtieneTimbre(BSTR* result, const char16_t* accountId, const char16_t* accountWord, const char16_t* rfc,
                   const char16_t* serie) {
    Answer(result,
           [&] { return Service().Balance(View(accountId), View(accountWord), View(rfc), View(serie)); });
}

void confirma(BSTR* result, const char16_t* companyKey, const char16_t* serie, const char16_t* uuid) {
    Answer(result, [&] { return Service().Confirm(View(companyKey), View(serie), View(uuid)); });
}
}
