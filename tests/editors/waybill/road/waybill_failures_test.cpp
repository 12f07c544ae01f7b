// What the waybill's road shows and keeps when it does not issue: the failure table before the
// question and after it, the sealing and stamping failures with their texts, each leaving the
// waybill on screen and the buttons back; a second click while the road runs; the failures after
// the stamp, which keep the file, consume the folio and report the UUID; the test stamping
// service; the printed forms (PDF library with its preview, ticket to a file port).

#include "WaybillRoadFixture.h"

#include "FullDisk.h"
#include "IssueFiling.h"
#include "IssueJournal.h"
#include "IssuedChecks.h"
#include "IssuerIdentity.h"
#include "JournalChecks.h"
#include "Pelvora.h"
#include "Program.h"
#include "SelloSucursal.h"
#include "TempFolder.h"
#include "bstr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace issuedcheck;
using waybilltest::Cash;
using Outcome = TWaybillRoad::Outcome;

namespace {

const std::string kQuestion =
    "Está apunto de generar la carta porte con fecha 13/12/2026 12:00:00,¿Desea generar la carta porte?";
const std::string kFill = "¡Llene los campos correctamente!";

class WaybillFailures : public WaybillRoadFixture {
protected:
    // The stamping client answers `reply` and counts its calls.
    void Reply(const std::string& reply) {
        IssueStamping::Call = [this, reply](bool, const std::string&, const std::string&, const std::string&,
                                            const std::string&, const std::u16string&) {
            ++stampCalls;
            return bstr::FromUtf8(reply);
        };
    }
    // Nothing of the waybill was issued: no folio, no row, no file under a UUID.
    void ExpectNothingIssued() {
        EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "0");
        EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "0");
        EXPECT_EQ(host.cleared, 0) << "the waybill stays on screen";
    }
    int stampCalls = 0;
};

} // namespace

TEST_F(WaybillFailures, EndingsBeforeTheQuestion) {
    // No series chosen: its message and the end step; an empty branch list ends without one.
    road = std::make_unique<TWaybillRoad>(Company(), host, Quiet());
    TWaybillSnapshot s = Cash();
    s.serieChosen = false;
    EXPECT_EQ(road->Run(s), Outcome::NotStarted);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Seleccione una matriz/sucursal para poder facturar"});
    EXPECT_EQ(dialogs.Messages()[0].caption, std::string(ProductName) + " Firmado");
    s = Cash();
    s.branchListEmpty = true;
    dialogs.ClearCalls();
    EXPECT_EQ(road->Run(s), Outcome::NotStarted);
    EXPECT_EQ(Textos(), std::vector<std::string>{});
    // Answering No keeps the waybill on screen.
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::No);
    EXPECT_EQ(road->Run(Cash()), Outcome::NotStarted);
    EXPECT_EQ(Textos(), std::vector<std::string>{kQuestion});
    EXPECT_EQ(host.endSteps, 3);
    EXPECT_EQ(host.busyOn, 0);
    ExpectNothingIssued();
}

