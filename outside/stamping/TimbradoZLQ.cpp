#include "TimbradoZLQ.h"

#include "ErrorCause.h"
#include "StampingService.h"

#include <dlfcn.h>

#include <new>
#include <string>
#include <string_view>

namespace {

std::u16string_view View(const char16_t* s) {
    return std::u16string_view(s ? s : u"", SysStringLen(s));
}

// The folder this library was loaded from: its settings and ledger live there.
std::string LibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || !info.dli_fname)
        return ".";
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

const stamping::StampingService& Service() {
    static const stamping::StampingService service(LibraryFolder());
    return service;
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
