// Clients in "clientes.db" and issued documents in "comprobante.db", through the library's exports.

#include "StoreFixture.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Pelvora::TComprobante;

// The exact statement the store must leave in sqlite_master for "cliente". TableSql compares it as
// text, so any change in quoting, spacing or column order in the store's CREATE fails the test.
const char* const ClienteTableSql = "CREATE TABLE \"cliente\" (\"idCliente\" INTEGER PRIMARY KEY "
                                    "AUTOINCREMENT NOT NULL, \"rfc\" CHAR NOT NULL, "
                                    "\"nombre\" CHAR, \"idDireccion\" INTEGER)";

// pais, codigoPostal and telefono are NOT NULL. The client's twelve values fill none of telefono
// or mail, yet saves succeed and telefono reads back as empty text, so whatever the store writes
// there is not NULL.
const char* const DireccionTableSql =
    "CREATE TABLE \"direccion\" (\"idDireccion\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, \"calle\" CHAR, "
    "\"noExterior\" CHAR, \"noInterior\" CHAR, \"colonia\" CHAR, \"referencia\" CHAR, \"localidad\" CHAR, "
    "\"municipio\" CHAR, \"estado\" CHAR, \"pais\" CHAR NOT NULL, \"codigoPostal\" CHAR NOT NULL, "
    "\"telefono\" CHAR NOT NULL, \"mail\" CHAR)";

// Several columns are named differently from the TComprobante members they hold (estado,
// formaPago, subtotal, tipoCambio, metodoPago), and credito has no column at all, which is why
// AsRead clears it.
const char* const ComprobanteTableSql =
    "CREATE TABLE \"comprobante\" (\"idComprobante\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
    "\"nombreSucursal\" CHAR, \"serie\" CHAR, \"folio\" CHAR, \"fecha\" CHAR, \"noAprobacion\" CHAR, "
    "\"anoAprobacion\" CHAR, \"total\" CHAR, \"estado\" CHAR, \"tipoComprobante\" CHAR, \"fechaPago\" CHAR, "
    "\"rfcReceptor\" CHAR, \"nombreReceptor\" CHAR, \"formaPago\" CHAR, \"noCertificado\" CHAR, "
    "\"subtotal\" CHAR, \"descuento\" CHAR, \"motivoDescuento\" CHAR, \"tipoCambio\" CHAR, \"moneda\" CHAR, "
    "\"metodoPago\" CHAR, \"lugarExpedicion\" CHAR, \"numCtaPago\" CHAR, \"uuid\" CHAR)";

// Adds SaveClient, which turns test strings into the char16_t array the exported saveCliente
// takes.
class ClientStoreTest : public StoreTest {
protected:
    // The count is passed separately from the array, so a test can hand over all twelve strings
    // while claiming 0, 11 or 13.
    void SaveClient(const std::array<std::string, 12>& values, int count = 12) {
        // Owns the converted strings; they must outlive the saveCliente call, since the pointer
        // array only borrows their buffers.
        std::vector<bstr::Owned> texts;
        std::vector<const char16_t*> pointers;
        for (const std::string& v : values)
            texts.emplace_back(v);
        // Pointers are collected only after every text has been added, so each one points into an
        // element already in its final place in the vector.
        for (const bstr::Owned& t : texts)
            pointers.push_back(t.Get());
        lib().saveCliente(pointers.data(), count, S("sqlite3.dll"), Rfc(), Dir());
    }
};

// The order is rfc, nombre, then the ten address values from calle to codigoPostal, as the join at
// the EachSavedClient test lists them. The accented letters check that non-ASCII text survives the
// UTF-16 round trip.
const std::array<std::string, 12> Client{
    "XAXX010101000", "PÚBLICO EN GENERAL", "REFORMA",    "222",  "4B",     "JUÁREZ",
    "ESQUINA",       "CUAUHTÉMOC",         "CUAUHTÉMOC", "CDMX", "MEXICO", "06600"};

