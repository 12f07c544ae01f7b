// The bridge settings file: the saves against golden files, the reader, the sealed password and the
// move of a password stored by an older version into its sealed key.
#include "BridgeConnection.h"
#include "BridgeSettings.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The company key prefixes the settings file's name: db/AAA010101AAAODBC.ini.
const std::string kClave = "AAA010101AAA";

// Golden files are read from the source tree, not from the build folder.
std::string Golden(const std::string& name) {
    return ReadTextFile(std::string(QUENTHORA_SOURCE_DIR) + "/tests/bridges/settings/golden/" + name);
}

// Each wizard query gets its own text, c0 to c14 for the 15 queries the last index shows. Query 0
// spans several lines so that reading it back shows the lines joined.
OdbcSettings AccessSettings() {
    OdbcSettings s;
    s.Connection = AccessConnectionString("ventas");
    s.DataSourceName = "ventas";
    for (int i = 0; i < kWizardQueryCount; ++i)
        s.Queries[i] = "select c" + std::to_string(i) + " from t where k='$IDVENTA$'";
    s.Queries[0] = "select c0\nfrom t\r\nwhere k='$IDVENTA$'"; // lines joined with one blank
    return s;
}

// Members are made in order: the temporary folder, then its db subfolder, then the settings file,
// which lives in that subfolder.
struct Folder {
    TempFolder tmp;
    std::string db = tmp.MakeFolder("db");
    BridgeSettingsFile file{tmp.Path(), kClave};
};

} // namespace

TEST(BridgeSettings, SaeSavesMatchTheGoldenFiles) {
    // Folder names pad the company to two digits (Empresa01, Empresa09, Empresa10, Empresa40).
    // Companies 0 and 41 are refused below, so the accepted range is checked at both ends.
    for (int company : {1, 9, 10, 40}) {
        SCOPED_TRACE(company);
        Folder f;
        const std::string folder =
            "/srv/sae/Empresa" + std::string(company < 10 ? "0" : "") + std::to_string(company);
        ASSERT_TRUE(f.file.SaveSae(folder, company, "ventas"));
        EXPECT_EQ(ReadTextFile(f.file.FileName()), Golden("sae" + std::to_string(company) + ".ini"));
        EXPECT_EQ(f.file.FileName(), f.db + "/" + kClave + "ODBC.ini");
        EXPECT_TRUE(f.file.Sae30Mode());
        EXPECT_EQ(f.file.Connection(), folder + "/");
    }
    Folder f;
    EXPECT_FALSE(f.file.SaveSae("/srv/sae", 0, "ventas"));
    EXPECT_FALSE(f.file.SaveSae("/srv/sae", 41, "ventas"));
    // A refused save writes no file at all.
    EXPECT_FALSE(f.file.Exists());
}

TEST(BridgeSettings, OdbcSaveAfterSaeKeepsTheSaeKeysAndChoosesTheOdbcBridge) {
    Folder f;
    ASSERT_TRUE(f.file.SaveSae("/srv/sae/Empresa01", 1, "ventas"));
    ASSERT_TRUE(f.file.SaveOdbc(AccessSettings()));
    EXPECT_EQ(ReadTextFile(f.file.FileName()), Golden("odbc_after_sae.ini"));
    EXPECT_FALSE(f.file.Sae30Mode());
    EXPECT_EQ(f.file.Query(BridgeQuery::VentaGeneral), "select c0 from t where k='$IDVENTA$'");
    EXPECT_EQ(f.file.Query(BridgeQuery::AdicionalDesglose), "select c14 from t where k='$IDVENTA$'");
    // This query is not among the wizard queries set above, so it reads back as its built-in text.
    EXPECT_EQ(f.file.Query(BridgeQuery::SalesCliente),
              "select rfc,razon,mail from dbclientes where rfc ='$IDCLIENTE$'");
    EXPECT_EQ(f.file.DataSourceName(), "ventas");
    // No Password was set, so nothing is sealed and the reader gives an empty string.
    EXPECT_EQ(f.file.ConnectionPassword(), "");
}

TEST(BridgeSettings, NoFileReadsAsOdbcModeWithEmptyKeys) {
    Folder f;
    EXPECT_FALSE(f.file.Exists());
    EXPECT_FALSE(f.file.Sae30Mode());
    EXPECT_EQ(f.file.Connection(), "");
    EXPECT_EQ(f.file.ConnectionPassword(), "");
    EXPECT_EQ(f.file.Query(BridgeQuery::FacturacionRegistra), "");
    // Reading the keys of a missing file does not create the file.
    EXPECT_FALSE(f.file.Exists()); // reading made no file
}

