/*
 * Turns a sealed document's bytes into a stamping request, sends it through the replaceable client
 * call on a thread of its own, and reads the reply into the stamped document with the addenda
 * appended. PrepareRequest reads the test marker, the account and the request text before anything
 * is sent, so a throw from it means the service was never reached. SendRequest keeps the program's
 * windows alive while it waits, and ReadReply accepts a stamp only when the reply carries one.
 * StampRequest runs the three in that order.
 */
#include "IssueStamping.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "FileAccess.h"
#include "FileContents.h"
#include "Format.h"
#include "IssueJournal.h"
#include "IssueRun.h"
#include "StampBalance.h"
#include "StampChain.h"
#include "TimbradoZLQ.h"
#include "Unit9.h"
#include "bstr.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace IssueStamping {

namespace {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    return StringReplaceAll(text, from, to);
}

// The root's end tag goes (ASCII letter case ignored): the addenda brings it back.
std::string WithoutRootEnd(const std::string& text) {
    // Every occurrence is cut, not just the last. The search runs on a lower-cased copy and the
    // same offsets are cut from the original text, which relies on lower-casing keeping each byte
    // in its place.
    const std::string tag = "</cfdi:comprobante>";
    const std::string lower = LowerCase(text);
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at = lower.find(tag); at != std::string::npos; at = lower.find(tag, from)) {
        out.append(text, from, at - from);
        from = at + tag.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

} // namespace

// Starts as the real client; tests assign another function, and SendRequest always calls through
// this variable.
StampCall Call = ClientCall;

std::u16string ClientCall(bool test, const std::string& accountId, const std::string& accountWord,
                          const std::string& rfc, const std::string& serie, const std::u16string& request) {
    const bstr::Owned id(accountId);
    const bstr::Owned word(accountWord);
    const bstr::Owned issuer(rfc);
    const bstr::Owned series(serie);
    // The request is copied into a system string of its own and freed once the client returns; the
    // reply string is owned by `reply`.
    BSTR text = SysAllocStringLen(request.data(), uint32_t(request.size()));
    bstr::Owned reply;
    (test ? pruebaCFDIs : consumeTimbres)(reply.Out(), id.Get(), word.Get(), issuer.Get(), series.Get(),
                                          text);
    SysFreeString(text);
    const BSTR r = reply.Get();
    // A client that sets no reply gives an empty text, which ReadReply turns into kNoReplyText.
    return r ? std::u16string(r, SysStringLen(r)) : std::u16string();
}

std::string RequestBytes(const std::string& fileBytes) {
    // The replacements run in this order over the whole text, and each one turns a multi-byte
    // sequence into a single byte.
    std::string t = fileBytes;
    t = ReplaceAll(t, "\xC3\x91", "\xD1");
    t = ReplaceAll(t, "\xC3\x3F", "\xD1");
    t = ReplaceAll(t, "\xC3\xA1", "\xE1");
    t = ReplaceAll(t, "\xC3\xA9", "\xE9");
    t = ReplaceAll(t, "\xC3\xB3", "\xF3");
    t = ReplaceAll(t, "\xC2\xAA", "\xAA");
    t = ReplaceAll(t, "\xEF\xBF\xBD", "\xD1");
    t = ReplaceAll(t, "\xC3\xAF\xC2\xBF\xC2\xBD", "\xD1");
    return t;
}

std::u16string RequestText(const std::string& requestBytes) {
    return bstr::FromUtf8(AnsiToUtf8Cp1252(requestBytes));
}

std::string RefusalMessage(const std::string& error) {
    // Known phrases of the service's error are matched as substrings anywhere in it; any other
    // error is shown as the service wrote it.
    if (error.find("no es un usuario válido") != std::string::npos)
        return "No fue posible timbrar, pongase en contacto con su distribuidor autorizado o actualice la "
               "aplicación.";
    if (error.find("75 horas desde su generación") != std::string::npos)
        return "No fue posible timbrar, han pasado más de 72 horas desde la generación del CFDI";
    if (error.find("no está codificado en UTF-8") != std::string::npos)
        return "No fue posible timbrar, el CFDI no está codificado en UTF-8";
    return error;
}

void CadenaOriginalTimbrado(const std::string& stampedText) {
    if (Data)
        Data->CadenaOriginalTimbre = StampChainOf(stampedText);
}

TRequest PrepareRequest(const TIssueCompany& company, const std::string& serie,
                        const std::string& requestBytes) {
    TRequest request;
    // The issuer given to the service is the company key with underscores made hyphens, e.g.
    // "ABC_123" becomes "ABC-123".
    request.rfc = StringReplaceAll(company.companyKey, "_", "-");
    request.serie = serie;
    request.test = std::filesystem::exists(std::filesystem::path(company.programFolder) / "ConfiTest.ini");
    const std::string testCopy = (std::filesystem::path(company.programFolder) / "test.xml").string();
    // In test mode the request bytes are also kept as test.xml in the program folder; failing to
    // write that copy stops the request before it is sent.
    if (request.test && !ReplaceFileContents(testCopy, requestBytes))
        throw Exception("No se pudo escribir " + testCopy + ": " + SystemErrorCause(errno));
    try {
        const CuentaTimbrado account = LeeCuentaTimbrado();
        request.accountId = account.id;
        request.accountWord = account.palabra;
    } catch (const std::exception& e) {
        // Any failure reading the account is rethrown with its own text after a fixed prefix,
        // still before the service is reached.
        throw Exception(std::string("No se pudo leer la cuenta del servicio de timbrado: ") + e.what());
    }
    request.text = RequestText(requestBytes);
    return request;
}

std::string SendRequest(const TRequest& request) {
    // The client may take long (a busy service, a slow network): it runs on a thread of its own
    // while this one keeps the program's windows alive.
    std::packaged_task<std::u16string()> call([&request] {
        return Call(request.test, request.accountId, request.accountWord, request.rfc, request.serie,
                    request.text);
    });
    std::future<std::u16string> reply = call.get_future();
    std::thread caller(std::move(call));
    try {
        // The loop polls every 40 ms and runs the journal's wait step, if one is set, between
        // polls.
        while (reply.wait_for(std::chrono::milliseconds(40)) != std::future_status::ready)
            if (IssueJournal::WhileStampWaits())
                IssueJournal::WhileStampWaits()();
    } catch (...) {
        // The thread is joined before the exception goes on: destroying a joinable std::thread
        // would end the program.
        caller.join();
        throw;
    }
    caller.join();
    // get() rethrows any exception the client threw on the other thread.
    return bstr::ToUtf8(reply.get());
}

TStampOutcome ReadReply(const std::string& reply, const std::string& addenda) {
    TStampOutcome out;
    // Only a reply that carries a stamped document counts as a stamp.
    if (reply.compare(0, 3, "101") != 0 || reply.find("TimbreFiscalDigital") == std::string::npos) {
        out.error = reply.empty() ? kNoReplyText : reply;
        return out;
    }
    // The first six characters of the reply are dropped; a reply no longer than six leaves an
    // empty document.
    std::string stamped = WithoutRootEnd(reply.size() > 6 ? reply.substr(6) : std::string());
    // The stamp's original string is taken from the document before the addenda is appended.
    CadenaOriginalTimbrado(stamped);
    out.stamped = stamped + addenda;
    return out;
}

TStampOutcome StampRequest(const TIssueCompany& company, const std::string& serie, const std::string& request,
                           const std::string& addenda) {
    return ReadReply(SendRequest(PrepareRequest(company, serie, request)), addenda);
}

} // namespace IssueStamping