// Creating twice must neither fail nor wipe the row saved in between, which the count of 1 after
// the second creation shows.
TEST_F(ClientStoreTest, CreatingTheClientFileMakesBothTablesOnce) {
    const fs::path file = File("clientes.db");
    lib().createDataBaseClientes(S("sqlite3.dll"), Rfc(), Dir());
    EXPECT_EQ(TableSql(file, "cliente"), ClienteTableSql);
    EXPECT_EQ(TableSql(file, "direccion"), DireccionTableSql);

    SaveClient(Client);
    EXPECT_NO_THROW(lib().createDataBaseClientes(S("sqlite3.dll"), Rfc(), Dir()));
    EXPECT_EQ(QueryFile(file, "SELECT count(*) FROM cliente")[0][0], "1");
}

// Even identical client values get a fresh direccion row per call, and each cliente row's
// idDireccion is the id of its own call's address: 1, 2 and 3 in saving order.
TEST_F(ClientStoreTest, EachSavedClientPointsToTheAddressOfItsOwnCall) {
    const fs::path file = File("clientes.db");
    // An empty engine name and a null RFC still create the file in Dir().
    lib().createDataBaseClientes(S(""), nullptr, Dir());
    std::array<std::string, 12> other = Client;
    other[0] = "AAA010101AAA";
    for (const auto& values : {Client, Client, other})
        SaveClient(values);

    // telefono and mail come back empty because none of the twelve values feeds them; the last
    // column shows each client pointing at a different address.
    EXPECT_EQ(QueryFile(file, "SELECT c.rfc, c.nombre, d.calle, d.noExterior, d.noInterior, d.colonia, "
                              "d.referencia, d.localidad, d.municipio, d.estado, d.pais, d.codigoPostal, "
                              "d.telefono, d.mail, c.idDireccion FROM cliente c JOIN direccion d "
                              "ON d.idDireccion = c.idDireccion ORDER BY c.idCliente"),
              (std::vector<Row>{
                  {Client[0], Client[1], Client[2], Client[3], Client[4], Client[5], Client[6], Client[7],
                   Client[8], Client[9], Client[10], Client[11], "", "", "1"},
                  {Client[0], Client[1], Client[2], Client[3], Client[4], Client[5], Client[6], Client[7],
                   Client[8], Client[9], Client[10], Client[11], "", "", "2"},
                  {other[0], Client[1], Client[2], Client[3], Client[4], Client[5], Client[6], Client[7],
                   Client[8], Client[9], Client[10], Client[11], "", "", "3"},
              }));
    // Three addresses for three saves: the store does not reuse an address row with the same
    // values.
    EXPECT_EQ(QueryFile(file, "SELECT count(*) FROM direccion")[0][0], "3");
}

TEST_F(ClientStoreTest, ClientSavesThatCannotBeStoredLeaveNothingBehind) {
    // Without the file nothing is created.
    EXPECT_NO_THROW(SaveClient(Client));
    // A save into a folder with no clientes.db must not create one as a side effect.
    EXPECT_FALSE(fs::exists(File("clientes.db")));

    lib().createDataBaseClientes(S("sqlite3.dll"), Rfc(), Dir());
    // Fewer than the twelve values would have the store read past the caller's array.
    for (int count : {0, 11, 13})
        EXPECT_THROW(SaveClient(Client, count), EStoreError) << count;
    // A null values array with a valid count is refused rather than read.
    EXPECT_THROW(lib().saveCliente(nullptr, 12, S(""), Rfc(), Dir()), EStoreError);
    // Both tables stay empty after four refused saves, so no partial address was written by any of
    // them.
    EXPECT_EQ(QueryFile(File("clientes.db"), "SELECT count(*) FROM direccion")[0][0], "0");
    EXPECT_EQ(QueryFile(File("clientes.db"), "SELECT count(*) FROM cliente")[0][0], "0");
}

// A file that already exists is not given the client tables; TableSql answers empty text for a
// table that does not exist.
TEST_F(ClientStoreTest, AnExistingClientFileIsLeftAsItIsAndSavesIntoItFail) {
    ExecFile(File("clientes.db"), "CREATE TABLE other (x)");
    lib().createDataBaseClientes(S("sqlite3.dll"), Rfc(), Dir());
    EXPECT_EQ(TableSql(File("clientes.db"), "cliente"), "");
    EXPECT_THROW(SaveClient(Client), EStoreError);
}

