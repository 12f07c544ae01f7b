#pragma once
// The loading of one sale of an outside sales system into the CFDI model, without a window: the
// company's bridge settings give the connection and one query per kind of sale data; each reader
// runs its query with the sale's keys bound to its placeholders and reads the result columns by
// name (letter case ignored). What the window shows is left here for it to read.
//
// One connection serves the loads: it opens at the first query and stays open for the next load
// while its settings stay the same and the driver does not report it dead; it closes with the
// loader. A query that finds the connection dead (the server restarted since the last load) opens
// it again, once a load, and runs again. A connection that does not open, or is lost again, is
// thrown to the caller (the application's error report), the load stops there and the loader
// keeps the sale it held before, so the window shows what it showed. Any other failure of a reader is shown
// in its own message and the load goes on; the load records which readers finished, so that the invoice road
// can refuse a sale whose header, customer, address or taxes were not read.

#include "ADODB.h"
#include "BridgeSettings.h"
#include "Comprobante.h"
#include "CuentaPredial.h"
#include "Domicilio.h"
#include "InformacionAdicional.h"
#include "InformacionAduanera.h"
#include "IssueRun.h"
#include "Receptor.h"
#include "Unit9.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TSession;

namespace BridgeODBC {

// The "Tipo" demanded by the selected series ("ingreso", "egreso", "traslado" or another tipo's
// number); it outlives the window.
extern std::string ExpectedVoucherType;

inline constexpr const char* kInvalidVoucherType = "Tipo de comprobante no válido";

// The sales system could not be reached during a load, even with the connection opened again.
class ELoadInterrupted : public EADOError {
public:
    using EADOError::EADOError;
};

// The rows of one query read into one list of names and values: names in any letter case, values
// without the blanks around them, an empty value removes its name, a missing name reads as empty, and a later
// row overwrites an earlier one.
class TSaleValues {
public:
    void Set(const std::string& name, const std::string& value);
    std::string Value(const std::string& name) const;
    bool Empty() const { return m_values.empty(); }

private:
    std::map<std::string, std::string> m_values; // by the name in capitals
};

// The company as the loading and the road read it: the issuing roads' view of the data module.
using TBridgeCompany = TIssueCompany;

// The queries of the settings file under the names the readers ask for.
struct TSaleQueryKey {
    const char* listName;
    BridgeQuery query;
};
extern const std::vector<TSaleQueryKey> kSaleQueryKeys; // seventeen

// The readers whose success the invoice road asks about.
struct TReadersDone {
    bool header = false;
    bool customer = false;
    bool address = false;
    bool lines = false;
    bool taxes = false;
    // The header's voucher type was not the series': the load stopped there, no other reader ran.
    bool typeRefused = false;
};

class TSaleLoader {
public:
    TSaleLoader();
    ~TSaleLoader();
    TSaleLoader(const TSaleLoader&) = delete;
    TSaleLoader& operator=(const TSaleLoader&) = delete;

    // Settings: the connection string (without its password), the password and the queries by
    // list name ("Query_Venta", ...). Read from the company's bridge settings file when it exists;
    // otherwise all stay empty.
    void ReadSettings(const std::string& programFolder, const std::string& companyKey);
    std::string ConnectionString;
    std::string ConnectionPassword;
    std::map<std::string, std::string> Queries;

    // Releases the document model and forgets what was shown of the sale.
    void ClearSale();
    // Forgets the sale's additional lists (fields, legends, labels, signatures, images, breakdown).
    void ClearAdditionalLists();

    enum class LoadResult { NoKey, TypeMismatch, Loaded };
    // The whole load of `saleKey` for the branch named `branch` (the branch box's text). Throws
    // EADOError when the sales system cannot be reached; the sale loaded before stays then.
    LoadResult LoadSale(const std::string& saleKey, const TBridgeCompany& company, const std::string& branch);

    // The readers, in the order of the load; each may be run alone once a document exists.
    std::string LoadSaleHeader(const std::string& saleKey);
    void LoadInstallmentOrigin(const std::string& voucherKey);
    void LoadIssuer(const TBridgeCompany& company, const std::string& branch);
    void LoadCustomer(const std::string& customerKey);
    void LoadSaleLines(const std::string& saleKey);
    void LoadSaleTaxes(const std::string& saleKey);
    std::unique_ptr<TDomicilio> LoadFiscalAddress(const std::string& customerKey);
    TInformacionAduanera LoadCustomsInfo(const std::string& articleKey);
    TCuentaPredial LoadPropertyAccount(const std::string& articleKey);
    void LoadAdditionalFields(const std::string& saleKey);
    void LoadLegends(const std::string& saleKey);
    void LoadLabels(const std::string& saleKey);
    void LoadSignatures(const std::string& saleKey);
    void LoadImages(const std::string& saleKey);
    void LoadBreakdown(const std::string& saleKey);
    void LoadExtraFields(const std::string& saleKey);

    // The connection of the load; tests and benchmarks look at it.
    TADOConnection& Connection() { return m_connection; }

    // The key of the sale loaded last, and the customer key its header gave (id_Rfc), which the
    // refusals name.
    std::string SaleKey;
    std::string CustomerKey;
    // The sale: the model and what hangs beside it. The model's parts belong to the document.
    std::unique_ptr<TComprobante> Comprobante;
    TDomicilio* ExpedidoEn = nullptr;
    std::unique_ptr<TReceptor> Receptor;
    std::unique_ptr<TDomicilio> CustomerAddress;
    TKeyedList<TConcepto>* Conceptos = nullptr;
    TImpuestos* Impuestos = nullptr;
    TImpLocal* ImpLocal = nullptr;
    TComplemento* Complemento = nullptr;
    std::vector<TInformacionAdicional> AdditionalFields, Legends, Labels, Signatures, Images, Breakdown;
    std::string cantidadLetra;
    std::string tituloComprobante;
    TReadersDone Done;

    // What the window shows of the sale.
    bool InstallmentVisible = false;           // CheckBox1
    std::vector<std::string> LineDescriptions; // ListBox1
    std::vector<std::string> TaxLines;         // ListBox2 (the breakdown when there is one)
    bool BreakdownShown = false;               // the subtotal and discount boxes emptied
    // The address rows with a value, by their keys ("Calle", "No. Ext.", ...), in grid order.
    std::vector<std::pair<std::string, std::string>> AddressRows;

private:
    struct Placeholder {
        const char* name;
        std::string value;
        bool anyCase = false;
    };
    // Runs the query of `listName` with its placeholder bound and reads its rows; `eachRow` sees the
    // list after each row. Throws for a query that cannot run.
    TSaleValues RunSaleQuery(const std::string& listName, const Placeholder& placeholder,
                             const std::function<void(const TSaleValues&)>& eachRow = {});
    LoadResult LoadWholeSale(const std::string& saleKey, const TBridgeCompany& company,
                             const std::string& branch);
    // The connection opens here, outside every reader's own error handling.
    void EnsureOpen();
    std::string QueryText(const std::string& listName) const;
    using ItemReader = std::function<TInformacionAdicional(const TSaleValues&)>;
    void LoadAdditionalList(std::vector<TInformacionAdicional>& list, const std::string& listName,
                            const std::string& saleKey, bool always, const ItemReader& read);

    // Everything a load replaces, kept while it runs.
    struct TSaleState;
    TSaleState TakeSale();
    void PutSale(TSaleState&& state);

    TADOConnection m_connection;
    bool m_reopened = false; // the connection was opened again during this load
};

// The message box of a failed reader: empty caption, warning icon.
void WarnReader(const std::string& text);

} // namespace BridgeODBC
