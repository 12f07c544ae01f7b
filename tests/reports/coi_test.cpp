// The COI 5.x policies: the income line byte for byte, the names for one- and two-digit days, the
// pairs exchanged for cancelled rows, the branch and day chosen with bound values, and the window
// with its settings file and its refusal of an account that is not ten digits.

#include "MonthFixture.h"

#include "CoiPolicy.h"
#include "IniFiles.h"
#include "Unit23.h"
#include "WindowsToCome.h"

#include <filesystem>

namespace fs = std::filesystem;
using namespace CoiPolicy;

namespace {

// The whole income file of the sale of day 5 of March 2012, as COI 5.x reads it.
const char* const kGoldenIncome =
    R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="VersionCOI" fieldtype="i2"/><FIELD attrname="TipoPoliz" fieldtype="string" WIDTH="2"/><FIELD attrname="DiaPoliz" fieldtype="string" WIDTH="2"/><FIELD attrname="ConcepPoliz" fieldtype="string" WIDTH="120"/><FIELD attrname="Partidas" fieldtype="nested"><FIELDS><FIELD attrname="Cuenta" fieldtype="string" WIDTH="21"/><FIELD attrname="Depto" fieldtype="i4"/><FIELD attrname="ConceptoPol" fieldtype="string" WIDTH="120"/><FIELD attrname="Monto" fieldtype="r8"/><FIELD attrname="TipoCambio" fieldtype="r8"/><FIELD attrname="DebeHaber" fieldtype="string" WIDTH="1"/></FIELDS><PARAMS/></FIELD></FIELDS><PARAMS/></METADATA><ROWDATA><ROW VersionCOI="50" TipoPoliz="Ig" DiaPoliz="05" ConcepPoliz="ventas del dia"><Partidas><ROWPartidas Cuenta="1000000001" Depto="0" ConceptoPol="Documento A1 Expedido a XAXX010101000" Monto="1160.00" TipoCambio="1" DebeHaber="D"/><ROWPartidas Cuenta="2000000001" Depto="0" ConceptoPol="Documento A1 Expedido a XAXX010101000" Monto="1160.00" TipoCambio="1" DebeHaber="H"/></Partidas></ROW></ROWDATA></DATAPACKET> )";

// The third value is the one InvalidAccount reports as index 2 when COVC is shortened.
const TAccounts kAccounts{"2000000001", "1000000001", "2000000002", "4000000001"};

class CoiTest : public MonthFixture {
protected:
    void SetUp() override {
        MonthFixture::SetUp();
        // Moves are dated 2012, so March 2012 gets its own movtos table. April has none, which is
        // why ReadMovements for April returns no value.
        CreateCatalogueTable(session, *Catalogue::FindTable("movtos"), kClave, 3, 2012);
        // Two branches; their sucalias values, MATRIZ and NORTE, become the window's pick list.
        Exec("insert into " + QuoteIdent(Table("dbsucursales")) +
             " (sucname, sucalias, tipo, muni, edo, pais, cadu, seriecer, sello, certi, pass) values "
             "('Oficina', 'MATRIZ', 'M', 'm', 'e', 'p', 'c', 's', 's', 'c', 'p'), "
             "('Norte', 'NORTE', 'S', 'm', 'e', 'p', 'c', 's', 's', 'c', 'p')");
    }
    void Move(const std::string& branch, const std::string& day, const std::string& tipo,
              const std::string& concepto, const std::string& amount, int cancel = 0) {
        // The amount goes in as raw SQL text, so callers pass a number such as "1160".
        Exec("insert into " + QuoteIdent(Table("movtos", {3, 2012})) +
             " (sucname, fecha, tipo, concep, monto, cancel) values ('" + branch + "', '" + day + "', '" +
             tipo + "', '" + concepto + "', " + amount + ", " + std::to_string(cancel) + ")");
    }
    // Files land in home's out folder, which only the window test creates.
    std::string Out(const std::string& name) { return home.File("out/" + name); }
};

TEST_F(CoiTest, TheIncomePolicyOfOneSaleIsTheGoldenLine) {
    Move("MATRIZ", "2012-03-05", "V", "Documento A1 Expedido a XAXX010101000", "1160");
    const TDateTime day = EncodeDate(2012, 3, 5);
    // An empty value here would mean the month's table was not found.
    const auto moves = ReadMovements(session, kClave, "MATRIZ", day);
    ASSERT_TRUE(moves);
    EXPECT_EQ(PolicyText(TKind::Income, 5, kAccounts, *moves), kGoldenIncome);
    // A V move belongs only to the income policy, so the egress text is empty.
    EXPECT_EQ(PolicyText(TKind::Egress, 5, kAccounts, *moves), ""); // nothing for the egress file
    // The day has no padding in the name (5 gives _5_), while DiaPoliz in the text is "05".
    EXPECT_EQ(BaseName(kClave, "MATRIZ", day, TKind::Income),
              "AAA010101AAA_MATRIZ_5_3_2012_Poliza_de_Ingreso");
    EXPECT_EQ(BaseName(kClave, "MATRIZ", EncodeDate(2012, 3, 12), TKind::Egress),
              "AAA010101AAA_MATRIZ_12_3_2012_Poliza_de_Egreso");
    // DiaPoliz follows the day argument, not the moves' date.
    EXPECT_NE(PolicyText(TKind::Income, 12, kAccounts, *moves).find("DiaPoliz=\"12\""), std::string::npos);
    // No table for the month: no value at all.
    EXPECT_FALSE(ReadMovements(session, kClave, "MATRIZ", EncodeDate(2012, 4, 5)));
}