TEST_F(WaybillFailures, EachFailureAfterTheQuestionKeepsTheWaybill) {
    // A certificate that ends today.
    TempFolder expiring;
    const IssuerIdentity today = roadtest::IssuerCertificateUntil(expiring.Path(), 2026, 12, 13, 23);
    fs::copy_file(today.certificateFile, home.File("certikey/today.cer"));

    struct Case {
        const char* name;
        std::function<void(TWaybillSnapshot&)> make;
        std::vector<std::string> texts; // after the question
        std::set<WaybillLabel> red;
        std::function<void()> before = nullptr;
        std::function<void()> after = nullptr;
    };
    const std::string branchText =
        "Debe registrar una matriz o sucursal para poder emitir Comprobantes Fiscales Digitales.";
    std::vector<Case> cases = {
        {"exempt VAT retained",
         [](TWaybillSnapshot& s) {
             s.ivaExempt = true;
             s.retainIva = true;
         },
         {"No le pueden reter IVA si no es causante del mismo, verifique.", kFill},
         {}},
        {"short RFC", [](TWaybillSnapshot& s) { s.receptorRfc = "BBB0101"; }, {kFill}, {WaybillLabel::Rfc}},
        {"address", [](TWaybillSnapshot& s) { s.receptor.colonia = "CE"; }, {kFill}, {WaybillLabel::Address}},
        {"generic RFC without country",
         [](TWaybillSnapshot& s) {
             s.receptorRfc = "XAXX010101000";
             s.receptor = TReceptorCliente{};
         },
         {kFill},
         {WaybillLabel::Address}},
        {"no concept", [](TWaybillSnapshot& s) { s.conceptCount = 0; }, {kFill}, {}},
        {"branch not in the table",
         [](TWaybillSnapshot& s) { s.branchText = "SUCURSAL NORTE"; },
         {branchText},
         {}},
        {"empty branch table",
         [](TWaybillSnapshot&) {},
         {branchText},
         {},
         [this] { ExecSql("delete from " + Table("dbsucursales")); },
         [this] { roadtest::PrepareCompany(session, kClave); }},
        {"certificate ending today",
         [](TWaybillSnapshot&) {},
         {"Su certificado ya ha caducado, ¡Use alguno válido!"},
         {},
         [this] { ExecSql("update " + Table("dbsucursales") + " set certi = 'today.cer'"); },
         [this] { ExecSql("update " + Table("dbsucursales") + " set certi = 'issuer.cer'"); }},
        {"table raising",
         [](TWaybillSnapshot&) {},
         {},
         {},
         [this] { ExecSql("alter table " + Table("dbdirsuc") + " rename to gone"); },
         [this] { ExecSql("alter table gone rename to " + Table("dbdirsuc")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            c.before();
        TWaybillSnapshot s = Cash();
        c.make(s);
        dialogs.ClearCalls();
        host = RecordingWaybillHost{};
        EXPECT_EQ(Run(s), Outcome::Failed);
        std::vector<std::string> texts = Textos();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], kQuestion);
        texts.erase(texts.begin());
        if (std::string(c.name) == "table raising")
            EXPECT_EQ(texts.size(), 1u) << "the table's own error";
        else
            EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(host.red, c.red);
        EXPECT_EQ(host.busyOn, 1);
        EXPECT_EQ(host.busyOff, 1);
        EXPECT_EQ(host.endSteps, 1);
        EXPECT_EQ(stampCalls, 0);
        ExpectNothingIssued();
        if (c.after)
            c.after();
    }
    // And the waybill goes once everything is in order.
    dialogs.ClearCalls();
    EXPECT_EQ(Run(Cash()), Outcome::Issued) << ::testing::PrintToString(Textos());
}

TEST_F(WaybillFailures, AWrongKeyPasswordEndsTheSealingAtOnce) {
    ExecSql("update " + Table("dbsucursales") + " set pass = '" +
            SelloSucursal::SellaPassword("otra", kClave, "MATRIZ") + "'");
    Reply("101...");
    EXPECT_EQ(Run(Cash()), Outcome::Failed);
    // The sealer's own message alone: no wait mends the password, and none is asked for (the
    // sealing stage's own tests count its one attempt and no pause).
    EXPECT_EQ(Textos(), (std::vector<std::string>{kQuestion, "Error: en la llave verifique el password"}));
    EXPECT_EQ(stampCalls, 0);
    EXPECT_EQ(host.busyOff, 1);
    ExpectNothingIssued();
}

TEST_F(WaybillFailures, StampingRefusalsAreShownAndKeepTheWaybill) {
    const std::pair<std::string, std::string> table[] = {
        {"301 El emisor no es un usuario válido del servicio",
         "No fue posible timbrar, pongase en contacto con su distribuidor autorizado o actualice la "
         "aplicación."},
        {"401 han pasado 75 horas desde su generación",
         "No fue posible timbrar, han pasado más de 72 horas desde la generación del CFDI"},
        {"305 El CFDI no está codificado en UTF-8",
         "No fue posible timbrar, el CFDI no está codificado en UTF-8"},
        {"501 Sin timbres", "501 Sin timbres"},
        {"101 sin documento", "101 sin documento"},
    };
    for (const auto& [reply, shown] : table) {
        SCOPED_TRACE(reply);
        Reply(reply);
        dialogs.ClearCalls();
        EXPECT_EQ(Run(Cash()), Outcome::Failed);
        EXPECT_EQ(Textos(), (std::vector<std::string>{kQuestion, shown}));
        EXPECT_EQ(dialogs.Messages()[1].caption, std::string(ProductName) + " Firmado");
        ExpectNothingIssued();
    }
    // No reply, or a client that raises, even when asked again: the waybill may be stamped, the
    // message says so and the window is cleared so that it is not issued again.
    const std::pair<std::function<void()>, std::string> unknowns[] = {
        {[this] { Reply(""); }, "(El servicio de timbrado no respondió.)"},
        {[] {
             IssueStamping::Call = [](bool, const std::string&, const std::string&, const std::string&,
                                      const std::string&, const std::u16string&) -> std::u16string {
                 throw std::runtime_error("sin conexión con el servicio");
             };
         },
         "(el cliente de timbrado falló: sin conexión con el servicio)"},
    };
    int cleared = 0;
    for (const auto& [arrange, cause] : unknowns) {
        SCOPED_TRACE(cause);
        arrange();
        dialogs.ClearCalls();
        EXPECT_EQ(Run(Cash()), Outcome::Failed);
        const std::vector<std::string> shown = Textos();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].rfind("No se sabe si el documento CP1 quedó timbrado", 0), 0u) << shown[1];
        EXPECT_NE(shown[1].find(cause), std::string::npos) << shown[1];
        EXPECT_EQ(dialogs.Messages()[1].caption, std::string(ProductName) + " Firmado");
        EXPECT_EQ(host.busyOn, host.busyOff);
        EXPECT_EQ(host.cleared, ++cleared);
        EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "0");
        // Each case ends its program, and the next opening finds the waybill refused: while a
        // document of the company stays unknown, no new one is issued.
        journaltest::EndProgramWithUnknownsRefused(Company());
    }
}

