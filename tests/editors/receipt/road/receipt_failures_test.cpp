// The receipt road's failure table with scripted dialogs (the receipt stays on screen and the
// buttons come back after each), the sealing with a key that does not open, the stamping texts,
// and the failures after the stamp: the folio consumed, the file kept, no partial rows, the UUID
// shown, the next receipt on the next folio.

#include "ReceiptRoadFixture.h"

#include "AdvancedSettings.h"
#include "Format.h"
#include "FullDisk.h"
#include "IssueFiling.h"
#include "IssueJournal.h"
#include "IssuedChecks.h"
#include "IssuerIdentity.h"
#include "JournalChecks.h"
#include "SelloSucursal.h"
#include "TempFolder.h"
#include "bstr.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace issuedcheck;
using Outcome = TReceiptRoad::Outcome;

namespace {

class ReceiptFailureTest : public ReceiptRoadFixture {
protected:
    // Nothing of the receipt was written, and the window is as the user left it.
    void ExpectNothingWritten() {
        EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), "0");
        EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "0");
        EXPECT_EQ(host.cleared, 0);
        EXPECT_EQ(host.paymentReset, 1);
    }
    int stampCalls = 0;
    void CountStampCalls() {
        IssueStamping::Call = [this](bool test, const std::string& id, const std::string& word,
                                     const std::string& rfc, const std::string& serie,
                                     const std::u16string& request) {
            ++stampCalls;
            return client->Call(test, id, word, rfc, serie, request);
        };
    }
    void Reply(const std::string& reply) {
        IssueStamping::Call = [reply](bool, const std::string&, const std::string&, const std::string&,
                                      const std::string&,
                                      const std::u16string&) { return bstr::FromUtf8(reply); };
    }
};

} // namespace

TEST_F(ReceiptFailureTest, StopsBeforeTheQuestion) {
    // No serie chosen: nothing at all but the payment form.
    TReceiptSnapshot s = Computed(Fee());
    s.serieChosen = false;
    road = std::make_unique<TReceiptRoad>(Company(), host, Quiet());
    EXPECT_EQ(road->Run(s), Outcome::NotStarted);
    EXPECT_TRUE(Textos().empty());
    EXPECT_EQ(host.busyOn, 0);
    EXPECT_EQ(host.paymentReset, 1);

    // No branch in the list.
    s = Computed(Fee());
    s.branchListEmpty = true;
    EXPECT_EQ(road->Run(s), Outcome::NotStarted);
    EXPECT_EQ(Textos(), std::vector<std::string>{"Seleccione una matriz/sucursal para poder facturar"});
    EXPECT_EQ(dialogs.Messages().back().caption, "Quenthora Firmado");

    // "No" to the question.
    dialogs.ClearCalls();
    dialogs.AnswerMessage(ModalResult::No);
    EXPECT_EQ(road->Run(Computed(Fee())), Outcome::NotStarted);
    EXPECT_EQ(Textos(),
              std::vector<std::string>{
                  "Está a punto de crear un recibo con fecha 13/12/2026 12:00:00, ¿Desea crearlo?"});
    EXPECT_EQ(host.busyOn, 0);
    EXPECT_EQ(host.paymentReset, 3);
    EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "0");
}

TEST_F(ReceiptFailureTest, ValidationMarksEveryFaultThenOneMessage) {
    TReceiptSnapshot s = Fee();
    s.receptorRfc = "BBB0101";
    s.receptor.colonia = "C";
    s.conceptText.clear();
    s.kind = ReceiptKind::Lease;
    s.ivaKind = ReceiptIvaKind::Exempt;
    TReceiptBoxes b;
    b.amount = "0.50";
    b.retention = RetencionIva::DosTercios;
    Compute(s, b);
    EXPECT_EQ(Run(s), Outcome::Failed);
    EXPECT_EQ(host.red,
              (std::set<ReceiptLabel>{ReceiptLabel::Rfc, ReceiptLabel::Address, ReceiptLabel::Amount,
                                      ReceiptLabel::Concept, ReceiptLabel::Predial}));
    const std::vector<std::string> expected{
        "Está a punto de crear un recibo con fecha 13/12/2026 12:00:00, ¿Desea crearlo?",
        "No le pueden reter IVA si no es causante del mismo, verifique.", "¡Llene los campos correctamente!"};
    EXPECT_EQ(Textos(), expected);
    EXPECT_EQ(host.busyOff, 1);
    ExpectNothingWritten();

    // The generic RFC needs only the country; a donee may issue below 1.
    AdvancedSettings a;
    a.donataria = true;
    a.fautorizacion = EncodeDate(2015, 3, 2);
    a.Write(home.Path(), kClave);
    s = Fee();
    s.receptorRfc = "XAXX010101000";
    s.receptor = {};
    s.receptor.pais = "MEX";
    b = {};
    b.amount = "0.50";
    Compute(s, b);
    EXPECT_EQ(Run(s), Outcome::Issued) << ::testing::PrintToString(Textos());
}

