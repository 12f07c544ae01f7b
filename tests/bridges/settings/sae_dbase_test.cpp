// The generated SAE 3.0 queries run unchanged on the dBase tables of a SAE data folder.

#include "Db.h"
#include "DbfFixture.h"
#include "Format.h"
#include "QueryPlaceholders.h"
#include "SaeQueries.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Rowset = std::vector<std::vector<std::string>>;

// Each test writes its dBase tables into its own temporary folder, and every query runs through
// this fixture's session.
class SaeDbaseTest : public ::testing::Test {
protected:
    // The query with its placeholders bound, run on the folder: column names, then the rows.
    Rowset Run(const std::string& query, const std::string& key, const std::string& docType,
               std::vector<std::string>* names = nullptr) {
        // Every run binds both the sale key and the document type, whichever of the two the query
        // uses.
        const auto bound = BindPlaceholders(query, {{"$IDVENTA$", key}, {"$IDDOC$", docType}});
        EXPECT_TRUE(bound.has_value());
        TQuery q(session);
        // The folder path with a trailing slash is the database, so table names in the queries,
        // such as FACT03, are resolved as files inside it.
        q.SetDatabaseName(tmp.Path() + "/");
        q.SQL.SetText(bound->Sql);
        for (size_t i = 0; i < bound->Values.size(); ++i)
            q.Params()[int(i)].SetAsString(bound->Values[i]);
        q.Open();
        // Names are appended, not replaced, so a caller that reuses the vector clears it between
        // runs.
        if (names)
            for (int i = 0; i < q.FieldCount(); ++i)
                names->push_back(q.Fields[i].FieldName());
        Rowset rows;
        // Rows are read from where Open leaves the cursor, and every field is taken as text.
        for (; !q.Eof(); q.Next()) {
            rows.emplace_back();
            for (int i = 0; i < q.FieldCount(); ++i)
                rows.back().push_back(q.Fields[i].AsString());
        }
        return rows;
    }

    TempFolder tmp;
    TSession session;
};

// Two lines of one sale: PRECIO 100 with a discount of 10 %, PRECIO 50 (2 x 25); IVA 16, IEPS 0.
SaeData SaleWithTwoLines() {
    // The rows ending in true appear in no expected result: the second F header of 123, the third
    // line of 123 and ART3. Header totals follow subtotal − discount + IEPS + IVA, for example 150
    // − 10 + 0 + 22.4 = 162.4.
    SaeData d;
    d.sales = {{"123", "F", "20120815", "20120914", 150, 10, 0, 22.4, "C1"},
               {"123", "F", "20120101", "20120101", 999, 0, 0, 0, "C1", true},
               {"123", "D", "20120820", "20120820", 50, 0, 0, 8, "C1"},
               {"O'1", "F", "20120816", "20120816", 10, 0, 0, 1.6, "C2"}};
    d.lines = {{"123", "F", "ART1", 1, 100, 10, 0, 16},
               {"123", "F", "ART2", 2, 25, 0, 0, 16},
               {"123", "F", "ART1", 5, 5, 0, 0, 16, true},
               {"123", "D", "ART2", 2, 25, 0, 0, 16},
               {"O'1", "F", "ART2", 1, 10, 0, 0, 16}};
    d.articles = {
        {"ART1", "café & té", "kg"}, {"ART2", "Azúcar Ñandú", "pz"}, {"ART3", "borrado", "pz", true}};
    return d;
}

// The tax rows folded by rate as the bridge window does: base = PRECIO less its discount; IEPS on
// the base, IVA on the base with its IEPS.
std::vector<std::vector<std::string>> TaxesByRate(const Rowset& rows) {
    // Vectors of pairs keep each rate in the order it is first seen. The rate is the column text
    // itself, so "16" and "16.0" would be kept apart.
    std::vector<std::pair<std::string, double>> ieps, iva;
    const auto add = [](auto& map, const std::string& rate, double amount) {
        for (auto& [r, a] : map)
            if (r == rate) {
                a += amount;
                return;
            }
        map.push_back({rate, amount});
    };
    for (const auto& r : rows) {
        // Columns are the line amount, then discount, IEPS and IVA as percentages, so each
        // percentage is divided by 100.
        const double p = std::stod(r[0]), d = std::stod(r[1]) / 100, e = std::stod(r[2]) / 100,
                     v = std::stod(r[3]) / 100;
        const double base = p - p * d;
        add(ieps, r[2], base * e);
        add(iva, r[3], (base + base * e) * v);
    }
    std::vector<std::vector<std::string>> out;
    for (const auto& [rate, amount] : ieps)
        out.push_back({"IEPS", rate, FloatToStr(amount)});
    for (const auto& [rate, amount] : iva)
        out.push_back({"IVA", rate, FloatToStr(amount)});
    return out;
}