TEST(BridgeSettings, QueryWithLineCommentRefusesTheWholeSave) {
    Folder f;
    OdbcSettings s = AccessSettings();
    s.Queries[9] = "select a -- the labels\nfrom t where k='$IDVENTA$'";
    // A single bad query refuses the whole save, so none of the other queries reach the disk
    // either.
    EXPECT_FALSE(f.file.SaveOdbc(s));
    EXPECT_FALSE(f.file.Exists());
    s.Queries[9] = "select '--' from t where k='$IDVENTA$'"; // inside a literal: no comment
    EXPECT_TRUE(f.file.SaveOdbc(s));
}

TEST(BridgeSettings, SqlServerPasswordIsSealedApartFromTheString) {
    const std::string password = "p;a}s{s wörd";
    Folder f;
    OdbcSettings s = AccessSettings();
    s.Connection = SqlServerConnectionString("ventas", "sa", "tienda");
    s.Password = password;
    ASSERT_TRUE(f.file.SaveOdbc(s));
    const std::string text = ReadTextFile(f.file.FileName());
    // No part of the password appears in plain text. The stored string keeps an empty Password=,
    // and the sealed value sits under its own password key.
    EXPECT_EQ(text.find("a}s{s"), std::string::npos);
    EXPECT_NE(text.find("conn=Provider=MSDASQL.1;Persist Security Info=False;Data Source=ventas;User Id=sa;"
                        "Password=;Initial Catalog=tienda\n"),
              std::string::npos);
    EXPECT_NE(text.find("password=v1:"), std::string::npos);
    EXPECT_EQ(f.file.ConnectionPassword(), password);

    // bound to the company and the data source
    std::filesystem::copy_file(f.file.FileName(), f.db + "/BBB010101BBBODBC.ini");
    // The same file read under another company key gives no password.
    EXPECT_EQ(BridgeSettingsFile(f.tmp.Path(), "BBB010101BBB").ConnectionPassword(), "");
    WriteTextFile(f.file.FileName(), [&] {
        std::string t = text;
        // The 13 characters of "Source=ventas" are swapped for another data source, and the seal
        // then no longer opens.
        t.replace(t.find("Source=ventas"), 13, "Source=otras");
        return t;
    }());
    EXPECT_EQ(f.file.ConnectionPassword(), "");

    // an SAE save drops the password with the connection it belonged to
    ASSERT_TRUE(f.file.SaveOdbc(s));
    ASSERT_TRUE(f.file.SaveSae("/srv/sae", 2, "ventas"));
    EXPECT_EQ(ReadTextFile(f.file.FileName()).find("password="), std::string::npos);
}

TEST(BridgeSettings, PasswordOfAnOlderFileMovesIntoItsSealedKey) {
    Folder f;
    // This is a file of the older layout, with its [OBDC] section and a password holding ';' and
    // '}' in plain text.
    WriteTextFile(f.file.FileName(),
                  "[OBDC]\nconn=Provider=MSDASQL.1;Persist Security Info=False;Data Source=ventas;"
                  "User Id=sa;Password=se;cr}eto;Initial Catalog=tienda\n\n[SAE3.0]\nconn=0\n");
    EXPECT_EQ(f.file.Connection(), "Provider=MSDASQL.1;Persist Security Info=False;Data Source=ventas;User "
                                   "Id=sa;Password=;Initial Catalog=tienda");
    // Reading the file rewrote it without the plain password, and a fresh reader finds the same
    // sealed value.
    EXPECT_EQ(ReadTextFile(f.file.FileName()).find("cr}eto"), std::string::npos);
    EXPECT_EQ(f.file.ConnectionPassword(), "se;cr}eto");
    EXPECT_EQ(BridgeSettingsFile(f.tmp.Path(), kClave).ConnectionPassword(), "se;cr}eto");
}

TEST(BridgeSettings, ConnectionStrings) {
    EXPECT_EQ(AccessConnectionString("ventas"),
              "Provider=MSDASQL.1;Persist Security Info=False;Data Source=ventas");
    // The key matches without regard to letter case or surrounding blanks, the value is trimmed,
    // and a missing key gives "".
    EXPECT_EQ(ConnectionValue("Provider=MSDASQL.1; data source = ventas ;User Id=sa", "Data Source"),
              "ventas");
    EXPECT_EQ(ConnectionValue("Provider=MSDASQL.1", "User Id"), "");
    EXPECT_TRUE(ConnectionNameAcceptable("ventas 2024"));
    EXPECT_FALSE(ConnectionNameAcceptable("ventas;PWD=x"));
    std::string safe, password;
    // The string SqlServerConnectionString builds gives false: nothing is split.
    EXPECT_FALSE(SplitStoredPassword(SqlServerConnectionString("v", "sa", "db"), safe, password));
    // On its own, SplitStoredPassword stops the password at the first ';' and leaves the rest of
    // the string in place.
    ASSERT_TRUE(SplitStoredPassword("Data Source=v;Password=a;b", safe, password));
    EXPECT_EQ(password, "a");
    EXPECT_EQ(safe, "Data Source=v;Password=;b");
}
