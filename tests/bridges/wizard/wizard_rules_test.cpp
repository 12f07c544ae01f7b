// The bridge settings wizard's rules without its window: the steps as a table of query tests, and
// the query test on an SQLite data source with scripted input boxes.
#include "BridgeConnection.h"
#include "OdbcFolder.h"
#include "QueryTest.h"
#include "ScriptedDialogs.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Members of the family by box.
enum Box {
    // Each value indexes QueryFamily(); Labels is 9 because no case here uses index 8.
    Sale = 0,
    Installment = 1,
    Lines = 2,
    Customs = 3,
    Property = 4,
    Taxes = 5,
    Customer = 6,
    Address = 7,
    Labels = 9
};

// Reports one member's bit, group and step to the steps, so the table below can list boxes instead
// of those three numbers.
void Tested(WizardSteps& steps, Box box) {
    const QueryMember& m = QueryFamily()[box];
    steps.QueryTested(m.Bit, m.Group, m.Step);
}

} // namespace

// Each case starts a fresh WizardSteps at step 2 and feeds it the listed boxes in order. The step
// can also go back: from step 5 a lone Sale returns to 3. After step 8 a lone Sale leaves the step
// at 8, while Sale then Installment returns it to 3.
TEST(WizardSteps, StepsByTheQueriesTested) {
    struct Case {
        const char* Name;
        std::vector<Box> Tests;
        int Step;
    };
    const Case cases[] = {
        {"sale alone", {Sale}, 2},
        {"sale and installment", {Sale, Installment}, 3},
        {"installment and sale", {Installment, Sale}, 3},
        {"customs alone", {Sale, Installment, Lines, Taxes, Customs}, 4},
        {"customs and property account", {Sale, Installment, Lines, Taxes, Customs, Property}, 5},
        {"property account and customs", {Sale, Installment, Taxes, Lines, Property, Customs}, 5},
        {"sale again at step 5", {Sale, Installment, Lines, Taxes, Customs, Property, Sale}, 3},
        {"then taxes", {Sale, Installment, Lines, Taxes, Customs, Property, Sale, Taxes}, 4},
        {"then customs", {Sale, Installment, Lines, Taxes, Customs, Property, Sale, Customs}, 5},
        {"customer and address", {Sale, Installment, Lines, Taxes, Customs, Property, Customer, Address}, 8},
        {"sale alone after step 8",
         {Sale, Installment, Lines, Taxes, Customs, Property, Customer, Address, Sale},
         8},
        {"sale and installment after step 8",
         {Sale, Installment, Lines, Taxes, Customs, Property, Customer, Address, Sale, Installment},
         3},
        {"an additional query", {Labels}, 9},
    };
    for (const auto& c : cases) {
        // Names the failing case in the report, since every case shares the same assertion.
        SCOPED_TRACE(c.Name);
        WizardSteps steps;
        steps.SetWizardStep(2); // connection tested
        for (Box b : c.Tests)
            Tested(steps, b);
        // Only the step after the last box is checked; the steps in between are not.
        EXPECT_EQ(steps.WizardStep(), c.Step);
    }
}

// A page is enabled exactly when the step is at least its entry in first. Step 5, for example,
// enables pages 0 to 4, while pages 5 to 7 wait for step 8.
TEST(WizardSteps, PagesOfEachStep) {
    // the first step at which each page responds, in page order
    const int first[kWizardPageCount] = {1, 2, 3, 4, 5, 8, 8, 8, 9};
    for (int step : {1, 2, 3, 4, 5, 8, 9, 3}) {
        // Each step is set directly on a fresh WizardSteps, with no query tested.
        WizardSteps steps;
        steps.SetWizardStep(uint8_t(step));
        for (int p = 0; p < kWizardPageCount; ++p)
            EXPECT_EQ(steps.PageEnabled(WizardPage(p)), step >= first[p]) << "step " << step << " page " << p;
    }
    WizardSteps steps;
    // Group 4 is incomplete after bits 64 and 4 and complete once 128 is added, so 128 is among
    // the bits it needs.
    steps.MarkQueryTested(64);
    steps.MarkQueryTested(4);
    EXPECT_FALSE(steps.IsStepGroupComplete(4));
    steps.MarkQueryTested(128);
    EXPECT_TRUE(steps.IsStepGroupComplete(4));
    EXPECT_EQ(steps.TestedQueries(), 0); // group 4 clears every bit
    // With every bit cleared, group 5 reports incomplete.
    EXPECT_FALSE(steps.IsStepGroupComplete(5));
}

// QueryTest is declared after conn, set and steps. Members are built in declaration order, so
// those three exist before test is constructed with them.
class QueryTestOnSqlite : public ::testing::Test {
protected:
    TempFolder tmp;
    OdbcFolder odbc;
    ScriptedDialogs dialogs;
    TADOConnection conn;
    TADODataSet set;
    WizardSteps steps;
    QueryTest test{conn, set, steps};

