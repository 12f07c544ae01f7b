// The issuing road: the CFDI texts it assembles for each kind of invoice, stamped by the test
// stamping service and filed; the rows it writes; its failure table with the scripted dialogs; the
// filing's failures after the stamp; the unattended mode; the test stamping and the TXT export.

#include "JournalChecks.h"
#include "RoadFixture.h"

#include "AdvancedSettings.h"
#include "CodePage.h"
#include "CompanyInstallmentFile.h"
#include "ExchangeRates.h"
#include "FileContents.h"
#include "Format.h"
#include "FullDisk.h"
#include "GoldenCases.h"
#include "IssueFiling.h"
#include "IssueJournal.h"
#include "IssuePdf.h"
#include "IssuedChecks.h"
#include "KilledTransaction.h"
#include "Pelvora.h"
#include "ReadOnlyFolder.h"
#include "RunChecks.h"
#include "SelloSucursal.h"
#include "StampChain.h"
#include "TQuery.h"
#include "TSession.h"
#include "TestProcess.h"
#include "bstr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include <sys/wait.h>

namespace fs = std::filesystem;
using roadtest::CashSnapshot;
using namespace issuedcheck;

namespace {

struct GoldenCase {
    const char* name;
    std::function<void(TIssueSnapshot&, const std::string& home)> make;
};

void Totals(TIssueSnapshot& s, double subtotal, double iva, double total) {
    s.totals.subtotal = subtotal;
    s.totals.iva = iva;
    s.totals.total = total;
}

const GoldenCase kCases[] = {
    {"cash", [](TIssueSnapshot&, const std::string&) {}},
    {"credit_pagare",
     [](TIssueSnapshot& s, const std::string&) {
         s.credit = true;
         s.showPagare = true;
         s.interest = "2.5";
     }},
    {"credit_note", [](TIssueSnapshot& s, const std::string&) { s.creditNote = true; }},
    {"usd",
     [](TIssueSnapshot& s, const std::string& home) {
         std::ofstream(home + "/divisas.ini")
             << "[DivisasVenta]\nUSD=13.5\nEUR=15.2\n[DivisasCompra]\nUSD=12.5\n";
         s.currency = 1;
         s.concepts[0].precio = "43.105";
         s.concepts[0].importe = "86.21";
         Totals(s, 86.21, 13.79, 100);
     }},
    {"installment_parent", [](TIssueSnapshot& s, const std::string&) { roadtest::InstallmentParent(s); }},
    {"installment_2_of_5",
     [](TIssueSnapshot& s, const std::string&) { roadtest::SecondOfFiveInstallments(s); }},
    {"issh",
     [](TIssueSnapshot& s, const std::string&) {
         roadtest::LodgingTax(s);
         s.totals.localTransferredTotal = 3;
         s.totals.total = 119;
     }},
    {"rsf_isn_local",
     [](TIssueSnapshot& s, const std::string&) {
         roadtest::RsfAndLocalTaxes(s);
         roadtest::PayrollTax(s);
         s.totals.localRetainedTotal = 6.5;
         s.totals.total = 110.5;
     }},
    {"donee",
     [](TIssueSnapshot&, const std::string& home) {
         AdvancedSettings a;
         a.donataria = true;
         a.nautorizacion = "325-SAT-09-I-E-123";
         a.fautorizacion = EncodeDate(2015, 3, 2);
         a.Write(home, "AAA010101AAA");
     }},
    {"retained_vat", [](TIssueSnapshot& s, const std::string&) { roadtest::TwoThirdsOfVatRetained(s); }},
    {"detallista", [](TIssueSnapshot& s, const std::string&) { s.orderNumber = "OC7781"; }},
    {"escaped_description",
     [](TIssueSnapshot& s, const std::string&) {
         s.receptorName = "PEREZ & HIJOS";
         s.concepts[0].descripcion = "TORNILLOS & TUERCAS <3/8>";
     }},
};

class GoldenTest : public RoadFixture, public ::testing::WithParamInterface<GoldenCase> {};

} // namespace

TEST_P(GoldenTest, AssembledStampedFiledAndVerified) {
    const GoldenCase& c = GetParam();
    TIssueSnapshot snapshot = CashSnapshot();
    c.make(snapshot, home.Path());
    ASSERT_EQ(Run(snapshot), IssueOutcome::Issued) << ::testing::PrintToString(Textos());
    const TIssueRun& run = road->LastRun();
    EXPECT_TRUE(road->FilingProblems().empty()) << ::testing::PrintToString(road->FilingProblems());
    EXPECT_TRUE(Unit8::GenerationResult);

    // The assembled text and the addenda, as written by the fragment library.
    ExpectGolden(run.document + "\n" + run.addenda + "\n",
                 std::string(ROAD_GOLDEN_DIR) + "/" + c.name + ".xml");

    // Filed under its UUID, holding the stamped document and the addenda.
    ASSERT_TRUE(IssueFiling::ValidUuid(run.uuid)) << run.uuid;
    const std::string filed = roadtest::ExpectFiledUnderUuid(home.Path(), run, "A1");

    // The QR bitmap reads back.
    roadtest::ExpectQrReadsBack(home.Path(), snapshot.receptorRfc, run);

    if (!HaveReferenceData())
        GTEST_SKIP() << "reference data absent: schema and published chains not checked";
    // The stamped text validates without the addenda; both seals verify over the published chains.
    EXPECT_EQ(Data->CadenaOriginalTimbre, roadtest::ExpectRunVerifies(home.Path(), run, filed));
}

INSTANTIATE_TEST_SUITE_P(Invoices, GoldenTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

class RoadTest : public RoadFixture {
protected:
    // A two-decimal text of a column of the first row matching the condition.
    std::string Money(const std::string& column, const std::string& table, const std::string& where = "1") {
        return Sql("select printf('%.2f', " + column + ") from " + table + " where " + where +
                   " order by rowid");
    }
    std::vector<std::string> Journal() {
        return Column(
            "select cuenta || ' ' || printf('%.2f', debe) || ' ' || printf('%.2f', haber) || ' ' || "
            "fecha from " +
            Table("LD") + " order by nomovto");
    }
};

} // namespace

TEST_F(RoadTest, RowsOfEveryTableForForeignNationalAndCreditNoteDocuments) {
    std::ofstream(home.File("divisas.ini"))
        << "[DivisasVenta]\nUSD=13.5\nEUR=15.2\n[DivisasCompra]\nUSD=12.5\n";

    // A USD credit invoice of 100.00 at 13.5 with a customs concept, issued in December while the
    // company was opened in January.
    TIssueSnapshot usd = CashSnapshot();
    usd.currency = 1;
    usd.credit = true;
    usd.concepts[0].cantidad = "1";
    usd.concepts[0].precio = "86.21";
    usd.concepts[0].importe = "86.21";
    usd.concepts[0].pedimento = "10  47  3807  8003832";
    usd.concepts[0].fechaPedimento = "2026-11-30";
    usd.concepts[0].aduana = "VERACRUZ, VER.";
    Totals(usd, 86.21, 13.79, 100);
    ASSERT_EQ(Run(usd), IssueOutcome::Issued);
    const std::string idfact = road->LastRun().idfact;
    const std::string uuid = road->LastRun().uuid;
    EXPECT_EQ(idfact.size(), 22u);
    EXPECT_EQ(idfact.substr(0, 14), "20261213120000");

    EXPECT_EQ(Row("idfac || ' ' || UUID || ' ' || tipoIVA", Table("IVAComprobante")),
              idfact + " " + uuid + " 16");
    EXPECT_EQ(
        Row("sucname || ' ' || dia || ' ' || serie || folio || ' ' || fecha || ' ' || rfc_fac || ' ' || "
            "printf('%.2f %.2f', total, imp) || ' ' || state || ' ' || nc || ' ' || printf('%.4f', tcambio) "
            "|| "
            "' ' || moneda || ' ' || mes || '/' || ano || ' ' || tipo || ' ' || cxc || pagada || ivaex || ' "
            "' "
            "|| femision || ' ' || fpago || ' ' || uuid",
            Table("CFD_Reports")),
        "MATRIZ 13 A1 13/12/2026 12:00:00 BBB010101BB1 1350.00 186.16 1 0 13.5000 USD 12/2026 1 101 "
        "2026-12-13 2026-12-13 " +
            uuid);
    EXPECT_EQ(
        Row("ivaret is null and isrret is null and locret is null and hora is null", Table("CFD_Reports")),
        "1");
    EXPECT_EQ(
        Row("idfact || ' ' || total || ' ' || imp || ' ' || tipo || ' ' || "
            "printf('%g %g %g %g', ivaret, isrret, locret, loctra) || ' ' || ivaex || pagada || credito",
            Table("cfd", 12, 2026)),
        idfact + " 1350.00 186.16 1 -1 -1 -1 -1 101");
    EXPECT_EQ(Row("idfact || '|' || nombre || '|' || pedimento || '|' || fechap", Table("Aduanas")),
              idfact + "|VERACRUZ, VER.|\"10  47  3807  8003832\"|2026-11-30");
    EXPECT_EQ(Row("serie || folio || ' ' || printf('%.4f', tcambio) || ' ' || monedab || monedao",
                  Table("dbdivisas")),
              "A1 13.5000 21");
    EXPECT_EQ(Row("sucname || ' ' || fecha || ' ' || tipo || ' ' || concep || ' ' || printf('%.2f', monto) "
                  "|| cancel",
                  Table("movtos", 1, 2026)),
              "MATRIZ 2026-12-13 VC Documento A1 Expedido a BBB010101BB1 1350.000");
    EXPECT_EQ(Journal(), (std::vector<std::string>{"2000000002 0.00 1350.00 2026-12-13",
                                                   "4000000001 1350.00 0.00 2026-12-13"}));
    EXPECT_EQ(Ledger("2000000002"), "0.00/1350.00/-1350.00");
    EXPECT_EQ(Ledger("4000000001"), "1350.00/0.00/1350.00");
    EXPECT_EQ(Row("fecha || ' ' || fpago || ' ' || flpago || ' ' || idfact || ' ' || serie || folio || ' ' "
                  "|| rfc || "
                  "' ' || printf('%.2f %.2f %.2f', deuda, pagos, saldo) || ' ' || pagada || cxnc || "
                  "cancelada || ' ' "
                  "|| sucname",
                  Table("cxc")),
              "2026-12-13 2026-12-13 2027-01-12 " + idfact +
                  " A1 BBB010101BB1 1350.00 0.00 1350.00 000 MATRIZ");
    EXPECT_EQ(Sql("select count(*) from sqlite_master where name = 'AAA010101AAAmovtos122026'"), "0")
        << "no movement table of December";

    // A national-currency cash invoice with a purchase rate of 12.5.
    ASSERT_EQ(Run(CashSnapshot()), IssueOutcome::Issued);
    EXPECT_EQ(Row("printf('%.4f', tcambio) || ' ' || monedab || monedao", Table("dbdivisas"), "folio = 2"),
              "0.0800 12");
    EXPECT_EQ(Row("printf('%.4f', tcambio) || ' ' || moneda || ' ' || cxc || pagada", Table("CFD_Reports"),
                  "folio = '2'"),
              "1.0000 MXN 01");
    EXPECT_EQ(Row("tipo", Table("movtos", 1, 2026), "nmov = 2"), "V");

    // A credit note on credit: the reverse of a credit invoice, no receivable, a credit note row.
    TIssueSnapshot note = CashSnapshot();
    note.creditNote = true;
    note.credit = true;
    ASSERT_EQ(Run(note), IssueOutcome::Issued);
    EXPECT_EQ(Row("tipo", Table("movtos", 1, 2026), "nmov = 3"), "NCC");
    EXPECT_EQ(Row("sucname || serie || folio", Table("dbnotac")), "MATRIZA3");
    EXPECT_EQ(Row("tipo || nc", Table("CFD_Reports"), "folio = '3'"), "21");
    EXPECT_EQ(Sql("select count(*) from " + Table("cxc")), "1");
    const std::vector<std::string> journal = Journal();
    ASSERT_EQ(journal.size(), 6u);
    EXPECT_EQ(journal[4], "2000000002 116.00 0.00 2026-12-13");
    EXPECT_EQ(journal[5], "4000000001 0.00 116.00 2026-12-13");

    // Each folio once: the control rows and the series advanced by three.
    EXPECT_EQ(Sql("select group_concat(serie || folio, ',') from " + Table("ctr_folios")), "A1,A2,A3");
    EXPECT_EQ(Row("folio || '/' || exped", Table("dbseries")), "4/4");
}

namespace {

// The road through the editor window: what the user sees and what stays on screen.
class EditorRoadTest : public RoadTest {
public:
    using RoadFixture::ExecSql;
    using RoadFixture::Table;

