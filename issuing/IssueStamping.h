#pragma once
// Stamping of a sealed document through the stamping client (Lib/libTimbradoZLQ.so): the request
// text, the call (the test service when ConfiTest.ini lies in the program folder), and the stamped
// document with the program's addenda appended.
//
// Every document kind stamps through IssueJournal::TAttempt::Send, which prepares the request from
// its sealed file, sends it and reads the reply with its own addenda (which ends with the document's
// closing tag); the road shows RefusalMessage(error) under its own caption when `error` is set, and
// otherwise files `stamped` (IssueFiling::FileStampedDocument). An empty or malformed reply is never
// a stamp; an empty one or an error of the service leaves the stamp unknown (Send asks again).

#include <functional>
#include <string>

struct TIssueCompany;

namespace IssueStamping {

// The client's stamping call: pruebaCFDIs when `test`, else consumeTimbres. Tests replace it.
using StampCall = std::function<std::u16string(bool test, const std::string& accountId,
                                               const std::string& accountWord, const std::string& rfc,
                                               const std::string& serie, const std::u16string& request)>;
extern StampCall Call;
std::u16string ClientCall(bool test, const std::string& accountId, const std::string& accountWord,
                          const std::string& rfc, const std::string& serie, const std::u16string& request);

// The sealed file's bytes with the common Spanish letters repaired to their single Windows-1252
// byte, as the stamping client expects them; and that text as the client's UTF-16 string (each
// byte one character).
std::string RequestBytes(const std::string& fileBytes);
std::u16string RequestText(const std::string& requestBytes);

// The text the road shows for a stamping client's refusal.
std::string RefusalMessage(const std::string& error);

// Sets the stamp complement's original string of the data module from a stamped document.
void CadenaOriginalTimbrado(const std::string& stampedText);

struct TStampOutcome {
    std::string error;   // empty when stamped
    std::string stamped; // the stamped document followed by the addenda
};

// What a request to the service needs, read before anything is sent: the test marker, the stamping
// account, the request text. Throws (naming the cause) when it cannot be read: then nothing reached
// the service.
struct TRequest {
    bool test = false;
    std::string accountId, accountWord, rfc, serie;
    std::u16string text;
};
TRequest PrepareRequest(const TIssueCompany& company, const std::string& serie,
                        const std::string& requestBytes);
// Sends the request through the client (Call) on a thread of its own, IssueJournal::WhileStampWaits
// running meanwhile; the client's reply, or its exception.
std::string SendRequest(const TRequest& request);
// The reply read: the stamped document followed by the addenda, or the error. Nothing is written
// here: the caller files the result.
TStampOutcome ReadReply(const std::string& reply, const std::string& addenda);
// The three in a row, for a request text already read (RequestBytes of the sealed file).
TStampOutcome StampRequest(const TIssueCompany& company, const std::string& serie, const std::string& request,
                           const std::string& addenda);

// The error of an empty reply: the service did not answer.
inline constexpr const char* kNoReplyText = "El servicio de timbrado no respondió.";

} // namespace IssueStamping