TEST_F(ReceiptFailureTest, BranchAndCertificateFailures) {
    // No branch row.
    TReceiptSnapshot s = Computed(Fee());
    s.branchText = "SUCURSAL NORTE";
    EXPECT_EQ(Run(s), Outcome::Failed);
    EXPECT_EQ(Textos().back(),
              "Debe registrar una matriz o sucursal para poder emitir Comprobantes Fiscales Digitales.");
    EXPECT_EQ(dialogs.Messages().back().caption, "Sucursal/Matriz");
    ExpectNothingWritten();

    // An expired certificate keeps the receipt on screen.
    TempFolder expired;
    IssuerOptions o;
    o.bits = 1024;
    o.notBefore = std::time(nullptr) - 400 * 86400;
    o.notAfter = std::time(nullptr) - 200 * 86400;
    const IssuerIdentity old = MakeIssuerIdentity(expired.Path(), o);
    fs::copy_file(old.certificateFile, home.File("certikey/issuer.cer"),
                  fs::copy_options::overwrite_existing);
    dialogs.ClearCalls();
    EXPECT_EQ(Run(Computed(Fee())), Outcome::Failed);
    EXPECT_EQ(Textos().back(), "Su certificado ya ha caducado, ¡Use alguno válido!");
    EXPECT_EQ(dialogs.Messages().back().icon, MsgIcon::Information);
    EXPECT_EQ(host.cleared, 0);
    EXPECT_EQ(host.busyOff, 2);
}

TEST_F(ReceiptFailureTest, AKeyThatDoesNotOpenShowsTheSealersMessageAndStampsNothing) {
    ExecSql("update " + Table("dbsucursales") + " set pass = '" +
            SelloSucursal::SellaPassword("wrong", kClave, "MATRIZ") + "'");
    CountStampCalls();
    TReceiptSettings settings = Quiet();
    std::vector<int> pauses;
    settings.sleep = [&pauses](int ms) { pauses.push_back(ms); };
    EXPECT_EQ(Run(Computed(Fee()), settings), Outcome::Failed);
    const std::vector<std::string> expected{
        "Está a punto de crear un recibo con fecha 13/12/2026 12:00:00, ¿Desea crearlo?",
        "Error: en la llave verifique el password"};
    EXPECT_EQ(Textos(), expected);
    EXPECT_TRUE(pauses.empty()) << "one attempt, no pause";
    EXPECT_EQ(stampCalls, 0);
    ExpectNothingWritten();
    EXPECT_EQ(host.busyOff, 1);
}

