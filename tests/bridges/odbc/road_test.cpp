// "Facturar" of the ODBC bridge against a copy of the stamping client: documents of every kind
// stamped, filed, validated and their seals verified; the rows of every table; the print copy and
// its PDF; and the failures, each with what it leaves behind.
#include "BridgeRoad.h"
#include "BridgeRoadFixture.h"
#include "FileContents.h"
#include "IssueFiling.h"
#include "IssueStamping.h"
#include "IssuedChecks.h"
#include "JournalChecks.h"
#include "OpenGuard.h"
#include "QuoteIdent.h"
#include "RoadSupport.h"
#include "SelloSucursal.h"
#include "StampChain.h"
#include "TQuery.h"
#include "TableCatalogue.h"
#include "XMLDocument.h"
#include "bstr.h"

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace issuedcheck;
using BridgeODBC::BridgeOutcome;

namespace {

// One kind of issued document: the series item picked in the window, the voucher type the series
// demands, a builder that adds the sale to the source, and the text each table's row must read
// once the document is issued.
struct KindCase {
    const char* name;
    std::string serieItem;
    std::string type;
    std::function<void(SaleSource&, const std::string& id)> make;
    // CFD_Reports tipo nc | cfd tipo imp pagada credito | tipoIVA | movtos tipo | journal rows | dbnotac rows
    std::string reports;
    std::string month;
    std::string tipoIva;
    std::string movement;
    int journal;
    int notes;
    // This default is the expected dbdivisas text for a sale in the default currency. The tcambio
    // is printed with four decimals and followed by monedab and monedao; only the "usd" case
    // overrides it.
    std::string divisas = "1.0000 12";
};

} // namespace