    void SetUp() override {
        // The counter gives each test in the process a new source name.
        static int sources = 0;
        const std::string dsn = "wizard" + std::to_string(++sources);
        odbc.AddSource(dsn, "SQLite3", {{"Database", tmp.File("ventas.sqlite")}});
        conn.SetConnectionString(AccessConnectionString(dsn));
        conn.Execute("CREATE TABLE venta (id VARCHAR(20), total DOUBLE, cliente VARCHAR(13))");
        conn.Execute("INSERT INTO venta VALUES ('V-1', 116.5, 'XAXX010101000')");
        // The doubled quote stores the id V'2, which the first test looks up through a
        // placeholder.
        conn.Execute("INSERT INTO venta VALUES ('V''2', 10, 'XAXX010101000')");
        // Closed so each test starts with no open connection; the test checks that Run leaves it
        // closed too.
        conn.Close();
        // Step 2, as after a successful connection test, so query results can move the steps.
        steps.SetWizardStep(2);
    }
};

TEST_F(QueryTestOnSqlite, RowsShownBitSetAndMessages) {
    const QueryMember& sale = QueryFamily()[Sale];
    // Queues the answer before Run, which asks for it through the input box.
    dialogs.AnswerInput("V'2");
    // The placeholder appears twice but the input box is asked once, as checked next. The single
    // quote in V'2 still matches the stored id rather than ending the literal.
    ASSERT_TRUE(test.Run(sale, "select id, total from venta where id = '$IDVENTA$' or id = '$IDVENTA$'"));
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    EXPECT_EQ(dialogs.Calls()[0].caption, "IDVenta");
    EXPECT_EQ(dialogs.Calls()[0].text, "Capture un valor para le IDVENTA y pruebe su consulta");
    ASSERT_EQ(set.FieldCount(), 2);
    EXPECT_EQ(set.FieldName(1), "total");
    // One row, because both conditions match the same id.
    ASSERT_EQ(set.RecordCount(), 1);
    EXPECT_EQ(set.Value(0), "V'2");
    EXPECT_EQ(set.Value(1), "10");
    // Sale's bit is the only one set.
    EXPECT_EQ(steps.TestedQueries(), 1);
    EXPECT_FALSE(conn.Connected());

    dialogs.ClearCalls();
    // A query without the member's placeholder is refused before any input box opens, with a
    // warning that names the placeholder.
    EXPECT_FALSE(test.Run(sale, "select * from venta"));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Indique el campo $IDVENTA$");
    EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::Warning);

    // An empty answer and a cancelled box, given by the empty optional, both end in the same
    // message.
    for (std::optional<std::string> answer : {std::optional<std::string>(""), std::optional<std::string>()}) {
        dialogs.ClearCalls();
        dialogs.AnswerInput(answer);
        EXPECT_FALSE(test.Run(QueryFamily()[Customer], "select * from venta where cliente = '$IDCLIENTE$'"));
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(dialogs.Messages()[0].text, "Debe de ingresar un RFC válido");
    }

    dialogs.ClearCalls();
    dialogs.AnswerInput("V-1");
    EXPECT_FALSE(
        test.Run(QueryFamily()[Installment], "select * from nada where id = '$IDCOMPROBANTEPARCIALIDAD$'"));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    // What the engine named is what the query's author must mend.
    EXPECT_EQ(dialogs.Messages()[0].text, "Error en la consulta: no existe la tabla \"nada\".");
    EXPECT_EQ(steps.TestedQueries(), 1); // no bit for a failed test
    EXPECT_FALSE(conn.Connected());

    // a bare placeholder takes only a number
    dialogs.ClearCalls();
    // This answer is not a number, so the query is refused.
    dialogs.AnswerInput("1 or 1=1");
    EXPECT_FALSE(
        test.Run(QueryFamily()[Installment], "select * from venta where total > $IDCOMPROBANTEPARCIALIDAD$"));
    EXPECT_EQ(dialogs.Messages().at(0).text, "Error en la consulta: el valor de prueba no puede ir donde la "
                                             "consulta pone $IDCOMPROBANTEPARCIALIDAD$.");

    dialogs.ClearCalls();
    // 100 is a number; total > 100 keeps only the 116.5 row.
    dialogs.AnswerInput("100");
    EXPECT_TRUE(
        test.Run(QueryFamily()[Installment], "select * from venta where total > $IDCOMPROBANTEPARCIALIDAD$"));
    EXPECT_EQ(set.RecordCount(), 1);
    // Sale's bit from the first Run plus Installment gives step 3, as in the rules table.
    EXPECT_EQ(steps.WizardStep(), 3);
    // Every queued answer was used.
    EXPECT_TRUE(dialogs.AllAnswered());
}
