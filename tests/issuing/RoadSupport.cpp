/*
 * Builds the material the issuing road's tests share: a cash snapshot, a program folder holding
 * the stamping client's copy and the issuer's certificate and key, the company's main office,
 * address and series rows, and the company record the road takes. StampingClient loads the
 * client's shared library and forwards each call to one of its two entry points. Issuer() makes a
 * single identity per process, which PrepareProgramFolder copies in and whose password
 * PrepareCompany seals into the branch row. StampsGiven reads the client's ledger afterwards.
 */
#include "RoadSupport.h"

#include "IssueJournal.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "SelloSucursal.h"
#include "TQuery.h"
#include "TableCatalogue.h"
#include "TempFolder.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace roadtest {

namespace {

// The roads' tests ask a stamp left unknown again as the program does, without its seconds of
// patience; a case that times the patience sets its own.
[[maybe_unused]] const bool kShortPatience = [] {
    // StampPatience() returns a reference, so this assignment during static initialization sets
    // both waits to 5 ms for the whole process until a case sets its own.
    IssueJournal::StampPatience() = {std::chrono::milliseconds(5), std::chrono::milliseconds(5)};
    return true;
}();

// Months are 1-based here and years absolute, shifted to mktime's 0-based month and 1900 offset
// (2026, 1 gives tm_year 126, tm_mon 0); tm_isdst -1 lets mktime decide daylight saving, so the
// hour stays local wall-clock time.
std::time_t LocalTime(int y, int m, int d, int hour = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = hour;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

} // namespace

// The totals agree with the one concept: 2 x 50.00 gives a 100 subtotal, 16% of it a 16 VAT and a
// 116 total.
TIssueSnapshot CashSnapshot() {
    TIssueSnapshot s;
    SampleReceptorAndSeries(s, "A->1");
    // Set after SampleReceptorAndSeries, which assigns the whole receptor with an empty mail.
    s.receptor.mail = "cliente@example.mx";
    SampleCashTerms(s);
    s.paymentForm = 0;
    s.paymentMethodCodes = "01";
    s.initialIvaText = "16";
    TIssueConcept c;
    c.cantidad = "2";
    c.unidad = "PZA";
    c.descripcion = "TORNILLO";
    c.precio = "50.00";
    c.importe = "100.00";
    c.grid = {"PZA", "TORNILLO", "2", "50.00", "100.00"};
    s.concepts.push_back(c);
    s.totals.subtotal = 100;
    s.totals.iva = 16;
    s.totals.total = 116;
    s.subtotalCaption = "$  100.00";
    s.ivaCaption = "$  16.00";
    s.iepsCaption = "$  0.00";
    return s;
}

StampingClient::StampingClient(const std::string& libFolder) {
    // RTLD_NOW resolves the copy's symbols at load, so a bad copy fails here with dlerror's text;
    // RTLD_LOCAL keeps them out of the global namespace.
    m_library = dlopen((libFolder + "/libTimbradoZLQ.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
        throw std::runtime_error(dlerror());
    m_consume = reinterpret_cast<StampFn>(dlsym(m_library, "consumeTimbres"));
    m_test = reinterpret_cast<StampFn>(dlsym(m_library, "pruebaCFDIs"));
}

StampingClient::~StampingClient() {
    if (m_library)
        dlclose(m_library);
}

// The lambda holds this, so the client must outlive every road given the call.
IssueStamping::StampCall StampingClient::AsCall() const {
    return [this](bool test, const std::string& id, const std::string& word, const std::string& rfc,
                  const std::string& serie,
                  const std::u16string& request) { return Call(test, id, word, rfc, serie, request); };
}

std::u16string StampingClient::Call(bool test, const std::string& id, const std::string& word,
                                    const std::string& rfc, const std::string& serie,
                                    const std::u16string& request) const {
    const bstr::Owned i(id), w(word), r(rfc), s(serie);
    // The request is copied into a BSTR by its exact length and freed after the call; the reply is
    // read by its BSTR length, and is empty when the library leaves it null.
    BSTR text = SysAllocStringLen(request.data(), uint32_t(request.size()));
    bstr::Owned reply;
    (test ? m_test : m_consume)(reply.Out(), i.Get(), w.Get(), r.Get(), s.Get(), text);
    SysFreeString(text);
    return reply.Get() ? std::u16string(reply.Get(), SysStringLen(reply.Get())) : std::u16string();
}

const IssuerIdentity& Issuer() {
    // Made on the first call; the folder lives until the process ends, so the certificate and key
    // files stay for every later copy.
    static TempFolder folder;
    static const IssuerIdentity identity = [] {
        IssuerOptions o;
        o.rfc = "AAA010101AAA";
        o.certificateNumber = kCertificateNumber;
        o.notBefore = LocalTime(2026, 1, 1);
        o.notAfter = LocalTime(2027, 12, 31);
        return MakeIssuerIdentity(folder.Path(), o);
    }();
    return identity;
}

IssuerIdentity IssuerCertificateUntil(const std::string& folder, int y, int m, int d, int hour) {
    IssuerOptions o;
    o.bits = 1024;
    o.certificateNumber = kCertificateNumber;
    o.notAfter = LocalTime(y, m, d, hour);
    // The validity runs back one year from y-m-d at `hour` to y-1 on the same day and hour.
    o.notBefore = LocalTime(y - 1, m, d, hour);
    return MakeIssuerIdentity(folder, o);
}

void PrepareProgramFolder(const std::string& folder, const std::string& serviceClock) {
    const fs::path home(folder);
    for (const char* sub : {"db", "certikey", "Lib", "xmlexped/AAA010101AAA", "pdfexped/AAA010101AAA"})
        fs::create_directories(home / sub);
    for (const char* file : {"ostring.xsl", "templates.xml", "invoiceFormat.xml"})
        fs::copy_file(fs::path(QUENTHORA_BIN_DIR) / file, home / file, fs::copy_options::overwrite_existing);
    // The CFDI schema every road checks its document against, with its complements.
    for (const auto& entry : fs::directory_iterator(QUENTHORA_BIN_DIR))
        if (entry.path().extension() == ".xsd")
            fs::copy_file(entry.path(), home / entry.path().filename(), fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(QUENTHORA_BIN_DIR) / "Lib/libTimbradoZLQ.so", home / "Lib/libTimbradoZLQ.so",
                  fs::copy_options::overwrite_existing);
    // The ini is rewritten on each preparation; the [Prueba] clock is written only when
    // serviceClock is non-empty.
    std::ofstream ini(home / "Lib/TimbradoZLQ.ini");
    ini << "[Series]\nA=100000000\nB=1000000\nSinSerie=1000000\n";
    if (!serviceClock.empty())
        ini << "[Prueba]\nReloj=" << serviceClock << "\n";
    const IssuerIdentity& id = Issuer();
    // The fixed names issuer.cer and issuer.key are the ones PrepareCompany writes into the branch
    // row.
    fs::copy_file(id.certificateFile, home / "certikey/issuer.cer", fs::copy_options::overwrite_existing);
    fs::copy_file(id.keyFile, home / "certikey/issuer.key", fs::copy_options::overwrite_existing);
}

namespace {

void Exec(TSession& session, const std::string& sql) {
    TQuery q(session);
    q.SQL.Add(sql);
    q.ExecSQL();
}

std::string CompanyTable(const char* base, const std::string& key) {
    return QuoteIdent(Catalogue::TableName(*Catalogue::FindTable(base), key, 1, 2000));
}

} // namespace

void PrepareCompany(TSession& session, const std::string& key) {
    TQuery branch(session);
    branch.SQL.Add(
        "insert into " + CompanyTable("dbsucursales", key) +
        " (sucname, sucalias, tipo, local, muni, edo, pais, cadu, seriecer, sello, certi, pass, tel, mail)"
        " values ('MATRIZ', 'MATRIZ', '1', 'CUAUHTEMOC', 'CUAUHTEMOC', 'DISTRITO FEDERAL', 'MEXICO', 'X',"
        " :numero, 'issuer.key', 'issuer.cer', :pass, '5555555555', 'matriz@example.mx')");
    branch.ParamByName("numero").SetAsString(kCertificateNumber);
    branch.ParamByName("pass").SetAsString(SelloSucursal::SellaPassword(Issuer().password, key, "MATRIZ"));
    // Deleting an earlier MATRIZ row first leaves a single main office when a company is prepared
    // again.
    Exec(session, "delete from " + CompanyTable("dbsucursales", key) + " where sucname = 'MATRIZ'");
    branch.ExecSQL();
    Exec(session,
         "insert into " + CompanyTable("dbdirsuc", key) +
             " (sucname, direccion, noe, noi, colonia, cp) values ('MATRIZ', 'AV. REFORMA', '100', '',"
             " 'JUAREZ', '06600')");
    Exec(session,
         "insert into " + CompanyTable("dbseries", key) +
             " (sucname, serie, fini, fdin, folio, cant, exped, tipo) values ('MATRIZ', 'A', 1, 1, 1, 1, 1,"
             " 1)");
}

long StampsGiven(const std::string& libFolder) {
    const std::string ledger = libFolder + "/TimbradoZLQ.sqlite";
    // Gives 0 when no ledger file exists yet, and -1 when it exists but cannot be opened or
    // counted.
    if (!fs::exists(ledger))
        return 0;
    sqlite3* db = nullptr;
    long n = -1;
    if (sqlite3_open_v2(ledger.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM timbre", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int(s, 0);
        // Finalizing a null statement and closing a null handle are harmless in SQLite, so both
        // run on every path.
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
}

TIssueCompany CompanyOf(TSession& session, const std::string& folder, const std::string& key) {
    TIssueCompany c;
    c.session = &session;
    c.programFolder = folder;
    c.companyKey = key;
    c.companyFolder = folder;
    c.issuerRfc = key;
    c.issuerName = "EMPRESA DE PRUEBA SA DE CV";
    c.regime = "REGIMEN GENERAL DE LEY PERSONAS MORALES";
    c.address = {"AV. REFORMA", "", "100", "JUAREZ", "06600", "", "CUAUHTEMOC", "DISTRITO FEDERAL", "MEXICO"};
    c.openingMonth = 1;
    c.openingYear = 2026;
    return c;
}

} // namespace roadtest
