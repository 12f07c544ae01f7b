#include "TClientesDB.h"

#include "StoreFile.h"
#include "StoreRecords.h"

#include <utility>

namespace {

const char* const FileName = "clientes.db";

const char* const CreateClienteSql = "CREATE TABLE \"cliente\" (\"idCliente\" INTEGER PRIMARY KEY "
                                     "AUTOINCREMENT NOT NULL, \"rfc\" CHAR NOT NULL, "
                                     "\"nombre\" CHAR, \"idDireccion\" INTEGER)";

const char* const CreateDireccionSql =
    "CREATE TABLE \"direccion\" (\"idDireccion\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, \"calle\" CHAR, "
    "\"noExterior\" CHAR, \"noInterior\" CHAR, \"colonia\" CHAR, \"referencia\" CHAR, \"localidad\" CHAR, "
    "\"municipio\" CHAR, \"estado\" CHAR, \"pais\" CHAR NOT NULL, \"codigoPostal\" CHAR NOT NULL, "
    "\"telefono\" CHAR NOT NULL, \"mail\" CHAR)";

const char* const InsertDireccionSql =
    "INSERT INTO \"direccion\" (calle, noExterior, noInterior, colonia, referencia, localidad, municipio, "
    "estado, pais, codigoPostal, telefono, mail) VALUES (:calle, :noExterior, :noInterior, :colonia, "
    ":referencia, :localidad, :municipio, :estado, :pais, :codigoPostal, :telefono, :mail)";

const char* const InsertClienteSql =
    "INSERT INTO \"cliente\" (rfc, nombre, idDireccion) VALUES (:rfc, :nombre, :idDireccion)";

// The address parameters take values 3 to 12, in this order.
const char* const AddressParameters[] = {":calle",      ":noExterior",  ":noInterior", ":colonia",
                                         ":referencia", ":localidad",   ":municipio",  ":estado",
                                         ":pais",       ":codigoPostal"};

// A client and its address belong together: both rows are written or neither. The write lock is
// taken at the start, so two writers queue for it instead of meeting half way.
class Transaction {
public:
    explicit Transaction(const SqliteConnection& connection) : m_connection(connection) {
        m_connection.Execute("BEGIN IMMEDIATE");
    }
    ~Transaction() {
        if (!m_committed) {
            try {
                m_connection.Execute("ROLLBACK");
            } catch (const EStoreError&) {
                // The engine has already rolled back; closing the connection ends the rest.
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit() {
        m_connection.Commit();
        m_committed = true;
    }

private:
    const SqliteConnection& m_connection;
    bool m_committed = false;
};

} // namespace

TClientesDB::TClientesDB(std::string Server, std::string Rfc, std::string AppPath)
    : m_AppPath(std::move(AppPath)), m_Server(std::move(Server)), m_Rfc(std::move(Rfc)) {}

int TClientesDB::CrearBaseClientes() {
    const StoreFile file(m_AppPath, FileName);
    if (file.Exists())
        return 0;
    SqliteConnection connection = file.Connect();
    if (connection.CreateTable(CreateClienteSql, "cliente") == 0)
        return 0;
    return connection.CreateTable(CreateDireccionSql, "direccion");
}

int TClientesDB::saveCliente(const Values& values) {
    const StoreFile file(m_AppPath, FileName);
    if (!file.Exists())
        return 0;
    SqliteConnection connection = file.Connect();
    Transaction transaction(connection);

    SqliteStatement address = connection.Prepare(InsertDireccionSql);
    for (std::size_t i = 0; i < std::size(AddressParameters); ++i)
        address.BindText(AddressParameters[i], values[i + 2]);
    // The table requires a telephone; the store has none to give.
    address.BindText(":telefono", "");
    address.BindText(":mail", "");
    address.Execute();
    // The row just inserted, even when an identical address was stored before.
    const int64_t idDireccion = connection.LastInsertRowId();

    SqliteStatement client = connection.Prepare(InsertClienteSql);
    client.BindText(":rfc", values[0]);
    client.BindText(":nombre", values[1]);
    client.BindInt64(":idDireccion", idDireccion);
    client.Execute();

    transaction.Commit();
    return 1;
}