TEST_F(ReceiptFailureTest, StampingRefusalsAndErrorsKeepTheReceipt) {
    struct Case {
        std::string reply;
        std::string shown;
    };
    const Case cases[] = {
        {"301 El RFC no es un usuario válido",
         "No fue posible timbrar, pongase en contacto con su distribuidor "
         "autorizado o actualice la aplicación."},
        {"401 han pasado 75 horas desde su generación",
         "No fue posible timbrar, han pasado más de 72 horas desde la generación del CFDI"},
        {"301 el documento no está codificado en UTF-8",
         "No fue posible timbrar, el CFDI no está codificado en UTF-8"},
        {"305 La fecha de emisión no está dentro de la vigencia",
         "305 La fecha de emisión no está dentro de la vigencia"},
        {"101   <cfdi:Comprobante/>", "101   <cfdi:Comprobante/>"}, // no stamp in it
    };
    int runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        Reply(c.reply);
        dialogs.ClearCalls();
        EXPECT_EQ(Run(Computed(Fee())), Outcome::Failed);
        ++runs;
        EXPECT_EQ(Textos().back(), c.shown);
        EXPECT_EQ(dialogs.Messages().back().caption, "Quenthora Firmado");
        EXPECT_EQ(host.busyOff, runs);
        EXPECT_EQ(host.cleared, 0);
        EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "0");
    }
    // No reply, or a stamping client that raises, even when asked again: the receipt may be
    // stamped, the message says so and the window is cleared so that it is not issued again.
    const std::pair<std::function<void()>, std::string> unknowns[] = {
        {[this] { Reply(""); }, "(El servicio de timbrado no respondió.)"},
        {[] {
             IssueStamping::Call = [](bool, const std::string&, const std::string&, const std::string&,
                                      const std::string&, const std::u16string&) -> std::u16string {
                 throw std::runtime_error("sin conexión");
             };
         },
         "(el cliente de timbrado falló: sin conexión)"},
    };
    int cleared = 0;
    for (const auto& [arrange, cause] : unknowns) {
        SCOPED_TRACE(cause);
        arrange();
        dialogs.ClearCalls();
        EXPECT_EQ(Run(Computed(Fee())), Outcome::Failed);
        ++runs;
        const std::string shown = Textos().back();
        EXPECT_EQ(shown.rfind("No se sabe si el documento A1 quedó timbrado", 0), 0u) << shown;
        EXPECT_NE(shown.find(cause), std::string::npos) << shown;
        EXPECT_EQ(dialogs.Messages().back().caption, "Quenthora Firmado");
        EXPECT_EQ(host.busyOff, runs);
        EXPECT_EQ(host.paymentReset, runs);
        EXPECT_EQ(host.cleared, ++cleared);
        EXPECT_EQ(Sql("select count(*) from " + Table("ctr_folios")), "0");
        // Each case ends its program, and the next opening finds the receipt refused: while a
        // document of the company stays unknown, no new one is issued.
        journaltest::EndProgramWithUnknownsRefused(Company());
    }
}

TEST_F(ReceiptFailureTest, TestServiceGetsTheRequestCopiedToTestXml) {
    WriteText(home.File("ConfiTest.ini"), "");
    bool test = false;
    std::u16string sent;
    IssueStamping::Call = [&](bool t, const std::string& id, const std::string& word, const std::string& rfc,
                              const std::string& serie, const std::u16string& request) {
        test = t;
        sent = request;
        return client->Call(t, id, word, rfc, serie, request);
    };
    ASSERT_EQ(Run(Computed(Fee())), Outcome::Issued);
    EXPECT_TRUE(test);
    EXPECT_EQ(IssueStamping::RequestText(ReadText(home.File("test.xml"))), sent);
}

namespace {

// The real stamping service, with something done to its reply or beside it.
class PostStampTest : public ReceiptFailureTest {
protected:
    void Around(std::function<std::string(std::string)> change) {
        IssueStamping::Call = [this, change](bool test, const std::string& id, const std::string& word,
                                             const std::string& rfc, const std::string& serie,
                                             const std::u16string& request) {
            return bstr::FromUtf8(change(bstr::ToUtf8(client->Call(test, id, word, rfc, serie, request))));
        };
    }
    // The receipt stamped and its file kept, the UUID shown, the window cleared and the buttons back;
    // the folio consumed with the rows (without them the journal keeps it for the recovery); then
    // the next receipt takes the next folio.
    void ExpectIssuedDespite(const std::string& problem, const std::string& keptPath, bool rows) {
        const TIssueRun& run = road->LastRun();
        ASSERT_FALSE(road->FilingProblems().empty());
        EXPECT_NE(road->FilingProblems().front().find(problem), std::string::npos)
            << ::testing::PrintToString(road->FilingProblems());
        EXPECT_TRUE(fs::exists(keptPath)) << keptPath;
        EXPECT_EQ(run.xmlPath, keptPath);
        const std::string shown = Textos().back();
        EXPECT_NE(shown.find("El recibo A1 fue timbrado con UUID"), std::string::npos) << shown;
        EXPECT_NE(shown.find(keptPath), std::string::npos) << shown;
        if (IssueFiling::ValidUuid(run.uuid)) {
            EXPECT_NE(shown.find(run.uuid), std::string::npos) << shown;
        }
        EXPECT_EQ(Row("folio || serie", Table("ctr_folios")), rows ? "1A" : "<none>");
        const std::string count = rows ? "1" : "0";
        for (const char* table : {"IVAComprobante", "CFD_Reports"})
            EXPECT_EQ(Sql("select count(*) from " + Table(table)), count) << table;
        EXPECT_EQ(Sql("select count(*) from " + Table("LD")), rows ? "2" : "0");
        EXPECT_EQ(Sql("select count(*) from " + Table("movtos", 1, 2026)), count);
        EXPECT_EQ(host.cleared, 1);
        EXPECT_EQ(host.busyOff, 1);

        IssueStamping::Call = client->AsCall();
        TReceiptSnapshot next = Computed(Fee());
        if (!rows) {
            // A stamped receipt holds the next folio until it is recorded: the next press, with the
            // tables back, records it first and issues nothing new.
            ExecSql("drop trigger if exists fail_ld");
            dialogs.ClearCalls();
            EXPECT_EQ(Run(next), Outcome::Failed);
            EXPECT_EQ(Textos().back().rfind("El documento A1 quedó timbrado", 0), 0u) << Textos().back();
            EXPECT_EQ(Row("folio || serie", Table("ctr_folios")), "1A");
        }
        next.serieItem = "A->2";
        ASSERT_EQ(Run(next), Outcome::Issued) << ::testing::PrintToString(Textos());
        EXPECT_EQ(road->LastRun().folio, 2);
    }
};

} // namespace

