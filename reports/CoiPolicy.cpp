/*
 * Exports one branch's movements of one day as a COI policy in XML, in the DataPacket layout
 * declared by CoiPolicyHeader. ReadAccounts loads the four accounts from the company's ini file,
 * and InvalidAccount checks their length. ReadMovements reads the day's movements from that
 * month's table. PolicyText maps each movement to a debit and credit pair through AccountPair and
 * wraps the entries in the header, row start and tail. WriteFile stores the result in Windows-1252
 * under a name from BaseName.
 */
#include "CoiPolicy.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "FileAccess.h"
#include "FileContents.h"
#include "Format.h"
#include "IniFiles.h"
#include "OpenGuard.h"
#include "ProgramFolder.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TSession.h"
#include "TableCatalogue.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace CoiPolicy {

namespace {

// Escapes what would break a double-quoted attribute value, so "A<B" gives "A&lt;B". ">" and "'"
// pass through unchanged.
std::string Escaped(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Builds one entry of the nested Partidas list. Depto is always "0" and TipoCambio "1". `side` is
// "D" or "H" and is inserted unescaped.
std::string Entry(const std::string& account, const std::string& concepto, const std::string& amount,
                  const char* side) {
    return "<ROWPartidas Cuenta=\"" + Escaped(account) + "\" Depto=\"0\" ConceptoPol=\"" + Escaped(concepto) +
           "\" Monto=\"" + Escaped(amount) + "\" TipoCambio=\"1\" DebeHaber=\"" + side + "\"/>";
}

// Strips blanks and tabs at both ends; text that is all blanks and tabs gives "".
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

// The fixed metadata declares the row fields and the nested Partidas fields with their types and
// widths. Entry and CoiPolicyRowStart must use exactly these attribute names.
std::string CoiPolicyHeader() {
    return "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD "
           "attrname=\"VersionCOI\" fieldtype=\"i2\"/><FIELD attrname=\"TipoPoliz\" fieldtype=\"string\" "
           "WIDTH=\"2\"/>"
           "<FIELD attrname=\"DiaPoliz\" fieldtype=\"string\" WIDTH=\"2\"/><FIELD attrname=\"ConcepPoliz\" "
           "fieldtype=\"string\" WIDTH=\"120\"/><FIELD attrname=\"Partidas\" "
           "fieldtype=\"nested\"><FIELDS><FIELD "
           "attrname=\"Cuenta\" fieldtype=\"string\" WIDTH=\"21\"/>"
           "<FIELD attrname=\"Depto\" fieldtype=\"i4\"/><FIELD attrname=\"ConceptoPol\" fieldtype=\"string\" "
           "WIDTH=\"120\"/><FIELD attrname=\"Monto\" fieldtype=\"r8\"/><FIELD attrname=\"TipoCambio\" "
           "fieldtype=\"r8\"/><FIELD attrname=\"DebeHaber\" fieldtype=\"string\" WIDTH=\"1\"/>"
           "</FIELDS><PARAMS/></FIELD></FIELDS><PARAMS/></METADATA>";
}

// `kind` and `day` are inserted unescaped. Every policy gets the concept "ventas del dia".
std::string CoiPolicyRowStart(const std::string& kind, const std::string& day) {
    return "<ROWDATA><ROW VersionCOI=\"50\" TipoPoliz=\"" + kind + "\" DiaPoliz=\"" + day +
           "\" ConcepPoliz=\"ventas del dia\"><Partidas>";
}

std::string CoiPolicyEntryPair(const std::string& debit, const std::string& credit,
                               const std::string& concepto, const std::string& amount) {
    // Each movement becomes two entries of the same amount, debit then credit, so the policy
    // balances.
    return Entry(debit, concepto, amount, "D") + Entry(credit, concepto, amount, "H");
}

// Closes what CoiPolicyRowStart opened, then the packet itself.
std::string CoiPolicyTail() {
    return "</Partidas></ROW></ROWDATA></DATAPACKET> ";
}

// Removes hyphens and surrounding blanks, so " 1000-000-001 " gives "1000000001".
std::string CleanAccount(const std::string& value) {
    return Trim(StringReplaceAll(value, "-", ""));
}

// Returns the index of the first account whose length is not exactly 10 (0 COV, 1 CDV, 2 COVC, 3
// CDVC), or -1 when all four pass.
int InvalidAccount(const TAccounts& accounts) {
    const std::string* values[4] = {&accounts.COV, &accounts.CDV, &accounts.COVC, &accounts.CDVC};
    for (int i = 0; i < 4; ++i)
        if (values[i]->size() != 10)
            return i;
    return -1;
}

bool AccountPair(const TAccounts& a, TKind kind, const TMovement& m, std::string& debit,
                 std::string& credit) {
    struct Pair {
        const char* tipo;
        TKind kind;
        const std::string TAccounts::*debit;
        const std::string TAccounts::*credit;
    };
    // Each movement type belongs to one policy kind: V, VC and PVC to income, and NC, NCC and CPVC
    // to egress. A type met under the other kind is skipped.
    static const Pair kPairs[] = {
        {"V", TKind::Income, &TAccounts::CDV, &TAccounts::COV},
        {"VC", TKind::Income, &TAccounts::CDVC, &TAccounts::COVC},
        {"PVC", TKind::Income, &TAccounts::CDV, &TAccounts::CDVC},
        {"NC", TKind::Egress, &TAccounts::COV, &TAccounts::CDV},
        {"NCC", TKind::Egress, &TAccounts::COVC, &TAccounts::CDVC},
        {"CPVC", TKind::Egress, &TAccounts::CDVC, &TAccounts::CDV},
    };
    for (const Pair& p : kPairs) {
        if (m.tipo != p.tipo || kind != p.kind)
            continue;
        debit = a.*(p.debit);
        credit = a.*(p.credit);
        // A movement with cancel not 0 swaps the sides. A V movement debits CDV and credits COV; a
        // cancelled V debits COV and credits CDV.
        if (m.cancel != 0)
            std::swap(debit, credit);
        return true;
    }
    // A type outside the table gives false, and the movement adds no entry.
    return false;
}

std::string PolicyText(TKind kind, int day, const TAccounts& accounts,
                       const std::vector<TMovement>& movements) {
    std::string text =
        CoiPolicyHeader() + CoiPolicyRowStart(kind == TKind::Income ? "Ig" : "Eg", FormatFloat("00", day));
    bool content = false;
    for (const TMovement& m : movements) {
        std::string debit, credit;
        if (!AccountPair(accounts, kind, m, debit, credit))
            continue;
        text += CoiPolicyEntryPair(debit, credit, m.concep, FormatCurr("########0.00", m.monto));
        content = true;
    }
    // A day with no matching movement yields "" rather than a policy with no entries, which lets
    // callers test for emptiness.
    return content ? text + CoiPolicyTail() : std::string();
}

std::string BaseName(const std::string& rfc, const std::string& branch, TDateTime day, TKind kind) {
    int y, m, d;
    DecodeDate(day, y, m, d);
    // Day and month are unpadded, so day 5 of month 3 gives "_5_3_" between the branch and the
    // year.
    return rfc + "_" + branch + "_" + IntToStr(d) + "_" + IntToStr(m) + "_" + IntToStr(y) +
           (kind == TKind::Income ? "_Poliza_de_Ingreso" : "_Poliza_de_Egreso");
}

std::string SettingsPath(const std::string& companyKey) {
    // The settings file is the company key plus "COI.ini", in the db subfolder of the program
    // folder.
    return (std::filesystem::path(ProgramFolder()) / "db" / (companyKey + "COI.ini")).string();
}

TAccounts ReadAccounts(const std::string& path) {
    TAccounts a;
    std::error_code ec;
    // A missing file leaves all four accounts empty, which InvalidAccount reports as index 0.
    if (!std::filesystem::exists(path, ec))
        return a;
    const TIniFile ini(path);
    a.COV = ini.ReadString("Cuentas", "COV", "");
    a.CDV = ini.ReadString("Cuentas", "CDV", "");
    a.COVC = ini.ReadString("Cuentas", "COVC", "");
    a.CDVC = ini.ReadString("Cuentas", "CDVC", "");
    return a;
}

void SaveAccounts(const std::string& path, const TAccounts& a) {
    TIniFile ini(path);
    ini.WriteString("Cuentas", "COV", a.COV);
    ini.WriteString("Cuentas", "CDV", a.CDV);
    ini.WriteString("Cuentas", "COVC", a.COVC);
    ini.WriteString("Cuentas", "CDVC", a.CDVC);
}

std::optional<std::vector<TMovement>> ReadMovements(TSession& session, const std::string& companyKey,
                                                    const std::string& branch, TDateTime day) {
    int y, m, d;
    DecodeDate(day, y, m, d);
    // The movements table is per month, named by the catalogue's "movtos" entry. nullopt means the
    // month has no table, which differs from a day with no movements.
    const std::string table = Catalogue::TableName(*Catalogue::FindTable("movtos"), companyKey, m, y);
    if (!session.TableExists(table))
        return std::nullopt;
    TQuery q(session);
    q.SQL.Add("select tipo, concep, monto, cancel from " + QuoteIdent(table) +
              " where (sucname=:Sucursal and fecha=:Parametro) order by nmov");
    q.ParamByName("Sucursal").SetAsString(branch);
    q.ParamByName("Parametro").SetAsDate(day);
    OpenGuard open(q);
    std::vector<TMovement> out;
    for (; !q.Eof(); q.Next())
        out.push_back({q.Fields[0].AsString(), q.Fields[1].AsString(), q.Fields[2].AsCurrency(),
                       q.Fields[3].AsInteger()});
    return out;
}

void WriteFile(const std::string& path, const std::string& text) {
    // Converts the text to Windows-1252 before writing, with unmappable characters as '?'. On
    // failure the message carries the file path and the system's cause taken from errno.
    if (!ReplaceFileContents(path, Utf8ToAnsiCp1252(text, '?')))
        throw Exception("No se puede escribir el archivo " + path + ": " + SystemErrorCause(errno));
}

} // namespace CoiPolicy