TEST_F(CoiTest, PairsByTypeAndExchangedForACancelledRow) {
    struct Case {
        const char* tipo;
        int cancel;
        TKind kind;
        const char* debit;
        const char* credit;
    };
    // Each type belongs to one kind only. A nonzero cancel (1, or 2 for VC) swaps debit and
    // credit: V gives 1000000001/2000000001, and when cancelled gives 2000000001/1000000001.
    const Case cases[] = {
        {"V", 0, TKind::Income, "1000000001", "2000000001"},
        {"V", 1, TKind::Income, "2000000001", "1000000001"},
        {"VC", 0, TKind::Income, "4000000001", "2000000002"},
        {"VC", 2, TKind::Income, "2000000002", "4000000001"},
        {"PVC", 0, TKind::Income, "1000000001", "4000000001"},
        {"PVC", 1, TKind::Income, "4000000001", "1000000001"},
        {"NC", 0, TKind::Egress, "2000000001", "1000000001"},
        {"NC", 1, TKind::Egress, "1000000001", "2000000001"},
        {"NCC", 0, TKind::Egress, "2000000002", "4000000001"},
        {"NCC", 1, TKind::Egress, "4000000001", "2000000002"},
        {"CPVC", 0, TKind::Egress, "4000000001", "1000000001"},
        {"CPVC", 1, TKind::Egress, "1000000001", "4000000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tipo) + " cancel " + std::to_string(c.cancel));
        std::string debit, credit;
        // The movement is built in field order: tipo, concep, amount, cancel.
        ASSERT_TRUE(
            AccountPair(kAccounts, c.kind, {c.tipo, "x", Currency::FromDouble(1), c.cancel}, debit, credit));
        EXPECT_EQ(debit, c.debit);
        EXPECT_EQ(credit, c.credit);
        const TKind other = c.kind == TKind::Income ? TKind::Egress : TKind::Income;
        // The same movement under the other kind yields no pair.
        EXPECT_FALSE(
            AccountPair(kAccounts, other, {c.tipo, "x", Currency::FromDouble(1), c.cancel}, debit, credit));
    }
    std::string d, h;
    // An unknown type gives no pair at all.
    EXPECT_FALSE(AccountPair(kAccounts, TKind::Income, {"X", "x", Currency::FromDouble(1), 0}, d, h));

    // The sale and its cancellation the same day: two pairs, the second exchanged; amounts with
    // two decimals and a leading minus; entities in the concepto.
    const std::string text = PolicyText(
        TKind::Income, 5, kAccounts,
        {{"V", "A & <B> \"C\"", Currency::FromDouble(1160), 0}, {"V", "A", Currency::FromDouble(-3.5), 1}});
    // The sale keeps its normal order, and its concept goes into the pair unescaped.
    EXPECT_NE(text.find(CoiPolicyEntryPair("1000000001", "2000000001", "A & <B> \"C\"", "1160.00")),
              std::string::npos);
    // &, < and " become entities; > is left as is.
    EXPECT_NE(text.find("ConceptoPol=\"A &amp; &lt;B> &quot;C&quot;\""), std::string::npos);
    // The cancelled sale puts the sales account on D, and -3.5 prints as -3.50.
    EXPECT_NE(
        text.find(
            R"(<ROWPartidas Cuenta="2000000001" Depto="0" ConceptoPol="A" Monto="-3.50" TipoCambio="1" DebeHaber="D"/>)"),
        std::string::npos);
}

TEST_F(CoiTest, AccountValuesAreCleanedAndMustHaveTenDigits) {
    // Spaces and dashes are dropped, leaving the ten digits.
    EXPECT_EQ(CleanAccount(" 110-000-0001 "), "1100000001");
    // -1 means every account has ten digits.
    EXPECT_EQ(InvalidAccount(kAccounts), -1);
    TAccounts short1 = kAccounts;
    short1.COVC = "110000000";
    // Nine digits in the third account: index 2.
    EXPECT_EQ(InvalidAccount(short1), 2);
}

TEST_F(CoiTest, OnlyTheBranchAndDayChosenAreRead_ValuesBound) {
    Move("MATRIZ", "2012-03-05", "V", "uno", "10");
    Move("NORTE", "2012-03-05", "V", "otra sucursal", "20");
    Move("MATRIZ", "2012-03-06", "V", "otro dia", "30");
    Move("MATRIZ", "2012-03-05", "T", "otro tipo", "40");
    Move("MATRIZ", "2012-03-05", "NC", "nota", "50");
    const auto moves = ReadMovements(session, kClave, "MATRIZ", EncodeDate(2012, 3, 5));
    ASSERT_TRUE(moves);
    // Five rows, three of them MATRIZ on 5 March. The type is not filtered, so T and NC stay,
    // while NORTE and the 6th are dropped.
    ASSERT_EQ(moves->size(), 3u);
    EXPECT_EQ((*moves)[0].concep, "uno");
    EXPECT_EQ((*moves)[1].tipo, "T");
    // A branch text that would close the quote is a plain value.
    const auto pasted = ReadMovements(session, kClave, "x' or '1'='1", EncodeDate(2012, 3, 5));
    ASSERT_TRUE(pasted);
    EXPECT_TRUE(pasted->empty());
}

TEST_F(CoiTest, TheWindowSavesTheAccountsAndWritesBothFiles) {
    // The window writes into out, so the folder must exist first.
    home.MakeFolder("out");
    Move("MATRIZ", "2012-03-05", "V", "Documento A1 Expedido a XAXX010101000", "1160");
    // The concept is stored as written here; the egress file must hold it as the single byte \xD1.
    Move("MATRIZ", "2012-03-05", "NC", "Nota Ñ", "116");
    {
        // The block ends before the window opens, so the window reads the file after this TIniFile
        // is gone. COV is stored with dashes, and COVC is left out.
        TIniFile ini(SettingsPath(kClave));
        ini.WriteString("Cuentas", "COV", "200-000-0001");
        ini.WriteString("Cuentas", "CDV", "1000000001");
        ini.WriteString("Cuentas", "CDVC", "4000000001");
    }
    VentanaPorVenir::AbreForm23();
    ASSERT_NE(Form23, nullptr);
    TForm23& w = *Form23;
    EXPECT_EQ(w.Caption(), "Exportar a COI 5.x");
    EXPECT_EQ(w.ValueListEditor1->Values("Sucursal/Matriz"), "MATRIZ");
    EXPECT_EQ(w.ValueListEditor1->ItemProps("Sucursal/Matriz").PickList,
              (std::vector<std::string>{"MATRIZ", "NORTE"}));
    // The stored value is shown as saved, dashes included.
    EXPECT_EQ(w.ValueListEditor1->Values("Cuenta Origen Ventas"), "200-000-0001");
    // COVC was never written, so its row is blank.
    EXPECT_EQ(w.ValueListEditor1->Values("Cuenta Origen Ventas Credito"), "");
    // The mask accepts ten digits only.
    EXPECT_EQ(w.ValueListEditor1->ItemProps("Cuenta Destino Ventas").EditMask, "0000000000");
    w.DateTimePicker1->SetDate(EncodeDate(2012, 3, 5));

    // A missing account: a warning naming its row, nothing saved, no file.
    dialogs.AnswerFile(Out("propuesto.Pol"));
    w.Action1Execute(nullptr);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].icon, MsgIcon::Warning);
    EXPECT_NE(dialogs.Messages()[0].text.find("\"Cuenta Origen Ventas Credito\""), std::string::npos);
    // The refused attempt saved nothing, so COV keeps its dashed form.
    EXPECT_EQ(TIniFile(SettingsPath(kClave)).ReadString("Cuentas", "COV", ""), "200-000-0001");
    // Nothing was written to out.
    EXPECT_TRUE(fs::is_empty(home.File("out")));

    w.ValueListEditor1->SetValues("Cuenta Origen Ventas Credito", "2000000002");
    dialogs.AnswerFile(Out("propuesto.Pol"));
    w.Action1Execute(nullptr);
    // The only message is still the earlier warning.
    EXPECT_EQ(dialogs.Messages().size(), 1u); // nothing more shown
    // The last dialog is the save-file one, captioned with the window's title.
    const DialogCall& save = dialogs.Calls()[dialogs.Calls().size() - 1];
    EXPECT_EQ(save.kind, DialogCall::Kind::SaveFile);
    EXPECT_EQ(save.caption, "Exportar a COI 5.x");
    const TIniFile ini(SettingsPath(kClave));
    // Saving stores the cleaned account without dashes.
    EXPECT_EQ(ini.ReadString("Cuentas", "COV", ""), "2000000001");
    EXPECT_EQ(ini.ReadString("Cuentas", "COVC", ""), "2000000002");
    // The files are named from BaseName plus .Pol, not from the answered name; the income file
    // matches the golden text byte for byte.
    EXPECT_EQ(ReadBytes(Out("AAA010101AAA_MATRIZ_5_3_2012_Poliza_de_Ingreso.Pol")), kGoldenIncome);
    const std::string egress = ReadBytes(Out("AAA010101AAA_MATRIZ_5_3_2012_Poliza_de_Egreso.Pol"));
    // The egress policy carries type Eg and the zero-padded day.
    EXPECT_NE(egress.find("TipoPoliz=\"Eg\" DiaPoliz=\"05\""), std::string::npos);
    EXPECT_NE(egress.find("ConceptoPol=\"Nota \xD1\""), std::string::npos); // Windows-1252
    EXPECT_EQ(w.ProgressBar1->Position(), 4);
    w.Close();
}

} // namespace