TEST_F(PostStampTest, TakenNameGoesToThePendingFolder) {
    Around([this](std::string reply) {
        const std::string uuid = IssueFiling::UuidOf(reply);
        WriteText(home.File("xmlexped/AAA010101AAA/A1-" + uuid + ".xml"), "earlier");
        return reply;
    });
    ASSERT_EQ(Run(Computed(Fee())), Outcome::Issued);
    const std::string uuid = road->LastRun().uuid;
    EXPECT_EQ(ReadText(home.File("xmlexped/AAA010101AAA/A1-" + uuid + ".xml")), "earlier");
    const std::string pending = home.File("pendientes/AAA010101AAA/A1-" + uuid + ".xml");
    EXPECT_EQ(ReadText(pending), road->LastRun().stamped);
    ExpectIssuedDespite("la carpeta de documentos emitidos no admitió el documento", pending, true);
}

TEST_F(PostStampTest, BadUuidNamesNoFile) {
    Around([](std::string reply) {
        const std::string uuid = IssueFiling::UuidOf(reply);
        return StringReplaceAll(reply, uuid, "../../x");
    });
    ASSERT_EQ(Run(Computed(Fee())), Outcome::Issued);
    ExpectIssuedDespite("el UUID recibido no es válido", home.File("xmlexped/AAA010101AAA/A1-SINUUID.xml"),
                        true);
    EXPECT_FALSE(fs::exists(home.File("x.xml")));
    // Its stamp was spoilt on purpose on the way back: it is not a document the program issued.
    fs::remove(home.File("xmlexped/AAA010101AAA/A1-SINUUID.xml"));
}

TEST_F(PostStampTest, TableErrorLeavesNoPartialRows) {
    // The posting fails after the report row was written: nothing of the records stays.
    ExecSql("create trigger fail_ld before insert on " + Table("LD") +
            " begin select raise(abort, 'forced'); end");
    ASSERT_EQ(Run(Computed(Fee())), Outcome::Issued);
    const std::string stored = road->LastRun().xmlPath;
    EXPECT_NE(stored.find(road->LastRun().uuid), std::string::npos);
    ExpectIssuedDespite("no se pudieron registrar el folio, los registros ni las pólizas", stored, false);
}

TEST_F(PostStampTest, NoPdfIsReportedWithTheStoredXml) {
    TReceiptSettings settings = Quiet();
    settings.output = true;
    settings.pdf = [](const std::string&, const std::string&, const std::string&, const std::string&,
                      const std::string&) {};
    ASSERT_EQ(Run(Computed(Fee()), settings), Outcome::Issued);
    const std::string stored = road->LastRun().xmlPath;
    EXPECT_EQ(host.previewed, "");
    // No question offers the PDF that is not there.
    for (const std::string& text : Textos())
        EXPECT_EQ(text.find("¿Desea imprimirla ahora?"), std::string::npos) << text;
    ExpectIssuedDespite("no se pudo generar el PDF", stored, true);
}