    // The sale typed in a new window: two TORNILLO at 50.00 unless told.
    TForm8* Captured(const std::string& description = "TORNILLO", const std::string& quantity = "2",
                     const std::string& price = "50") {
        TForm8* f = Abre();
        f->Edit2->SetText(roadtest::kReceptorRfc);
        f->Edit1->SetText("CLIENTE DE PRUEBA SA DE CV");
        f->Receptor = CashSnapshot().receptor;
        Agrega(f, description, quantity, price);
        return f;
    }
    // Still on screen: the concept, the receptor and the buttons.
    void ExpectOnScreen(TForm8* f, const std::string& rfc = roadtest::kReceptorRfc) {
        EXPECT_EQ(Unit8::RowCount, 1);
        EXPECT_EQ(f->Edit2->Text(), rfc);
        EXPECT_TRUE(f->BitBtn2->Enabled());
        EXPECT_TRUE(f->BitBtn3->Enabled());
        EXPECT_TRUE(f->Edit2->Enabled());
        EXPECT_FALSE(Unit8::GenerationResult);
    }
    void Generate(TForm8* f, bool confirm = true) {
        if (confirm)
            dialogs.AnswerMessage(ModalResult::Yes);
        f->BitBtn2Click(f->BitBtn2);
    }
    std::string Question() const {
        return "Está apunto de facturar con fecha " + FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()) +
               ",¿Desea generar la factura?";
    }
    void Refuse(const std::string& reply) {
        IssueStamping::Call = [reply](bool, const std::string&, const std::string&, const std::string&,
                                      const std::string&,
                                      const std::u16string&) { return bstr::FromUtf8(reply); };
    }
};

// The sale Captured() types, as a message names the document that holds it.
const std::string kSaleOnScreen =
    " Es para CLIENTE DE PRUEBA SA DE CV (RFC BBB010101BB1), por un total de 116.00 MXN.";
// The end of a press's message that names A1 stamped while the window holds a sale.
const std::string kNotIssuedIfTheSame =
    "No se generó el documento nuevo. Si lo que tiene capturado es lo mismo que el documento A1 (el mismo "
    "receptor y total), no lo emita de nuevo: ya quedó timbrado. Si no, revise si todavía hace falta y "
    "vuelva a generarlo.";
// The end of an opening's message that names A1 stamped: the user is about to type sales again.
const std::string kNotToBeIssuedAgain = "\nSi lo que va a capturar es lo mismo que el documento A1 (el mismo "
                                        "receptor y total), no lo emita de nuevo: ya quedó timbrado.";

} // namespace

TEST_F(EditorRoadTest, EndingsBeforeTheConfirmationChangeNothing) {
    TForm8* f = Captured();
    f->ComboBox9->SetItemIndex(-1);
    f->BitBtn2Click(f->BitBtn2);
    EXPECT_TRUE(dialogs.Messages().empty());
    ExpectOnScreen(f);

    f->ComboBox9->SetItemIndex(0);
    dialogs.AnswerMessage(ModalResult::No);
    f->BitBtn2Click(f->BitBtn2);
    EXPECT_EQ(Textos(), std::vector<std::string>{Question()});
    ExpectOnScreen(f);

    dialogs.ClearCalls();
    f->ComboBox4->Items().Clear();
    f->BitBtn2Click(f->BitBtn2);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Seleccione una matriz/sucursal para poder facturar"});
    ExpectOnScreen(f);
    EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "0");
}

TEST_F(EditorRoadTest, EachFailureKeepsTheDocumentOnScreen) {
    struct Case {
        const char* what;
        std::function<void(EditorRoadTest&, TForm8*)> arrange;
        std::vector<std::string> messages; // after the issue question
        bool rfcRed = false;
    };
    const std::string summary = "¡Llene los campos correctamente!";
    const Case cases[] = {
        {"account number of three",
         [](EditorRoadTest&, TForm8* f) { f->Edit10->SetText("123"); },
         {"El número de cuenta de pago debe ser mayor de 3 caracteres.", summary}},
        {"short RFC", [](EditorRoadTest&, TForm8* f) { f->Edit2->SetText("BBB010101BB"); }, {summary}, true},
        {"expired certificate",
         [](EditorRoadTest&, TForm8*) { SetClockForTesting([] { return EncodeDate(2028, 1, 10) + 0.5; }); },
         {"Su certificado ya ha caducado, ¡Use alguno válido!"}},
        {"key that does not open",
         [](EditorRoadTest& t, TForm8*) {
             t.ExecSql("update " + t.Table("dbsucursales") + " set pass = 'otra' where sucname = 'MATRIZ'");
         },
         // The sealer's message alone: waiting would not mend the password.
         {""}},
        {"bad account",
         [](EditorRoadTest& t, TForm8*) {
             t.Refuse("Error 203: el usuario no es un usuario válido del servicio");
         },
         {"No fue posible timbrar, pongase en contacto con su distribuidor autorizado o actualice la "
          "aplicación."}},
        {"too old",
         [](EditorRoadTest& t, TForm8*) {
             t.Refuse("Error 401: no se timbran CFDI con 75 horas desde su generación; no está codificado en "
                      "UTF-8");
         },
         {"No fue posible timbrar, han pasado más de 72 horas desde la generación del CFDI"}},
        {"not UTF-8",
         [](EditorRoadTest& t, TForm8*) { t.Refuse("Error 301: el CFDI no está codificado en UTF-8"); },
         {"No fue posible timbrar, el CFDI no está codificado en UTF-8"}},
        {"other refusal",
         [](EditorRoadTest& t, TForm8*) { t.Refuse("Error 501: no quedan timbres para la serie"); },
         {"Error 501: no quedan timbres para la serie"}},
        {"success without a document", [](EditorRoadTest& t, TForm8*) { t.Refuse("101 - "); }, {"101 - "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TForm8* f = Captured();
        c.arrange(*this, f);
        dialogs.ClearCalls();
        Generate(f);
        std::vector<std::string> expected{Question()};
        expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        std::vector<std::string> shown = Textos();
        // The sealer's own message about the key is its own text.
        if (!c.messages.empty() && c.messages[0].empty() && shown.size() == expected.size())
            shown[1].clear();
        EXPECT_EQ(shown, expected);
        if (c.rfcRed) {
            EXPECT_EQ(f->Label2->Font().Color(), clRed);
        }
        ExpectOnScreen(f, c.rfcRed ? "BBB010101BB" : roadtest::kReceptorRfc);
        EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "0");
        EXPECT_TRUE(dialogs.AllAnswered());
        // Back to a working set-up for the next case.
        SetClockForTesting([] { return EncodeDate(2026, 12, 13) + 0.5; });
        IssueStamping::Call = client->AsCall();
        TQuery pass(session);
        pass.SQL.Add("update " + Table("dbsucursales") + " set pass = :pass where sucname = 'MATRIZ'");
        pass.ParamByName("pass").SetAsString(
            SelloSucursal::SellaPassword(roadtest::Issuer().password, kClave, "MATRIZ"));
        pass.ExecSQL();
        f->Close();
        Procesa();
    }
}

// "Agregar" takes no concept whose description is blanks alone, as it takes none without one: the
// invoice then has no concept to issue, and says so before any folio.
TEST_F(EditorRoadTest, AConceptOfBlanksAloneIsNotAddedAndTheInvoiceTakesNoFolio) {
    // Unicode's spaces are blanks too: the no-break space, the ideographic, the em and zero-width ones.
    for (const char* descripcion :
         {"   ", "\t", " \t \t", "\u00A0", "\u00A0\u00A0 \u3000\t\u2003", "\u200B\u202F\uFEFF"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(descripcion)));
        TForm8* f = Abre();
        f->Edit2->SetText(roadtest::kReceptorRfc);
        f->Edit1->SetText("CLIENTE DE PRUEBA SA DE CV");
        f->Receptor = CashSnapshot().receptor;
        Agrega(f, descripcion, "2", "50");
        EXPECT_EQ(Unit8::RowCount, 0);
        EXPECT_EQ(Conceptos(), 0);
        dialogs.ClearCalls();
        Generate(f);
        EXPECT_EQ(Textos(), (std::vector<std::string>{Question(), "¡La factura no tiene conceptos!",
                                                      "¡Llene los campos correctamente!"}));
        EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "0");
        f->Close();
        Procesa();
    }
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 0);
}

TEST_F(RoadTest, ExemptVatWithRetainedVatGivesBothMessagesAndKeepsTheDocument) {
    TIssueSnapshot s = CashSnapshot();
    s.ivaExempt = true;
    s.retainIva = true;
    TIssueSettings interactive = Quiet();
    interactive.silent = false;
    EXPECT_EQ(Run(s, interactive), IssueOutcome::Failed);
    EXPECT_EQ(Textos(),
              (std::vector<std::string>{
                  "Está apunto de facturar con fecha 13/12/2026 12:00:00,¿Desea generar la factura?",
                  "No le pueden reter IVA si no es causante del mismo, verifique.",
                  "¡Llene los campos correctamente!"}));
    EXPECT_EQ(host.cleared, 0);
    EXPECT_EQ(host.busyOn, 1);
    EXPECT_EQ(host.busyOff, 1);
}

// A stamp that stays unknown after the road asked again may be given: the window says so and is
// cleared, so that pressing "Generar Factura" again issues nothing; the next opening of the program
// stamps the document once.
TEST_F(EditorRoadTest, AStampLeftUnknownClearsTheWindowAndAPressAgainIssuesNothing) {
    struct Case {
        const char* what;
        std::function<void(EditorRoadTest&)> arrange;
        std::string cause; // as the message names it
    };
    const Case cases[] = {
        {"the service's ledger is busy",
         [](EditorRoadTest& t) {
             t.Refuse("Error 900: el servicio de timbrado no pudo atender la solicitud: Libro de timbres: la "
                      "base de datos está ocupada por otro proceso");
         },
         "(Error 900: el servicio de timbrado no pudo atender la solicitud: Libro de timbres: la base de "
         "datos está ocupada por otro proceso)"},
        {"empty reply", [](EditorRoadTest& t) { t.Refuse(""); }, "(El servicio de timbrado no respondió.)"},
        {"the library raises",
         [](EditorRoadTest&) {
             IssueStamping::Call = [](bool, const std::string&, const std::string&, const std::string&,
                                      const std::string&, const std::u16string&) -> std::u16string {
                 throw Exception("sin conexión");
             };
         },
         "(el cliente de timbrado falló: sin conexión)"},
    };
    int folio = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "A" + std::to_string(++folio);
        TForm8* f = Captured();
        c.arrange(*this);
        dialogs.ClearCalls();
        EXPECT_NO_THROW(Generate(f));
        const std::vector<std::string> shown = Textos();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], Question());
        EXPECT_EQ(shown[1].rfind("No se sabe si el documento " + name + " quedó timbrado", 0), 0u)
            << shown[1];
        EXPECT_NE(shown[1].find(c.cause), std::string::npos) << shown[1];
        EXPECT_NE(shown[1].find("no lo emita de nuevo"), std::string::npos) << shown[1];
        EXPECT_FALSE(Unit8::GenerationResult);
        EXPECT_EQ(Unit8::RowCount, 0);
        EXPECT_EQ(f->Edit2->Text(), "");
        EXPECT_TRUE(f->BitBtn2->Enabled());

        // Pressed again, the cleared window has nothing to issue.
        IssueStamping::Call = client->AsCall();
        dialogs.ClearCalls();
        Generate(f);
        EXPECT_EQ(Textos(), (std::vector<std::string>{Question(), "¡La factura no tiene conceptos!",
                                                      "¡Llene los campos correctamente!"}));
        EXPECT_TRUE(dialogs.AllAnswered());
        f->Close();
        Procesa();
        EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), folio - 1);

        // The next opening of the program stamps and records the document once. Until then no
        // new document of the company is issued (PressAgainTest).
        IssueJournal::EndProgramForTesting();
        journaltest::RegisterDocumentKinds();
        const IssueJournal::TRecovery recovery = IssueJournal::Recover(Company());
        const std::string message = IssueJournal::RecoveryMessage(recovery);
        ASSERT_EQ(recovery.filed.size(), 1u) << message;
        EXPECT_EQ(recovery.filed[0].folio, folio);
        EXPECT_EQ(message.rfind("Se pidió de nuevo al servicio de timbrado el timbre de documentos", 0), 0u)
            << message;
    }
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 3);
    EXPECT_EQ(Sql("select group_concat(serie || folio, ',') from " + Table("ctr_folios")), "A1,A2,A3");
}

// The stamp left unknown, the program closed and opened again while the service is still busy, the
// service back and the same sale typed again: the earlier document is filed and the sale waits for
// the user; never two documents for it.
TEST_F(EditorRoadTest, AfterARestartTheSameSaleTypedAgainFilesTheEarlierDocumentFirst) {
    const std::string busy =
        "Error 900: el servicio de timbrado no pudo atender la solicitud: Libro de timbres: "
        "la base de datos está ocupada por otro proceso";
    Refuse(busy);
    TForm8* f = Captured();
    dialogs.ClearCalls();
    Generate(f);
    ASSERT_EQ(Textos().size(), 2u);
    EXPECT_EQ(Textos()[1].rfind("No se sabe si el documento A1 quedó timbrado", 0), 0u) << Textos()[1];
    f->Close();
    Procesa();

    IssueJournal::EndProgramForTesting();
    journaltest::RegisterDocumentKinds();
    const IssueJournal::TRecovery opening = IssueJournal::Recover(Company());
    ASSERT_EQ(opening.problems.size(), 1u) << IssueJournal::RecoveryMessage(opening);
    EXPECT_EQ(opening.problems[0].rfind("A1: el servicio de timbrado no respondió", 0), 0u)
        << opening.problems[0];

    IssueStamping::Call = client->AsCall();
    f = Captured();
    dialogs.ClearCalls();
    Generate(f);
    ASSERT_EQ(Textos().size(), 2u);
    EXPECT_EQ(Textos()[1].rfind("El documento A1 quedó timbrado: el servicio de timbrado lo confirmó", 0), 0u)
        << Textos()[1];
    // The window still holds the sale typed again: the message says which sale A1 is.
    EXPECT_NE(Textos()[1].find(")." + kSaleOnScreen + "\n"), std::string::npos) << Textos()[1];
    EXPECT_TRUE(Textos()[1].ends_with("\n" + kNotIssuedIfTheSame)) << Textos()[1];
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
    EXPECT_EQ(Sql("select group_concat(serie || folio, ',') from " + Table("ctr_folios")), "A1");
    ExpectOnScreen(f);

    // The user decides that the sale needs another document: the next folio.
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::No);
    f->BitBtn2Click(f->BitBtn2);
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 2);
    EXPECT_EQ(Sql("select group_concat(serie || folio, ',') from " + Table("ctr_folios")), "A1,A2");
    f->Close();
    Procesa();
}

