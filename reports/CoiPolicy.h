#pragma once
// Policies for the outside accounting system COI 5.x: the cash movements of one day and one branch
// become an income policy and an egress policy, each one line of data-packet XML in Windows-1252
// (".Pol"), posted to the four COI accounts kept per company in COI.ini [Cuentas]. No window here.

#include "Currency.h"
#include "DateTime.h"

#include <optional>
#include <string>
#include <vector>

class TSession;

namespace CoiPolicy {

// The four accounts, ten digits each, by their settings keys.
struct TAccounts {
    std::string COV;  // origin of cash sales
    std::string CDV;  // destination of cash sales
    std::string COVC; // origin of credit sales
    std::string CDVC; // destination of credit sales
};

// The window's rows of the accounts, in order, with their keys.
inline constexpr const char* kAccountRows[4] = {"Cuenta Origen Ventas", "Cuenta Destino Ventas",
                                                "Cuenta Origen Ventas Credito",
                                                "Cuenta Destino Ventas Credito"};
inline constexpr const char* kAccountKeys[4] = {"COV", "CDV", "COVC", "CDVC"};

enum class TKind { Income, Egress };

struct TMovement {
    std::string tipo;
    std::string concep;
    Currency monto;
    int cancel = 0;
};

// The pieces of a policy file, as UTF-8 text (WriteFile turns it into the 8-bit code page).
std::string CoiPolicyHeader();
// `kind` "Ig" or "Eg"; `day` two digits.
std::string CoiPolicyRowStart(const std::string& kind, const std::string& day);
std::string CoiPolicyEntryPair(const std::string& debit, const std::string& credit,
                               const std::string& concepto, const std::string& amount);
std::string CoiPolicyTail();

// Every "-" removed and surrounding blanks cut.
std::string CleanAccount(const std::string& value);
// The first of the four (0..3, in row order) that is not exactly ten characters; -1 when none.
int InvalidAccount(const TAccounts& accounts);

// Debit and credit accounts of a movement in a policy of that kind: the pair of its type,
// exchanged for a row with a nonzero cancel flag. False for a type the policy does not take.
bool AccountPair(const TAccounts& accounts, TKind kind, const TMovement& movement, std::string& debit,
                 std::string& credit);

// The whole policy text of one kind for the day (1..31); empty when no movement belongs to it.
std::string PolicyText(TKind kind, int day, const TAccounts& accounts,
                       const std::vector<TMovement>& movements);

// emisorRFC_branch_d_m_yyyy_Poliza_de_Ingreso (or _Egreso), without extension; day and month
// without leading zeros.
std::string BaseName(const std::string& rfc, const std::string& branch, TDateTime day, TKind kind);

// <program folder>/db/<key>COI.ini
std::string SettingsPath(const std::string& companyKey);
// The four values of [Cuentas]; empty texts for a missing file or key.
TAccounts ReadAccounts(const std::string& path);
// Writes the four values (the file is created when missing); throws when it cannot be written.
void SaveAccounts(const std::string& path, const TAccounts& accounts);

// The movements of the branch on the day, in table order; nothing (no value) when the month has
// no movement table. Values are bound, never pasted into the statement.
std::optional<std::vector<TMovement>> ReadMovements(TSession& session, const std::string& companyKey,
                                                    const std::string& branch, TDateTime day);

// The policy as the file's bytes (Windows-1252) written whole under `path`, through a new file
// renamed into place; throws when it cannot be written.
void WriteFile(const std::string& path, const std::string& text);

} // namespace CoiPolicy