// A client's address and the client itself are written together or not at all.
TEST_F(ClientStoreTest, AFailedClientInsertLeavesNoOrphanAddress) {
    // Only direccion exists, so the address insert can succeed while the client insert then fails
    // on the missing table. A zero address count shows the first insert was undone.
    ExecFile(File("clientes.db"), DireccionTableSql);
    EXPECT_THROW(SaveClient(Client), EStoreError);
    EXPECT_EQ(QueryFile(File("clientes.db"), "SELECT count(*) FROM direccion")[0][0], "0");
}

// Fills each of the 23 text members through a member pointer with "n-i", so every value differs
// from every other, within a document and between documents. For example, with n = 2, formaDePago
// at index 13 gets "2-13". A value stored under the wrong column then shows as a mismatch.
std::unique_ptr<TComprobante> MakeDocument(const std::string& appPath, const std::string& uuid, int n) {
    auto d = std::make_unique<TComprobante>();
    std::string TComprobante::*fields[] = {&TComprobante::nombreSucursal,  &TComprobante::serie,
                                           &TComprobante::folio,           &TComprobante::fecha,
                                           &TComprobante::noAprobacion,    &TComprobante::anoAprobacion,
                                           &TComprobante::total,           &TComprobante::estadoComprobante,
                                           &TComprobante::tipoComprobante, &TComprobante::fechaPago,
                                           &TComprobante::credito,         &TComprobante::rfcReceptor,
                                           &TComprobante::nombreReceptor,  &TComprobante::formaDePago,
                                           &TComprobante::noCertificado,   &TComprobante::subTotal,
                                           &TComprobante::descuento,       &TComprobante::motivoDescuento,
                                           &TComprobante::tipoDeCambio,    &TComprobante::moneda,
                                           &TComprobante::metodoDePago,    &TComprobante::lugarExpedicion,
                                           &TComprobante::numCtaPago};
    int i = 0;
    for (auto field : fields) {
        std::string& text = (*d).*field;
        text = std::to_string(n);
        text += '-';
        text += std::to_string(i++);
    }
    // Server, Rfc and AppPath are the call's settings, not stored columns. AppPath is the folder
    // whose comprobante.db the save writes, as the other-folder case below relies on.
    d->Server = "sqlite3.dll";
    d->Rfc = "AAA010101AAA";
    d->AppPath = appPath;
    // Set after the loop, because uuid is not among the member pointers and the lookups need
    // chosen values.
    d->uuid = uuid;
    return d;
}

// The record as it reads back: every stored field, credito and the call's settings left empty.
std::unique_ptr<TComprobante> AsRead(const TComprobante& saved) {
    // Starts from a copy so that every stored member, uuid included, keeps the value that was
    // saved.
    auto d = std::make_unique<TComprobante>(saved);
    d->credito.clear();
    d->Server.clear();
    d->Rfc.clear();
    d->AppPath.clear();
    return d;
}

// Compares all 27 members, the 23 fields plus Server, Rfc, AppPath and uuid, as one std::tie
// tuple, so a single differing member makes the result false.
bool Same(const TComprobante& a, const TComprobante& b) {
    auto tie = [](const TComprobante& d) {
        return std::tie(d.nombreSucursal, d.serie, d.folio, d.fecha, d.noAprobacion, d.anoAprobacion, d.total,
                        d.estadoComprobante, d.tipoComprobante, d.fechaPago, d.credito, d.rfcReceptor,
                        d.nombreReceptor, d.formaDePago, d.noCertificado, d.subTotal, d.descuento,
                        d.motivoDescuento, d.tipoDeCambio, d.moneda, d.metodoDePago, d.lugarExpedicion,
                        d.numCtaPago, d.Server, d.Rfc, d.AppPath, d.uuid);
    };
    return tie(a) == tie(b);
}