namespace {

const std::string kLedgerBusy = "Error 900: el servicio de timbrado no pudo atender la solicitud: Libro de "
                                "timbres: la base de datos está ocupada por otro proceso";
const std::string kNoStamps = "Error 501: no quedan timbres para la serie";

constexpr const char* kOtherProgram = "QUENTHORA_OTRO_PROGRAMA";

// What the other program does: one press of "Generar" with nobody logged in, unless it opens the
// company (kOpens) or logs in each of a list of users ("pedro,juan", password "x1") in turn and
// presses once for each, logging out after it.
constexpr const char* kOpens = "abre";
// Between what the other program said at each press.
constexpr const char* kNextPress = "\n=====\n";

// Another program of the company, started as another desktop session would start it (a runtime
// folder of its own): this test program again, which presses "Generar" as far as the settling of
// earlier documents goes, or opens the company (`what`). The service answers it `answer` ("": the
// service's own stamp) once `gate` exists (none: at once); what its window says goes to `said`.
pid_t StartOtherProgram(const std::string& folder, const std::string& gate, const std::string& said,
                        const std::string& answer = "", const std::string& what = "") {
    return StartThisTestProgram(
        "OtherProgram.PressesOnce", {"XDG_RUNTIME_DIR="},
        {std::string(kOtherProgram) + "=" + folder + "|" + gate + "|" + said + "|" + answer + "|" + what,
         "XDG_RUNTIME_DIR=" + folder + "/otra-sesion"});
}

std::string Part(const std::string& text, int n) {
    size_t from = 0;
    for (int i = 0; i < n; ++i)
        from = text.find('|', from) + 1;
    return text.substr(from, text.find('|', from) - from);
}

} // namespace

TEST(OtherProgram, PressesOnce) {
    const char* value = std::getenv(kOtherProgram);
    if (!value)
        GTEST_SKIP() << "only as the other program of a two-program test";
    const std::string folder = Part(value, 0), gate = Part(value, 1), said = Part(value, 2),
                      answer = Part(value, 3), what = Part(value, 4);
    roadtest::StampingClient client(folder + "/Lib");
    IssueStamping::Call = [&](bool test, const std::string& id, const std::string& word,
                              const std::string& rfc, const std::string& serie,
                              const std::u16string& request) {
        while (!gate.empty() && !fs::exists(gate))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return answer.empty() ? client.Call(test, id, word, rfc, serie, request) : bstr::FromUtf8(answer);
    };
    TSession session;
    session.Open(folder + "/db/ZLQ.sqlite");
    journaltest::RegisterDocumentKinds();
    const TIssueCompany company = roadtest::CompanyOf(session, folder, "AAA010101AAA");
    std::string text;
    if (what == kOpens) {
        text = IssueJournal::RecoveryMessage(IssueJournal::Recover(company));
    } else if (what.empty()) {
        text = IssueJournal::SettleUnknownStamps(company);
    } else {
        TUserSession login(session);
        for (size_t from = 0; from <= what.size();) {
            const size_t comma = std::min(what.find(',', from), what.size());
            login.validaClave(what.substr(from, comma - from) + "#x1");
            text += (from ? kNextPress : "") + IssueJournal::SettleUnknownStamps(company);
            login.cierraSesion();
            from = comma + 1;
        }
    }
    IssueStamping::Call = IssueStamping::ClientCall;
    ASSERT_TRUE(ReplaceFileContents(said, text));
}

namespace {

class TwoProgramsTest : public EditorRoadTest {
public:
    // The other program's press, to its end; what its window said.
    std::string OtherProgramPresses(const std::string& answer = "", const std::string& what = "") {
        const std::string said = home.File("dijo-el-otro");
        const int status = WaitForProcess(StartOtherProgram(home.Path(), "", said, answer, what));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return ReadFileContents(said).value_or("<sin archivo>");
    }
    // The other program presses as OtherProgramPresses's while the ledger is still held: it takes A1
    // over and asks, and its answer (`answer`) waits for OtherProgramAnswered. This program's service
    // answers again.
    void OtherProgramAsks(const std::string& answer = "", const std::string& what = "") {
        m_asking =
            StartOtherProgram(home.Path(), home.File("libro-libre"), home.File("dijo-el-otro"), answer, what);
        for (int i = 0; i < 24000 && Owner() == "liberado"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_NE(Owner(), "liberado");
        IssueStamping::Call = client->AsCall();
    }
    // The ledger is freed: the program OtherProgramAsks started is answered; what its window said, to
    // its end.
    std::string OtherProgramAnswered() {
        WriteTextFile(home.File("libro-libre"), "");
        const int status = WaitForProcess(m_asking);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return ReadFileContents(home.File("dijo-el-otro")).value_or("<sin archivo>");
    }
    long Stamps() { return roadtest::StampsGiven(home.File("Lib")); }
    std::string Folios() {
        return Sql("select coalesce(group_concat(serie || folio, ','), '') from " + Table("ctr_folios"));
    }
    std::string Owner() {
        return Sql("select dueno from " + IssueJournal::EntryTable(kClave) +
                   " where serie = 'A' and folio = 1");
    }
    // Pressed with the sale on screen, the question answered Yes: the press's own message.
    std::string Press(TForm8* f) {
        dialogs.ClearCalls();
        Generate(f);
        const std::vector<std::string> said = Textos();
        EXPECT_EQ(said.size(), 2u) << ::testing::PrintToString(said);
        return said.size() == 2 ? said[1] : std::string();
    }
    // The service busy at the first press: A1 is left unknown, its sale still in the window.
    TForm8* LeaveA1Unknown() {
        Refuse(kLedgerBusy);
        TForm8* f = Captured();
        EXPECT_EQ(Press(f).rfind("No se sabe si el documento A1 quedó timbrado", 0), 0u);
        return f;
    }
    // The program's login, as the access key leaves it.
    static void LogIn(const std::string& user) {
        Data->usuarioActual = user;
        Data->sesionIniciada = true;
    }
    // What is still to be told of settled documents.
    std::string Notices() { return Sql("select count(*) from \"" + std::string(kClave) + "ctr_avisos\""); }
    // Users set up in Configuración -> Usuarios: juan and pedro, password "x1", each with the right to
    // invoice.
    void SetUpUsers() {
        TTable t(session, "dbpass");
        t.Open();
        for (const char* user : {"juan", "pedro"}) {
            t.Append();
            t.FieldByName("usuario").SetAsString(user);
            t.FieldByName("pass").SetAsString(TUserSession::HashClave("x1"));
            t.FieldByName("tipo").SetAsInteger(1);
            for (int i = 0; i < NumPermisos; ++i)
                t.FieldByName(NombrePermiso(PermisoEn(i))).SetAsBoolean(PermisoEn(i) == TPermiso::facturar);
            t.Post();
        }
    }
    // The user logs in as the program asks him: the invoicing command's access key.
    void LogInAs(const std::string& user) {
        dialogs.AnswerInput(user + "#x1");
        EXPECT_FALSE(Data->verificaAcceso(TPermiso::facturar));
        EXPECT_TRUE(Data->verificaAcceso(TPermiso::facturar));
    }
    // Users set up, juan logged in leaves A1 unknown and closes his window; the service answers again.
    void JuanLeavesA1Unknown() {
        SetUpUsers();
        LogInAs("juan");
        LeaveA1Unknown()->Close();
        Procesa();
        IssueStamping::Call = client->AsCall();
    }
    // A press that issues the sale on screen; the question answered Yes, and No to printing.
    void PressIssues(TForm8* f) {
        dialogs.ClearCalls();
        dialogs.AnswerMessage(ModalResult::Yes);
        dialogs.AnswerMessage(ModalResult::No);
        f->BitBtn2Click(f->BitBtn2);
        EXPECT_EQ(Textos().at(1), "Timbrado exitoso.");
    }
    // The program is closed and opened again on the same desk, nobody logged in: its opening's message.
    std::string Reopen() {
        IssueJournal::EndProgramForTesting();
        Data->cierraSesion();
        journaltest::RegisterDocumentKinds();
        IssueStamping::Call = client->AsCall();
        return IssueJournal::RecoveryMessage(IssueJournal::Recover(Company()));
    }

private:
    pid_t m_asking = 0; // the other program that OtherProgramAsks started
};

// The start of a notice of A1 stamped, and its end with the sale Captured() types on screen.
const std::string kToldStamped =
    "El documento A1, del que no se supo si quedó timbrado, quedó timbrado con UUID ";
std::string ToldStampedEnd(const std::string& settler) {
    return "; lo registró " + settler + "." + kSaleOnScreen + "\n" + kNotIssuedIfTheSame;
}

// This test program runs in the desktop session of `folder` (its runtime folder) until the end of
// the scope.
class DesktopSession {
public:
    explicit DesktopSession(const std::string& folder) {
        if (const char* value = std::getenv("XDG_RUNTIME_DIR"))
            m_saved = value;
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~DesktopSession() {
        if (m_saved)
            ::setenv("XDG_RUNTIME_DIR", m_saved->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

private:
    std::optional<std::string> m_saved;
};

} // namespace

// Two programs of one company, each in its own desktop session. The first leaves A1 unknown while
// the service's ledger is held and its user types the same sale again; the second presses and asks
// the service about A1 meanwhile, so the first is told that it asks, and then settles A1. The
// first program's next press says what became of A1 and issues nothing; one document for the sale.
TEST_F(TwoProgramsTest, ASaleLeftUnknownAndSettledByAnotherProgramIsToldOnceAndIssuedOnce) {
    TForm8* f = LeaveA1Unknown();
    EXPECT_EQ(f->ComboBox9->Items()[0], "A->2");
    f->Close();
    Procesa();
    f = Captured(); // the same sale typed again

    // The other program presses while the ledger is still held: it takes A1 over and asks.
    ASSERT_NO_FATAL_FAILURE(OtherProgramAsks());
    const std::string asking = Press(f);
    EXPECT_EQ(
        asking.rfind("Otro programa de esta empresa está preguntando ahora al servicio de timbrado por el "
                     "documento A1.\nNo se emitirá otro documento de esta empresa hasta saberlo. El "
                     "documento A1 se envió a timbrar desde este programa: la próxima vez que intente "
                     "emitir un documento, primero se le dirá qué pasó con él, sin emitir nada.",
                     0),
        0u)
        << asking;
    EXPECT_EQ(asking.find("vuelva a intentarlo"), std::string::npos) << asking;
    EXPECT_EQ(asking.find("cierre y abra"), std::string::npos) << asking;
    EXPECT_EQ(Stamps(), 0);
    ExpectOnScreen(f);

    // The ledger is freed: the other program files A1, and says so in its own window only.
    const std::string settled = OtherProgramAnswered();
    EXPECT_EQ(settled.rfind("El documento A1 quedó timbrado: el servicio de timbrado lo confirmó", 0), 0u)
        << settled;
    EXPECT_EQ(Stamps(), 1);

    // As it was told, the first program's next press says what became of A1, and issues nothing.
    const std::string told = Press(f);
    EXPECT_EQ(
        told.rfind("El documento A1, del que no se supo si quedó timbrado, quedó timbrado con UUID ", 0), 0u)
        << told;
    EXPECT_NE(told.find("; lo registró otro programa de esta empresa." + kSaleOnScreen + "\n" +
                        kNotIssuedIfTheSame),
              std::string::npos)
        << told;
    EXPECT_EQ(Stamps(), 1);
    EXPECT_EQ(Folios(), "A1");
    ExpectOnScreen(f);
    EXPECT_EQ(f->ComboBox9->Items()[0], "A->2");

    // Said once: the user decides that another document is needed, and it is the next folio.
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::No);
    f->BitBtn2Click(f->BitBtn2);
    EXPECT_EQ(Textos().at(1), "Timbrado exitoso.");
    EXPECT_EQ(Stamps(), 2);
    EXPECT_EQ(Folios(), "A1,A2");
    f->Close();
    Procesa();
}

namespace {

struct RestartCase {
    const char* what;
    bool settledBeforeReopening; // else after it, the service still busy at the opening
    std::string answer;          // the service's answer to the other program
    std::string told;            // what the first program is told of A1
};

class TwoProgramsRestartTest : public TwoProgramsTest, public ::testing::WithParamInterface<RestartCase> {};

} // namespace

// The first program quits after the unknown-stamp message and is opened again; the other program
// settles A1 before or after that opening. The opening, or else the next press, says what became
// of A1 once, and the same sale typed again is not issued with it.
TEST_P(TwoProgramsRestartTest, TheProgramOpenedAgainIsToldWhatBecameOfItsDocument) {
    const RestartCase& c = GetParam();
    TForm8* f = LeaveA1Unknown();
    f->Close();
    Procesa();
    IssueJournal::EndProgramForTesting(); // "Salir"

    std::string settled;
    if (c.settledBeforeReopening)
        settled = OtherProgramPresses(c.answer);
    journaltest::RegisterDocumentKinds();
    const std::string opening = IssueJournal::RecoveryMessage(IssueJournal::Recover(Company()));
    f = Captured(); // the same sale typed again
    const std::string shownBefore = f->ComboBox9->Items()[0];
    if (!c.settledBeforeReopening) {
        EXPECT_NE(opening.find("Quedan pendientes:\n- A1: el servicio de timbrado no respondió"),
                  std::string::npos)
            << opening;
        settled = OtherProgramPresses(c.answer);
    }
    EXPECT_EQ(settled.find("No se sabe"), std::string::npos) << settled;
    EXPECT_NE(settled.find("A1"), std::string::npos) << settled;

    IssueStamping::Call = client->AsCall();
    if (c.settledBeforeReopening) {
        EXPECT_EQ(
            opening.rfind("Otro programa de esta empresa terminó documentos de los que aquí no se supo si "
                          "quedaron timbrados:\n- " +
                              c.told,
                          0),
            0u)
            << opening;
        // Told stamped at the opening, before the same sale is typed again.
        if (c.answer.empty()) {
            EXPECT_TRUE(opening.ends_with(kNotToBeIssuedAgain)) << opening;
        }
    } else {
        const std::string told = Press(f);
        EXPECT_EQ(told.rfind(c.told, 0), 0u) << told;
        EXPECT_NE(told.find("No se generó el documento nuevo"), std::string::npos) << told;
        ExpectOnScreen(f);
        // The folio box follows what the other program did with A1.
        EXPECT_EQ(shownBefore, "A->2");
        EXPECT_EQ(f->ComboBox9->Items()[0], c.answer.empty() ? "A->2" : "A->1");
    }
    const long stamps = c.answer.empty() ? 1 : 0;
    EXPECT_EQ(Stamps(), stamps);

    // Said once: the next press issues the sale, if the user still wants it, with the next folio.
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::No);
    f->BitBtn2Click(f->BitBtn2);
    EXPECT_EQ(Textos().at(1), "Timbrado exitoso.");
    EXPECT_EQ(Stamps(), stamps + 1);
    EXPECT_EQ(Folios(), stamps == 1 ? "A1,A2" : "A1");
    f->Close();
    Procesa();
    EXPECT_EQ(IssueJournal::RecoveryMessage(IssueJournal::Recover(Company())), "");
}

INSTANTIATE_TEST_SUITE_P(
    Settlings, TwoProgramsRestartTest,
    ::testing::Values(
        RestartCase{"stamped, settled before the opening", true, "",
                    "El documento A1, del que no se supo si quedó timbrado, quedó timbrado con UUID "},
        RestartCase{"stamped, settled after the opening", false, "",
                    "El documento A1, del que no se supo si quedó timbrado, quedó timbrado con UUID "},
        RestartCase{
            "refused, settled after the opening", false, kNoStamps,
            "El documento A1, del que no se supo si quedó timbrado, no quedó timbrado: el servicio de "
            "timbrado lo rechazó cuando otro programa de esta empresa le preguntó de nuevo (" +
                kNoStamps + "), y se devolvió su folio."}),
    [](const ::testing::TestParamInfo<RestartCase>& info) { return "Case" + std::to_string(info.index); });

// The first program's user, logged in as JUAN, leaves A1 unknown and quits; another program settles
// A1; JUAN opens the company again from a third desktop session. Nobody else is told (the opening
// before anybody logs in, a program where MARIA is logged in); JUAN's first press is, once, with
// the sale A1 holds, and the sale typed again is not issued with that press.
TEST_F(TwoProgramsTest, TheNoticeReachesTheSameProgramUserFromAnotherSession) {
    LogIn("JUAN");
    TForm8* f = LeaveA1Unknown();
    f->Close();
    Procesa();
    IssueJournal::EndProgramForTesting(); // "Salir"
    const std::string settled = OtherProgramPresses();
    EXPECT_EQ(settled.rfind("El documento A1 quedó timbrado: el servicio de timbrado lo confirmó", 0), 0u)
        << settled;
    EXPECT_EQ(Notices(), "1");

    const DesktopSession elsewhere(home.File("tercera-sesion"));
    LogIn("Default"); // a new program: nobody logged in yet
    Data->sesionIniciada = false;
    journaltest::RegisterDocumentKinds();
    IssueStamping::Call = client->AsCall();
    EXPECT_EQ(IssueJournal::RecoveryMessage(IssueJournal::Recover(Company())), "");
    LogIn("MARIA");
    EXPECT_EQ(IssueJournal::SettleUnknownStamps(Company()), "");
    EXPECT_EQ(Notices(), "1");

    LogIn("JUAN");
    f = Captured(); // the same sale typed again
    const std::string told = Press(f);
    const std::string uuid = Sql("select uuid from " + Table("CFD_Reports") + " where folio = '1'");
    EXPECT_EQ(told.rfind("El documento A1, del que no se supo si quedó timbrado, quedó timbrado con UUID " +
                             uuid + " (archivo ",
                         0),
              0u)
        << told;
    EXPECT_TRUE(told.ends_with("/A1-" + uuid + ".xml); lo registró otro programa de esta empresa." +
                               kSaleOnScreen + "\n" + kNotIssuedIfTheSame))
        << told;
    EXPECT_EQ(Stamps(), 1);
    EXPECT_EQ(Notices(), "0");
    ExpectOnScreen(f);

    // Once: the next press issues the sale, if the user still wants it.
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::No);
    f->BitBtn2Click(f->BitBtn2);
    EXPECT_EQ(Textos().at(1), "Timbrado exitoso.");
    EXPECT_EQ(Folios(), "A1,A2");
    f->Close();
    Procesa();
}

namespace {

class OneDeskTest : public TwoProgramsTest, public ::testing::WithParamInterface<bool> {};

} // namespace

// One desk: the user's A1 is left unknown and the program closed; its opening on the same desk
// stamps A1 and says which sale A1 is, not to be issued again. Without users set up that opening
// told the user, once. With users, it ran before anybody logged in: pedro, logged in first, is not
// told and issues his sale; juan's first press is told, once, by this same program, and issues
// nothing; juan's press in another program is not told again.
TEST_P(OneDeskTest, TheOpeningThatSettlesADocumentNamesItsSaleAndTheLoginThatLeftItIsToldOnce) {
    const bool users = GetParam();
    if (users) {
        SetUpUsers();
        LogInAs("juan");
    }
    TForm8* f = LeaveA1Unknown();
    f->Close();
    Procesa();

    const std::string opening = Reopen();
    const std::string uuid = Sql("select uuid from " + Table("CFD_Reports") + " where folio = '1'");
    EXPECT_EQ(
        opening.rfind("Se pidió de nuevo al servicio de timbrado el timbre de documentos que una sesión "
                      "anterior envió a timbrar y no guardó timbrados; quedaron timbrados y "
                      "registrados:\n- A1 con UUID " +
                          uuid + " (archivo ",
                      0),
        0u)
        << opening;
    EXPECT_NE(opening.find(".xml)." + kSaleOnScreen.substr(0, kSaleOnScreen.size() - 1) + "\n"),
              std::string::npos)
        << opening;
    EXPECT_TRUE(opening.ends_with(kNotToBeIssuedAgain)) << opening;
    EXPECT_EQ(Notices(), users ? "1" : "0");
    if (users) {
        LogInAs("pedro");
        f = Captured();
        PressIssues(f);
        EXPECT_EQ(Folios(), "A1,A2");
        f->Close();
        Procesa();
        EXPECT_EQ(Notices(), "1");

        Data->cierraSesion(); // "Logout"
        LogInAs("juan");
        f = Captured(); // his sale typed again
        const std::string told = Press(f);
        EXPECT_EQ(told.rfind(kToldStamped + uuid + " (archivo ", 0), 0u) << told;
        EXPECT_TRUE(told.ends_with(ToldStampedEnd("este programa"))) << told;
        EXPECT_EQ(Folios(), "A1,A2");
        EXPECT_EQ(Notices(), "0");
        ExpectOnScreen(f);
        EXPECT_EQ(OtherProgramPresses("", "juan"), "");
    } else {
        f = Captured();
    }
    // Told once: the next press issues what the user has typed.
    PressIssues(f);
    EXPECT_EQ(Folios(), users ? "A1,A2,A3" : "A1,A2");
    f->Close();
    Procesa();
}

INSTANTIATE_TEST_SUITE_P(Users, OneDeskTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UsersSetUp" : "NoUsers";
                         });