TEST_F(WaybillFailures, ASecondClickWhileTheRoadRunsStartsNothing) {
    class Reentering : public RecordingWaybillHost {
    public:
        std::function<void()> during;
        void ProcessMessages() override {
            if (during)
                during();
            during = nullptr;
        }
    } window;
    TWaybillRoad second(Company(), window, Quiet());
    Outcome inner = Outcome::Issued;
    window.during = [&] { inner = second.Run(Cash()); };
    TWaybillRoad first(Company(), window, Quiet());
    dialogs.AnswerMessage(ModalResult::Yes);
    EXPECT_EQ(first.Run(Cash()), Outcome::Issued);
    EXPECT_EQ(inner, Outcome::NotStarted);
    EXPECT_EQ(Sql("select group_concat(folio) from " + Table("ctr_folios")), "1");
}

TEST_F(WaybillFailures, FailuresAfterTheStampKeepTheFileConsumeTheFolioAndReportTheUuid) {
    // The UUID name is taken by the time the waybill comes back.
    IssueStamping::Call = [this](bool test, const std::string& id, const std::string& word,
                                 const std::string& rfc, const std::string& serie,
                                 const std::u16string& request) {
        const std::u16string reply = client->Call(test, id, word, rfc, serie, request);
        WriteText(home.File("xmlexped/AAA010101AAA/CP1-" + IssueFiling::UuidOf(bstr::ToUtf8(reply)) + ".xml"),
                  "otro documento");
        return reply;
    };
    ASSERT_EQ(Run(Cash()), Outcome::Issued);
    const std::string uuid = road->LastRun().uuid;
    ASSERT_TRUE(IssueFiling::ValidUuid(uuid));
    const std::string pending = home.File("pendientes/AAA010101AAA/CP1-" + uuid + ".xml");
    std::string report = Textos().back();
    EXPECT_NE(report.find("La carta porte CP1 fue timbrada con UUID " + uuid), std::string::npos) << report;
    EXPECT_NE(report.find("quedó guardado en " + pending), std::string::npos) << report;
    EXPECT_EQ(report.find("CFDAAA010101AAACP1"), std::string::npos) << report;
    EXPECT_EQ(IssueFiling::UuidOf(ReadText(pending)), uuid);
    EXPECT_EQ(ReadText(home.File("xmlexped/AAA010101AAA/CP1-" + uuid + ".xml")), "otro documento");
    EXPECT_EQ(Row("uuid", Table("CFD_Reports")), uuid);
    EXPECT_EQ(host.cleared, 1);

    // A UUID that cannot name a file: kept under a name without it, still recorded.
    IssueStamping::Call = [this](bool test, const std::string& id, const std::string& word,
                                 const std::string& rfc, const std::string& serie,
                                 const std::u16string& request) {
        std::string reply = bstr::ToUtf8(client->Call(test, id, word, rfc, serie, request));
        const std::string uuid = IssueFiling::UuidOf(reply);
        reply.replace(reply.find(uuid), uuid.size(), "../../fuera");
        return bstr::FromUtf8(reply);
    };
    dialogs.ClearCalls();
    ASSERT_EQ(Run(Cash()), Outcome::Issued);
    report = Textos().back();
    EXPECT_NE(report.find("el UUID recibido no es válido"), std::string::npos) << report;
    EXPECT_NE(report.find("CP2-SINUUID.xml"), std::string::npos) << report;
    EXPECT_TRUE(fs::exists(home.File("xmlexped/AAA010101AAA/CP2-SINUUID.xml")));
    // Its stamp was spoilt on purpose on the way back: it is not a document the program issued.
    fs::remove(home.File("xmlexped/AAA010101AAA/CP2-SINUUID.xml"));

    // A table that refuses the write: no row, no posting and no folio control of the waybill; the
    // journal keeps its folio for the recovery.
    IssueStamping::Call = client->AsCall();
    ExecSql("alter table " + Table("dbdivisas") + " rename to gone");
    dialogs.ClearCalls();
    ASSERT_EQ(Run(Cash()), Outcome::Issued);
    const std::string third = road->LastRun().uuid;
    report = Textos().back();
    EXPECT_NE(report.find("no se pudieron registrar el folio, los registros ni las pólizas"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(third), std::string::npos) << report;
    EXPECT_TRUE(fs::exists(home.File("xmlexped/AAA010101AAA/CP3-" + third + ".xml")));
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "2");
    EXPECT_EQ(Sql("select count(*) from " + Table("IVAComprobante")), "2");
    EXPECT_EQ(Sql("select count(*) from " + Table("LD")), "4");
    EXPECT_EQ(Sql("select group_concat(folio) from " + Table("ctr_folios")), "1,2");
    EXPECT_EQ(host.busyOn, host.busyOff);

    // Once the table is back, the next press records CP3 first and issues nothing new: a stamped
    // document holds the next folio until it is recorded.
    ExecSql("alter table gone rename to " + Table("dbdivisas"));
    dialogs.ClearCalls();
    EXPECT_EQ(Run(Cash()), Outcome::Failed);
    EXPECT_EQ(Textos().back().rfind("El documento CP3 quedó timbrado", 0), 0u) << Textos().back();
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "3");
    EXPECT_EQ(Sql("select group_concat(folio) from " + Table("ctr_folios")), "1,2,3");

    // A PDF library that writes nothing: reported with the UUID and the stored XML.
    TWaybillSettings settings;
    settings.pdf = [](const std::string&, const std::string&, const std::string&, const std::string&,
                      const std::string&) {};
    dialogs.ClearCalls();
    ASSERT_EQ(Run(Cash(), settings), Outcome::Issued);
    const TIssueRun& run = road->LastRun();
    report = Textos().back();
    EXPECT_NE(report.find("no se generó el PDF"), std::string::npos) << report;
    EXPECT_NE(report.find(run.uuid), std::string::npos) << report;
    EXPECT_NE(report.find(run.xmlPath), std::string::npos) << report;
    EXPECT_EQ(run.folio, 4);
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "4");
    EXPECT_EQ(host.previewed, "");
    // No question offers the PDF that is not there.
    for (const std::string& text : Textos())
        EXPECT_EQ(text.find("¿Desea imprimirla ahora?"), std::string::npos) << text;
}