// All cases issue into one company, so the LD and dbnotac counts grow from case to case and are
// checked against running totals rather than per case.
TEST_F(BridgeRoadTest, EveryKindIsStampedFiledValidatedAndRecorded) {
    const std::vector<KindCase> cases = {
        {"ingreso", "A->1", "ingreso", [](SaleSource& s, const std::string& id) { s.AddPlainSale(id); },
         "1 0", "1 16.00 1 0", "16.00", "V", 2, 0},
        {"egreso", "B->1", "egreso",
         [](SaleSource& s, const std::string& id) {
             // An egreso sale with one default line and one default tax. It is expected to be
             // recorded with nc 1, two journal rows and one dbnotac row.
             SaleHeader h{id};
             h.tipo = "egreso";
             s.AddSale(h);
             s.AddLine(id, {});
             s.AddTax(id, {});
         },
         "2 1", "2 16.00 1 0", "16.00", "NC", 2, 1},
        {"traslado", "C->1", "traslado",
         [](SaleSource& s, const std::string& id) {
             SaleHeader h{id};
             h.tipo = "traslado";
             // A traslado with a total of 100.00, no transferred tax and no tax line. It leaves no
             // journal rows, records imp 0.00 and shows "--" as its tipoIVA.
             h.total = "100.00";
             h.trasladados = "";
             s.AddSale(h);
             s.AddLine(id, {});
         },
         "3 0", "3 0.00 1 0", "--", "V", 0, 0},
        {"condiciones", "A->1", "ingreso",
         [](SaleSource& s, const std::string& id) {
             SaleHeader h{id};
             // Credit conditions flip the month row's last two columns from "1 0" to "0 1".
             h.condiciones = "30 DIAS";
             s.AddSale(h);
             s.AddLine(id, {});
             s.AddTax(id, {});
         },
         "1 0", "1 16.00 0 1", "16.00", "V", 2, 0},
        {"usd", "A->1", "ingreso",
         [](SaleSource& s, const std::string& id) {
             SaleHeader h{id};
             // An exchange rate of 13.50 must reach dbdivisas as "13.5000", with its own pair of
             // currency codes.
             h.moneda = "USD";
             h.cambio = "13.50";
             s.AddSale(h);
             s.AddLine(id, {});
             s.AddTax(id, {});
         },
         "1 0", "1 16.00 1 0", "16.00", "V", 2, 0, "13.5000 21"},
        {"sin_iva", "A->1", "ingreso",
         [](SaleSource& s, const std::string& id) {
             SaleHeader h{id};
             h.total = "100.00";
             h.trasladados = "0.00";
             s.AddSale(h);
             s.AddLine(id, {});
             // The only tax is a zero IEPS. The month row then records imp -1.00, and
             // IVAComprobante records "--".
             s.AddTax(id, {"1", "IEPS", "0.00", "0.00"});
         },
         "1 0", "1 -1.00 1 0", "--", "V", 2, 0},
        {"dos_tasas", "A->1", "ingreso",
         [](SaleSource& s, const std::string& id) {
             // Two lines at two IVA rates. The total of 166.00 is the 150.00 subtotal plus 16.00
             // of IVA, all of it from the 16.00 rate, while the 0.00 rate adds nothing; the
             // IVAComprobante mark is "---".
             SaleHeader h{id};
             h.subtotal = "150.00";
             h.total = "166.00";
             s.AddSale(h);
             s.AddLine(id, {});
             s.AddLine(id, {"ART-9", "1", "PZA", "", "LIBRO", "50.00", "50.00"});
             s.AddTax(id, {});
             s.AddTax(id, {"1", "IVA", "0.00", "0.00"});
         },
         "1 0", "1 16.00 1 0", "---", "V", 2, 0},
    };
    int journal = 0;
    int notes = 0;
    int issued = 0;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = std::string("K-") + c.name;
        c.make(*sales, id);
        // The calls are cleared so that Textos() and Messages() hold only this issue's dialogs.
        // Index 1 is then the success box.
        dialogs.ClearCalls();
        ASSERT_EQ(Issue(id, c.serieItem, c.type), BridgeOutcome::Issued)
            << ::testing::PrintToString(Textos());
        ++issued;
        EXPECT_TRUE(road->FilingProblems().empty()) << ::testing::PrintToString(road->FilingProblems());
        EXPECT_EQ(Textos()[1], "Timbrado exitoso.");
        EXPECT_EQ(dialogs.Messages()[1].caption, "Quenthora Timbrado");
        // A single pause of 100 is expected: the first attempt seals and then waits once before
        // the stamp arrives.
        EXPECT_EQ(pauses, std::vector<int>{100}) << "the first attempt seals, then its pause";
        const BridgeODBC::TIssuedSale& s = road->Issued();
        ASSERT_TRUE(IssueFiling::ValidUuid(s.uuid));
        // Every output is named serie, folio, "-" and UUID, such as "A1-<uuid>". Each kind's own
        // series starts at folio 1, except that the cases sharing serie A take the next folios.
        const std::string name = s.serie + std::to_string(s.folio) + "-" + s.uuid;
        EXPECT_EQ(road->XmlPath(), home.File("xmlexped/AAA010101AAA/" + name + ".xml"));
        EXPECT_EQ(road->PrintPath(), home.File("xmlImpresion/AAA010101AAA/" + name + ".xml"));
        EXPECT_EQ(road->PdfPath(), home.File("pdfexped/AAA010101AAA/" + name + ".pdf"));
        EXPECT_TRUE(fs::exists(road->PdfPath()));
        // Every busy indication turned on must have been turned off again.
        EXPECT_EQ(host.busyOn, host.busyOff);
        const std::string filed = ReadFileContents(road->XmlPath()).value_or("");
        // Without additional data the print copy is the stamped document itself.
        EXPECT_EQ(ReadFileContents(road->PrintPath()).value_or("-"), filed);
        // The stamp's original chain kept in Data must equal the chain rebuilt from the filed XML.
        EXPECT_EQ(Data->CadenaOriginalTimbre, StampChainOf(filed));

        const std::string where = "uuid = '" + s.uuid + "'";
        // Rows are found by the document's UUID or idfact. The month tables are named through
        // Table(name, month, year) for the period the fixture issues in.
        EXPECT_EQ(Row("tipo || ' ' || nc", Table("CFD_Reports"), where), c.reports);
        EXPECT_EQ(Row("tipo || ' ' || imp || ' ' || pagada || ' ' || credito", Table("cfd", 12, 2026),
                      "idfact = '" + s.idfact + "'"),
                  c.month);
        EXPECT_EQ(Row("tipoIVA", Table("IVAComprobante"), "UUID = '" + s.uuid + "'"), c.tipoIva);
        EXPECT_EQ(Row("printf('%.4f', tcambio) || ' ' || monedab || monedao", Table("dbdivisas"),
                      "serie = '" + s.serie + "' and folio = " + std::to_string(s.folio)),
                  c.divisas);
        EXPECT_EQ(Row("tipo", Table("movtos", 1, 2026),
                      "concep like 'Documento " + s.serie + std::to_string(s.folio) + " %'"),
                  c.movement);
        journal += c.journal;
        EXPECT_EQ(Count(Table("LD")), journal);
        notes += c.notes;
        EXPECT_EQ(Count(Table("dbnotac")), notes);

        // The schema and seal checks need the reference files. Without them, each case ends after
        // the row checks.
        if (!HaveReferenceData())
            continue;
        bool valid = false;
        const std::string report = SchemaReport(road->XmlPath(), &valid);
        EXPECT_TRUE(valid) << report;
        // The issuer's seal over the published cadena of the sealed text.
        const std::string seal = Attribute(filed, "<cfdi:Comprobante", "sello");
        // The text sealed: the filed document without its stamp.
        std::string unsealed = filed;
        // The seal covers the document as it was before stamping. The self-closing
        // TimbreFiscalDigital element is therefore cut from its start through its "/>" (hence the
        // +2), leaving the text the issuer sealed.
        const size_t stamp = unsealed.find("<tfd:TimbreFiscalDigital");
        ASSERT_NE(stamp, std::string::npos);
        unsealed.erase(stamp, unsealed.find("/>", stamp) + 2 - stamp);
        // The cadena is built with the published transform. OpenSSL then checks the issuer's seal
        // against the certificate, and the stamp's selloSAT against the stamping certificate kept
        // in Lib.
        const std::string cadena = PublishedCadena(home.Path(), unsealed);
        EXPECT_TRUE(OpensslVerifies(home.Path(), roadtest::Issuer().certificateFile, cadena, seal)) << cadena;
        const std::string chain = PublishedStampChain(home.Path(), road->XmlPath());
        EXPECT_TRUE(OpensslVerifies(home.Path(), home.File("Lib/TimbradoZLQ-sat.cer"), chain,
                                    Attribute(filed, "TimbreFiscalDigital", "selloSAT")));
    }
    // Checks that no case was skipped: an ASSERT failing inside the loop would end the test before
    // the count reached the number of cases.
    EXPECT_EQ(issued, int(cases.size()));
}