namespace {

struct SwapCase {
    const char* what;
    bool selfSwap;
    const char* settler; // as juan's notice names the program that settled A1
};

class LoginSwapTest : public TwoProgramsTest, public ::testing::WithParamInterface<SwapCase> {};

} // namespace

// Two programs with users set up, juan's A1 left unknown in the first. Swap: the second program's
// press as pedro settles A1 and tells pedro; there pedro logs out and juan logs in, and juan's first
// press is told. Self-swap: juan logs out of the first program and pedro's press there settles A1;
// juan's first press in the second program is told. Each is told once: juan's next press in the
// first program issues the sale on screen.
TEST_P(LoginSwapTest, TheLoginThatLeftADocumentIsToldWhereverHeLogsInNext) {
    const SwapCase& c = GetParam();
    JuanLeavesA1Unknown();
    TForm8* f = nullptr;
    std::string settled, told;
    if (c.selfSwap) {
        Data->cierraSesion(); // "Logout"
        LogInAs("pedro");
        f = Captured();
        settled = Press(f);
        told = OtherProgramPresses("", "juan");
    } else {
        const std::string second = OtherProgramPresses("", "pedro,juan");
        const size_t cut = second.find(kNextPress);
        ASSERT_NE(cut, std::string::npos) << second;
        settled = second.substr(0, cut);
        told = second.substr(cut + std::string(kNextPress).size());
        f = Captured();
    }
    EXPECT_EQ(settled.rfind("El documento A1 quedó timbrado: el servicio de timbrado lo confirmó", 0), 0u)
        << settled;
    const std::string uuid = Sql("select uuid from " + Table("CFD_Reports") + " where folio = '1'");
    EXPECT_EQ(told.rfind(kToldStamped + uuid + " (archivo ", 0), 0u) << told;
    // The other program holds no sale of this test's window: the sale A1 holds, and not to issue it.
    EXPECT_NE(told.find("; lo registró " + std::string(c.settler) + "." + kSaleOnScreen + "\n"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("no lo emita de nuevo: ya quedó timbrado."), std::string::npos) << told;
    EXPECT_EQ(Stamps(), 1);
    EXPECT_EQ(Notices(), "0");

    // Once: juan's press in the first program issues the sale on screen.
    Data->cierraSesion();
    LogInAs("juan");
    PressIssues(f);
    EXPECT_EQ(Folios(), "A1,A2");
    f->Close();
    Procesa();
}

INSTANTIATE_TEST_SUITE_P(Swaps, LoginSwapTest,
                         ::testing::Values(SwapCase{"swap", false, "este programa"},
                                           SwapCase{"self-swap", true, "otro programa de esta empresa"}),
                         [](const ::testing::TestParamInfo<SwapCase>& info) {
                             return info.param.selfSwap ? std::string("SelfSwap") : std::string("Swap");
                         });

// Juan leaves A1 unknown in the first program and his own press in the second settles it, saying
// which sale A1 holds: he was shown what became of it, so nothing is kept to tell him again, and his
// next press in the first program issues the sale on screen.
TEST_F(TwoProgramsTest, ALoginShownWhatBecameOfHisDocumentIsNotToldItAgain) {
    JuanLeavesA1Unknown();
    const std::string settled = OtherProgramPresses("", "juan");
    EXPECT_EQ(settled.rfind("El documento A1 quedó timbrado: el servicio de timbrado lo confirmó", 0), 0u)
        << settled;
    EXPECT_NE(settled.find(")." + kSaleOnScreen + "\n"), std::string::npos) << settled;
    EXPECT_EQ(Notices(), "0");

    TForm8* f = Captured();
    PressIssues(f);
    EXPECT_EQ(Folios(), "A1,A2");
    f->Close();
    Procesa();
}

namespace {

struct PromiseCase {
    const char* what;
    const char* logins;   // of the other program, each pressing once: the first settles A1
    std::string answer;   // the service's answer to the other program
    bool quits;           // the first program is closed and opened again before A1 is settled
    std::string settled;  // the start of what the other program's settling press says
    std::string toldEnd;  // the end of what the first program's next press says of A1
    const char* afterAll; // the folios once the first program's press after it issues the sale
    bool pedroFirst;      // pedro, logged in to the first program before juan is told, issues a sale
};

void PrintTo(const PromiseCase& c, std::ostream* os) {
    *os << c.what;
}

class PromiseTest : public TwoProgramsTest, public ::testing::WithParamInterface<PromiseCase> {};

const std::string kSettledStamped = "El documento A1 quedó timbrado: el servicio de timbrado lo confirmó";

const PromiseCase kPromiseCases[] = {
    {"stamped, settled by juan's own press", "juan", "", false, kSettledStamped,
     ToldStampedEnd("otro programa de esta empresa"), "A1,A2", false},
    {"stamped, settled by pedro's press, then juan's press there", "pedro,juan", "", false, kSettledStamped,
     ToldStampedEnd("otro programa de esta empresa"), "A1,A2", false},
    {"refused at juan's own press", "juan", kNoStamps, false,
     "El servicio de timbrado rechazó al preguntarle de nuevo el documento A1",
     "le preguntó de nuevo (" + kNoStamps + "), y se devolvió su folio. Era" +
         kSaleOnScreen.substr(std::string(" Es").size()) +
         "\nNo se generó el documento nuevo: revise si todavía hace falta y vuelva a generarlo.",
     "A1", false},
    {"stamped, settled by juan's own press, the first program opened again", "juan", "", true,
     kSettledStamped, ToldStampedEnd("otro programa de esta empresa"), "A1,A2", false},
    {"stamped, settled by juan's own press, pedro's press first", "juan", "", false, kSettledStamped,
     ToldStampedEnd("otro programa de esta empresa"), "A1,A2,A3", true},
    // Pedro's sale takes the folio handed back: juan is told that A1 is another document now.
    {"refused at juan's own press, pedro's press first", "juan", kNoStamps, false,
     "El servicio de timbrado rechazó al preguntarle de nuevo el documento A1",
     "le preguntó de nuevo (" + kNoStamps + "), y se devolvió su folio. Era" +
         kSaleOnScreen.substr(std::string(" Es").size()) +
         " El folio A1 ya es de otro documento, hecho después: el rechazado no existe, y si todavía hace "
         "falta hay que generarlo de nuevo.\nNo se generó el documento nuevo: revise si todavía hace falta y "
         "vuelva a generarlo.",
     "A1,A2", true},
    {"stamped, settled by juan's own press, the first program opened again, pedro's press first", "juan", "",
     true, kSettledStamped, ToldStampedEnd("otro programa de esta empresa"), "A1,A2,A3", true},
};

} // namespace

// Juan, logged in to two programs, leaves A1 unknown in the first and types its sale again; his press
// there while the second program asks the service about A1 promises to say first what became of it.
// The second program settles A1 at a press, juan's own (he is shown it there) or pedro's (juan's next
// press there is told, as the login that left it). Whoever settled it, the first program's next press
// (or, once it is closed, juan's first press in it opened again on its desk) says what became of A1
// and issues nothing: the sale typed again is not stamped with it. Juan's press in another program is
// not told it again, and the first program tells it once. The promise was juan's: when he logs out
// there and pedro logs in first, pedro's press issues his own sale and is told nothing of A1, which
// waits there for juan's next log-in.
TEST_P(PromiseTest, AProgramThatPromisedToTellIsToldWhoeverSettledTheDocument) {
    const PromiseCase& c = GetParam();
    JuanLeavesA1Unknown();
    TForm8* f = Captured(); // the same sale typed again
    ASSERT_NO_FATAL_FAILURE(OtherProgramAsks(c.answer, c.logins));
    const std::string asking = Press(f);
    EXPECT_NE(
        asking.find("El documento A1 se envió a timbrar desde este programa: la próxima vez que intente "
                    "emitir un documento, primero se le dirá qué pasó con él, sin emitir nada."),
        std::string::npos)
        << asking;
    if (c.quits) {
        f->Close();
        Procesa();
        EXPECT_EQ(Reopen(), "");
    }

    const std::string second = OtherProgramAnswered();
    EXPECT_EQ(second.rfind(c.settled, 0), 0u) << second;
    if (std::string(c.logins) == "pedro,juan") {
        // Juan's press there is told, as the login that left A1.
        const size_t cut = second.find(kNextPress);
        ASSERT_NE(cut, std::string::npos) << second;
        EXPECT_EQ(second.find(kToldStamped, cut), cut + std::string(kNextPress).size()) << second;
    }
    const long stamped = c.answer.empty() ? 1 : 0;
    EXPECT_EQ(Stamps(), stamped);
    // Kept for the first program alone: juan's press in another program is not told it again.
    EXPECT_EQ(Notices(), "1");
    EXPECT_EQ(OtherProgramPresses("", "juan"), "");
    EXPECT_EQ(Notices(), "1");

    std::string folios = stamped ? "A1" : "";
    if (c.pedroFirst) {
        if (!c.quits) {
            f->Close();
            Procesa();
            Data->cierraSesion(); // "Logout"
        }
        LogInAs("pedro");
        TForm8* own = Captured("TUERCA", "3", "10");
        PressIssues(own);
        for (const std::string& said : Textos())
            EXPECT_EQ(said.find("A1"), std::string::npos) << said;
        EXPECT_EQ(Stamps(), stamped + 1);
        folios = stamped ? "A1,A2" : "A1";
        EXPECT_EQ(Folios(), folios);
        EXPECT_EQ(Row("printf('%.2f', total)", Table("CFD_Reports"), stamped ? "folio = '2'" : "folio = '1'"),
                  "34.80");
        EXPECT_EQ(Notices(), "1");
        own->Close();
        Procesa();
        Data->cierraSesion();
    }
    if (c.quits || c.pedroFirst) {
        LogInAs("juan");
        f = Captured(); // the sale typed again in the program opened again, or after pedro's
    }
    const std::string told = Press(f);
    EXPECT_EQ(told.rfind("El documento A1, del que no se supo si quedó timbrado, ", 0), 0u) << told;
    EXPECT_TRUE(told.ends_with(c.toldEnd)) << told;
    const long before = stamped + (c.pedroFirst ? 1 : 0);
    EXPECT_EQ(Stamps(), before);
    EXPECT_EQ(Folios(), folios);
    EXPECT_EQ(Notices(), "0");
    ExpectOnScreen(f);

    // Told once: the next press issues the sale, if the user still wants it.
    PressIssues(f);
    EXPECT_EQ(Stamps(), before + 1);
    EXPECT_EQ(Folios(), c.afterAll);
    f->Close();
    Procesa();
}

INSTANTIATE_TEST_SUITE_P(Settlers, PromiseTest, ::testing::ValuesIn(kPromiseCases),
                         [](const ::testing::TestParamInfo<PromiseCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// Juan leaves A1 unknown and logs out; pedro logs in to the same program and presses while another
// program asks the service about A1: pedro is told that it asks, with no promise to be told what
// becomes of A1, which is juan's; once settled, pedro's next press issues his sale and juan's notice
// stays for juan.
TEST_F(TwoProgramsTest, AnotherLoginOfTheProgramThatLeftADocumentIsPromisedNothingOfIt) {
    SetUpUsers();
    LogInAs("juan");
    TForm8* f = LeaveA1Unknown();
    f->Close();
    Procesa();
    Data->cierraSesion(); // "Logout"
    LogInAs("pedro");
    f = Captured();

    ASSERT_NO_FATAL_FAILURE(OtherProgramAsks());
    EXPECT_EQ(
        Press(f),
        "Otro programa de esta empresa está preguntando ahora al servicio de timbrado por el documento "
        "A1.\nNo se emitirá otro documento de esta empresa hasta saberlo: vuelva a intentarlo cuando ese "
        "programa termine de preguntar.");

    OtherProgramAnswered();
    EXPECT_EQ(Notices(), "1");
    PressIssues(f);
    EXPECT_EQ(Folios(), "A1,A2");
    EXPECT_EQ(Notices(), "1");
    f->Close();
    Procesa();
}

// A program opens the company while the program that left A1 unknown still runs, and settles A1:
// its message says that another program of the company sent it, not an earlier session; the
// program that left A1 is told at its next press.
TEST_F(TwoProgramsTest, AnOpeningBesideARunningProgramSaysThatProgramLeftItsDocument) {
    struct Case {
        const char* what;
        std::string answer;
        std::string heading; // of the opening's message
        std::string outputs; // its section of the outputs made, if any
    };
    // Refused first: its folio goes back, and the next case leaves A1 again.
    const Case cases[] = {
        {"refused", kNoStamps,
         "Se devolvieron los folios de documentos que otro programa de esta empresa envió a timbrar y que el "
         "servicio de timbrado rechazó al pedírselos de nuevo; no quedaron timbrados:\n- A1: " +
             kNoStamps,
         ""},
        {"stamped", "",
         "Se pidió de nuevo al servicio de timbrado el timbre de documentos que otro programa de esta "
         "empresa envió a timbrar y no guardó timbrados; quedaron timbrados y registrados:\n- A1 con UUID ",
         "\nSe terminaron documentos que otro programa de esta empresa no terminó:\n- A1 con UUID "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TForm8* f = LeaveA1Unknown();
        f->Close();
        Procesa();
        const std::string opening = OtherProgramPresses(c.answer, kOpens);
        EXPECT_EQ(opening.rfind(c.heading, 0), 0u) << opening;
        EXPECT_EQ(opening.find("sesión anterior"), std::string::npos) << opening;
        EXPECT_NE(opening.find(c.outputs), std::string::npos) << opening;
        EXPECT_EQ(Notices(), "1");
        IssueStamping::Call = client->AsCall();
        f = Captured();
        EXPECT_NE(Press(f).find("El documento A1, del que no se supo si quedó timbrado"), std::string::npos);
        f->Close();
        Procesa();
    }
    EXPECT_EQ(Folios(), "A1");
}

// A1 left unknown by JUAN's program is refused when another program asks again, and a program
// where MARIA is logged in issues its own sale as A1 before JUAN opens the company again: JUAN is
// told which sale was refused and that the folio A1 is another document's now.
TEST_F(TwoProgramsTest, ARefusedDocumentWhoseFolioAnotherDocumentTookIsNotNamedByItsFolioAlone) {
    LogIn("JUAN");
    TForm8* f = LeaveA1Unknown();
    f->Close();
    Procesa();
    IssueJournal::EndProgramForTesting();
    EXPECT_NE(OtherProgramPresses(kNoStamps).find("No quedó timbrado y su folio se devolvió."),
              std::string::npos);

    const DesktopSession elsewhere(home.File("tercera-sesion"));
    LogIn("MARIA");
    IssueStamping::Call = client->AsCall();
    ASSERT_EQ(Run(CashSnapshot()), IssueOutcome::Issued) << ::testing::PrintToString(Textos());
    EXPECT_EQ(Folios(), "A1");

    IssueJournal::EndProgramForTesting();
    LogIn("JUAN");
    f = Captured();
    const std::string told = Press(f);
    EXPECT_EQ(told,
              "El documento A1, del que no se supo si quedó timbrado, no quedó timbrado: el servicio de "
              "timbrado lo rechazó cuando otro programa de esta empresa le preguntó de nuevo (" +
                  kNoStamps +
                  "), y se devolvió su folio. Era para CLIENTE DE PRUEBA SA DE CV (RFC BBB010101BB1), por un "
                  "total de 116.00 MXN. El folio A1 ya es de otro documento, hecho después: el rechazado no "
                  "existe, y si todavía hace falta hay que generarlo de nuevo.\nNo se generó el documento "
                  "nuevo: revise si todavía hace falta y vuelva a generarlo.");
    EXPECT_EQ(Stamps(), 1);
    ExpectOnScreen(f);
    f->Close();
    Procesa();
}

// While the first program's A1 stays unknown, the other program's press says to try again later:
// closing and opening that program asks the service as its press does. The first program was told
// that its opening asks again, and its own press still says so.
TEST_F(TwoProgramsTest, AnotherProgramsUnknownDocumentIsNotSaidToWaitForAReopening) {
    TForm8* f = LeaveA1Unknown();
    f->Close();
    Procesa();

    const std::string other = OtherProgramPresses(kLedgerBusy);
    EXPECT_EQ(other.rfind("Aún no se sabe si el documento A1 quedó timbrado", 0), 0u) << other;
    EXPECT_TRUE(other.ends_with("No se emitirá otro documento de esta empresa hasta saberlo: vuelva a "
                                "intentarlo más tarde."))
        << other;

    f = Captured();
    const std::string own = Press(f);
    EXPECT_TRUE(own.ends_with("vuelva a intentarlo más tarde, o cierre y abra de nuevo el programa.")) << own;
    EXPECT_EQ(Stamps(), 0);
    f->Close();
    Procesa();
}

// The folio box shows the folio the next document takes: after a press that handed A1 back, and
// at the next press's question after another road took it meanwhile.
TEST_F(TwoProgramsTest, TheFolioBoxFollowsTheJournal) {
    TForm8* f = LeaveA1Unknown();
    EXPECT_EQ(f->ComboBox9->Items()[0], "A->2");

    f->Close();
    Procesa();
    f = Captured();
    Refuse(kNoStamps);
    const std::string refused = Press(f);
    EXPECT_NE(refused.find("No quedó timbrado y su folio se devolvió."), std::string::npos) << refused;
    EXPECT_EQ(f->ComboBox9->Items()[0], "A->1");

    // Another road takes A1 while the window shows it: the next press, here answered No at the
    // question, leaves the box showing the folio after it.
    IssueStamping::Call = client->AsCall();
    ASSERT_EQ(Run(CashSnapshot()), IssueOutcome::Issued);
    EXPECT_EQ(f->ComboBox9->Items()[0], "A->1");
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::No);
    f->BitBtn2Click(f->BitBtn2);
    EXPECT_EQ(Textos(), std::vector<std::string>{Question()});
    EXPECT_EQ(Folios(), "A1");
    EXPECT_EQ(f->ComboBox9->Items()[0], "A->2");
    f->Close();
    Procesa();
}

TEST_F(EditorRoadTest, AnIssuedInvoiceClearsTheEditorAndTheNextTakesTheNextFolio) {
    TForm8* f = Captured();
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::No); // the preview question
    f->BitBtn2Click(f->BitBtn2);
    EXPECT_EQ(Textos(),
              (std::vector<std::string>{Question(), "Timbrado exitoso.",
                                        "La factura fue generada, la puede consultar en reporte mensual, "
                                        "¿Desea imprimirla ahora?"}));
    EXPECT_TRUE(Unit8::GenerationResult);
    EXPECT_EQ(Unit8::RowCount, 0);
    EXPECT_EQ(f->Edit2->Text(), "");
    EXPECT_TRUE(f->BitBtn2->Enabled());
    EXPECT_EQ(f->ComboBox9->Items()[0], "A->2");
}

TEST_F(EditorRoadTest, ThePaymentMethodTheBoxShowsIsTheDocuments) {
    const auto issuedMethod = [this] {
        std::string method = "<none>";
        for (const auto& e : fs::directory_iterator(home.File("xmlexped/AAA010101AAA")))
            if (e.path().filename().string().rfind("A", 0) == 0)
                method = Attribute(ReadText(e.path().string()), "<cfdi:Comprobante", "metodoDePago");
        return method;
    };
    // A new window shows "Efectivo" with none added to the list: that is the document's method.
    TForm8* f = Captured();
    EXPECT_EQ(f->ComboBox5->Text(), "Efectivo");
    EXPECT_EQ(f->ListBox5->Items().Count(), 0);
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::No);
    f->BitBtn2Click(f->BitBtn2);
    ASSERT_TRUE(Unit8::GenerationResult) << ::testing::PrintToString(Textos());
    EXPECT_EQ(issuedMethod(), "01");

    f->Close();
    Procesa();
    // A box that shows none: the document lacks one and says so, and stays on screen.
    f = Captured();
    f->ComboBox5->SetItemIndex(-1);
    dialogs.ClearCalls();
    Generate(f);
    EXPECT_EQ(Textos(), (std::vector<std::string>{Question(), "Falta el método de pago."}));
    ExpectOnScreen(f);
    EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "1");
}