TEST_F(WaybillFailures, TestStampingServiceAndTheCompanyKeyAsRfc) {
    std::ofstream(home.File("ConfiTest.ini")) << "";
    ExecSql("update " + Table("dbseries") + " set folio = 15 where serie = 'CP'");
    bool tested = false;
    std::string sentRfc;
    IssueStamping::Call = [&](bool test, const std::string& id, const std::string& word,
                              const std::string& rfc, const std::string& serie,
                              const std::u16string& request) {
        tested = test;
        sentRfc = rfc;
        return client->Call(test, id, word, rfc, serie, request);
    };
    TWaybillSettings settings;
    settings.pdf = [](const std::string& folder, const std::string& xml, const std::string& pdf,
                      const std::string& option, const std::string& key) {
        std::ofstream(pdf) << "%PDF-1.4 " << folder << "|" << xml << "|" << option << "|" << key;
    };
    dialogs.AnswerMessage(ModalResult::Yes); // the preview, after the question's
    ASSERT_EQ(Run(Cash(), settings), Outcome::Issued);
    const TIssueRun& run = road->LastRun();
    EXPECT_TRUE(tested);
    EXPECT_EQ(sentRfc, "AAA010101AAA");
    const std::string request = ReadText(home.File("test.xml"));
    EXPECT_NE(request.find("sello=\"" + run.seal + "\""), std::string::npos);
    EXPECT_EQ(run.xmlPath, home.File("xmlexped/AAA010101AAA/CP15-" + run.uuid + ".xml"));
    EXPECT_EQ(run.pdfPath, home.File("pdfexped/AAA010101AAA/CP15-" + run.uuid + ".pdf"));
    EXPECT_EQ(ReadText(run.pdfPath), "%PDF-1.4 " + home.Path() + "/|" + run.xmlPath +
                                         "|MXN Moneda Nacional (Peso Mexicano)|" + kClave);
    EXPECT_EQ(
        Textos(),
        (std::vector<std::string>{
            kQuestion, "Timbrado exitoso.",
            "La factura fue generada, la puede consultar en reporte mensual, ¿Desea imprimirla ahora?"}));
    EXPECT_EQ(dialogs.Messages()[1].caption, std::string(ProductName) + " Timbrado");
    EXPECT_EQ(host.minimized, 1);
    EXPECT_EQ(host.previewed, run.pdfPath);

    // A company key with underscores reaches the service with hyphens.
    fs::remove(home.File("ConfiTest.ini"));
    const std::string other = "ABC_010101_XYZ";
    CreateCompanyTables(session, other, 1, 2026);
    roadtest::PrepareCompany(session, other);
    waybilltest::PrepareWaybillSeries(session, other, home.Path());
    TIssueCompany company = Company();
    company.companyKey = other;
    company.issuerRfc = "ABC010101XYZ"; // the document's RFC; the key names the company
    sentRfc.clear();
    IssueStamping::Call = [&](bool test, const std::string&, const std::string&, const std::string& rfc,
                              const std::string&, const std::u16string&) {
        tested = test;
        sentRfc = rfc;
        return std::u16string();
    };
    road = std::make_unique<TWaybillRoad>(company, host, Quiet());
    dialogs.AnswerMessage(ModalResult::Yes);
    EXPECT_EQ(road->Run(Cash()), Outcome::Failed) << ::testing::PrintToString(Textos());
    EXPECT_FALSE(tested);
    EXPECT_EQ(sentRfc, "ABC-010101-XYZ");
}