TEST_F(BridgeRoadTest, PrintCopyCarriesEscapedAddendaAndThePersonalizedPdfShowsIt) {
    sales->AddPlainSale("P-1");
    // The value carries &, <, > and quotes. The print copy must escape them, and the PDF must show
    // them as typed.
    sales->AddExtra("P-1", {"campo", "pedido", "Pedido", "PED & <44> \"urgente\""});
    sales->AddExtra("P-1", {"leyenda", "gracias", "", "Gracias por su compra"});
    sales->AddExtra("P-1", {"firma", "f1", "Autorizo", "JUAN PEREZ", "Gerente", "Ventas"});
    sales->AddWords("P-1", "CIENTO DIECISEIS PESOS 00/100 M.N.", "FACTURA");
    fs::create_directories(home.File("Personalizaciones/Sucursal"));
    // The layout puts the "pedido" field on every page, and the legend and the signature on the
    // last page. The signature prints its "cargo" field, so "Gerente" must appear in the PDF text.
    WriteText(home.File("Personalizaciones/Sucursal/Sucursal.xml"),
              "<personalizacion><allPages>"
              "<campoAdicional id=\"pedido\" x=\"300\" y=\"100\" size=\"10\"/>"
              "</allPages><lastPage>"
              "<leyenda id=\"gracias\" x=\"40\" y=\"30\" width=\"300\" size=\"9\"/>"
              "<firma id=\"f1\" campo=\"cargo\" x=\"350\" y=\"600\" width=\"150\" height=\"30\"/>"
              "</lastPage></personalizacion>");
    input.personalization = "Sucursal";
    // The text sent is the file the sealing wrote, with the root's own seal and certificate.
    const IssueStamping::StampCall real = IssueStamping::Call;
    std::string sealedFile;
    IssueStamping::Call = [&](bool test, const std::string& id, const std::string& word,
                              const std::string& rfc, const std::string& serie,
                              const std::u16string& request) {
        sealedFile = ReadFileContents(SealedFiles().at(0)).value_or("");
        return real(test, id, word, rfc, serie, request);
    };
    ASSERT_EQ(Issue("P-1"), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
    EXPECT_EQ(BridgeODBC::SealedXmlText, sealedFile);
    EXPECT_NE(Attribute(sealedFile, "<cfdi:Comprobante", "certificado"), "");
    const std::string copy = ReadFileContents(road->PrintPath()).value_or("");
    EXPECT_NE(copy.find("valor=\"PED &amp; &lt;44&gt; &quot;urgente&quot;\""), std::string::npos) << copy;
    EXPECT_NE(copy.find("cantidadLetra=\"CIENTO DIECISEIS PESOS 00/100 M.N.\""), std::string::npos);
    // The Addenda starts in the print copy at the same offset where the filed document has its
    // closing Comprobante tag. The copy is the filed text with the addenda inserted before that
    // tag.
    EXPECT_EQ(copy.find("<cfdi:Addenda"),
              ReadFileContents(road->XmlPath()).value_or("").find("</cfdi:Comprobante>"));
    bool ok = false;
    // xmllint prints nothing and exits with success only for well-formed XML.
    EXPECT_EQ(Shell("xmllint --noout '" + road->PrintPath() + "' 2>&1", &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Shell("qpdf --check '" + road->PdfPath() + "' >/dev/null 2>&1 && echo clean"), "clean\n");
    const std::string text = Shell("pdftotext -layout '" + road->PdfPath() + "' -");
    EXPECT_NE(text.find("PED & <44> \"urgente\""), std::string::npos) << text;
    EXPECT_NE(text.find("Gracias por su compra"), std::string::npos) << text;
    EXPECT_NE(text.find("Gerente"), std::string::npos);
    // Setting QUENTHORA_BRIDGE_PDF keeps a copy of the PDF for inspection by eye.
    if (const char* keep = std::getenv("QUENTHORA_BRIDGE_PDF"))
        fs::copy_file(road->PdfPath(), keep, fs::copy_options::overwrite_existing);
}

TEST_F(BridgeRoadTest, TicketGoesToAFilePort) {
    sales->AddPlainSale("T-1");
    input.ticketAlways = true;
    // With the ticket always printed and a file path as its port, the ticket text lands in that
    // file. The ticket must carry the UUID, and no PDF is made.
    input.ticketDriver = 1;
    input.ticketPort = home.File("ticket.prn");
    ASSERT_EQ(Issue("T-1"), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
    const std::string ticket = ReadFileContents(home.File("ticket.prn")).value_or("");
    EXPECT_NE(ticket.find(road->Issued().uuid), std::string::npos);
    EXPECT_FALSE(fs::exists(road->PdfPath()));
}

TEST_F(BridgeRoadTest, NoPdfIsReportedAsAFilingProblemAndNoPreviewQuestion) {
    // The PDF library reports nothing: a PDF that it did not write is found missing and reported
    // with the document's other filing problems, as every road reports it, never taken for done.
    const struct {
        const char* name;
        std::function<void()> prepare;
    } cases[] = {
        {"a file where the PDF folder should be",
         [&] {
             // A plain file takes the place of the PDF folder, so the PDF cannot be written there.
             fs::remove_all(home.File("pdfexped"));
             WriteText(home.File("pdfexped"), "a file where the folder should be");
         }},
        {"no layout in the program folder",
         [&] {
             // This removes the file the first case left and the layout file, so the second case
             // fails for want of a layout alone.
             fs::remove(home.File("pdfexped"));
             fs::remove(home.File("templates.xml"));
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own sale, N-1 and then N-2, because the previous one has been
        // issued.
        const std::string key = "N-" + std::to_string(++n);
        sales->AddPlainSale(key);
        c.prepare();
        dialogs.ClearCalls();
        ASSERT_EQ(Issue(key, "A->1", "ingreso", false), BridgeOutcome::Issued);
        const std::string problem = "no se pudo imprimir o generar el PDF: no se generó el PDF " +
                                    road->PdfPath() + " del documento " + road->PrintPath();
        // The recovery makes the PDF again at the next opening, and the report says so.
        EXPECT_EQ(
            road->FilingProblems(),
            (std::vector<std::string>{problem, "lo que falta se intentará de nuevo al abrir la empresa"}));
        // The final message must carry both the UUID, so the document can be found, and the
        // problem text.
        const std::string message = Textos().back();
        EXPECT_NE(message.find(road->Issued().uuid), std::string::npos) << message;
        EXPECT_NE(message.find(problem), std::string::npos) << message;
        EXPECT_FALSE(fs::exists(road->PdfPath()));
        // Without a PDF there is nothing to preview. AllAnswered checks that no dialog was left
        // waiting for a scripted answer.
        EXPECT_EQ(host.previewed, "");
        EXPECT_TRUE(dialogs.AllAnswered());
    }
}

TEST_F(BridgeRoadTest, FailuresBeforeTheStampSendOrFileNothing) {
    sales->AddPlainSale("F-1");
    int calls = 0;
    std::u16string reply;
    bool raise = false;
    // The stub counts every request and either throws or returns the prepared UTF-16 reply.
    IssueStamping::Call = [&](bool, const std::string&, const std::string&, const std::string&,
                              const std::string&, const std::u16string&) -> std::u16string {
        ++calls;
        if (raise)
            throw std::runtime_error("biblioteca caída");
        return reply;
    };
    const auto u16 = [](const std::string& s) { return bstr::FromUtf8(s); };
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string message;
        int sent;
    };
    // Replies with codes 301, 302 and 303 each become their own user message. Any other reply,
    // such as 304, is shown verbatim. Each known refusal takes exactly one request.
    const std::vector<Case> cases = {
        {"user", [&] { reply = u16("301   no es un usuario válido"); },
         "No fue posible timbrar, pongase en contacto con su distribuidor autorizado o actualice la "
         "aplicación.",
         1},
        {"72 hours", [&] { reply = u16("302   han pasado 75 horas desde su generación"); },
         "No fue posible timbrar, han pasado más de 72 horas desde la generación del CFDI", 1},
        {"utf-8", [&] { reply = u16("303   el documento no está codificado en UTF-8"); },
         "No fue posible timbrar, el CFDI no está codificado en UTF-8", 1},
        {"other", [&] { reply = u16("304   sello inválido"); }, "304   sello inválido", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        raise = false;
        c.prepare();
        dialogs.ClearCalls();
        EXPECT_EQ(Issue("F-1", "A->1", "ingreso", false), BridgeOutcome::Failed);
        EXPECT_EQ(calls, c.sent);
        ASSERT_FALSE(Textos().empty());
        EXPECT_EQ(Textos().back(), c.message);
        EXPECT_EQ(dialogs.Messages().back().caption, "Quenthora Firmado");
        EXPECT_EQ(host.cleared, 0); // the sale stays loaded for another try
        // A refusal before the stamp consumes no folio and records no report.
        EXPECT_EQ(Count(Table("ctr_folios")), 0);
        EXPECT_EQ(Count(Table("CFD_Reports")), 0);
        EXPECT_EQ(host.busyOn, host.busyOff);
    }

    // No reply, or a client that raises, at every request the road makes: the sale may be stamped,
    // the message says so and the sale leaves the window, so that it is not issued again.
    const std::vector<Case> unknowns = {
        {"empty reply", [&] { reply.clear(); }, "(El servicio de timbrado no respondió.)",
         int(IssueJournal::StampPatience().size()) + 1},
        {"raising client", [&] { raise = true; }, "(el cliente de timbrado falló: biblioteca caída)",
         int(IssueJournal::StampPatience().size()) + 1},
    };
    int cleared = 0;
    for (const Case& c : unknowns) {
        SCOPED_TRACE(c.name);
        calls = 0;
        raise = false;
        c.prepare();
        dialogs.ClearCalls();
        EXPECT_EQ(Issue("F-1", "A->1", "ingreso", false), BridgeOutcome::Failed);
        EXPECT_EQ(calls, c.sent);
        ASSERT_FALSE(Textos().empty());
        const std::string shown = Textos().back();
        // `rfind(prefix, 0) == 0` checks that the message begins with the text.
        EXPECT_EQ(shown.rfind("No se sabe si el documento A1 quedó timbrado", 0), 0u) << shown;
        EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        EXPECT_EQ(dialogs.Messages().back().caption, "Quenthora Firmado");
        // The sale leaves the window once per unknown case, so the running count goes up by one
        // each time.
        EXPECT_EQ(host.cleared, ++cleared);
        EXPECT_EQ(Count(Table("ctr_folios")), 0);
        EXPECT_EQ(host.busyOn, host.busyOff);
        // Each case ends its program, and the next opening finds the sale refused: while a
        // document of the company stays unknown, no new one is issued.
        journaltest::EndProgramWithUnknownsRefused(Company());
    }
    host.cleared = 0;

    // A key that does not open: the sealer says so, nothing is sent and the sale goes.
    calls = 0;
    // The branch's stored password is replaced by one sealed from another key, so the key does not
    // open. The sealer refuses before any request is made.
    Exec("update " + Table("dbsucursales") + " set pass = '" +
         SelloSucursal::SellaPassword("otra-clave", kClave, "MATRIZ") + "' where sucname = 'MATRIZ'");
    dialogs.ClearCalls();
    EXPECT_EQ(Issue("F-1", "A->1", "ingreso", false), BridgeOutcome::Failed);
    EXPECT_EQ(calls, 0);
    // Its message is the last: no wait mends the password.
    EXPECT_EQ(Textos().back(), "Error: en la llave verifique el password");
    EXPECT_EQ(host.cleared, 1);
    // No sealed file may be written when the key does not open.
    EXPECT_TRUE(SealedFiles().empty());
}

TEST_F(BridgeRoadTest, RefusedSalesAskNothing) {
    sales->AddPlainSale("R-1");
    BridgeODBC::ExpectedVoucherType = "ingreso";
    BridgeODBC::TSaleLoader sale;
    sale.ReadSettings(home.Path(), kClave);
    sale.LoadSale("R-1", Company(), "MATRIZ");
    // The road is run directly on a loaded sale, without the window, so each refusal can be
    // checked on its own.
    BridgeODBC::TBridgeRoad r(Company(), host);
    r.sleep = nullptr;
    input.serieItem = "A->1";
    input.branchText = "MATRIZ";
    input.branchesListed = true;
    const std::string caption = "Quenthora Error de extracción de datos ODBC";
    const std::string incomplete = BridgeODBC::kIncompleteSale;
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"series of another type", [&] { BridgeODBC::ExpectedVoucherType = "egreso"; },
         std::string(BridgeODBC::kTypeMismatch) +
             "\nVenta R-1, columna tipoDeComprobante: \"ingreso\"; la serie pide \"egreso\"."},
        {"no branch listed", [&] { input.branchesListed = false; },
         incomplete + "\nVenta R-1: la empresa no tiene matriz ni sucursal de la cual facturarla."},
        {"total not a number", [&] { sale.Comprobante->SetTotal("116,00"); },
         incomplete + "\nVenta R-1, columna total: \"116,00\" no es un número."},
        {"empty receptor RFC", [&] { sale.Receptor->SetRfc(""); },
         incomplete + "\nVenta R-1, columna Id_Rfc del cliente \"C-1\": vacía; el cliente no se encontró o "
                      "no tiene RFC."},
        {"taxes not read", [&] { sale.Done.taxes = false; },
         incomplete + "\nVenta R-1: no se leyó la consulta de impuestos (Query_GlobalImpuestos)."},
        {"address not read", [&] { sale.Done.address = false; },
         incomplete + "\nVenta R-1: no se leyó la dirección del cliente \"C-1\" (Query_DFiscal)."},
    };
    // Each case reloads the sale and resets the type and the branch flag, so that only the case's
    // one change is in effect.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeODBC::ExpectedVoucherType = "ingreso";
        sale.LoadSale("R-1", Company(), "MATRIZ");
        input.branchesListed = true;
        c.change();
        dialogs.ClearCalls();
        EXPECT_EQ(r.Run(sale, input), BridgeOutcome::NotStarted);
        ASSERT_EQ(Textos(), std::vector<std::string>{c.message});
        // The type mismatch is the only refusal shown with an empty caption; every other refusal
        // carries the ODBC extraction caption.
        EXPECT_EQ(dialogs.Messages()[0].caption,
                  c.message.rfind(BridgeODBC::kTypeMismatch, 0) == 0 ? "" : caption);
    }
    // No series: nothing at all.
    dialogs.ClearCalls();
    // With no series selected, the road returns without a message and without touching the folios.
    input.serieItem.clear();
    EXPECT_EQ(r.Run(sale, input), BridgeOutcome::NotStarted);
    EXPECT_TRUE(Textos().empty());
    EXPECT_EQ(Count(Table("ctr_folios")), 0);
}

TEST_F(BridgeRoadTest, TableFailureAfterTheStampKeepsFileAndFolioAndTheNextSaleTakesTheNextFolio) {
    sales->AddPlainSale("S-1");
    sales->AddPlainSale("S-2");
    // With IVAComprobante renamed, the write of its row fails after the stamp has been obtained.
    Exec("alter table " + Table("IVAComprobante") + " rename to broken");
    ASSERT_EQ(Issue("S-1"), BridgeOutcome::Issued);
    const BridgeODBC::TIssuedSale first = road->Issued();
    ASSERT_EQ(road->FilingProblems().size(), 1u) << ::testing::PrintToString(road->FilingProblems());
    // Told before the question whether to print.
    ASSERT_GE(Textos().size(), 2u);
    EXPECT_EQ(Textos().back(),
              "La factura fue generada, la puede consultar en reporte mensual, ¿Desea imprimirla ahora?");
    // The message naming the UUID and the filed path comes just before the print question.
    const std::string message = Textos()[Textos().size() - 2];
    EXPECT_NE(message.find(first.uuid), std::string::npos) << message;
    EXPECT_NE(message.find(road->XmlPath()), std::string::npos) << message;
    EXPECT_TRUE(fs::exists(road->XmlPath()));
    // The folio stays the document's in the stamp journal, whose entry stays open; the records,
    // the postings and the folio's row went together.
    EXPECT_EQ(Count(Table("ctr_folios")), 0);
    EXPECT_EQ(Row("estado", IssueJournal::EntryTable(kClave), "folio = 1"), "timbrando");
    EXPECT_EQ(Count(Table("CFD_Reports")), 0);
    EXPECT_EQ(Count(Table("LD")), 0);

    // Once the table is back, the next sale first records the document from its filed text, once,
    // and is not issued: a stamped document holds the next folio until it is recorded.
    Exec("alter table broken rename to " + Table("IVAComprobante"));
    dialogs.ClearCalls();
    // The first try for S-2 only records A1 from its filed text and stops with a message saying
    // so. The second try issues S-2 at folio 2.
    EXPECT_EQ(Issue("S-2", "A->1", "ingreso", false), BridgeOutcome::Failed);
    ASSERT_FALSE(Textos().empty());
    EXPECT_EQ(Textos().back().rfind("El documento A1 quedó timbrado", 0), 0u) << Textos().back();
    EXPECT_NE(Textos().back().find(first.uuid), std::string::npos) << Textos().back();
    dialogs.ClearCalls();
    ASSERT_EQ(Issue("S-2"), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
    EXPECT_EQ(road->Issued().folio, 2);
    EXPECT_NE(road->Issued().uuid, first.uuid);
    EXPECT_EQ(Count(Table("CFD_Reports")), 2);
    EXPECT_EQ(Row("group_concat(folio)", "(select folio from " + Table("ctr_folios") + " order by folio)"),
              "1,2");
    // A1 is recorded with the total of its filed text, 116.0. LD then holds 4 rows, two for each
    // of the two documents.
    EXPECT_EQ(Row("tipo || ' ' || nc || ' ' || total", Table("CFD_Reports"), "uuid = '" + first.uuid + "'"),
              "1 0 116.0");
    EXPECT_EQ(Count(Table("LD")), 4);
    // After both documents are recorded, recovery finds nothing filed and left to finish.
    EXPECT_TRUE(IssueJournal::Recover(Company()).filed.empty());
}

TEST_F(BridgeRoadTest, InvalidSalesAreRefusedBeforeSealingWithTheirMessageAndTakeNoFolio) {
    int calls = 0;
    // The stub returns text if it is ever called. The test expects calls to stay 0, because every
    // refusal comes before sealing.
    IssueStamping::Call = [&](bool, const std::string&, const std::string&, const std::string&,
                              const std::string&, const std::u16string&) -> std::u16string {
        ++calls;
        return bstr::FromUtf8("no debe timbrarse");
    };
    struct Case {
        const char* what;
        std::function<void(const std::string& id)> add;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"payment method",
         [&](const std::string& id) {
             SaleHeader h;
             h.id = id;
             h.metodo = "";
             sales->AddSale(h);
             sales->AddLine(id, {});
             sales->AddTax(id, {});
         },
         "Venta X-1: falta el método de pago."},
        {"regime",
         [&](const std::string& id) {
             sales->AddPlainSale(id);
             Data->regimenFiscal = "";
         },
         "Venta X-2: falta el régimen fiscal del emisor."},
        {"receptor",
         [&](const std::string& id) {
             SaleCustomer c;
             c.id = "C-" + id;
             // Twelve digits are not a valid RFC, so the customer's RFC is refused with its value
             // quoted.
             c.rfc = "123456789012";
             sales->AddCustomer(c);
             SaleHeader h;
             h.id = id;
             h.cliente = c.id;
             sales->AddSale(h);
             sales->AddLine(id, {});
             sales->AddTax(id, {});
         },
         "Venta X-3: el RFC del receptor no es válido: \"123456789012\"."},
        {"amounts",
         [&](const std::string& id) {
             SaleHeader h;
             h.id = id;
             h.subtotal = "100.0000001"; // a number, of more decimals than a CFDI amount takes
             sales->AddSale(h);
             sales->AddLine(id, {});
             sales->AddTax(id, {});
         },
         "Venta X-4: el subtotal no es válido: \"100.0000001\"."},
        {"dates",
         [&](const std::string& id) {
             SaleLine line;
             line.articulo = "ART-" + id;
             SaleHeader h;
             h.id = id;
             sales->AddSale(h);
             sales->AddLine(id, line);
             sales->AddTax(id, {});
             // "2026-02-30" is not a calendar date, so the customs information is refused even
             // though its shape is right.
             sales->AddCustoms(line.articulo, "10 47 3807 8003832", "2026-02-30", "NUEVO LAREDO");
         },
         "Venta X-5: la fecha de la información aduanera no es válida: \"2026-02-30\"."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ids X-1 to X-5 are written into the expected messages, so the order of the cases
        // matters.
        const std::string id = "X-" + std::to_string(++n);
        // The regime is restored at every turn because the "regime" case clears it on the shared
        // Data.
        Data->regimenFiscal = "REGIMEN GENERAL DE LEY PERSONAS MORALES";
        c.add(id);
        calls = 0;
        dialogs.ClearCalls();
        host.cleared = 0;
        EXPECT_EQ(Issue(id, "A->1", "ingreso", false), BridgeOutcome::Failed);
        ASSERT_FALSE(Textos().empty());
        EXPECT_EQ(Textos().back(), c.message);
        EXPECT_EQ(calls, 0);
        // A sale refused for invalid data stays in the window so it can be corrected, and it never
        // reaches sealing.
        EXPECT_EQ(host.cleared, 0); // the sale stays loaded
        EXPECT_EQ(Count(Table("ctr_folios")), 0);
        EXPECT_EQ(Count(Table("CFD_Reports")), 0);
        EXPECT_TRUE(SealedFiles().empty());
    }
    Data->regimenFiscal = "REGIMEN GENERAL DE LEY PERSONAS MORALES";
}

// A program stopped while "Timbrado exitoso." waits for its click must have lost nothing: by then the
// document lies under its UUID name, the folio is consumed and the rows are written.
TEST_F(BridgeRoadTest, TheStampIsFiledAndRecordedBeforeTimbradoExitosoShows) {
    sales->AddPlainSale("S-1");
    bool seen = false;
    // The hook runs while a message box is open. At the success box, the UUID-named file, the
    // folio row, the report and both journal rows must already exist.
    dialogs.WhileMessageOpen = [&](const DialogCall& call) {
        if (call.text != "Timbrado exitoso.")
            return;
        seen = true;
        EXPECT_EQ(CountFilesNamed(home.File("xmlexped/AAA010101AAA"), "A1-"), 1);
        EXPECT_EQ(Row("folio", Table("ctr_folios")), "1");
        EXPECT_EQ(Count(Table("CFD_Reports")), 1);
        EXPECT_EQ(Count(Table("LD")), 2);
    };
    ASSERT_EQ(Issue("S-1"), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
    // The hook captures locals by reference, so it is removed before they go out of scope.
    dialogs.WhileMessageOpen = nullptr;
    EXPECT_TRUE(seen);
    EXPECT_EQ(Textos()[1], "Timbrado exitoso.");
}

// A step after the stamp that fails (the company's QR picture cannot be written: a folder in its
// place) is told after the success box and before the question whether to print; the next opening
// makes that picture alone, says so, and leaves the PDF the press made as it was.
TEST_F(BridgeRoadTest, AFailureAfterTheStampIsToldBeforeThePrintQuestionAndTheOpeningMakesOnlyIt) {
    const std::string qr = home.File("certikey/CFDAAA010101AAA.bmp");
    // A folder in the QR bitmap's place makes writing the picture fail after the stamp.
    fs::create_directories(qr);
    sales->AddPlainSale("Q-1");
    dialogs.ClearCalls();
    ASSERT_EQ(Issue("Q-1"), BridgeOutcome::Issued) << ::testing::PrintToString(Textos());
    const std::string uuid = road->Issued().uuid;
    const std::string xml = road->XmlPath();
    const std::vector<std::string> said = Textos();
    ASSERT_GE(said.size(), 2u) << ::testing::PrintToString(said);
    EXPECT_EQ(said[1], "Timbrado exitoso.");
    // The QR failure message must sit at index 2, after the success box and before the print
    // question.
    journaltest::ExpectQrFailureToldBefore(
        said, 2, "La factura A1 fue timbrada con UUID " + uuid + " (archivo " + xml + ")",
        "La factura fue generada, la puede consultar en reporte mensual, ¿Desea imprimirla ahora?");

    // The PDF is recorded as made, so the test can show that the recovery does not touch it.
    const journaltest::TPdfAsMade pdf = journaltest::PdfAsMade(road->PdfPath());
    // The folder is removed so that the recovery can write the bitmap. The program's end is then
    // simulated, and the document kinds are registered before Recover runs.
    fs::remove(qr);
    IssueJournal::EndProgramForTesting();
    journaltest::RegisterDocumentKinds();
    EXPECT_EQ(IssueJournal::RecoveryMessage(IssueJournal::Recover(Company())),
              journaltest::FinishedByTheOpening("A1", uuid, xml, "el código QR"));
    EXPECT_TRUE(fs::is_regular_file(qr));
    journaltest::ExpectUntouched(pdf);
    // Once the QR is made, the journal holds no entry for the company.
    EXPECT_EQ(Count(IssueJournal::EntryTable(kClave)), 0);
}