TEST_F(EditorRoadTest, FailuresAfterTheStampKeepTheFileAndConsumeTheFolio) {
    // The UUID name is taken by the time the document comes back: the stamped text goes to the
    // pending folder, and the message says so.
    IssueStamping::Call = [this](bool test, const std::string& id, const std::string& word,
                                 const std::string& rfc, const std::string& serie,
                                 const std::u16string& request) {
        const std::u16string reply = client->Call(test, id, word, rfc, serie, request);
        const std::string uuid = IssueFiling::UuidOf(bstr::ToUtf8(reply));
        WriteText(home.File("xmlexped/AAA010101AAA/A1-" + uuid + ".xml"), "otro documento");
        return reply;
    };
    TForm8* f = Captured();
    dialogs.AnswerMessage(ModalResult::Yes); // no printed form for a document in the pending folder
    f->BitBtn2Click(f->BitBtn2);
    const auto report = [this] {
        for (const std::string& text : Textos())
            if (text.find("fue timbrada") != std::string::npos)
                return text;
        return std::string("<no report> ") + ::testing::PrintToString(Textos());
    };
    const std::string uuid = Row("uuid", Table("CFD_Reports"));
    ASSERT_TRUE(IssueFiling::ValidUuid(uuid));
    const std::string pending = home.File("pendientes/AAA010101AAA/A1-" + uuid + ".xml");
    const std::string message = report();
    EXPECT_NE(message.find(uuid), std::string::npos) << message;
    EXPECT_NE(message.find(pending), std::string::npos) << message;
    EXPECT_EQ(message.find("CFDAAA010101AAAA1"), std::string::npos) << message;
    EXPECT_NE(ReadText(pending).find("UUID=\"" + uuid + "\""), std::string::npos);
    EXPECT_EQ(ReadText(home.File("xmlexped/AAA010101AAA/A1-" + uuid + ".xml")), "otro documento");
    EXPECT_TRUE(Unit8::GenerationResult);
    EXPECT_EQ(Sql("select group_concat(folio) from " + Table("ctr_folios")), "1");
    EXPECT_EQ(Unit8::RowCount, 0);
    EXPECT_TRUE(f->BitBtn2->Enabled());

    // A table that refuses the write: the folio, the records and the postings are left out
    // together, the file keeps its UUID name and the journal keeps the document open; the next
    // opening of the company records it, and no folio is used twice.
    IssueStamping::Call = client->AsCall();
    ExecSql("drop table " + Table("IVAComprobante"));
    dialogs.ClearCalls();
    f->Edit2->SetText(roadtest::kReceptorRfc);
    f->Receptor = CashSnapshot().receptor;
    Agrega(f, "TORNILLO", "2", "50");
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::No);
    f->BitBtn2Click(f->BitBtn2);
    const std::string second = report();
    EXPECT_NE(
        second.find("no se pudieron registrar el folio, los registros ni las pólizas (se registrarán antes "
                    "del siguiente documento de esta empresa, o al abrirla)"),
        std::string::npos)
        << second;
    EXPECT_NE(second.find(home.File("xmlexped/AAA010101AAA/A2-")), std::string::npos) << second;
    EXPECT_EQ(Sql("select group_concat(folio) from " + Table("ctr_folios")), "1");
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "1");
    EXPECT_EQ(Sql("select count(*) from " + Table("LD")), "2");
    EXPECT_TRUE(f->BitBtn2->Enabled());

    CreateCatalogueTable(session, *Catalogue::FindTable("IVAComprobante"), kClave, 1, 2026);
    IssueJournal::EndProgramForTesting();
    journaltest::RegisterDocumentKinds();
    const IssueJournal::TRecovery recovery = IssueJournal::Recover(Company());
    ASSERT_EQ(recovery.filed.size(), 1u) << IssueJournal::RecoveryMessage(recovery);
    EXPECT_EQ(recovery.filed[0].folio, 2);
    EXPECT_EQ(Sql("select group_concat(folio) from " + Table("ctr_folios")), "1,2");
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "2");
    EXPECT_EQ(Sql("select count(*) from " + Table("LD")), "4");
}