TEST_F(SaeDbaseTest, QueriesOfCompanyThreeReadTheSale) {
    WriteSaeTables(tmp.Path(), SaleWithTwoLines(), {3, kDbfWindows1252, false, false});
    const SaeQueries q = GenerateSaeQueries(3);

    std::vector<std::string> names;
    // CVE_DOC comes back as 20 characters, with the key after 17 blanks. Dates come back as
    // day/month/year without leading zeros.
    EXPECT_EQ(Run(q.Venta, "123", "F", &names), (Rowset{{std::string(17, ' ') + "123", "150", "10", "162.4",
                                                         "0", "22.4", "15/8/2012", "14/9/2012", "F"}}));
    EXPECT_EQ(names, (std::vector<std::string>{"CVE_DOC", "subtotal", "descuento", "total", "TIEPS", "TIVA",
                                               "FECHA_DOC", "FECHA_VEN", "TIP_DOC"}));

    const Rowset taxes = Run(q.Imp, "123", "F");
    // The second line's amount is already CANTIDAD × PRECIO, 2 × 25 = 50.
    EXPECT_EQ(taxes, (Rowset{{"100", "10", "0", "16"}, {"50", "0", "0", "16"}}));
    // The bases are 100 − 10 % = 90 and 50. IEPS is 0, and IVA is 90 × 0.16 + 50 × 0.16 = 14.4 + 8
    // = 22.4, the header's TIVA.
    EXPECT_EQ(TaxesByRate(taxes), (Rowset{{"IEPS", "0", "0"}, {"IVA", "16", "22.4"}}));

    names.clear();
    EXPECT_EQ(Run(q.Detalle, "123", "F", &names),
              (Rowset{{"ART1", "kg", "café & té", "1", "100", "100", "T", "16", "0"},
                      {"ART2", "pz", "Azúcar Ñandú", "2", "25", "50", "T", "16", "0"}}));
    EXPECT_EQ(names, (std::vector<std::string>{"ID", "UNIDAD", "DESCRIP", "CANTIDAD", "PRECIO", "IMPORTE",
                                               "IVA", "TIVA", "TIEPS"}));

    // The credit note of the same key: its own header (equal dates) and lines.
    EXPECT_EQ(Run(q.Venta, "123", "D"), (Rowset{{std::string(17, ' ') + "123", "50", "0", "58", "0", "8",
                                                 "20/8/2012", "20/8/2012", "D"}}));
    EXPECT_EQ(Run(q.Imp, "123", "D"), (Rowset{{"50", "0", "0", "16"}}));
    // A hand-written header query with its type rewritten for a credit note.
    std::string own =
        "select cve_doc,(can_tot)as subtotal from FACT03 where TRIM(cve_doc)='$IDVENTA$' and tip_doc='F'";
    // The four characters "='F'" become "='D'", so this header query now picks the credit note.
    own.replace(own.find("='F'"), 4, "='D'");
    // TRIM on cve_doc lets the padded stored key match the bare "123".
    EXPECT_EQ(Run(own, "123", "D"), (Rowset{{std::string(17, ' ') + "123", "50"}}));

    // A key with an apostrophe is a value like any other; a key that matches nothing gives no row.
    EXPECT_EQ(Run(q.Imp, "O'1", "F"), (Rowset{{"10", "0", "0", "16"}}));
    // Each of the three generated queries gives no row for an unknown key.
    for (const std::string& text : {q.Venta, q.Imp, q.Detalle})
        EXPECT_TRUE(Run(text, "999", "F").empty());
}

TEST_F(SaeDbaseTest, QueriesOfCompanyTwelveReadLowerCaseDosFiles) {
    SaeData d;
    d.sales = {{"A-7", "F", "20121231", "20121231", 80, 0, 8, 12.8, "C9"}};
    d.lines = {{"A-7", "F", "X1", 4, 20, 0, 10, 16}, {"A-7", "F", "X1", 1, 1, 0, 0, 0, true}};
    d.articles = {{"X1", "Pingüino Ñoño", "caja"}};
    // With these options the table files are written with lower-case names, as the check on
    // fayt12.dbf shows.
    WriteSaeTables(tmp.Path(), d, {12, kDbfCp850, true, true});
    ASSERT_TRUE(FileExists(tmp.File("fayt12.dbf")));
    const SaeQueries q = GenerateSaeQueries(12);

    EXPECT_EQ(Run(q.Venta, "A-7", "F"), (Rowset{{std::string(17, ' ') + "A-7", "80", "0", "100.8", "8",
                                                 "12.8", "31/12/2012", "31/12/2012", "F"}}));
    const Rowset taxes = Run(q.Imp, "A-7", "F");
    EXPECT_EQ(taxes, (Rowset{{"80", "0", "10", "16"}}));
    // The base is 80. IEPS is 80 × 10 % = 8, and IVA is (80 + 8) × 16 % = 14.08.
    EXPECT_EQ(TaxesByRate(taxes), (Rowset{{"IEPS", "10", "8"}, {"IVA", "16", "14.08"}}));
    EXPECT_EQ(Run(q.Detalle, "A-7", "F"),
              (Rowset{{"X1", "caja", "Pingüino Ñoño", "4", "20", "80", "T", "16", "10"}}));
    EXPECT_TRUE(Run(q.Detalle, "A-8", "F").empty());
}

} // namespace