TEST_F(StoreTest, IssuedDocumentsAreStoredUnderTheirColumnsAndReadBack) {
    const fs::path file = File("comprobante.db");
    lib().createTableComprobante(S("sqlite3.dll"), Rfc(), Dir());
    EXPECT_EQ(TableSql(file, "comprobante"), ComprobanteTableSql);

    const auto first = MakeDocument(m_dir.string(), "ABCDEF00-1111-4000-8000-000000000001", 1);
    // A quote-bearing UUID: it must be stored and looked up as plain data, finding exactly its own
    // row.
    const auto second = MakeDocument(m_dir.string(), "' OR 1=1 --", 2);
    lib().saveComprobante(first.get());
    lib().saveComprobante(second.get());

    // Fields whose column has another name.
    EXPECT_EQ(QueryFile(file, "SELECT estado, formaPago, subtotal, tipoCambio, metodoPago FROM comprobante "
                              "ORDER BY idComprobante LIMIT 1"),
              (std::vector<Row>{{first->estadoComprobante, first->formaDePago, first->subTotal,
                                 first->tipoDeCambio, first->metodoDePago}}));

    // The engine name is empty here and for every later get, while the saves used "sqlite3.dll";
    // the reads still find the file.
    const TComprobanteList* all = lib().getComprobantes(S(""), Rfc(), Dir());
    ASSERT_EQ(all->Count(), 2);
    EXPECT_TRUE(Same(*all->Items(0), *AsRead(*first)));
    EXPECT_TRUE(Same(*all->Items(1), *AsRead(*second)));

    // The lookup ignores case: both spellings of first's UUID find it.
    for (const std::string uuid :
         {"abcdef00-1111-4000-8000-000000000001", "ABCDEF00-1111-4000-8000-000000000001"}) {
        SCOPED_TRACE(uuid);
        EXPECT_TRUE(Same(*lib().getComprobanteByUUID(S(""), Rfc(), Dir(), S(uuid)), *AsRead(*first)));
    }
    EXPECT_TRUE(Same(*lib().getComprobanteByUUID(S(""), Rfc(), Dir(), S("' OR 1=1 --")), *AsRead(*second)));
    // A lookup that matches no row returns a default-constructed record rather than null; the
    // UUID's leading part alone is not a match.
    EXPECT_TRUE(Same(*lib().getComprobanteByUUID(S(""), Rfc(), Dir(), S("ABCDEF00")), TComprobante{}));
    // Each lookup returns a new object, even for the same UUID.
    EXPECT_NE(lib().getComprobanteByUUID(S(""), Rfc(), Dir(), S(first->uuid)),
              lib().getComprobanteByUUID(S(""), Rfc(), Dir(), S(first->uuid)));

    // A second creation leaves the file alone.
    lib().createTableComprobante(S("sqlite3.dll"), Rfc(), Dir());
    // The second creation leaves the file, and so the two documents, untouched.
    EXPECT_EQ(lib().getComprobantes(S(""), Rfc(), Dir())->Count(), 2);
}

TEST_F(StoreTest, IssuedDocumentsWithoutTheirFileOrTable) {
    // Without comprobante.db, the save is a silent no-op, the list is empty and the lookup answers
    // an empty record; none of them creates the file.
    const auto document = MakeDocument(m_dir.string(), "U", 1);
    EXPECT_NO_THROW(lib().saveComprobante(document.get()));
    EXPECT_EQ(lib().getComprobantes(S(""), Rfc(), Dir())->Count(), 0);
    EXPECT_TRUE(Same(*lib().getComprobanteByUUID(S(""), Rfc(), Dir(), S("U")), TComprobante{}));
    EXPECT_FALSE(fs::exists(File("comprobante.db")));

    // The record names its own folder: another folder's file is not touched.
    lib().createTableComprobante(S(""), Rfc(), Dir());
    auto elsewhere = MakeDocument((m_dir / "other").string(), "U", 1);
    // Saving into a folder without the file is again a no-op, and Dir()'s file stays empty.
    EXPECT_NO_THROW(lib().saveComprobante(elsewhere.get()));
    EXPECT_EQ(lib().getComprobantes(S(""), Rfc(), Dir())->Count(), 0);

    // With the file present but its table gone, every call fails instead of quietly doing nothing.
    ExecFile(File("comprobante.db"), "DROP TABLE comprobante");
    EXPECT_THROW(lib().saveComprobante(document.get()), EStoreError);
    EXPECT_THROW(lib().getComprobantes(S(""), Rfc(), Dir()), EStoreError);
    EXPECT_THROW(lib().getComprobanteByUUID(S(""), Rfc(), Dir(), S("U")), EStoreError);
    // A null document is refused with the store's error.
    EXPECT_THROW(lib().saveComprobante(nullptr), EStoreError);
}

} // namespace