TEST_F(EditorRoadTest, UnattendedIssueShowsNoBoxAndLogsABadDocument) {
    Unit8::SilentMode = true;
    Unit8::CurrentFileName = "GENERAR1.txt";
    TForm8* f = Captured();
    f->BitBtn2Click(f->BitBtn2);
    EXPECT_TRUE(dialogs.Messages().empty()) << ::testing::PrintToString(Textos());
    EXPECT_TRUE(Unit8::GenerationResult);
    EXPECT_EQ(Unit8::RowCount, 0);

    // A document without concepts: log lines only, and the editor cleared for the next file.
    Unit8::CurrentFileName = "GENERAR2.txt";
    f->Edit2->SetText("BBB0101");
    f->BitBtn2Click(f->BitBtn2);
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_FALSE(Unit8::GenerationResult);
    EXPECT_EQ(ReadText(home.File("excepciones/excepcion-GENERAR2.txt")),
              "¡La factura no tiene conceptos!\n¡Llene los campos correctamente!\n");

    // A stamping refusal is still a box.
    Unit8::CurrentFileName = "GENERAR3.txt";
    f->Edit2->SetText(roadtest::kReceptorRfc);
    f->Receptor = CashSnapshot().receptor;
    Agrega(f, "TORNILLO", "2", "50");
    Refuse("Error 501: no quedan timbres para la serie");
    f->BitBtn2Click(f->BitBtn2);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Error 501: no quedan timbres para la serie"});
    EXPECT_FALSE(Unit8::GenerationResult);
    EXPECT_EQ(Unit8::RowCount, 0);
}

TEST_F(RoadTest, TestStampingKeepsTheRequestAndTheTxtExportWritesEachConcept) {
    std::ofstream(home.File("ConfiTest.ini")) << "";
    bool tested = false;
    IssueStamping::Call = [&](bool test, const std::string& id, const std::string& word,
                              const std::string& rfc, const std::string& serie,
                              const std::u16string& request) {
        tested = test;
        return client->Call(test, id, word, rfc, serie, request);
    };
    TIssueSnapshot s = CashSnapshot();
    s.receptorName = "MUÑOZ Y ASOCIADOS";
    for (const char* d : {"TUERCA", "RONDANA"}) {
        TIssueConcept c = s.concepts[0];
        c.descripcion = d;
        c.grid[1] = d;
        s.concepts.push_back(c);
    }
    Totals(s, 300, 48, 348);
    TIssueSettings settings = Quiet();
    settings.txt = {true, true, ""};
    ASSERT_EQ(Run(s, settings), IssueOutcome::Issued);
    EXPECT_TRUE(tested);
    const std::string request = ReadText(home.File("test.xml"));
    EXPECT_NE(request.find("MU\xD1OZ"), std::string::npos) << "Ñ travels as its Windows-1252 byte";
    EXPECT_NE(request.find("sello=\"" + road->LastRun().seal + "\""), std::string::npos);

    const TIssueRun& run = road->LastRun();
    const std::string summary = ReadText(home.File("txtexped/CFDAAA010101AAAA1.txt"));
    EXPECT_EQ(summary,
              Utf8ToAnsiCp1252(
                  "13/12/2026 12:00:00|A|1|Activa|Factura|" + run.cadena + "|" + run.seal +
                      "|AAA010101AAA\r\n$  100.00|48|Tasa IVA = 16|$  16.00|IVARET=0|IEPS= 0.00|ISN=0\r\n",
                  '?'));
    const std::string detail = ReadText(home.File("txtexped/DetalleCFDAAA010101AAAA1.txt"));
    EXPECT_EQ(detail,
              "PZA TORNILLO|48|Tasa IVA = 16|$  16.00|50.00\r\nPZA TUERCA|48|Tasa IVA = 16|$  16.00|50.00\r\n"
              "PZA RONDANA|48|Tasa IVA = 16|$  16.00|50.00\r\n");

    // Without the test file no copy is written; a chosen separator joins the fields.
    fs::remove(home.File("ConfiTest.ini"));
    fs::remove(home.File("test.xml"));
    settings.txt = {true, false, ";"};
    ASSERT_EQ(Run(CashSnapshot(), settings), IssueOutcome::Issued);
    EXPECT_FALSE(tested);
    EXPECT_FALSE(fs::exists(home.File("test.xml")));
    EXPECT_EQ(ReadText(home.File("txtexped/CFDAAA010101AAAA2.txt")).substr(0, 30),
              "13/12/2026 12:00:00;A;2;Activa");
    EXPECT_FALSE(fs::exists(home.File("txtexped/DetalleCFDAAA010101AAAA2.txt")));
}

TEST_F(RoadTest, InstallmentDocumentsAreSavedUnderTheirUuid) {
    const bstr::Owned rfc(kClave);
    const bstr::Owned folder(home.Path());
    createTableComprobantePadre(rfc.Get(), folder.Get());
    createTableComprobanteParcialidad(rfc.Get(), folder.Get());

    TIssueSnapshot parent = CashSnapshot();
    parent.paymentForm = 1;
    parent.installments.count = "5";
    ASSERT_EQ(Run(parent), IssueOutcome::Issued);
    const std::string parentUuid = road->LastRun().uuid;
    const bstr::Owned key(parentUuid);
    std::unique_ptr<TComprobantePadre> saved(getComprobantePadreByUUID(rfc.Get(), folder.Get(), key.Get()));
    EXPECT_EQ(bstr::Text(saved->nParcialidad) + " " + bstr::Text(saved->total) + " " +
                  bstr::Text(saved->serie) + bstr::Text(saved->folio) + " " + bstr::Text(saved->fecha),
              "5 116.00 A1 2026-12-13T12:00:00");

    TIssueSnapshot second = CashSnapshot();
    second.paymentForm = 2;
    second.installments = {"0", "2", "5", parentUuid, "2026-12-13T12:00:00", "$ 116.00"};
    ASSERT_EQ(Run(second), IssueOutcome::Issued);
    const bstr::Owned secondUuid(road->LastRun().uuid);
    std::unique_ptr<TComprobanteParcialidad> part(
        getComprobanteParcialidadByUUID(rfc.Get(), folder.Get(), secondUuid.Get()));
    EXPECT_EQ(bstr::Text(part->uuidComprobantePadre) + " " + bstr::Text(part->serieParcialidad) +
                  bstr::Text(part->folioParcialidad) + " " + bstr::Text(part->xParcialidad) + " " +
                  bstr::Text(part->totalParcialidad),
              parentUuid + " A2 2 116.00");
}