TEST_F(ReceiptFailureTest, InvalidDocumentsAreRefusedBeforeSealingWithTheirMessageAndTakeNoFolio) {
    struct Case {
        const char* what;
        std::function<void(TReceiptSnapshot&, TIssueCompany&)> change;
        std::string message;
    };
    // The receipt computes its amounts and has no customs data: what the window can get wrong is
    // what it hands over as typed.
    const Case cases[] = {
        {"payment method", [](TReceiptSnapshot& s, TIssueCompany&) { s.paymentMethod.clear(); },
         "Falta el método de pago."},
        {"regime", [](TReceiptSnapshot&, TIssueCompany& c) { c.regime.clear(); },
         "Falta el régimen fiscal del emisor."},
        {"receptor", [](TReceiptSnapshot& s, TIssueCompany&) { s.receptorRfc = "123456789012"; },
         "El RFC del receptor no es válido: \"123456789012\"."},
        {"receptor country", [](TReceiptSnapshot& s, TIssueCompany&) { s.receptor.pais = "N/A"; },
         "Falta el país del domicilio del receptor."},
        // A concept of blanks alone is none, refused as the window refuses an empty one.
        {"concept of blanks", [](TReceiptSnapshot& s, TIssueCompany&) { s.conceptText = "  "; },
         "¡Llene los campos correctamente!"},
        {"concept of no-break and other Unicode spaces",
         [](TReceiptSnapshot& s, TIssueCompany&) { s.conceptText = "\u00A0\u00A0\u3000\u2003"; },
         "¡Llene los campos correctamente!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TReceiptSnapshot s = Computed(Fee());
        TIssueCompany company = Company();
        c.change(s, company);
        dialogs.ClearCalls();
        host.cleared = host.paymentReset = 0;
        CountStampCalls();
        road = std::make_unique<TReceiptRoad>(company, host, Quiet());
        dialogs.AnswerMessage(ModalResult::Yes);
        EXPECT_EQ(road->Run(s), Outcome::Failed);
        ASSERT_EQ(Textos().size(), 2u) << ::testing::PrintToString(Textos());
        EXPECT_EQ(Textos()[1], c.message);
        EXPECT_EQ(stampCalls, 0);
        EXPECT_TRUE(road->LastRun().seal.empty());
        ExpectNothingWritten();
        EXPECT_FALSE(fs::exists(road->LastRun().sealedPath));
        EXPECT_EQ(Row("folio", Table("dbseries")), "1");
    }
}

namespace {

struct FullDiskCase {
    const char* what;
    bool issuedBefore; // a receipt issued before the disk filled up
    std::string says;  // what could not be written
};

// The program folder on a small file system of its own, which the case fills.
class ReceiptFullDiskTest : public ReceiptFailureTest, public ::testing::WithParamInterface<FullDiskCase> {
protected:
    FullDisk disk{home.Path(), "64m"};
};

} // namespace

// A press on a full disk says what could not be written in the company's database and that nothing
// was issued, press after press; the receipt stays on screen, and once there is room the same press
// issues it.
TEST_P(ReceiptFullDiskTest, APressOnAFullDiskSaysWhatCouldNotBeWritten) {
    const FullDiskCase& c = GetParam();
    if (!disk.Mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    if (c.issuedBefore) {
        ASSERT_EQ(Run(Computed(Fee())), Outcome::Issued) << ::testing::PrintToString(Textos());
    }
    disk.Fill();
    for (int press = 0; press < 2; ++press) {
        dialogs.ClearCalls();
        EXPECT_EQ(Run(Computed(Fee())), Outcome::Failed);
        ASSERT_EQ(dialogs.Messages().size(), 2u) << ::testing::PrintToString(Textos());
        EXPECT_EQ(dialogs.Messages()[1].caption, "Quenthora");
        EXPECT_EQ(Textos()[1], c.says + " en la base de datos de la empresa " + home.File("db/ZLQ.sqlite") +
                                   ": el disco está lleno. No se emitió el documento.");
    }
    disk.Free();
    const std::string issued = c.issuedBefore ? "1" : "0";
    EXPECT_EQ(Sql("select count(*) from " + Table("CFD_Reports")), issued);
    EXPECT_EQ(host.cleared, c.issuedBefore ? 1 : 0);
    dialogs.ClearCalls();
    EXPECT_EQ(Run(Computed(Fee())), Outcome::Issued) << ::testing::PrintToString(Textos());
    EXPECT_EQ(Sql("select group_concat(folio) from " + Table("ctr_folios")), c.issuedBefore ? "1,2" : "1");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ReceiptFullDiskTest,
    ::testing::Values(
        // The first press of the company in this program first looks for documents sent to stamping.
        FullDiskCase{"first press", false, "No se pudieron revisar los documentos enviados a timbrar"},
        FullDiskCase{"after a receipt", true, "No se pudo reservar un folio de la serie A"}),
    [](const ::testing::TestParamInfo<FullDiskCase>& info) { return "Case" + std::to_string(info.index); });