TEST_F(WaybillFailures, InvalidDocumentsAreRefusedBeforeSealingWithTheirMessageAndTakeNoFolio) {
    struct Case {
        const char* what;
        std::function<void(TWaybillSnapshot&, TIssueCompany&)> change;
        std::string message;
    };
    const Case cases[] = {
        {"payment method", [](TWaybillSnapshot& s, TIssueCompany&) { s.paymentMethod.clear(); },
         "Falta el método de pago."},
        {"regime", [](TWaybillSnapshot&, TIssueCompany& c) { c.regime.clear(); },
         "Falta el régimen fiscal del emisor."},
        {"receptor", [](TWaybillSnapshot& s, TIssueCompany&) { s.receptorRfc = "123456789012"; },
         "El RFC del receptor no es válido: \"123456789012\"."},
        {"amounts", [](TWaybillSnapshot& s, TIssueCompany&) { s.concepts.At(colImporte, 2) = "4O.00"; },
         "El importe del concepto 2 no es válido: \"4O.00\"."},
        {"dates",
         [](TWaybillSnapshot& s, TIssueCompany&) {
             s.concepts.At(colPedimento, 1) = "10 47 3807 6000123";
             s.concepts.At(colFechaPedimento, 1) = "2026-11-31";
             s.concepts.At(colAduana, 1) = "VERACRUZ";
         },
         "La fecha de la información aduanera no es válida: \"2026-11-31\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TWaybillSnapshot s = waybilltest::Cash();
        TIssueCompany company = Company();
        c.change(s, company);
        dialogs.ClearCalls();
        host.cleared = 0;
        stampCalls = 0;
        Reply("no debe timbrarse");
        road = std::make_unique<TWaybillRoad>(company, host, Quiet());
        dialogs.AnswerMessage(ModalResult::Yes);
        EXPECT_EQ(road->Run(s), TWaybillRoad::Outcome::Failed);
        ASSERT_EQ(Textos().size(), 2u) << ::testing::PrintToString(Textos());
        EXPECT_EQ(Textos()[1], c.message);
        EXPECT_EQ(stampCalls, 0);
        ExpectNothingIssued();
        EXPECT_FALSE(std::filesystem::exists(road->LastRun().sealedPath));
        EXPECT_EQ(Row("folio", Table("dbseries"), "serie = 'CP'"), "1");
    }
}

namespace {

// The program folder on a small file system of its own, which the case fills.
class WaybillFullDisk : public WaybillFailures {
protected:
    FullDisk disk{home.Path(), "64m"};
};

} // namespace

// A press on a full disk says what could not be written (the folio's reservation in the company's
// database) and that nothing was issued; the waybill stays on screen, and once there is room the
// same press issues it.
TEST_F(WaybillFullDisk, APressOnAFullDiskSaysWhatCouldNotBeWritten) {
    if (!disk.Mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    ASSERT_EQ(Run(Cash()), Outcome::Issued) << ::testing::PrintToString(Textos());
    disk.Fill();
    dialogs.ClearCalls();
    EXPECT_EQ(Run(Cash()), Outcome::Failed);
    ASSERT_EQ(dialogs.Messages().size(), 2u) << ::testing::PrintToString(Textos());
    EXPECT_EQ(dialogs.Messages()[1].caption, "Quenthora");
    EXPECT_EQ(Textos()[1], "No se pudo reservar un folio de la serie CP en la base de datos de la empresa " +
                               home.File("db/ZLQ.sqlite") +
                               ": el disco está lleno. No se emitió el documento.");
    disk.Free();
    EXPECT_EQ(Sql("select group_concat(folio) from " + Table("ctr_folios")), "1");
    EXPECT_EQ(host.cleared, 1) << "the waybill stays on screen";
    dialogs.ClearCalls();
    EXPECT_EQ(Run(Cash()), Outcome::Issued) << ::testing::PrintToString(Textos());
    EXPECT_EQ(Sql("select group_concat(folio) from " + Table("ctr_folios")), "1,2");
}