namespace {

// The parent records, or the installment records, of company `key`'s store file in `folder` that
// carry `uuid`, one line each.
std::vector<std::string> InstallmentRows(const std::string& key, const std::string& folder,
                                         const std::string& uuid, bool parent) {
    const bstr::Owned rfc(key), where(folder);
    std::vector<std::string> rows;
    if (parent) {
        const std::unique_ptr<TComprobantePadreList> list(getComprobantesPadre(rfc.Get(), where.Get()));
        for (int i = 0; i < list->Count(); ++i) {
            const TComprobantePadre& p = *list->Items(i);
            if (bstr::Text(p.uuid) == uuid)
                rows.push_back(bstr::Text(p.nParcialidad) + " " + bstr::Text(p.total) + " " +
                               bstr::Text(p.serie) + bstr::Text(p.folio) + " " + bstr::Text(p.fecha));
        }
        return rows;
    }
    const std::unique_ptr<TComprobanteParcialidadList> list(
        getComprobantesParcialidad(rfc.Get(), where.Get()));
    for (int i = 0; i < list->Count(); ++i) {
        const TComprobanteParcialidad& p = *list->Items(i);
        if (bstr::Text(p.uuidComprobanteParcialidad) == uuid)
            rows.push_back(bstr::Text(p.uuidComprobantePadre) + " " + bstr::Text(p.serieParcialidad) +
                           bstr::Text(p.folioParcialidad) + " " + bstr::Text(p.xParcialidad) + " " +
                           bstr::Text(p.totalParcialidad));
    }
    return rows;
}

// The window's company folder as the opening names it, its parcialidades.db made as the opening
// makes it.
std::string OpenedCompanyFolder(const std::string& home, const std::string& key) {
    const std::string folder = (fs::path(home) / "db" / key).string();
    Data->carpetaEmpresa = folder;
    CompanyInstallmentFile::Make(key, folder);
    return folder;
}

// The captured sale issued as the parent of three installments: "Generar Factura" answered yes, the
// print question no.
void PressInThreeInstallments(ScriptedDialogs& dialogs, TForm8* f) {
    dialogs.AnswerModal([](TForm&) {
        ParcialidadesFrm->JvEdit1->SetText("3");
        return ModalResult::Ok;
    });
    f->ComboBox6->SetItemIndex(1);
    f->ComboBox6Change(f->ComboBox6);
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::No);
    f->BitBtn2Click(f->BitBtn2);
}

} // namespace

// The company's parcialidades.db removed while the company is open: an invoice in installments,
// the parent and then one of its installments, issued through the window is stamped and said so
// plainly, and its record is made in the file made again as the opening makes it, as with the file
// there.
TEST_F(EditorRoadTest, TheInstallmentRecordOfARemovedInstallmentFileIsMade) {
    const std::string folder = OpenedCompanyFolder(home.Path(), kClave);
    const std::string file = CompanyInstallmentFile::Path(folder);
    ASSERT_TRUE(fs::remove(file));

    TForm8* f = Captured();
    PressInThreeInstallments(dialogs, f);
    const std::vector<std::string> plain{
        Question(), "Timbrado exitoso.",
        "La factura fue generada, la puede consultar en reporte mensual, ¿Desea imprimirla ahora?"};
    EXPECT_EQ(Textos(), plain);
    const std::string parentUuid = Row("uuid", Table("CFD_Reports"), "folio = '1'");
    ASSERT_TRUE(IssueFiling::ValidUuid(parentUuid)) << parentUuid;
    EXPECT_EQ(InstallmentRows(kClave, folder, parentUuid, true),
              std::vector<std::string>{"3 116.00 A1 2026-12-13T12:00:00"});
    f->Close();
    Procesa();

    // Its second installment: chosen while the file is there, issued once it is gone again.
    f = Captured();
    dialogs.ClearCalls();
    dialogs.AnswerModal([&parentUuid](TForm&) {
        ParcialidadesFrm->Edit2->SetText(parentUuid);
        ParcialidadesFrm->Edit2Exit(nullptr);
        ParcialidadesFrm->JvEdit2->SetText("2");
        return ModalResult::Ok;
    });
    f->ComboBox6->SetItemIndex(2);
    f->ComboBox6Change(f->ComboBox6);
    EXPECT_EQ(f->Label32->Caption(), "Parcialidad 2 de 3     Monto Orig: 116.00");
    ASSERT_TRUE(fs::remove(file));
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::No);
    f->BitBtn2Click(f->BitBtn2);
    EXPECT_EQ(Textos(), plain);
    const std::string uuid = Row("uuid", Table("CFD_Reports"), "folio = '2'");
    EXPECT_EQ(InstallmentRows(kClave, folder, uuid, false),
              std::vector<std::string>{parentUuid + " A2 2 116.00"});
    // Nothing is left for the next opening.
    EXPECT_EQ(Sql("select count(*) from " + IssueJournal::EntryTable(kClave)), "0");
    f->Close();
    Procesa();
}

// A company folder that takes no new file: the invoice is stamped, and the window says that its
// installment record was not saved, naming the file, and that the opening will try again. Once the
// folder takes it the next opening makes the record, once, and the document stays filed once.
TEST_F(EditorRoadTest, AnInstallmentFileThatCannotBeMadeIsNamedAndTheOpeningMakesTheRecord) {
    const std::string folder = OpenedCompanyFolder(home.Path(), kClave);
    const std::string file = CompanyInstallmentFile::Path(folder);
    ASSERT_TRUE(fs::remove(file));
    auto readOnly = std::make_unique<ReadOnlyFolder>(folder);
    if (!readOnly->Usable())
        GTEST_SKIP() << "no folder can be made read-only here";

    TForm8* f = Captured();
    PressInThreeInstallments(dialogs, f);
    const std::string uuid = Row("uuid", Table("CFD_Reports"), "folio = '1'");
    ASSERT_TRUE(IssueFiling::ValidUuid(uuid)) << uuid;
    const std::vector<std::string> said = Textos();
    ASSERT_EQ(said.size(), 4u) << ::testing::PrintToString(said);
    // Told before the question whether to print.
    const std::string& report = said[2];
    EXPECT_EQ(said[3],
              "La factura fue generada, la puede consultar en reporte mensual, ¿Desea imprimirla ahora?");
    EXPECT_EQ(report.rfind("La factura A1 fue timbrada con UUID " + uuid, 0), 0u) << report;
    EXPECT_NE(report.find("\n- no se pudo guardar el registro de parcialidades: No se puede abrir la base de "
                          "datos " +
                          file + ": no se puede escribir en su carpeta " + folder),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\n- lo que falta se intentará de nuevo al abrir la empresa"), std::string::npos)
        << report;
    EXPECT_FALSE(fs::exists(file));
    f->Close();
    Procesa();

    readOnly.reset();
    TIssueCompany company = Company();
    company.companyFolder = folder;
    const IssueJournal::TRecovery recovery = journaltest::RecoverOnce(company, 0, "A1");
    EXPECT_EQ(recovery.outputs.size(), 1u) << IssueJournal::RecoveryMessage(recovery);
    EXPECT_EQ(InstallmentRows(kClave, folder, uuid, true),
              std::vector<std::string>{"3 116.00 A1 2026-12-13T12:00:00"});
    EXPECT_EQ(Sql("select count(*) from " + IssueJournal::EntryTable(kClave)), "0");
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "1");
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), 1);
    size_t filed = 0;
    for (const auto& e : fs::directory_iterator(home.File("xmlexped/AAA010101AAA")))
        filed += e.path().extension() == ".xml";
    EXPECT_EQ(filed, 1u);
}

namespace {

// What keeps the company's parcialidades.db from taking a record, put in place for one press and
// taken away as its user would before the next opening (the opening itself refuses a damaged file
// or another database's journal beside it).
struct InstallmentRefusal {
    const char* what;
    std::string says; // in the window's report, after the file's name
    // Puts it in place on the company folder and its file (made as the opening makes it); false,
    // with the reason, when this machine cannot.
    std::function<bool(const std::string& folder, const std::string& file, std::string& skip)> put;
    std::function<void(const std::string& file)> takeAway;
};

} // namespace

// A press whose installment record the company's file does not take, for each cause: the window says
// that the invoice was stamped and its record not saved before it asks whether to print, and the
// next opening makes the record, once, and says so; it names neither the PDF, which the press made
// and which stays byte for byte with its time, nor the question that was put already.
TEST_F(EditorRoadTest, TheOpeningMakesTheInstallmentRecordTheFileRefusedAndOnlyThat) {
    IssueRoadOutput = true; // each invoice gets its PDF, as in the running program
    std::unique_ptr<ReadOnlyFile> readOnlyFile;
    std::unique_ptr<ReadOnlyFolder> readOnlyFolder;
    std::unique_ptr<FullDisk> disk;
    std::string healthy; // the file before it was damaged
    const std::string scratch = home.MakeFolder("otra-carpeta");
    const std::vector<InstallmentRefusal> refusals = {
        {"a read-only file", ": no se puede escribir en el archivo",
         [&](const std::string&, const std::string& file, std::string& skip) {
             readOnlyFile = std::make_unique<ReadOnlyFile>(file);
             skip = "no file can be made read-only here";
             return readOnlyFile->Usable();
         },
         [&](const std::string&) { readOnlyFile.reset(); }},
        {"a read-only folder", ": no se puede escribir en su carpeta",
         [&](const std::string& folder, const std::string&, std::string& skip) {
             readOnlyFolder = std::make_unique<ReadOnlyFolder>(folder);
             skip = "no folder can be made read-only here";
             return readOnlyFolder->Usable();
         },
         [&](const std::string&) { readOnlyFolder.reset(); }},
        {"a damaged file", " no es una base de datos de SQLite, o su cabecera está dañada",
         [&](const std::string&, const std::string& file, std::string&) {
             healthy = ReadText(file);
             WriteText(file, "este archivo no es una base de datos, solo un texto que llena una pagina");
             return true;
         },
         [&](const std::string& file) { WriteText(file, healthy); }},
        {"a full disk", ": el disco está lleno",
         [&](const std::string& folder, const std::string& file, std::string& skip) {
             disk = std::make_unique<FullDisk>(folder);
             skip = "no file system can be mounted here";
             if (!disk->Mounted())
                 return false;
             CompanyInstallmentFile::Make(kClave, folder); // on the small file system
             disk->Fill();
             return fs::exists(file);
         },
         [&](const std::string&) { disk->Free(); }},
        {"another database's journal beside it", "-journal que tiene al lado es de otra base de datos",
         [&](const std::string&, const std::string& file, std::string& skip) {
             const std::string journal = ForeignJournal(scratch, true);
             skip = "no journal of another database could be made here";
             WriteText(file + "-journal", journal);
             return !journal.empty();
         },
         [&](const std::string& file) { fs::remove(file + "-journal"); }},
    };
    const std::string printQuestion =
        "La factura fue generada, la puede consultar en reporte mensual, ¿Desea imprimirla ahora?";
    int folio = 0;
    for (const InstallmentRefusal& r : refusals) {
        SCOPED_TRACE(r.what);
        // A company folder of its own for each cause, its file made as the opening makes it.
        const std::string folder = home.MakeFolder("db/empresa-" + std::to_string(&r - refusals.data()));
        Data->carpetaEmpresa = folder;
        CompanyInstallmentFile::Make(kClave, folder);
        const std::string file = CompanyInstallmentFile::Path(folder);
        std::string skip;
        if (!r.put(folder, file, skip)) {
            std::cerr << "passed over " << r.what << ": " << skip << "\n";
            r.takeAway(file);
            continue;
        }
        dialogs.ClearCalls();
        TForm8* f = Captured();
        PressInThreeInstallments(dialogs, f);
        const std::string name = "A" + std::to_string(++folio);
        const std::string uuid = Row("uuid", Table("CFD_Reports"), "folio = '" + std::to_string(folio) + "'");
        ASSERT_TRUE(IssueFiling::ValidUuid(uuid)) << uuid;
        const std::string xml = home.File("xmlexped/AAA010101AAA/" + name + "-" + uuid + ".xml");
        const std::string pdf = home.File("pdfexped/AAA010101AAA/" + name + "-" + uuid + ".pdf");
        // Stamped, then what failed, then the question: the user knows before he prints.
        const std::vector<std::string> said = Textos();
        ASSERT_EQ(said.size(), 4u) << ::testing::PrintToString(said);
        EXPECT_EQ(said[0], Question());
        EXPECT_EQ(said[1], "Timbrado exitoso.");
        EXPECT_EQ(said[2].rfind("La factura " + name + " fue timbrada con UUID " + uuid + " (archivo " + xml +
                                    "), pero:\n- no se pudo guardar el registro de parcialidades: ",
                                0),
                  0u)
            << said[2];
        EXPECT_NE(said[2].find(file + r.says), std::string::npos) << said[2];
        EXPECT_TRUE(said[2].ends_with("\n- lo que falta se intentará de nuevo al abrir la empresa"))
            << said[2];
        EXPECT_EQ(said[3], printQuestion);
        f->Close();
        Procesa();

        const journaltest::TPdfAsMade made = journaltest::PdfAsMade(pdf);

        r.takeAway(file);
        dialogs.ClearCalls();
        journaltest::OpenAgain();
        EXPECT_EQ(Textos(), std::vector<std::string>{journaltest::FinishedByTheOpening(
                                name, uuid, xml, "el registro de parcialidades")});
        EXPECT_EQ(InstallmentRows(kClave, folder, uuid, true),
                  std::vector<std::string>{"3 116.00 " + name + " 2026-12-13T12:00:00"});
        journaltest::ExpectUntouched(made);
        EXPECT_EQ(Sql("select count(*) from " + IssueJournal::EntryTable(kClave)), "0");
        // A second opening has nothing to say.
        dialogs.ClearCalls();
        IssueJournal::RecoverOpenCompany();
        EXPECT_TRUE(Textos().empty()) << ::testing::PrintToString(Textos());
        readOnlyFile.reset();
        readOnlyFolder.reset();
        disk.reset();
    }
    EXPECT_EQ(roadtest::StampsGiven(home.File("Lib")), folio);
}

// Records the company's tables refuse after the stamp: the outputs are made all the same and the
// user asked whether to print, told first that the records wait. The next opening records the
// invoice and makes nothing more: the PDF stays as the press made it, and nothing is left to him.
TEST_F(EditorRoadTest, RecordsThatWaitAreWrittenByTheOpeningWhichLeavesThePressOutputsAsTheyAre) {
    IssueRoadOutput = true; // the invoice gets its PDF, as in the running program
    ExecSql("alter table " + Table("IVAComprobante") + " rename to roto");
    TForm8* f = Captured();
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::No);
    f->BitBtn2Click(f->BitBtn2);
    const std::vector<std::string> said = Textos();
    ASSERT_EQ(said.size(), 4u) << ::testing::PrintToString(said);
    EXPECT_EQ(said[1], "Timbrado exitoso.");
    EXPECT_EQ(said[2].find("La factura A1 fue timbrada con UUID "), 0u) << said[2];
    EXPECT_NE(
        said[2].find("\n- no se pudieron registrar el folio, los registros ni las pólizas (se registrarán "
                     "antes del siguiente documento de esta empresa, o al abrirla): "),
        std::string::npos)
        << said[2];
    EXPECT_EQ(said[3],
              "La factura fue generada, la puede consultar en reporte mensual, ¿Desea imprimirla ahora?");
    f->Close();
    Procesa();
    std::vector<fs::path> pdfs;
    for (const auto& e : fs::directory_iterator(home.File("pdfexped/AAA010101AAA")))
        pdfs.push_back(e.path());
    ASSERT_EQ(pdfs.size(), 1u);
    const journaltest::TPdfAsMade pdf = journaltest::PdfAsMade(pdfs[0].string());

    ExecSql("alter table roto rename to " + Table("IVAComprobante"));
    dialogs.ClearCalls();
    journaltest::OpenAgain();
    const std::string uuid = Row("uuid", Table("CFD_Reports"));
    ASSERT_TRUE(IssueFiling::ValidUuid(uuid)) << ::testing::PrintToString(Textos());
    EXPECT_EQ(Textos(),
              std::vector<std::string>{"Se registraron documentos timbrados que una sesión anterior no "
                                       "terminó de guardar:\n- A1 con UUID " +
                                       uuid + " (archivo " +
                                       home.File("xmlexped/AAA010101AAA/A1-" + uuid + ".xml") + ")" +
                                       ". Es para CLIENTE DE PRUEBA SA DE CV (RFC BBB010101BB1), por un "
                                       "total de 116.00 MXN" +
                                       kNotToBeIssuedAgain});
    journaltest::ExpectUntouched(pdf);
    EXPECT_EQ(Sql("select count(*) from " + IssueJournal::EntryTable(kClave)), "0");
}

// A PDF the company's own layout did not give (its format message), beside a QR picture that could
// not be written: the journal keeps neither the PDF nor the question whether to print as made, since
// neither was. The opening after the layout and the picture's folder are set right makes both, once,
// names them, and leaves to the user seeing and printing the document, which he was never asked.
TEST_F(EditorRoadTest, APdfTheLayoutDidNotGiveIsMadeByTheOpeningOnceItIsMended) {
    IssueRoadOutput = true;
    const std::string qr = home.File("certikey/CFDAAA010101AAA.bmp");
    fs::create_directories(qr);
    AdvancedSettings a;
    a.uses = true;
    a.templateFile = home.File("mi-template.xml");
    a.invoiceFormat = home.File("mi-formato.xml");
    a.Write(home.Path(), kClave);
    WriteText(a.templateFile, "<no");
    WriteText(a.invoiceFormat, "<no");

    TForm8* f = Captured();
    dialogs.ClearCalls();
    Generate(f);
    const std::string uuid = Row("uuid", Table("CFD_Reports"));
    ASSERT_TRUE(IssueFiling::ValidUuid(uuid)) << ::testing::PrintToString(Textos());
    const std::string xml = home.File("xmlexped/AAA010101AAA/A1-" + uuid + ".xml");
    const std::string pdf = home.File("pdfexped/AAA010101AAA/A1-" + uuid + ".pdf");
    const std::vector<std::string> said = Textos();
    ASSERT_EQ(said.size(), 4u) << ::testing::PrintToString(said);
    EXPECT_EQ(said[1], "Timbrado exitoso.");
    EXPECT_EQ(said[2], kPdfFormatMessage);
    EXPECT_EQ(said[3].rfind("La factura A1 fue timbrada con UUID " + uuid + " (archivo " + xml +
                                "), pero:\n- no se pudo escribir el código QR: ",
                            0),
              0u)
        << said[3];
    EXPECT_FALSE(fs::exists(pdf));
    const std::string kept = Sql("select hecho from " + IssueJournal::EntryTable(kClave));
    EXPECT_EQ(kept.find(IssueJournal::kDonePdf), std::string::npos) << kept;
    EXPECT_EQ(kept.find(IssueJournal::kDoneOffer), std::string::npos) << kept;
    f->Close();
    Procesa();

    fs::remove(qr);
    fs::copy_file(home.File("templates.xml"), a.templateFile, fs::copy_options::overwrite_existing);
    fs::copy_file(home.File("invoiceFormat.xml"), a.invoiceFormat, fs::copy_options::overwrite_existing);
    dialogs.ClearCalls();
    journaltest::OpenAgain();
    EXPECT_EQ(Textos(), std::vector<std::string>{journaltest::QrAndPdfMadeByTheOpening("A1", uuid, xml)});
    EXPECT_TRUE(fs::is_regular_file(qr));
    const journaltest::TPdfAsMade made = journaltest::PdfAsMade(pdf);
    EXPECT_EQ(made.bytes.rfind("%PDF", 0), 0u);
    EXPECT_EQ(Sql("select count(*) from " + IssueJournal::EntryTable(kClave)), "0");
    // Made once: a second opening has nothing to make or say.
    dialogs.ClearCalls();
    journaltest::OpenAgain();
    EXPECT_TRUE(Textos().empty()) << ::testing::PrintToString(Textos());
    journaltest::ExpectUntouched(made);
}

TEST_F(RoadTest, PrintedFormPdfPreviewMailTicketAndALayoutThatFails) {
    TIssueSettings settings = Quiet();
    settings.silent = false;
    settings.output = true;

    // The PDF beside the filed document, then the preview on Yes.
    dialogs.AnswerMessage(ModalResult::Yes);
    dialogs.AnswerMessage(ModalResult::Yes);
    ASSERT_EQ(Run(CashSnapshot(), settings), IssueOutcome::Issued);
    const TIssueRun& run = road->LastRun();
    EXPECT_TRUE(road->FilingProblems().empty()) << ::testing::PrintToString(road->FilingProblems());
    EXPECT_EQ(run.pdfPath, home.File("pdfexped/AAA010101AAA/A1-" + run.uuid + ".pdf"));
    EXPECT_EQ(ReadText(run.pdfPath).substr(0, 5), "%PDF-");
    EXPECT_EQ(host.previewed, run.pdfPath);
    EXPECT_EQ(
        Textos(),
        (std::vector<std::string>{
            "Está apunto de facturar con fecha 13/12/2026 12:00:00,¿Desea generar la factura?",
            "Timbrado exitoso.",
            "La factura fue generada, la puede consultar en reporte mensual, ¿Desea imprimirla ahora?"}));

    // An imported invoice to be mailed: the mail window instead of the question.
    TIssueSnapshot mailed = CashSnapshot();
    mailed.sendByMail = true;
    dialogs.ClearCalls();
    ASSERT_EQ(Run(mailed, settings), IssueOutcome::Issued);
    EXPECT_EQ(host.mailed, "cliente@example.mx " + road->LastRun().xmlPath);
    EXPECT_EQ(dialogs.Messages().size(), 2u);

    // The company's own layout pair that does not render: the format message, also unattended.
    std::ofstream(home.File("mal.xml")) << "<no";
    AdvancedSettings a;
    a.uses = true;
    a.templateFile = home.File("mal.xml");
    a.invoiceFormat = home.File("mal.xml");
    a.Write(home.Path(), kClave);
    settings.silent = true;
    dialogs.ClearCalls();
    ASSERT_EQ(Run(CashSnapshot(), settings), IssueOutcome::Issued);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Error de formato, verifique que el formato de los archivos "
                                                 "\"Formato, Template\" esten correctos."});
    EXPECT_TRUE(road->FilingProblems().empty());
}

// A PDF that was not made is neither offered nor mailed: the question and the mail window would
// hand over a file that does not exist.
TEST_F(RoadTest, NoQuestionOrMailForAPdfThatWasNotMade) {
    const std::string question =
        "La factura fue generada, la puede consultar en reporte mensual, ¿Desea imprimirla ahora?";
    const struct {
        const char* name;
        std::function<void()> prepare;
        std::string message; // shown after the success box
        bool filingProblem;
    } cases[] = {
        {"a file where the PDF folder should be",
         [&] { WriteText(home.File("pdfexped"), "a file where the folder should be"); }, "", true},
        {"the company's own layout that does not render",
         [&] {
             std::ofstream(home.File("mal.xml")) << "<no";
             AdvancedSettings a;
             a.uses = true;
             a.templateFile = home.File("mal.xml");
             a.invoiceFormat = home.File("mal.xml");
             a.Write(home.Path(), kClave);
         },
         kPdfFormatMessage, false},
    };
    TIssueSettings settings = Quiet();
    settings.silent = false;
    settings.output = true;
    for (const auto& c : cases) {
        for (const bool mail : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (mail ? ", to be mailed" : ""));
            fs::remove_all(home.File("pdfexped"));
            c.prepare();
            host.previewed.clear();
            host.mailed.clear();
            dialogs.ClearCalls();
            TIssueSnapshot s = CashSnapshot();
            s.sendByMail = mail;
            ASSERT_EQ(Run(s, settings), IssueOutcome::Issued);
            const std::vector<std::string> texts = Textos();
            EXPECT_EQ(std::count(texts.begin(), texts.end(), question), 0) << ::testing::PrintToString(texts);
            EXPECT_EQ(host.previewed, "");
            EXPECT_EQ(host.mailed, "");
            EXPECT_FALSE(fs::exists(road->LastRun().pdfPath));
            if (!c.message.empty()) {
                EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end());
            }
            const std::vector<std::string>& problems = road->FilingProblems();
            EXPECT_EQ(!problems.empty() &&
                          problems.front().rfind("no se pudo imprimir o generar el PDF", 0) == 0,
                      c.filingProblem)
                << ::testing::PrintToString(problems);
            EXPECT_TRUE(dialogs.AllAnswered());
        }
        AdvancedSettings{}.Write(home.Path(), kClave); // the default layout again
    }
}

TEST_F(RoadTest, EveryDocumentAsATicketPrintsTheEditorsFieldsAndNoPdf) {
    TIssueSettings settings = Quiet();
    settings.silent = false;
    settings.output = true;
    PrinterSettings printer;
    printer.driver = 1; // ESC/POS text straight to the port
    printer.port = home.File("ticket.prn");
    printer.always = true;
    settings.printer = printer;
    TIssueSnapshot s = CashSnapshot();
    s.currencyText = "MXN Moneda Nacional (Peso Mexicano)";
    s.additionalInfo.Enabled[0] = true;
    s.additionalInfo.Labels[0] = "Pedido";
    s.additionalInfo.Values[0] = "PO-77";
    s.additionalInfo.Labels[1] = "Oculto";
    s.additionalInfo.Values[1] = "NO SE VE";

    dialogs.AnswerMessage(ModalResult::Yes); // the confirmation
    dialogs.AnswerMessage(ModalResult::No);  // printing again
    ASSERT_EQ(Run(s, settings), IssueOutcome::Issued) << ::testing::PrintToString(Textos());
    const TIssueRun& run = road->LastRun();
    EXPECT_TRUE(road->FilingProblems().empty()) << ::testing::PrintToString(road->FilingProblems());
    // The success box, then whether to print the ticket again; no PDF question, no preview.
    EXPECT_EQ(Textos().back(),
              "Verifique que el ticket este completo y bien impreso, ¿Desea imprimirlo nuevamente?");
    EXPECT_TRUE(host.previewed.empty());
    EXPECT_FALSE(fs::exists(run.pdfPath));
    const std::string ticket = ReadText(home.File("ticket.prn"));
    ASSERT_EQ(ticket.substr(0, 2), "\x1b@") << "the printer is initialised first";
    for (const std::string& shown :
         {std::string("Pedido:\nPO-77\n"), run.uuid, "FOLIO:A" + std::to_string(run.folio),
          std::string("116.00"), std::string("CIENTO DIECISEIS"), std::string("00/100")})
        EXPECT_NE(ticket.find(shown), std::string::npos) << shown << "\n" << ticket;
    EXPECT_EQ(ticket.find("NO SE VE"), std::string::npos) << "a field the editor does not show";

    // Without output the document is filed and nothing is printed.
    fs::remove(home.File("ticket.prn"));
    settings.output = false;
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::Yes);
    ASSERT_EQ(Run(CashSnapshot(), settings), IssueOutcome::Issued);
    EXPECT_FALSE(fs::exists(home.File("ticket.prn")));
}
